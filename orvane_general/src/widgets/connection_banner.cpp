/*
 * Shows an error strip above the content while the connection status is false, and slides it open
 * and shut. The host listens to the status: on a loss it creates a banner, hands it to the
 * clipping area and animates the openness to 1; on recovery it animates back to 0 and then retires
 * the banner. The retry button only asks the status notifier for a recheck and ignores the
 * outcome, so it is the host's subscription that decides when the banner leaves.
 */
#include "widgets/connection_banner.h"

#include "accessibility/accessibility_providers.h"
#include "api/api_providers.h"
#include "api/connection_status.h"
#include "platform/async/guarded.h"
#include "platform/ui/detached.h"
#include "widgets/kit/bare_layout.h"
#include "widgets/kit/event_hook.h"
#include "widgets/progress_spinner.h"
#include "widgets/theme_application.h"

#include <QAccessible>
#include <QEasingCurve>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace orvane {
namespace {

constexpr int kPaddingV = 10;

// Ease-out: a cubic from (0, 0) to (1, 1) with control points (0, 0) and (0.58, 1).
QEasingCurve easeOut()
{
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(0, 0), QPointF(0.58, 1), QPointF(1, 1));
    return curve;
}

} // namespace

// ---- ConnectionBanner ----

ConnectionBanner::ConnectionBanner(ProviderContainer& container, QWidget* parent)
    : BannerStrip(Tone::error, QStringLiteral("cloud_off"), kPaddingV, parent),
      m_container(container)
{
    setObjectName(kObjectName);
    announceWhenShown(this);
    // One container for assistive technology: its title and text are what is announced.
    setAccessibleName(kTitle);
    setAccessibleDescription(kMessage);
    QHBoxLayout* row = this->row();

    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    QLabel* title = makeTitle(kTitle);
    title->setObjectName(QStringLiteral("connection-banner-title"));
    texts->addWidget(title);
    m_message = new QLabel(kMessage);
    m_message->setObjectName(QStringLiteral("connection-banner-message"));
    m_message->setTextFormat(Qt::PlainText);
    m_message->setWordWrap(true);
    texts->addWidget(m_message);
    row->addLayout(texts, 1);

    m_retry = new QPushButton(kRetryLabel);
    m_retry->setObjectName(kRetryObjectName);
    m_retry->setProperty("orvaneVariant", QStringLiteral("text"));
    m_retry->setCursor(Qt::PointingHandCursor);
    m_retry->setMinimumSize(kRetryMinSize, kRetryMinSize);
    m_retry->setAccessibleName(kRetryLabel);
    row->addWidget(m_retry, 0, Qt::AlignVCenter);

    // A child of the button outside any layout, so setChecking() places it by hand.
    m_spinner = new ProgressSpinner(kSpinnerSize, m_retry);
    m_spinner->setAccessibleName(kCheckingLabel);
    m_spinner->hide();

    connect(m_retry, &QPushButton::clicked, this, [this] { runDetached(retry()); });
    // Runs last because it uses m_message and m_retry.
    refreshStyle();
}

// Asks the layout, since the wrapped message gets taller as the width shrinks. The host's area
// sizes the banner by this.
int ConnectionBanner::heightForWidth(int width) const
{
    return layout()->totalHeightForWidth(width);
}

QCoro::Task<> ConnectionBanner::retry()
{
    // A second press during a check is dropped; the running check restores the button.
    if (m_checking)
        co_return;
    setChecking(true);
    try {
        auto recheck = m_container.read(connectionStatusProvider.notifier()).recheck();
        co_await guarded(this, std::move(recheck));
    } catch (...) {
        // The probe never fails; nothing else here may end the program.
    }
    // Placed after the try block so that a failed check also gives the button back.
    setChecking(false);
}

void ConnectionBanner::setChecking(bool checking)
{
    m_checking = checking;
    m_retry->setEnabled(!checking);
    // The label makes way for the spinner, so the accessible name has to carry the state instead.
    m_retry->setText(checking ? QString() : kRetryLabel);
    m_retry->setAccessibleName(checking ? kCheckingLabel : kRetryLabel);
    if (checking) {
        // The minimum size counts where the button is still smaller than that.
        const QSize button = m_retry->size().expandedTo(m_retry->minimumSize());
        m_spinner->move((button.width() - kSpinnerSize) / 2, (button.height() - kSpinnerSize) / 2);
    }
    m_spinner->setVisible(checking);
}

// The sheets hold the colour as literal text, so they have to be rebuilt when the theme changes.
void ConnectionBanner::refreshStyle()
{
    BannerStrip::refreshStyle();
    const OrvaneTheme& theme = currentOrvaneTheme();
    const QColor on = onColor();
    m_message->setFont(theme.font(TextRole::bodySmall));
    m_message->setStyleSheet(QStringLiteral("color: %1;").arg(on.name()));
    m_retry->setFont(theme.font(TextRole::labelLarge));
    // The application's style sheet gives every button its own minimum size when it polishes
    // it, which would override one set by hand; the touch target is kept in the button's sheet.
    constexpr int padV = 10;
    constexpr int padH = 12;
    // A style sheet's minimum size excludes the padding, so both sides are subtracted: a target of
    // 48 would give a min-height of 28 and a min-width of 24.
    m_retry->setStyleSheet(textButtonStyle(on, true) +
                           QStringLiteral("QPushButton { padding: %1px %2px; min-height: %3px; "
                                          "min-width: %4px; }")
                               .arg(padV)
                               .arg(padH)
                               .arg(kRetryMinSize - 2 * padV)
                               .arg(kRetryMinSize - 2 * padH));
}

