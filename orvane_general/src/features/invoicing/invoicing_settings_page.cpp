#include "features/invoicing/invoicing_settings_page.h"

#include "features/invoicing/invoicing_settings_tabs.h"
#include "invoicing/accounting_settings_page_state.h"
#include "platform/router/location.h"
#include "platform/ui/detached.h"
#include "platform/ui/snack_bar_host.h"
#include "widgets/build_info_label.h"
#include "widgets/error_state_view.h"
#include "widgets/form_parts.h"
#include "widgets/material_icons.h"
#include "widgets/orvane_sub_page_app_bar.h"
#include "widgets/progress_spinner.h"
#include "widgets/router_entry.h"
#include "widgets/theme_application.h"
#include "widgets/unsaved_changes_guard.h"
#include "widgets/update_available_link.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace orvane {

namespace {

constexpr int kSettingsColumnWidth = 720;

QPixmap settingsDot(const QColor& color, int size)
{
    const qreal ratio = 2;
    QPixmap pixmap(QSize(size, size) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawEllipse(QRectF(0, 0, size, size));
    return pixmap;
}

} // namespace

// The save bar.

SettingsSaveBar::SettingsSaveBar(QWidget* parent) : QWidget(parent)
{
    setObjectName(kBarKey);
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(16, 12, 16, 12);
    auto* inner = new QWidget(this);
    inner->setMaximumWidth(kSettingsColumnWidth);
    auto* row = new QHBoxLayout(inner);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    m_mark = new QLabel(inner);
    row->addWidget(m_mark);
    m_status = new QLabel(inner);
    m_status->setObjectName(kStatusKey);
    row->addWidget(m_status, 1);
    m_submit = new QPushButton(kSubmitText, inner);
    m_submit->setObjectName(kSubmitKey);
    m_submit->setMinimumSize(140, 48);
    auto* ring = new QHBoxLayout(m_submit);
    ring->setContentsMargins(0, 0, 0, 0);
    m_spinner = new ProgressSpinner(20, m_submit);
    ring->addWidget(m_spinner, 0, Qt::AlignCenter);
    m_spinner->hide();
    row->addWidget(m_submit);
    connect(m_submit, &QPushButton::clicked, this, &SettingsSaveBar::saveRequested);
    outer->addWidget(inner);
    show(false, false);
}

void SettingsSaveBar::show(bool dirty, bool saving)
{
    const OrvaneTheme& theme = currentOrvaneTheme();
    if (dirty) {
        m_mark->setPixmap(settingsDot(theme.scheme.error, 10));
        m_status->setText(kDirtyText);
        m_status->setStyleSheet(QStringLiteral("color: %1;").arg(theme.scheme.onSurface.name()));
    } else {
        m_mark->setPixmap(
            materialIcon(QStringLiteral("check_circle"), theme.scheme.primary, 18).pixmap(18, 18));
        m_status->setText(kCleanText);
        m_status->setStyleSheet(
            QStringLiteral("color: %1;").arg(theme.scheme.onSurfaceVariant.name()));
    }
    m_submit->setEnabled(dirty && !saving);
    m_submit->setText(saving ? QString() : kSubmitText);
    m_spinner->setVisible(saving);
}

void SettingsSaveBar::paintEvent(QPaintEvent*)
{
    // Raised over the page: the surface with a shadow line along its top.
    QPainter painter(this);
    const OrvaneTheme& theme = currentOrvaneTheme();
    painter.fillRect(rect(), theme.scheme.surface);
    painter.fillRect(QRect(0, 0, width(), 1), theme.scheme.outlineVariant);
}

// The page.

QString AccountingSettingsPage::tabKey(int tab)
{
    return QStringLiteral("accounting-settings-tab-") + QString::number(tab);
}

QString AccountingSettingsPage::tabDirtyKey(int tab)
{
    return tabKey(tab) + QStringLiteral("-dirty");
}

QString AccountingSettingsPage::tabErrorKey(int tab)
{
    return tabKey(tab) + QStringLiteral("-error");
}

int AccountingSettingsPage::tabFromLocation(const QString& location)
{
    const std::optional<QString> tab = queryParameter(location, QStringLiteral("tab"));
    if (tab == QStringLiteral("stock"))
        return 3;
    if (tab == QStringLiteral("purchase"))
        return 4;
    return 0;
}

AccountingSettingsPage::AccountingSettingsPage(ProviderContainer& container, int initialTab,
                                               QWidget* parent)
    : QWidget(parent), m_container(container)
{
    m_state = makeAccountingSettingsPageState(container, this);
    m_guard = new UnsavedChangesGuard(this);
    m_guard->setStateSource([this] { return m_state->dirty(); },
                            [this] { return m_state->saving(); });

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(
        new OrvaneSubPageAppBar(kTitle, m_container.read(routerProvider).get(), this));

    m_body = new QStackedWidget(this);
    column->addWidget(m_body, 1);

    auto* loadingPane = new QWidget(m_body);
    auto* loadingLayout = new QVBoxLayout(loadingPane);
    m_loading = new ProgressSpinner(36, loadingPane);
    m_loading->setObjectName(kLoadingKey);
    loadingLayout->addWidget(m_loading, 0, Qt::AlignCenter);
    m_body->addWidget(loadingPane);

    m_error = new ErrorStateView(
        QString(), [this] { runDetached(m_state->load()); }, m_body);
    m_error->setObjectName(kErrorKey);
    m_body->addWidget(m_error);

    m_content = new QWidget(m_body);
    auto* contentColumn = new QVBoxLayout(m_content);
    contentColumn->setContentsMargins(0, 0, 0, 0);
    contentColumn->setSpacing(0);

    auto* page = new QWidget;
    auto* pageColumn = new QVBoxLayout(page);
    pageColumn->setContentsMargins(0, 0, 0, 0);
    pageColumn->setSpacing(0);

    const OrvaneTheme& theme = currentOrvaneTheme();
    auto* tabBar = new QWidget(page);
    tabBar->setObjectName(kTabBarKey);
    auto* tabRow = new QHBoxLayout(tabBar);
    tabRow->setContentsMargins(0, 0, 0, 0);
    tabRow->setSpacing(0);
    auto* group = new QButtonGroup(tabBar);
    const QString labels[5] = {QStringLiteral("عمومی"), QStringLiteral("فروش و مالیات"),
                               QStringLiteral("چک"), QStringLiteral("موجودی"),
                               QStringLiteral("خرید")};
    for (int i = 0; i < 5; ++i) {
        auto* tab = new QPushButton(tabBar);
        tab->setObjectName(tabKey(i));
        tab->setCheckable(true);
        tab->setMinimumHeight(48);
        tab->setCursor(Qt::PointingHandCursor);
        tab->setAccessibleName(labels[i]);
        tab->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        tab->setStyleSheet(
            QStringLiteral("QPushButton { border: none; border-radius: 0; background: transparent; "
                           "border-bottom: 2px solid transparent; padding: 0 12px; }"
                           "QPushButton:checked { border-bottom: 2px solid %1; }")
                .arg(theme.scheme.primary.name()));
        auto* inside = new QHBoxLayout(tab);
        inside->setContentsMargins(12, 0, 12, 0);
        inside->setSpacing(6);
        inside->addStretch(1);
        auto* label = new QLabel(labels[i], tab);
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        label->setObjectName(QStringLiteral("tab-label"));
        inside->addWidget(label);
        m_dirtyMarks[i] = new QLabel(tab);
        m_dirtyMarks[i]->setObjectName(tabDirtyKey(i));
        m_dirtyMarks[i]->setAccessibleName(kDirtyLabel);
        m_dirtyMarks[i]->setPixmap(settingsDot(theme.scheme.primary, 8));
        m_dirtyMarks[i]->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_dirtyMarks[i]->hide();
        inside->addWidget(m_dirtyMarks[i]);
        if (i == 1) {
            m_errorMark = new QLabel(tab);
            m_errorMark->setObjectName(tabErrorKey(i));
            m_errorMark->setAccessibleName(kErrorLabel);
            m_errorMark->setPixmap(
                materialIcon(QStringLiteral("error_outline"), theme.scheme.error, 14)
                    .pixmap(14, 14));
            m_errorMark->setAttribute(Qt::WA_TransparentForMouseEvents);
            m_errorMark->hide();
            inside->addWidget(m_errorMark);
        }
        inside->addStretch(1);
        // Room for the badge, which is hidden while the width is taken.
        tab->setMinimumWidth(inside->sizeHint().width() + 8 + 14 + inside->spacing());
        group->addButton(tab, i);
        tabRow->addWidget(tab);
        m_tabs[i] = tab;
    }
    connect(group, &QButtonGroup::idClicked, this, [this](int id) { selectTab(id); });
    // On a narrow window the five tabs keep their labels whole and scroll sideways.
    auto* tabScroller = m_tabScroller = new QScrollArea(page);
    tabScroller->setFrameShape(QFrame::NoFrame);
    tabScroller->setWidgetResizable(true);
    tabScroller->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    tabScroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    tabScroller->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    tabScroller->setWidget(tabBar);
    tabScroller->setFixedHeight(tabBar->sizeHint().height() + 8);
    tabScroller->viewport()->setAutoFillBackground(false);
    tabBar->setAutoFillBackground(false);
    pageColumn->addWidget(tabScroller);

    m_tabContents = new AccountingSettingsTabs(m_container, *m_state, page);
    connect(m_tabContents, &AccountingSettingsTabs::submitRequested, this,
            [this] { runDetached(m_state->submit()); });
    pageColumn->addWidget(m_tabContents);
    pageColumn->addWidget(new BuildInfoLabel(m_container, page), 0, Qt::AlignCenter);
    pageColumn->addWidget(new UpdateAvailableLink(m_container, page), 0, Qt::AlignCenter);
    pageColumn->addStretch(1);
    contentColumn->addWidget(centredScrollingColumn(page, kSettingsColumnWidth, 16, false), 1);

    m_saveBar = new SettingsSaveBar(m_content);
    connect(m_saveBar, &SettingsSaveBar::saveRequested, this,
            [this] { runDetached(m_state->submit()); });
    contentColumn->addWidget(m_saveBar);
    m_body->addWidget(m_content);

    connect(m_state, &AccountingSettingsPageState::changed, this, [this] { render(); });
    connect(m_state, &AccountingSettingsPageState::notice, this,
            [this](const QString& text) { showNotice(text); });
    connect(m_state, &AccountingSettingsPageState::salesTabWanted, this, [this] { selectTab(1); });

    selectTab(std::clamp(initialTab, 0, 4));
    render();
    runDetached(m_state->load());
}

void AccountingSettingsPage::selectTab(int tab)
{
    tab = std::clamp(tab, 0, 4);
    m_tab = tab;
    m_tabs[tab]->setChecked(true);
    m_tabContents->setCurrentIndex(tab);
    revealTab();
}

void AccountingSettingsPage::revealTab()
{
    // By hand: the scroll area's own reveal misplaces a right-to-left bar.
    QScrollBar* bar = m_tabScroller->horizontalScrollBar();
    const QPushButton* tab = m_tabs[m_tab];
    const int centred = tab->x() + tab->width() / 2 - m_tabScroller->viewport()->width() / 2;
    const int wanted = std::clamp(centred, 0, bar->maximum());
    bar->setValue(isRightToLeft() ? bar->maximum() - wanted : wanted);
}

void AccountingSettingsPage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The chosen tab stays in sight when the bar narrows to scrolling.
    QMetaObject::invokeMethod(
        m_tabScroller, [this] { revealTab(); }, Qt::QueuedConnection);
}

void AccountingSettingsPage::render()
{
    const AccountingSettingsPageState& state = *m_state;
    if (state.loading()) {
        m_body->setCurrentIndex(0);
        return;
    }
    if (state.loadError()) {
        m_error->setMessage(*state.loadError());
        m_body->setCurrentIndex(1);
        return;
    }
    m_body->setCurrentIndex(2);
    m_tabContents->refresh();
    const bool salesError = state.salesTabHasError();
    for (int i = 0; i < 5; ++i)
        m_dirtyMarks[i]->setVisible(state.tabDirty(i) && !(i == 1 && salesError));
    m_errorMark->setVisible(salesError);
    m_saveBar->show(state.dirty(), state.saving());
}

void AccountingSettingsPage::showNotice(const QString& text)
{
    if (SnackBarHost* host = SnackBarHost::of(this))
        host->show(SnackBar{.text = text, .floating = true});
}

} // namespace orvane
