#pragma once

// A button that shows a small icon before its text, as the pages' secondary actions do.

#include <QColor>
#include <QString>

class QPushButton;
class QWidget;

namespace orvane {

// A button keyed `key` in the style `variant` (see keyedButton) with the material `icon` in
// `iconColor` before its text.
QPushButton* iconTextButton(const QString& text, const QString& key, const QString& variant,
                            const QString& icon, const QColor& iconColor,
                            QWidget* parent = nullptr);

} // namespace orvane
