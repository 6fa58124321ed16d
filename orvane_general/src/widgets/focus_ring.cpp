#include "widgets/focus_ring.h"

#include "platform/ui/modal.h"
#include "widgets/paged_list_view.h"
#include "widgets/theme_application.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QTextEdit>

#include <algorithm>
#include <vector>

namespace orvane {
namespace {

constexpr int kOutset = FocusRing::kGap + FocusRing::kStroke;

// Controls that fill their container carry the ring inside their own edge.
bool inside(const QWidget* widget)
{
    return widget->property("orvaneFocusRingInside").toBool();
}

// Watches the whole application: which input came last, and where the focus goes.
class FocusRingTracker final : public QObject
{
public:
    explicit FocusRingTracker(QObject* parent) : QObject(parent) {}
    ~FocusRingTracker() override;

    std::function<void(QWidget*, bool)> onFocus;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::Polish:
            // A scrolling page or a chart would be a Tab stop without a ring (see wantsRing): it
            // leaves the Tab chain. Tab reaches what a page holds, and the page scrolls to show
            // it. Lists and text keep their stop: they are read with the keys.
            if (auto* area = qobject_cast<QAbstractScrollArea*>(watched);
                area && (area->focusPolicy() & Qt::TabFocus) &&
                !qobject_cast<QAbstractItemView*>(area) && !qobject_cast<QTextEdit*>(area) &&
                !qobject_cast<QPlainTextEdit*>(area))
                area->setFocusPolicy(Qt::ClickFocus);
            break;
        case QEvent::KeyPress:
        case QEvent::ShortcutOverride:
            m_keyboard = true;
            break;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::TouchBegin:
            m_keyboard = false;
            // The pointer is in use in a modal now: its opening focus is no longer news.
            if (watched->isWidgetType())
                if (QWidget* window = static_cast<QWidget*>(watched)->window();
                    window->property(kShowFocusAtOpenProperty).isValid())
                    window->setProperty(kShowFocusAtOpenProperty, QVariant());
            break;
        case QEvent::FocusIn:
            if (watched->isWidgetType() && onFocus) {
                auto* widget = static_cast<QWidget*>(watched);
                const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
                // A window coming up or a pop-up closing moves the focus as the last input
                // did: after a key (a dialog opened with Enter) the ring shows where it lands.
                // A modal shows where its focus starts however it was opened: Enter presses
                // that button, so it must be seen.
                const bool followsInput = reason == Qt::OtherFocusReason ||
                                          reason == Qt::ActiveWindowFocusReason ||
                                          reason == Qt::PopupFocusReason;
                const bool modalOpening =
                    widget->window()->property(kShowFocusAtOpenProperty).toBool();
                // Enter presses a button wherever its focus came from: unless a click put it
                // there, it must be seen (a page's main action after a click in the sidebar, the
                // button a dialog closed onto).
                const bool enterPressesIt = qobject_cast<QAbstractButton*>(widget) != nullptr;
                const bool byKeyboard =
                    reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
                    reason == Qt::ShortcutFocusReason ||
                    (followsInput && (m_keyboard || modalOpening || enterPressesIt));
                onFocus(widget, byKeyboard);
            }
            break;
        default:
            break;
        }
        return false;
    }

private:
    bool m_keyboard = false;
};

QPointer<FocusRing>& ringInstance()
{
    static QPointer<FocusRing> ring;
    return ring;
}

FocusRingTracker*& installedTracker()
{
    static FocusRingTracker* tracker = nullptr;
    return tracker;
}

FocusRingTracker::~FocusRingTracker()
{
    installedTracker() = nullptr;
    // A ring resting outside any page goes with the application.
    if (FocusRing* ring = ringInstance(); ring && !ring->parentWidget())
        delete ring;
}

} // namespace

