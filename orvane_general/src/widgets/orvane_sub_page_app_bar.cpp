#include "widgets/orvane_sub_page_app_bar.h"

#include "platform/router/router.h"
#include "widgets/focus_ring.h"
#include "widgets/kit/event_hook.h"
#include "widgets/material_icons.h"
#include "widgets/responsive_layout.h"
#include "widgets/theme_application.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

#include <algorithm>

namespace orvane {
namespace {

constexpr int kIconSize = 24;
constexpr int kButtonSize = 40;

} // namespace

OrvaneSubPageAppBar::OrvaneSubPageAppBar(QString title, Router* router, QWidget* parent)
    : QWidget(parent), m_router(router)
{
    setProperty("orvaneRole", QStringLiteral("appBar"));
    setAttribute(Qt::WA_StyledBackground);
    setFixedHeight(kHeight);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);

    m_layout = new QHBoxLayout(this);
    m_layout->setContentsMargins(4, 0, 4, 0);
    m_layout->setSpacing(0);

    m_back = new QToolButton(this);
    m_back->setObjectName(kBackObjectName);
    m_back->setToolTip(kBackTooltip);
    m_back->setAccessibleName(kBackTooltip);
    m_back->setFixedSize(kButtonSize, kButtonSize);
    m_back->setIconSize(QSize(kIconSize, kIconSize));
    m_back->setCursor(Qt::PointingHandCursor);
    m_back->hide();
    connect(m_back, &QToolButton::clicked, this, &OrvaneSubPageAppBar::goBack);
    m_layout->addWidget(m_back);

    m_fullTitle = std::move(title);
    m_title = new QLabel(m_fullTitle, this);
    m_title->setObjectName(kTitleObjectName);
    m_title->setTextFormat(Qt::PlainText);
    m_title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_layout->addWidget(m_title, 1);
    hookEvents(m_title, [this](QEvent* event) {
        if (event->type() == QEvent::Resize)
            fitTitle();
        return false;
    });

    m_actions = new QHBoxLayout;
    m_actions->setSpacing(0);
    m_layout->addLayout(m_actions);

    if (router)
        connect(router, &Router::locationChanged, this, &OrvaneSubPageAppBar::refreshBack);
    // A page that shows its form once its record has come lays itself out again then.
    if (parent)
        hookEvents(parent, [bar = QPointer(this)](QEvent* event) {
            // The type first: the page hears of its children leaving while this bar is being
            // destroyed, when the pointer is not yet cleared but no longer points to a bar.
            if (event->type() == QEvent::LayoutRequest && bar)
                bar->refreshBack();
            return false;
        });
    refreshStyle();
    refreshBack();
}

void OrvaneSubPageAppBar::setTitle(const QString& title)
{
    m_fullTitle = title;
    fitTitle();
}

QString OrvaneSubPageAppBar::title() const
{
    return m_fullTitle;
}

// A title longer than the room beside the actions ends in an ellipsis rather than being cut off
// under them; the whole title stays its accessible name and tooltip.
void OrvaneSubPageAppBar::fitTitle()
{
    const int room = m_title->contentsRect().width();
    const QString shown = room > 0
                              ? m_title->fontMetrics().elidedText(m_fullTitle, Qt::ElideRight, room)
                              : m_fullTitle;
    if (m_title->text() != shown)
        m_title->setText(shown);
    m_title->setAccessibleName(m_fullTitle);
    m_title->setToolTip(shown == m_fullTitle ? QString() : m_fullTitle);
}

void OrvaneSubPageAppBar::addAction(QWidget* action)
{
    if (!action)
        return;
    m_actions->addWidget(action);
    refreshBack();
}

void OrvaneSubPageAppBar::setBackAction(std::function<void()> back)
{
    m_backAction = std::move(back);
    refreshBack();
}

void OrvaneSubPageAppBar::setContentMaxWidth(int width)
{
    m_contentMaxWidth = width;
    refreshBack();
}