// ---- ConnectionBannerHost ----

// Shows the top `openness` part of its banner: the banner keeps its full height and is clipped
// at the bottom, so it stays anchored at the top while the area opens or closes.
class ConnectionBannerHost::Area : public QWidget
{
public:
    explicit Area(QWidget* parent) : QWidget(parent)
    {
        setObjectName(kAreaObjectName);
        setFixedHeight(0);
    }

    // Reparenting makes the area the banner's owner and hides it, hence the show(). An earlier
    // banner is not removed here; the host retires it.
    void setBanner(QWidget* banner)
    {
        m_banner = banner;
        if (banner) {
            banner->setParent(this);
            banner->show();
        }
        relayout();
    }
    void setOpenness(qreal openness)
    {
        m_openness = openness;
        relayout();
    }
    qreal openness() const { return m_openness; }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        // Only a new width can rewrap the text. Height changes come from relayout() itself and
        // would call it again for nothing.
        if (event->oldSize().width() != event->size().width())
            relayout();
    }

private:
    void relayout()
    {
        const int full = m_banner ? m_banner->heightForWidth(width()) : 0;
        if (m_banner)
            m_banner->setGeometry(0, 0, width(), full);
        // With a full height of 72 and an openness of 0.5 the area is 36 high and cuts off the
        // banner's lower half.
        setFixedHeight(qRound(m_openness * full));
    }

    // Clears itself when the banner is deleted; the next relayout() then gives height 0.
    QPointer<QWidget> m_banner;
    qreal m_openness = 0;
};

ConnectionBannerHost::ConnectionBannerHost(ProviderContainer& container, QWidget* content,
                                           QWidget* parent)
    : QWidget(parent), m_container(container), m_content(content)
{
    // Read once, so a later change of the setting does not reach this host.
    m_reducedMotion = container.read(reducedMotionProvider);

    QVBoxLayout* column = bareColumn(this, 0);
    m_area = new Area(this);
    column->addWidget(m_area);
    if (m_content)
        column->addWidget(m_content, 1);

    m_animation = new QVariantAnimation(this);
    m_animation->setObjectName(kAnimationObjectName);
    m_animation->setDuration(kAnimationMs);
    m_animation->setEasingCurve(easeOut());
    connect(m_animation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { m_area->setOpenness(value.toReal()); });
    // Also fires after opening, so the openness tells whether a closing has ended.
    connect(m_animation, &QVariantAnimation::finished, this, [this] {
        if (m_area->openness() == 0)
            retireBanner(m_leaving);
    });

    // Comes last because the callback may run during this call and needs m_area and m_animation.
    m_subscription = container.listen(
        connectionStatusProvider, [this](const auto&, bool reachable) { setReachable(reachable); },
        FireImmediately::yes);
}

ConnectionBannerHost::~ConnectionBannerHost()
{
    // The animation's signals must not reach a half-destroyed host.
    m_animation->disconnect(this);
}

int ConnectionBannerHost::areaHeight() const
{
    return m_area->height();
}

// m_banner is the banner in use and m_leaving the one sliding out. A repeated status changes
// nothing, as the presence of m_banner shows which state is already displayed.
void ConnectionBannerHost::setReachable(bool reachable)
{
    if (!reachable) {
        if (m_banner)
            return;
        // A fresh banner: a checking flag of the one before is not carried over.
        retireBanner(m_leaving);
        m_banner = new ConnectionBanner(m_container);
        m_area->setBanner(m_banner);
        // If the old banner was still closing, say at 0.4, the new one opens from there instead of
        // from 0.
        animateTo(1);
        return;
    }
    if (!m_banner)
        return;
    // Must be set before animateTo(0), which retires m_leaving at once under reduced motion.
    m_leaving = m_banner;
    m_banner = nullptr;
    // Seen while it closes, but no longer pressed.
    m_leaving->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Disabling the whole banner also holds when a running check ends now: a child cannot be
    // enabled inside a disabled parent.
    m_leaving->setEnabled(false);
    animateTo(0);
}

void ConnectionBannerHost::animateTo(int openness)
{
    m_animation->stop();
    if (m_reducedMotion) {
        m_area->setOpenness(openness);
        // No animation runs on this path, so no finished signal would retire the banner.
        if (openness == 0)
            retireBanner(m_leaving);
        return;
    }
    // Starts from the current openness, so a reversal halfway does not jump, though it still takes
    // the full duration.
    m_animation->setStartValue(m_area->openness());
    m_animation->setEndValue(qreal(openness));
    m_animation->start();
}

} // namespace orvane
