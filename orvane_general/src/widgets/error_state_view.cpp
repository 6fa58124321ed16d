/*
 * Builds the failure screen on the column it shares with the empty state: the constructor opens it
 * with beginStateColumn, adds the retry button, then closes it with finishStateColumn. Fonts and
 * the button's icon are set by refreshStyle, once at construction and again whenever the palette
 * changes.
 */
#include "widgets/error_state_view.h"

#include "widgets/empty_state_view.h"
#include "widgets/kit/event_hook.h"
#include "widgets/material_icons.h"
#include "widgets/theme_application.h"

#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvane {
namespace {

constexpr int kErrorStateViewIconSize = 40;
constexpr int kErrorStateViewIconPadding = 20;
constexpr int kRetryIconSize = 18;

} // namespace

ErrorStateView::ErrorStateView(QString message, std::function<void()> onRetry, QWidget* parent)
    : QScrollArea(parent), m_onRetry(std::move(onRetry))
{
    m_icon = new IconCircle(QStringLiteral("error_outline"), IconCircle::Tone::error,
                            kErrorStateViewIconSize, kErrorStateViewIconPadding);
    m_icon->setObjectName(kIconObjectName);
    const StateColumn state = beginStateColumn(this, m_icon, std::move(message));
    m_message = state.message;
    m_message->setObjectName(kMessageObjectName);
    state.column->addSpacing(qRound(orvaneTokens().spaceLg));

    m_retry = new QPushButton(kRetryLabel);
    m_retry->setObjectName(kRetryObjectName);
    m_retry->setCursor(Qt::PointingHandCursor);
    m_retry->setIconSize(QSize(kRetryIconSize, kRetryIconSize));
    connect(m_retry, &QPushButton::clicked, this, [this] {
        if (!m_onRetry)
            return;
        // The callback may destroy this view, and m_onRetry with it, for instance by replacing the
        // screen. The local copy keeps the callable alive until it returns, so nothing after the
        // call may touch members.
        auto retry = m_onRetry;
        retry();
    });
    state.column->addWidget(m_retry, 0, Qt::AlignHCenter);
    finishStateColumn(state);
    // Needs m_message and m_retry, which it dereferences unchecked, so it comes after both are
    // created.
    refreshStyle();
    onPaletteChange(this, [this] { refreshStyle(); });
}

void ErrorStateView::setMessage(const QString& message)
{
    m_message->setText(message);
}

QString ErrorStateView::message() const
{
    return m_message->text();
}

void ErrorStateView::refreshStyle()
{
    const OrvaneTheme& theme = currentOrvaneTheme();
    m_message->setFont(theme.font(TextRole::bodyMedium));
    // The colour is passed in when the icon is made, so a theme change needs a new icon.
    m_retry->setIcon(
        materialIcon(QStringLiteral("refresh"), theme.scheme.onPrimary, kRetryIconSize));
}

} // namespace orvane
