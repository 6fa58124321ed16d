/*
 * Builds the paths under one data folder, then lays them and the entry arguments out as the
 * engine's C struct, which points into the project's strings instead of copying them.
 */
#include "engine_project.h"

namespace orvane {

EngineProject::EngineProject(const std::wstring& dataFolder)
    : m_assetsPath(dataFolder + L"\\" + ORVANE_ENGINE_ASSET_FOLDER),
      m_icuDataPath(dataFolder + L"\\icudtl.dat"), m_imagePath(dataFolder + L"\\app.so")
{
}

EngineProject::EngineView::EngineView(const EngineProject& project)
{
    for (const std::string& argument : project.m_arguments) {
        m_argv.push_back(argument.data());
        m_lengths.push_back(argument.size());
    }
    m_project.assets_path = project.m_assetsPath.c_str();
    m_project.icu_data_path = project.m_icuDataPath.c_str();
    m_project.image_path = project.m_imagePath.c_str();
    m_project.entrypoint = project.m_entrypoint.c_str();
    // Taken after the loop, since push_back can move the vectors' storage.
    m_project.entrypoint_argc = m_argv.size();
    m_project.entrypoint_argv = m_argv.data();
    m_project.entrypoint_arg_lengths = m_lengths.data();
}

} // namespace orvane
