#pragma once

// One party at "/parties/:id": its balance, the receive and pay actions, its contact details,
// its portal card and four tabs (statement, invoices, cheques, insights). The party is read
// through its detail entry and changed only through the party actions, the delete flow and the
// manual transaction sheet; the page keeps no copy of its own.

#include "parties/models/party.h"
#include "platform/providers/providers.h"
#include "widgets/kit/detail_page.h"
#include "widgets/kit/record_key.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

#include <optional>
#include <vector>

class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace orvane {

struct TreasuryAccount;
enum class TreasuryTransactionType;

enum class PartyTab { statement, invoices, cheques, insights };
enum class PartyMenuAction { toggleActive, delete_ };

class PartyDetailPage : public DetailPage
{
    Q_OBJECT

public:
    static inline const QString kTitle = QStringLiteral("طرف‌حساب");
    static inline const QString kNotFoundText =
        QStringLiteral("طرف‌حساب یافت نشد.");
    static inline const QString kLoadFailedText =
        QStringLiteral("بارگذاری طرف‌حساب انجام نشد.");
    static inline const QString kNoAccountText = QStringLiteral("ابتدا یک حساب خزانه تعریف کنید.");
    static inline const QString kEditKey = QStringLiteral("party-detail-edit");
    static inline const QString kMenuKey = QStringLiteral("party-detail-menu");
    static inline const QString kMenuToggleKey = QStringLiteral("party-detail-menu-toggle-active");
    static inline const QString kMenuDeleteKey = QStringLiteral("party-detail-menu-delete");
    static inline const QString kReceiveKey = QStringLiteral("party-detail-receive");
    static inline const QString kPayKey = QStringLiteral("party-detail-pay");
    static inline const QString kTabsKey = QStringLiteral("party-detail-tabs");
    static inline const QString kLoadingKey = QStringLiteral("party-detail-loading");
    static inline const QString kSettleSheetKey = QStringLiteral("party-settle-account-dialog");
    // Wider than this, the balance and contact stand beside the tabs.
    static constexpr int kSideBySideWidth = 1000;

    static QString tabKey(PartyTab tab);
    static constexpr RecordKey settleOptionKey{"party-settle-account-%1"};

    PartyDetailPage(ProviderContainer& container, qint64 id, QWidget* parent = nullptr);
    ~PartyDetailPage() override;

    PartyTab tab() const { return m_tab; }
    void selectTab(PartyTab tab);
    bool isBusy() const { return m_busy; }

    QCoro::Task<> settle(Party party, TreasuryTransactionType type);
    QCoro::Task<> setActive(Party party, bool active);
    QCoro::Task<> remove(Party party);
    void onMenu(PartyMenuAction action, const Party& party);
    void showMessage(const QString& text);
    std::vector<TreasuryAccount> activeAccounts() const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    const Party* shownParty() const;
    void render() override;
    // The menu's steps run one at a time; the menu is off while one runs.
    void setBusy(bool busy);
    void buildContent();
    void refreshCards(const Party& party);
    void refreshTabContent();
    void refreshArrangement();
    void openMenu();
    void refreshTabButtons();

    qint64 m_id;
    PartyTab m_tab = PartyTab::statement;
    bool m_busy = false;
    Subscription m_party;
    std::optional<Party> m_shown;

    QToolButton* m_editButton = nullptr;
    QToolButton* m_menuButton = nullptr;
    // Set once the party's content is up.
    QWidget* m_content = nullptr;
    QWidget* m_side = nullptr;
    QWidget* m_main = nullptr;
    QVBoxLayout* m_cards = nullptr;
    QVBoxLayout* m_tabSlot = nullptr;
    QPointer<QWidget> m_tabContent;
    std::vector<QPushButton*> m_tabButtons;
    std::optional<qint64> m_cardsFor;
};

} // namespace orvane
