#include "platform/ui/snack_bar_host.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QWidget>

#include <algorithm>
#include <vector>

namespace orvane {

namespace {

constexpr int kFloatingMargin = 16;
constexpr int kFloatingMaxWidth = 672;

// The pages' own bars that snack bars stand above, kept apart so that placing a bar looks at
// these few rather than at every widget of the window.
std::vector<QPointer<QWidget>>& barsKeptAbove()
{
    static std::vector<QPointer<QWidget>> bars;
    return bars;
}

// Inverse-surface colours, so the bar stands out on light and dark pages alike.
const QString kStyle = QStringLiteral(R"(
#snack-bar { background: #313033; border: none; }
#snack-bar[floating="true"] { border-radius: 6px; }
#snack-bar QWidget { background: transparent; }
#snack-bar QLabel { color: #F4EFF4; }
#snack-bar-action { background: transparent; border: none; color: #D0BCFF; font-weight: bold;
                    padding: 8px 12px; }
#snack-bar-close { background: transparent; border: none; color: #F4EFF4; padding: 8px 10px; }
)");

} // namespace

SnackBarHost::SnackBarHost(QWidget* window, Clock& clock)
    : QObject(window), m_window(window), m_clock(clock)
{
    setObjectName(QStringLiteral("snack-bar-host"));
    if (m_window)
        m_window->installEventFilter(this);
}

SnackBarHost::~SnackBarHost()
{
    m_timer.cancel();
    delete m_current.data();
}

SnackBarHost* SnackBarHost::of(const QWidget* widget)
{
    // The nearest ancestor holding a host: the program's root sits inside its main window, and a
    // widget inside a dialog goes on to the window the dialog covers.
    const QWidget* top = nullptr;
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        if (auto* host = w->findChild<SnackBarHost*>(QString(), Qt::FindDirectChildrenOnly))
            return host;
        top = w;
    }
    // A modal covers the main window itself, above the root that holds the host.
    return top ? top->findChild<SnackBarHost*>() : nullptr;
}

void SnackBarHost::show(SnackBar bar)
{
    m_queue.push_back(std::move(bar));
    showNext();
}

void SnackBarHost::hideCurrent()
{
    m_timer.cancel();
    m_currentAction = nullptr;
    if (QWidget* bar = m_current) {
        m_current = nullptr;
        bar->hide();
        // A button of the bar may be the one calling us.
        bar->deleteLater();
    }
    showNext();
}

QWidget* SnackBarHost::current() const
{
    return m_current;
}

void SnackBarHost::showNext()
{
    if (m_current || m_queue.empty() || !m_window)
        return;
    SnackBar bar = std::move(m_queue.front());
    m_queue.pop_front();
    const quint64 serial = ++m_serial;

    auto* frame = new QFrame(m_window);
    frame->setObjectName(QStringLiteral("snack-bar"));
    frame->setProperty("floating", bar.floating);
    frame->setAttribute(Qt::WA_StyledBackground);
    frame->setLayoutDirection(Qt::RightToLeft);
    frame->setStyleSheet(kStyle);
    auto* row = new QHBoxLayout(frame);
    row->setContentsMargins(16, 6, 16, 6);
    row->setSpacing(8);

    QWidget* body = bar.content ? bar.content() : nullptr;
    if (!body) {
        auto* label = new QLabel(bar.text);
        label->setObjectName(QStringLiteral("snack-bar-text"));
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        body = label;
    }
    body->setMinimumHeight(36);
    row->addWidget(body, 1);

    if (bar.action) {
        auto* button = new QPushButton(bar.action->label);
        button->setObjectName(QStringLiteral("snack-bar-action"));
        button->setCursor(Qt::PointingHandCursor);
        connect(button, &QPushButton::clicked, this, [this, serial] { pressAction(serial); });
        row->addWidget(button, 0, Qt::AlignVCenter);
        m_currentAction = bar.action->onPressed;
    }
    if (bar.staysUntilDismissed()) {
        auto* close = new QPushButton(QStringLiteral("✕"));
        close->setObjectName(QStringLiteral("snack-bar-close"));
        close->setToolTip(QStringLiteral("بستن"));
        close->setAccessibleName(QStringLiteral("بستن"));
        close->setCursor(Qt::PointingHandCursor);
        connect(close, &QPushButton::clicked, this, [this, serial] {
            if (serial == m_serial && m_current)
                hideCurrent();
        });
        row->addWidget(close, 0, Qt::AlignVCenter);
    }

    m_current = frame;
    m_currentFloating = bar.floating;
    m_measuredWidth = -1;
    frame->installEventFilter(this);
    // Every change on screen, a page's bar laid out, shown or replaced under the snack bar
    // included, asks the top-level window for a repaint. (The window that holds the host may
    // have been put inside another since it was made.)
    if (QWidget* top = m_window->window(); top != m_window.data())
        top->installEventFilter(this);
    place();
    frame->show();
    frame->raise();
    if (!bar.staysUntilDismissed()) {
        m_timer = m_clock.singleShot(bar.duration, [this, serial] {
            if (serial == m_serial && m_current)
                hideCurrent();
        });
    }
}

