#include "platform/ui/desktop_style.h"

#include <QApplication>
#include <QPointer>
#include <QStyleFactory>
#include <QStyleOption>
#include <QWidget>

namespace orvane {

int DesktopStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                            QStyleHintReturn* returnData) const
{
    // Only where text is drawn: asked with neither a widget nor an option, the answer is the
    // platform's, which Qt also reads for what is not drawing (a customer chosen with Enter in its
    // picker left the focus on the page while it said no).
    if (hint == SH_UnderlineShortcut && (option || widget)) {
        const Qt::LayoutDirection direction =
            option ? option->direction : widget->layoutDirection();
        if (direction == Qt::RightToLeft)
            return 0;
    }
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}

void installDesktopStyle(QApplication& app)
{
    static QPointer<QApplication> installedOn;
    if (installedOn == &app)
        return;
    installedOn = &app;
    // The style chosen for the platform (or by -style) made afresh, or the platform's own when
    // the one in use gives no name: the application takes the proxy and deletes what it had.
    const QString name = QApplication::style()->name();
    QApplication::setStyle(
        new DesktopStyle(name.isEmpty() ? nullptr : QStyleFactory::create(name)));
}

} // namespace orvane
