#include "features/invoicing/invoicing_settings_page.h"

#include "features/invoicing/invoicing_settings_tabs.h"
#include "invoicing/accounting_settings_page_state.h"
#include "platform/router/location.h"
#include "platform/ui/detached.h"
#include "platform/ui/snack_bar_host.h"
#include "widgets/build_info_label.h"
#include "widgets/kit/bare_layout.h"
#include "widgets/router_entry.h"
#include "widgets/theme_application.h"
#include "widgets/update_available_link.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>

namespace orvane {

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
    : SettingsPage(container, kTitle, {QString(), kLoadingKey, kErrorKey, QString()}, parent)
{
    m_state = makeAccountingSettingsPageState(container, this);
    guardUnsavedChanges([this] { return m_state->dirty(); }, [this] { return m_state->saving(); });
    // The tab bar sits on its contents, which take the whole column inside the margins.
    setColumnSpacing(QMargins(16, 16, 16, 16), 0, kColumnWidth + 32);

    const OrvaneTheme& theme = currentOrvaneTheme();
    auto* tabBar = new QWidget;
    tabBar->setObjectName(kTabBarKey);
    QHBoxLayout* tabRow = bareRow(tabBar, 0);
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
        auto* mark = new GroupMarkView(tabDirtyKey(i), tabErrorKey(i), tab);
        inside->addWidget(mark);
        addGroupMark(i, mark);
        inside->addStretch(1);
        // Room for the badge, which is hidden while the width is taken.
        tab->setMinimumWidth(inside->sizeHint().width() + 8 + 14 + inside->spacing());
        group->addButton(tab, i);
        tabRow->addWidget(tab);
        m_tabs[i] = tab;
    }
    connect(group, &QButtonGroup::idClicked, this, [this](int id) { selectTab(id); });
    // On a narrow window the five tabs keep their labels whole and scroll sideways.
    auto* tabScroller = m_tabScroller = new QScrollArea;
    tabScroller->setFrameShape(QFrame::NoFrame);
    tabScroller->setWidgetResizable(true);
    tabScroller->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    tabScroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    tabScroller->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    tabScroller->setWidget(tabBar);
    tabScroller->setFixedHeight(tabBar->sizeHint().height() + 8);
    tabScroller->viewport()->setAutoFillBackground(false);
    tabBar->setAutoFillBackground(false);
    // The chosen tab stays in sight whenever the bar's room changes, however late the column
    // is laid out.
    connect(tabScroller->horizontalScrollBar(), &QScrollBar::rangeChanged, this,
            [this] { revealTab(); });
    addToColumn(tabScroller);

    m_tabContents = new AccountingSettingsTabs(container, *m_state);
    connect(m_tabContents, &AccountingSettingsTabs::submitRequested, this,
            [this] { runDetached(m_state->submit()); });
    addToColumn(m_tabContents);
    addToColumn(new BuildInfoLabel(container), Qt::AlignCenter);
    addToColumn(new UpdateAvailableLink(container), Qt::AlignCenter);

    addSaveBar({kSaveBarKey, kSaveStatusKey, kSubmitKey},
               [this] { runDetached(m_state->submit()); });

    connect(m_state, &AccountingSettingsPageState::changed, this, [this] { render(); });
    connect(m_state, &AccountingSettingsPageState::notice, this,
            [this](const QString& text) { showNotice(text); });
    connect(m_state, &AccountingSettingsPageState::salesTabWanted, this, [this] { selectTab(1); });

    selectTab(std::clamp(initialTab, 0, 4));
    startLoading([this] { runDetached(m_state->load()); }, false);
    render();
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
    if (!showLoad(state.loading(), state.loadError()))
        return;
    m_tabContents->refresh();
    const bool salesError = state.salesTabHasError();
    for (int i = 0; i < 5; ++i)
        setGroupMark(i, i == 1 && salesError ? GroupMark::failed
                        : state.tabDirty(i)  ? GroupMark::dirty
                                             : GroupMark::none);
    showSaving(state.saving(), state.dirty());
}

void AccountingSettingsPage::showNotice(const QString& text)
{
    if (SnackBarHost* host = SnackBarHost::of(this))
        host->show(SnackBar{.text = text, .floating = true});
}

} // namespace orvane
