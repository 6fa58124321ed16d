#pragma once

#include <QString>

namespace orvane {

// Registers the UI font (Vazirmatn regular and bold) from the asset bundle's font folder; true
// when both faces loaded.
bool registerAppFonts(const QString& fontsDir);

} // namespace orvane
