#pragma once

// The frame the sales and the purchases screens share: a header with the title and the add
// button, two tabs (the invoices of a kind and their returns), and under them the list view of
// the selected tab. What differs between the two screens is only what they configure here.

#include "invoicing/models/invoice.h"
#include "platform/providers/providers.h"

#include <QString>
#include <QWidget>

#include <array>

class QPushButton;
class QVBoxLayout;

namespace orvane {

class InvoiceListView;
class OrvaneSubPageAppBar;

struct InvoiceTab
{
    QString key;
    QString label;
    InvoiceType type = InvoiceType::sales;
    // The add button's text while this tab is selected.
    QString addLabel;
    bool overdueOnly = false;
};

struct InvoiceTabsConfig
{
    QString title;
    QString tabsKey;
    QString addKey;
    std::array<InvoiceTab, 2> tabs;
};

class InvoiceTabsPage : public QWidget
{
    Q_OBJECT

public:
    // The route's query: "tab=returns" opens the second tab, anything else the first.
    static int tabFromLocation(const QString& location);

    int currentTab() const { return m_tab; }
    InvoiceType currentType() const;
    InvoiceListView* currentView() const { return m_view; }
    void selectTab(int tab);

protected:
    // `initialTab` is held between 0 and 1.
    InvoiceTabsPage(ProviderContainer& container, InvoiceTabsConfig config, int initialTab,
                    QWidget* parent);

    ProviderContainer& container() const { return m_container; }
    OrvaneSubPageAppBar* appBar() const { return m_appBar; }

private:
    void openNew();

    ProviderContainer& m_container;
    InvoiceTabsConfig m_config;
    int m_tab = -1;
    OrvaneSubPageAppBar* m_appBar = nullptr;
    QPushButton* m_tabs[2] = {nullptr, nullptr};
    QVBoxLayout* m_viewSlot = nullptr;
    InvoiceListView* m_view = nullptr;
    QPushButton* m_add = nullptr;
};

} // namespace orvane
