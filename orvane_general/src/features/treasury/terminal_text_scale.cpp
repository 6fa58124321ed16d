/*
 * Shrinks the fonts of covered widget trees once a smart terminal is reported. Roots are collected
 * from the start, but nothing is touched until activate() runs; it scales the existing widgets and
 * installs an application-wide filter for those polished later. All paths meet in scaleOnce(),
 * whose mark on the widget keeps a font from shrinking twice.
 */
#include "features/treasury/terminal_text_scale.h"

#include "pos_terminal/pos_terminal_providers.h"

#include <QApplication>
#include <QEvent>
#include <QFont>
#include <QWidget>

#include <algorithm>

namespace orvane {

namespace {

const char* const kTerminalScaledProperty = "orvaneTerminalScaled";

} // namespace

TerminalTextScale::TerminalTextScale(ProviderContainer& container, QWidget* root) : QObject(root)
{
    // The root must be recorded before listening, because the callback may fire inside listen()
    // and activate() walks m_roots.
    m_roots.emplace_back(root);
    m_available = container.listen(
        smartPosAvailableProvider,
        [this](const auto&, const AsyncValue<bool>& available) {
            // Availability is known once for the whole run: it only ever turns on.
            if (const bool* value = available.valueOrNull(); value && *value && !m_active)
                activate();
        },
        FireImmediately::yes);
}

TerminalTextScale::~TerminalTextScale()
{
    // qApp is null once the application object is gone.
    if (m_active && qApp)
        qApp->removeEventFilter(this);
}

QFont TerminalTextScale::scaled(const QFont& font)
{
    // A QFont is sized in pixels or in points, and the unused one reads as -1. With factor 0.9, 14
    // px becomes 12.6 and rounds to 13, while 10 pt becomes 9. The floor of 1 keeps the pixel size
    // valid.
    QFont smaller = font;
    if (font.pixelSize() > 0)
        smaller.setPixelSize(std::max(1, qRound(font.pixelSize() * kFactor)));
    else if (font.pointSizeF() > 0)
        smaller.setPointSizeF(font.pointSizeF() * kFactor);
    return smaller;
}

void TerminalTextScale::cover(QWidget* root)
{
    if (!root || covers(root))
        return;
    m_roots.emplace_back(root);
    // Before activation it is enough to remember the root; activate() will scale it.
    if (!m_active)
        return;
    scaleOnce(root);
    // findChildren() searches all levels but leaves out the root itself, hence the separate call
    // above.
    for (QWidget* widget : root->findChildren<QWidget*>())
        scaleOnce(widget);
}

void TerminalTextScale::activate()
{
    m_active = true;
    // Widgets made later are caught as they are first polished.
    qApp->installEventFilter(this);
    for (const QPointer<QWidget>& root : m_roots) {
        if (!root)
            continue;
        scaleOnce(root);
        for (QWidget* widget : root->findChildren<QWidget*>())
            scaleOnce(widget);
    }
}

bool TerminalTextScale::covers(const QWidget* widget) const
{
    // Roots are weak pointers, so one that has been destroyed reads as null and is passed over.
    for (const QPointer<QWidget>& root : m_roots)
        if (root && (root == widget || root->isAncestorOf(widget)))
            return true;
    return false;
}

void TerminalTextScale::scaleOnce(QWidget* widget)
{
    if (widget->property(kTerminalScaledProperty).toBool())
        return;
    // A widget that inherits its font follows its parent's, which is scaled already; scaling
    // it too would make it smaller twice. Only the outermost root has no scaled parent.
    const bool outermost =
        std::any_of(m_roots.begin(), m_roots.end(),
                    [widget](const QPointer<QWidget>& r) { return r == widget; }) &&
        std::none_of(m_roots.begin(), m_roots.end(), [widget](const QPointer<QWidget>& r) {
            return r && r != widget && r->isAncestorOf(widget);
        });
    // WA_SetFont is set on widgets given a font of their own; the others inherit.
    if (!outermost && !widget->testAttribute(Qt::WA_SetFont))
        return;
    // Marked before setFont(), which sends change events. Without the mark a 20 px font would
    // become 18 and, on a second pass, 16.
    widget->setProperty(kTerminalScaledProperty, true);
    widget->setFont(scaled(widget->font()));
}

bool TerminalTextScale::eventFilter(QObject* watched, QEvent* event)
{
    // The widget check makes the cast below valid. The event is then passed on, so normal
    // polishing still happens.
    if (event->type() == QEvent::Polish && watched->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(watched);
        if (covers(widget))
            scaleOnce(widget);
    }
    return QObject::eventFilter(watched, event);
}

} // namespace orvane
