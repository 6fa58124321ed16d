#pragma once

// The business's invoicing and accounting settings in five tabs (general, sales and VAT,
// cheques, stock, purchases) over one save bar. The tabs edit the state's copy; the save bar
// writes back what changed. Only the app view switch of the general tab saves at once: it is the
// user's own preference, not a setting of the business.

#include "platform/providers/providers.h"
#include "widgets/kit/settings_page.h"

#include <QWidget>

#include <array>

class QPushButton;
class QScrollArea;

namespace orvane {

class AccountingSettingsPageState;
class AccountingSettingsTabs;

class AccountingSettingsPage : public SettingsPage
{
    Q_OBJECT

public:
    static inline const QString kTitle = QStringLiteral("تنظیمات");
    static inline const QString kTabBarKey = QStringLiteral("accounting-settings-tab-bar");
    static inline const QString kLoadingKey = QStringLiteral("accounting-settings-loading");
    static inline const QString kErrorKey = QStringLiteral("accounting-settings-error");
    static inline const QString kSaveBarKey = QStringLiteral("accounting-settings-save-bar");
    static inline const QString kSaveStatusKey = QStringLiteral("accounting-settings-save-status");
    static inline const QString kSubmitKey = QStringLiteral("accounting-settings-submit-button");

    static QString tabKey(int tab);
    static QString tabDirtyKey(int tab);
    static QString tabErrorKey(int tab);
    // 3 for "tab=stock", 4 for "tab=purchase", 0 for anything else.
    static int tabFromLocation(const QString& location);

    AccountingSettingsPage(ProviderContainer& container, int initialTab, QWidget* parent = nullptr);

    int currentTab() const { return m_tab; }
    void selectTab(int tab);
    AccountingSettingsPageState& state() const { return *m_state; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void render();
    void revealTab();
    void showNotice(const QString& text);

    AccountingSettingsPageState* m_state = nullptr;
    QScrollArea* m_tabScroller = nullptr;
    std::array<QPushButton*, 5> m_tabs{};
    AccountingSettingsTabs* m_tabContents = nullptr;
    int m_tab = -1;
};

} // namespace orvane