FocusRing::FocusRing()
{
    setObjectName(QStringLiteral("focus-ring"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    hide();
}

void FocusRing::install(QApplication& app)
{
    if (installedTracker())
        return;
    auto* tracker = new FocusRingTracker(&app);
    installedTracker() = tracker;
    tracker->onFocus = [](QWidget* widget, bool byKeyboard) {
        // A page that went down may have taken the ring with it: a new one then.
        if (!ringInstance())
            ringInstance() = new FocusRing;
        if (byKeyboard && wantsRing(widget))
            ringInstance()->showAround(widget);
        else
            ringInstance()->release();
    };
    app.installEventFilter(tracker);
    // Focus leaving for nowhere (the window deactivated, the widget disabled) takes the ring.
    QObject::connect(&app, &QApplication::focusChanged, tracker, [](QWidget*, QWidget* now) {
        if (FocusRing* ring = ringInstance(); ring && now != ring->m_target)
            ring->release();
    });
}

FocusRing* FocusRing::shown()
{
    FocusRing* ring = ringInstance();
    return ring && ring->m_target && ring->isVisible() ? ring : nullptr;
}

bool FocusRing::wantsRing(const QWidget* widget)
{
    if (!widget || widget->isWindow() || widget == ringInstance().data())
        return false;
    // Fields draw their own focused border.
    if (qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QTextEdit*>(widget) ||
        qobject_cast<const QPlainTextEdit*>(widget) ||
        qobject_cast<const QAbstractSpinBox*>(widget) || qobject_cast<const QComboBox*>(widget))
        return false;
    // A tree or table is read with the keys, its current row only highlighted as it is without
    // the focus: the ring goes round it. A paged list rings its current row itself.
    if (qobject_cast<const QAbstractItemView*>(widget))
        return !qobject_cast<const PagedListView*>(widget) &&
               (widget->focusPolicy() & Qt::TabFocus);
    // A scrolling page takes the focus only to scroll: a ring round all of it says nothing.
    if (qobject_cast<const QAbstractScrollArea*>(widget))
        return false;
    // Qt keeps Tab only on the checked button of an exclusive group, and moves it when the
    // arrows have moved the focus: a segment the arrows reach is a stop all the same.
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget);
        button && button->isCheckable() &&
        (button->autoExclusive() || (button->group() && button->group()->exclusive())))
        return widget->focusPolicy() & Qt::ClickFocus;
    return widget->focusPolicy() & Qt::TabFocus;
}

qreal FocusRing::radiusFor(const QWidget* widget)
{
    const QVariant own = widget->property("orvaneFocusRadius");
    if (own.isValid())
        return own.toReal();
    // Buttons are pills.
    if (qobject_cast<const QAbstractButton*>(widget) &&
        (widget->inherits("QPushButton") || widget->inherits("QToolButton")))
        return std::min(widget->height(), widget->width()) / 2.0;
    return currentOrvaneTheme().tokens.radiusMd;
}

void FocusRing::showAround(QWidget* target)
{
    if (m_target != target) {
        if (m_target)
            m_target->removeEventFilter(this);
        m_target = target;
        m_target->installEventFilter(this);
    }
    follow();
}

void FocusRing::follow()
{
    QWidget* target = m_target;
    if (!target || !target->parentWidget() || !target->isVisible()) {
        release();
        return;
    }
    m_inside = inside(target);
    const int outset = m_inside ? 0 : kOutset;
    // Drawn in the nearest container with room for the whole ring: a chip or a dialog's button
    // often sits in a row just its own size. Never past a scrolled view's visible part, though.
    QWidget* host = target->parentWidget();
    QRect around = target->geometry().adjusted(-outset, -outset, outset, outset);
    std::vector<QPointer<QWidget>> between;
    const auto isViewport = [](QWidget* widget) {
        const auto* area = qobject_cast<QAbstractScrollArea*>(widget->parentWidget());
        return area && area->viewport() == widget;
    };
    while (!host->rect().contains(around) && !host->isWindow() && host->parentWidget() &&
           !isViewport(host)) {
        around.translate(host->pos());
        between.emplace_back(host);
        host = host->parentWidget();
    }
    // A control as wide as a scrolled view (a sheet's field, a segment at its edge) has no room
    // outside it that is seen: the ring goes inside its edge, whole, instead of being cut.
    if (!m_inside && !host->rect().contains(around)) {
        around.adjust(outset, outset, -outset, -outset);
        m_inside = true;
    }
    // The containers in between move the target without moving the ring's host.
    for (const QPointer<QWidget>& old : m_between)
        if (old)
            old->removeEventFilter(this);
    m_between = std::move(between);
    for (const QPointer<QWidget>& widget : m_between)
        widget->installEventFilter(this);
    if (parentWidget() != host) {
        setParent(host);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    setGeometry(around);
    raise();
    show();
    update();
}

void FocusRing::release()
{
    if (m_target)
        m_target->removeEventFilter(this);
    for (const QPointer<QWidget>& old : m_between)
        if (old)
            old->removeEventFilter(this);
    m_between.clear();
    m_target = nullptr;
    hide();
    // Off any page, so it never goes down with one.
    if (parentWidget())
        setParent(nullptr);
}

bool FocusRing::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_target.data() && m_target &&
        (event->type() == QEvent::Move || event->type() == QEvent::Resize)) {
        follow();
    } else if (watched == m_target.data()) {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
            follow();
            break;
        case QEvent::Hide:
        case QEvent::ParentChange:
        case QEvent::FocusOut:
            release();
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void FocusRing::paintEvent(QPaintEvent*)
{
    if (!m_target)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(currentOrvaneTheme().scheme.primary, kStroke);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    const qreal inset = kStroke / 2.0;
    const qreal radius =
        m_inside ? std::max(0.0, radiusFor(m_target) - inset) : radiusFor(m_target) + kGap + inset;
    painter.drawRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), radius, radius);
}

} // namespace orvane
