#include "widgets/kit/detail_page.h"

#include "platform/ui/focus_return.h"
#include "platform/ui/snack_bar_host.h"
#include "theme/orvane_theme.h"
#include "widgets/error_state_view.h"
#include "widgets/kit/bare_layout.h"
#include "widgets/layout_clearing.h"
#include "widgets/material_icons.h"
#include "widgets/orvane_sub_page_app_bar.h"
#include "widgets/progress_spinner.h"
#include "widgets/responsive_layout.h"
#include "widgets/router_entry.h"
#include "widgets/theme_application.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace orvane {

QToolButton* iconActionButton(const QString& icon, const QString& tooltip, const QString& key,
                              QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(key);
    button->setToolTip(tooltip);
    button->setAccessibleName(tooltip);
    button->setIcon(materialIcon(icon, currentOrvaneTheme().scheme.onSurfaceVariant,
                                 DetailPage::kActionIconSize));
    button->setIconSize(QSize(DetailPage::kActionIconSize, DetailPage::kActionIconSize));
    return button;
}

QWidget* spinnerFace(QWidget* parent)
{
    auto* holder = new QWidget(parent);
    auto* centre = new QVBoxLayout(holder);
    centre->addWidget(new ProgressSpinner(36, holder), 0, Qt::AlignCenter);
    return holder;
}

QScrollArea* columnFace(const QString& key, int maxWidth, const QMargins& padding, int spacing,
                        QWidget* parent)
{
    auto* scroll = new QScrollArea(parent);
    scroll->setObjectName(key);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget(scroll);
    auto* column = new QVBoxLayout(content);
    column->setSpacing(spacing);
    scroll->setWidget(content);
    ResponsiveScrollPadding::install(scroll, maxWidth, padding);
    return scroll;
}

QVBoxLayout* faceColumn(QScrollArea* face)
{
    return static_cast<QVBoxLayout*>(face->widget()->layout());
}

DetailPage::DetailPage(ProviderContainer& container, const QString& title, QWidget* parent)
    : QWidget(parent), m_container(container)
{
    m_column = bareColumn(this, 0);
    m_appBar = new OrvaneSubPageAppBar(title, m_container.read(routerProvider).get(), this);
    m_column->addWidget(m_appBar);

    auto* reload = new QShortcut(QKeySequence::Refresh, this);
    reload->setContext(Qt::WidgetWithChildrenShortcut);
    connect(reload, &QShortcut::activated, this, [this] {
        if (m_reload)
            m_reload();
    });
}

void DetailPage::setTitle(const QString& title)
{
    m_appBar->setTitle(title);
}

QToolButton* DetailPage::addIconAction(const QString& icon, const QString& tooltip,
                                       const QString& key)
{
    QToolButton* button = iconActionButton(icon, tooltip, key, m_appBar);
    button->setAutoRaise(true);
    m_appBar->addAction(button);
    return button;
}

void DetailPage::setReload(std::function<void()> reload)
{
    m_reload = std::move(reload);
}

void DetailPage::renderLater()
{
    if (m_renderQueued)
        return;
    m_renderQueued = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_renderQueued = false;
            render();
        },
        Qt::QueuedConnection);
}

void DetailPage::showBody(QWidget* body)
{
    if (body == m_body)
        return;
    if (m_cards)
        m_scroll = m_cards->verticalScrollBar()->value();
    m_cards = nullptr;
    // A face that goes with the focus in it (an action that remade the page as it ran) hands it
    // to the page until the new face shows its main action: hiding it would pass the focus on to
    // whatever comes next in the window, the back button or the sidebar.
    const QWidget* focus = window()->focusWidget();
    const bool heldFocus =
        focus && (focus == this || (m_body && (focus == m_body || m_body->isAncestorOf(focus))));
    if (heldFocus)
        holdFocusUntilShown(this);
    const auto kept = [this](QWidget* face) {
        return std::ranges::find(m_kept, face) != m_kept.end();
    };
    if (m_body) {
        m_column->removeWidget(m_body);
        if (kept(m_body))
            m_body->hide();
        else
            discardLater(m_body);
    }
    m_body = body;
    // Under the app bar, over the foot.
    m_column->insertWidget(1, m_body, 1);
    // At once: the layout would show a new face only on the next turn, and never one that was
    // hidden on purpose.
    m_body->show();
}

void DetailPage::keep(QWidget* face)
{
    if (std::ranges::find(m_kept, face) != m_kept.end())
        return;
    face->hide();
    face->setParent(this);
    m_kept.push_back(face);
}

void DetailPage::showKept(QWidget* face)
{
    keep(face);
    showBody(face);
}

void DetailPage::setFoot(QWidget* foot)
{
    SnackBarHost::keepAbove(foot);
    m_column->addWidget(foot);
}

void DetailPage::showLoading(const QString& key)
{
    QWidget* spinner = spinnerFace();
    spinner->setObjectName(key);
    showBody(spinner);
}

void DetailPage::showError(const QString& message, std::function<void()> retry)
{
    showBody(new ErrorStateView(message, std::move(retry)));
}

QVBoxLayout* DetailPage::showCards(const Cards& cards)
{
    QScrollArea* scroll = columnFace(cards.key, cards.maxWidth, cards.padding, 0);
    // The cards stand at the top, however short they are.
    auto* column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(cards.spacing);
    faceColumn(scroll)->addLayout(column);
    faceColumn(scroll)->addStretch(1);
    if (cards.foot) {
        SnackBarHost::keepAbove(cards.foot);
        auto* holder = new QWidget;
        QVBoxLayout* stack = bareColumn(holder, 0);
        stack->addWidget(scroll, 1);
        stack->addWidget(new ResponsiveCenter(cards.foot, cards.maxWidth));
        showBody(holder);
    } else {
        showBody(scroll);
    }
    m_cards = scroll;
    const int kept = m_scroll;
    if (kept > 0) {
        // Once the cards are laid out: the face shows at once, before the page has added them,
        // so the range grows to the kept place only later.
        QScrollBar* bar = scroll->verticalScrollBar();
        // Until it is reached or the user scrolls: later growth must not pull the page back.
        auto reached = std::make_shared<QMetaObject::Connection>();
        *reached = connect(bar, &QScrollBar::rangeChanged, bar, [bar, kept, reached](int, int max) {
            bar->setValue(kept);
            if (max >= kept)
                QObject::disconnect(*reached);
        });
        connect(bar, &QScrollBar::actionTriggered, bar,
                [reached] { QObject::disconnect(*reached); });
    }
    return column;
}

} // namespace orvane
