/*
 * Builds a two-tab screen from a configuration and shows one invoice list at a time below the
 * tabs. The constructor lays out the header, the tab buttons and an empty slot, then fills the
 * slot through selectTab(). Tab clicks take the same path, so the selected index, the checked
 * button, the list view and the add button's text change together.
 */
#include "features/invoicing/invoice_tabs_page.h"

#include "features/invoicing/invoice_list_page.h"
#include "invoicing/invoice_labels.h"
#include "platform/router/location.h"
#include "platform/router/router.h"
#include "platform/ui/detached.h"
#include "widgets/kit/list_page_header.h"
#include "widgets/orvane_sub_page_app_bar.h"
#include "widgets/router_entry.h"
#include "widgets/theme_application.h"

#include <QButtonGroup>
#include <QFrame>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace orvane {

int InvoiceTabsPage::tabFromLocation(const QString& location)
{
    return queryParameter(location, QStringLiteral("tab")) == QStringLiteral("returns") ? 1 : 0;
}

InvoiceTabsPage::InvoiceTabsPage(ProviderContainer& container, InvoiceTabsConfig config,
                                 int initialTab, QWidget* parent)
    : QWidget(parent), m_container(container), m_config(std::move(config))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_appBar =
        new OrvaneSubPageAppBar(m_config.title, m_container.read(routerProvider).get(), this);
    column->addWidget(m_appBar);

    const OrvaneTheme& theme = currentOrvaneTheme();
    auto* tabs = new QWidget(this);
    tabs->setObjectName(m_config.tabsKey);
    auto* tabRow = new QHBoxLayout(tabs);
    tabRow->setContentsMargins(0, 0, 0, 0);
    tabRow->setSpacing(0);
    // The group is exclusive by default, so checking one tab unchecks the other; selectTab()
    // relies on this and only checks the new one.
    auto* group = new QButtonGroup(tabs);
    for (int i = 0; i < 2; ++i) {
        auto* tab = new QPushButton(m_config.tabs[i].label, tabs);
        tab->setObjectName(m_config.tabs[i].key);
        tab->setCheckable(true);
        tab->setFlat(true);
        tab->setMinimumHeight(48);
        tab->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        tab->setStyleSheet(
            QStringLiteral("QPushButton { border: none; border-radius: 0; background: transparent; "
                           "color: %1; border-bottom: 2px solid transparent; padding: 0 16px; }"
                           "QPushButton:checked { color: %2; border-bottom: 2px solid %2; }")
                .arg(theme.scheme.onSurfaceVariant.name(), theme.scheme.primary.name()));
        // The id is the tab's index, which lets idClicked pass it straight to selectTab().
        group->addButton(tab, i);
        tabRow->addWidget(tab);
        m_tabs[i] = tab;
    }
    connect(group, &QButtonGroup::idClicked, this, [this](int id) { selectTab(id); });
    column->addWidget(tabs);
    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    column->addWidget(divider);

    m_viewSlot = new QVBoxLayout;
    m_viewSlot->setContentsMargins(0, 0, 0, 0);
    column->addLayout(m_viewSlot, 1);

    // Its text follows the tab shown.
    m_add = addHeaderAddButton(m_appBar, QString(), m_config.addKey, [this] { openNew(); });

    // Has to come last, because selectTab() uses the buttons, the slot and m_add. m_tab is still
    // -1 here, so neither 0 nor 1 is taken for the tab already shown.
    selectTab(std::clamp(initialTab, 0, 1));
}

InvoiceType InvoiceTabsPage::currentType() const
{
    return m_config.tabs[m_tab].type;
}

void InvoiceTabsPage::selectTab(int tab)
{
    // Choosing the shown tab again keeps its view instead of building a new one.
    if (tab == m_tab)
        return;
    m_tab = tab;
    m_tabs[tab]->setChecked(true);
    // A tab's view lives while its tab is shown; its list stays with the controller.
    if (m_view) {
        // Hidden at once, since deleteLater() leaves the old view in place until the event loop
        // runs, beside the new one.
        m_view->hide();
        m_view->deleteLater();
    }
    const InvoiceTab& shown = m_config.tabs[tab];
    m_view = new InvoiceListView(m_container, shown.type, shown.overdueOnly, this);
    m_viewSlot->addWidget(m_view);
    m_add->setText(shown.addLabel);
}

void InvoiceTabsPage::openNew()
{
    // The type is read at the press, so the route follows the tab selected then.
    runDetached(m_container.read(routerProvider)->push(newInvoiceRoute(currentType())));
}

} // namespace orvane
