#include "widgets/error_state_view.h"

#include "app/theme_application.h"
#include "widgets/empty_state_view.h"
#include "widgets/material_icons.h"

#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvane {
namespace {

constexpr int kIconSize = 40;
constexpr int kIconPadding = 20;
constexpr int kRetryIconSize = 18;

} // namespace

ErrorStateView::ErrorStateView(QString message, std::function<void()> onRetry, QWidget* parent)
    : QScrollArea(parent), m_onRetry(std::move(onRetry))
{
    const OrvaneTokens& tokens = orvaneTokens();
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setAutoFillBackground(false);

    auto* content = new QWidget;
    content->setAutoFillBackground(false);
    auto* column = new QVBoxLayout(content);
    const int outer = qRound(tokens.spaceXl);
    column->setContentsMargins(outer, outer, outer, outer);
    column->setSpacing(0);
    column->addStretch(1);

    m_icon = new IconCircle(QStringLiteral("error_outline"), IconCircle::Tone::error, kIconSize,
                            kIconPadding);
    m_icon->setObjectName(kIconObjectName);
    column->addWidget(m_icon, 0, Qt::AlignHCenter);
    column->addSpacing(qRound(tokens.spaceLg));

    m_message = new QLabel(std::move(message));
    m_message->setObjectName(kMessageObjectName);
    m_message->setTextFormat(Qt::PlainText);
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setWordWrap(true);
    column->addWidget(m_message);
    column->addSpacing(qRound(tokens.spaceLg));

    m_retry = new QPushButton(kRetryLabel);
    m_retry->setObjectName(kRetryObjectName);
    m_retry->setCursor(Qt::PointingHandCursor);
    m_retry->setIconSize(QSize(kRetryIconSize, kRetryIconSize));
    connect(m_retry, &QPushButton::clicked, this, [this] {
        if (!m_onRetry)
            return;
        auto retry = m_onRetry;
        retry();
    });
    column->addWidget(m_retry, 0, Qt::AlignHCenter);
    column->addStretch(1);
    setWidget(content);
    refreshStyle();
}

void ErrorStateView::setMessage(const QString& message)
{
    m_message->setText(message);
}

QString ErrorStateView::message() const
{
    return m_message->text();
}

void ErrorStateView::changeEvent(QEvent* event)
{
    QScrollArea::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        refreshStyle();
}

void ErrorStateView::refreshStyle()
{
    const OrvaneTheme& theme = currentOrvaneTheme();
    m_message->setFont(theme.font(TextRole::bodyMedium));
    m_retry->setIcon(
        materialIcon(QStringLiteral("refresh"), theme.scheme.onPrimary, kRetryIconSize));
}

} // namespace orvane