void SnackBarHost::pressAction(quint64 serial)
{
    if (serial != m_serial || !m_current)
        return;
    // Hidden first, so the action may show the next message itself.
    const std::function<void()> action = std::move(m_currentAction);
    hideCurrent();
    if (action)
        action();
}

void SnackBarHost::setArea(QWidget* area)
{
    if (area == m_area.data())
        return;
    if (m_area)
        m_area->removeEventFilter(this);
    m_area = area;
    if (m_area)
        m_area->installEventFilter(this);
    place();
}

void SnackBarHost::keepAbove(QWidget* bar)
{
    auto& bars = barsKeptAbove();
    std::erase_if(bars, [](const QPointer<QWidget>& kept) { return kept.isNull(); });
    if (bar)
        bars.emplace_back(bar);
}

void SnackBarHost::place()
{
    if (!m_current || !m_window)
        return;
    QRect area = m_window->rect();
    if (m_area && m_area->isVisible() && m_window->isAncestorOf(m_area))
        area = QRect(m_area->mapTo(m_window.data(), QPoint(0, 0)), m_area->size());
    // The top of the highest page bar in sight at the area's foot.
    for (const QPointer<QWidget>& bar : barsKeptAbove()) {
        if (!bar || !bar->isVisible() || !m_window->isAncestorOf(bar))
            continue;
        const QRect shown(bar->mapTo(m_window.data(), QPoint(0, 0)), bar->size());
        if (shown.intersects(area) && shown.top() > area.top())
            area.setBottom(std::min(area.bottom(), shown.top() - 1));
    }
    int width = area.width();
    int margin = 0;
    if (m_currentFloating) {
        margin = kFloatingMargin;
        width = std::min(area.width() - 2 * kFloatingMargin, kFloatingMaxWidth);
    }
    width = std::max(width, 0);
    if (width != m_measuredWidth) {
        m_measuredHeight = m_current->hasHeightForWidth() ? m_current->heightForWidth(width)
                                                          : m_current->sizeHint().height();
        m_measuredWidth = width;
    }
    const QRect placed(area.left() + (area.width() - width) / 2,
                       area.bottom() + 1 - m_measuredHeight - margin, width, m_measuredHeight);
    if (placed != m_current->geometry())
        m_current->setGeometry(placed);
}

bool SnackBarHost::eventFilter(QObject* watched, QEvent* event)
{
    if (m_current) {
        // The bars it stands above may have moved since it was placed: a page rebuilt or laid
        // out after the snack bar came up. Placing again where it already is changes nothing.
        if (event->type() == QEvent::UpdateRequest && m_window && watched == m_window->window())
            place();
        if (watched == m_window.data()) {
            if (event->type() == QEvent::Resize)
                place();
            // A page added to the window later must not cover the bar.
            else if (event->type() == QEvent::ChildAdded)
                m_current->raise();
        } else if (watched == m_current.data() && event->type() == QEvent::LayoutRequest) {
            m_measuredWidth = -1;
            place();
        } else if (watched == m_area.data()) {
            switch (event->type()) {
            case QEvent::Move:
            case QEvent::Resize:
            case QEvent::Show:
            case QEvent::Hide:
                place();
                break;
            default:
                break;
            }
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace orvane