int OrvaneSubPageAppBar::contentMaxWidth() const
{
    if (m_contentMaxWidth)
        return *m_contentMaxWidth;
    // Hidden ones count too: a page shows its column only once its data has come, after the
    // header took its size.
    QWidget* page = parentWidget();
    int widest = 0;
    if (page) {
        for (const ResponsiveCenter* center : page->findChildren<ResponsiveCenter*>())
            widest = std::max(widest, center->currentMaxWidth());
        for (const ResponsiveScrollPadding* padding :
             page->findChildren<ResponsiveScrollPadding*>())
            widest = std::max(widest, padding->currentMaxWidth());
        // A form's card, centred in its scrolling area.
        for (const CentredColumn* column : page->findChildren<CentredColumn*>())
            widest = std::max(widest, column->maxWidth());
    }
    return widest > 0 ? widest : kTableListWidth;
}

void OrvaneSubPageAppBar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    refreshBack();
    // Again once the page's column has taken its width for the new size in the same pass.
    QTimer::singleShot(0, this, &OrvaneSubPageAppBar::refreshBack);
}

QSize OrvaneSubPageAppBar::sizeHint() const
{
    return QSize(QWidget::sizeHint().width(), kHeight);
}

void OrvaneSubPageAppBar::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::LayoutDirectionChange)
        refreshStyle();
    if (event->type() == QEvent::LayoutDirectionChange)
        refreshBack();
}

void OrvaneSubPageAppBar::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    refreshBack();
}

void OrvaneSubPageAppBar::goBack()
{
    if (m_backAction) {
        auto back = m_backAction;
        back();
        return;
    }
    if (m_router)
        m_router->goBack();
}

void OrvaneSubPageAppBar::refreshBack()
{
    const bool show = m_backAction || (m_router && m_router->canGoBack());
    m_back->setVisible(show);
    // Without a leading button the title keeps Material's 16 from the edge, with one 12 from
    // the button. Margins are visual, so the leading side depends on the direction.
    // Beyond the content's widest, both sides give way, so the actions stay over the content
    // rather than at the window's far edge.
    // An icon button's own padding keeps its icon off the edge, and it stands as far from the
    // edge again as its focus ring reaches out of it, so the ring is drawn whole inside the
    // window; a button with a text has no padding of its own.
    constexpr int kIconEdge = 4 + FocusRing::kGap + FocusRing::kStroke;
    const int aside = std::max(0, (width() - contentMaxWidth()) / 2);
    const int lead = aside + (show ? kIconEdge : 16);
    QLayoutItem* last = m_actions->count() ? m_actions->itemAt(m_actions->count() - 1) : nullptr;
    const bool textLast = last && qobject_cast<QPushButton*>(last->widget());
    const int trail = aside + (textLast ? 16 : kIconEdge);
    const int gap = show ? 12 : 0;
    if (layoutDirection() == Qt::RightToLeft) {
        m_layout->setContentsMargins(trail, 0, lead, 0);
        m_title->setContentsMargins(0, 0, gap, 0);
    } else {
        m_layout->setContentsMargins(lead, 0, trail, 0);
        m_title->setContentsMargins(gap, 0, 0, 0);
    }
    fitTitle();
}

void OrvaneSubPageAppBar::refreshStyle()
{
    const OrvaneTheme& theme = currentOrvaneTheme();
    m_title->setFont(theme.font(TextRole::titleLarge));
    m_title->setStyleSheet(QStringLiteral("color: %1;").arg(theme.scheme.onSurface.name()));
    fitTitle();
    // The arrow points the way back: right in a right-to-left layout.
    QPixmap arrow = materialIcon(QStringLiteral("arrow_back"), theme.scheme.onSurface, kIconSize)
                        .pixmap(kIconSize);
    if (layoutDirection() == Qt::RightToLeft)
        arrow = QPixmap::fromImage(arrow.toImage().mirrored(true, false));
    m_back->setIcon(QIcon(arrow));
}

} // namespace orvane
