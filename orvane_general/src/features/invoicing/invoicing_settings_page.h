#pragma once

// The business's invoicing and accounting settings in five tabs (general, sales and VAT,
// cheques, stock, purchases) over one save bar. The tabs edit the state's copy; the save bar
// writes back what changed. Only the app view switch of the general tab saves at once: it is the
// user's own preference, not a setting of the business.

#include "platform/providers/providers.h"

#include <QWidget>

#include <array>

class QLabel;
class QPushButton;
class QScrollArea;
class QStackedWidget;

namespace orvane {

class AccountingSettingsPageState;
class AccountingSettingsTabs;
class ErrorStateView;
class ProgressSpinner;
class UnsavedChangesGuard;

// The bar at the foot of the page: whether everything is saved, and the save button.
class SettingsSaveBar : public QWidget
{
    Q_OBJECT

public:
    static inline const QString kBarKey = QStringLiteral("accounting-settings-save-bar");
    static inline const QString kStatusKey = QStringLiteral("accounting-settings-save-status");
    static inline const QString kSubmitKey = QStringLiteral("accounting-settings-submit-button");
    static inline const QString kDirtyText = QStringLiteral("تغییرات ذخیره‌نشده");
    static inline const QString kCleanText =
        QStringLiteral("همه‌ی تغییرات ذخیره شده است");
    static inline const QString kSubmitText = QStringLiteral("ذخیره تنظیمات");

    explicit SettingsSaveBar(QWidget* parent = nullptr);

    void show(bool dirty, bool saving);

signals:
    void saveRequested();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* m_mark = nullptr;
    QLabel* m_status = nullptr;
    QPushButton* m_submit = nullptr;
    ProgressSpinner* m_spinner = nullptr;
};

class AccountingSettingsPage : public QWidget
{
    Q_OBJECT

public:
    static inline const QString kTitle = QStringLiteral("تنظیمات");
    static inline const QString kTabBarKey = QStringLiteral("accounting-settings-tab-bar");
    static inline const QString kLoadingKey = QStringLiteral("accounting-settings-loading");
    static inline const QString kErrorKey = QStringLiteral("accounting-settings-error");
    static inline const QString kDirtyLabel =
        QStringLiteral("تغییرات ذخیره‌نشده");
    static inline const QString kErrorLabel = QStringLiteral("دارای خطا");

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

    ProviderContainer& m_container;
    AccountingSettingsPageState* m_state = nullptr;
    UnsavedChangesGuard* m_guard = nullptr;
    QStackedWidget* m_body = nullptr;
    ProgressSpinner* m_loading = nullptr;
    ErrorStateView* m_error = nullptr;
    QWidget* m_content = nullptr;
    QScrollArea* m_tabScroller = nullptr;
    std::array<QPushButton*, 5> m_tabs{};
    std::array<QLabel*, 5> m_dirtyMarks{};
    QLabel* m_errorMark = nullptr;
    AccountingSettingsTabs* m_tabContents = nullptr;
    SettingsSaveBar* m_saveBar = nullptr;
    int m_tab = -1;
};

} // namespace orvane
