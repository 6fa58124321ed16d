#pragma once

// The program's style: the platform's own, but without the underlined shortcut letters in
// right-to-left text. An underline splits the word it falls in apart, and Persian letters cut off
// from their neighbours lose their joined shapes (Qt's own dialogs, translated, carry such
// letters: «&چاپ»). The shortcuts themselves still work with Alt.

#include <QProxyStyle>

class QApplication;

namespace orvane {

class DesktopStyle : public QProxyStyle
{
    Q_OBJECT

public:
    using QProxyStyle::QProxyStyle;

    int styleHint(StyleHint hint, const QStyleOption* option = nullptr,
                  const QWidget* widget = nullptr,
                  QStyleHintReturn* returnData = nullptr) const override;
};

// Makes `app`'s style a DesktopStyle over the one it has. Later calls do nothing.
void installDesktopStyle(QApplication& app);

} // namespace orvane
