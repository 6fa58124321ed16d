// The value the engine is started from: where the asset bundle, the ICU data and the
// application image lie, and the arguments for the image's entry.
#pragma once

#include "orvane_engine.h"

#include <string>
#include <vector>

namespace orvane {

class EngineProject
{
public:
    // Every path lies in the given folder, relative as the folder is.
    explicit EngineProject(const std::wstring& dataFolder);

    const std::wstring& assetsPath() const { return m_assetsPath; }
    const std::wstring& icuDataPath() const { return m_icuDataPath; }
    const std::wstring& imagePath() const { return m_imagePath; }
    const std::string& entrypoint() const { return m_entrypoint; }
    const std::vector<std::string>& entrypointArguments() const { return m_arguments; }

    void setEntrypointArguments(std::vector<std::string> arguments)
    {
        m_arguments = std::move(arguments);
    }

    // A view of this project in the engine's terms, valid while this object is unchanged.
    class EngineView
    {
    public:
        explicit EngineView(const EngineProject& project);
        const OrvaneEngineProject* get() const { return &m_project; }

    private:
        std::vector<const char*> m_argv;
        std::vector<size_t> m_lengths;
        OrvaneEngineProject m_project{};
    };

private:
    std::wstring m_assetsPath;
    std::wstring m_icuDataPath;
    std::wstring m_imagePath;
    std::string m_entrypoint;
    std::vector<std::string> m_arguments;
};

} // namespace orvane
