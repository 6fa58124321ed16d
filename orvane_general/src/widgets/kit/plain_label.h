#pragma once

// Labels that show their text as written, never as markup, and wrap to their column: for the
// pages' own texts and for messages that come from elsewhere.

#include "widgets/theme_application.h"

#include <QString>

class QLabel;
class QWidget;

namespace orvane {

enum class Ink {
    normal,
    muted, // the secondary ink of notes and explanations
};

// In the inherited font and ink.
QLabel* plainLabel(const QString& text, QWidget* parent);
// In the theme's font for `role`.
QLabel* plainLabel(const QString& text, TextRole role, Ink ink, QWidget* parent);

} // namespace orvane
