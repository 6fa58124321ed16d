/*
 * Declares the setup wizard's page and the parts made for it: a choice among segments, an error
 * banner and a sheet that collects a new treasury account. The page keeps a container reference, a
 * controller pointer and pointers to the widgets of its steps, next to records of the rows and
 * chips it has shown. The sheet answers through a ModalCloser, and showNewAccountSheet offers that
 * answer as a task holding an optional account. Widget keys are fixed strings or are put together
 * from an index, an id or a value by static functions, so a key can be had without an instance.
 */
#pragma once

// "/setup": the welcome a user meets in a business whose welcome is not completed. The app view
// for everyone; for a user who may set the business up, also the business, sales and treasury
// steps. The page shows what its controller holds and hands it every press.

#include "onboarding/setup_wizard_controller.h"
#include "platform/ui/modal.h"
#include "widgets/kit/read_faces.h"

#include <QFrame>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

// Forward declarations are enough while this header holds nothing but pointers to these types; a
// source that calls into them needs their own headers.
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace orvane {

class CatalogChip;
class SwitchRow;
class ProgressSpinner;
class ViewChoiceCards;

// One choice among a few segments side by side; keyed `<key>-<value>` per segment.
class SegmentedChoice : public QWidget
{
    Q_OBJECT

public:
    // The value also ends the segment's key, so two segments of one choice need different values.
    struct Segment
    {
        QString value;
        QString label;
        QString icon; // empty for none
    };

    SegmentedChoice(const QString& key, std::vector<Segment> segments,
                    std::function<void(const QString&)> chosen, QWidget* parent = nullptr);

    void setCurrent(const QString& value);
    QString current() const { return m_current; }
    // With the key "setup-account-type", a value "bank" gives "setup-account-type-bank".
    static QString segmentKey(const QString& key, const QString& value)
    {
        return key + u'-' + value;
    }

private:
    void refresh();

    QString m_current;
    std::vector<std::pair<QString, QPushButton*>> m_buttons;
    std::vector<QString> m_icons;
};

// The error message in the error container colour, with the way on without saving.
class SetupErrorBanner : public QFrame
{
    Q_OBJECT

public:
    // `static inline` lets several sources include this header and still share one definition of
    // the key.
    static inline const QString kKey = QStringLiteral("setup-error-banner");
    static inline const QString kContinueKey = QStringLiteral("setup-error-banner-continue");

    explicit SetupErrorBanner(std::function<void()> continueWithoutSaving,
                              QWidget* parent = nullptr);
    void setMessage(const QString& message);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void applyColours();

    QLabel* m_message = nullptr;
};

// The form of a new cash box or bank account; closes with the account.
class NewAccountSheet : public QWidget
{
    Q_OBJECT

public:
    static inline const QString kTypeKey = QStringLiteral("setup-account-type");
    static inline const QString kNameKey = QStringLiteral("setup-account-name-field");
    static inline const QString kBankKey = QStringLiteral("setup-account-bank-field");
    static inline const QString kBalanceKey = QStringLiteral("setup-account-balance-field");
    static inline const QString kSaveKey = QStringLiteral("setup-account-save-button");
    static inline const QString kNameErrorKey = QStringLiteral("setup-account-name-error");
    static inline const QString kBankErrorKey = QStringLiteral("setup-account-bank-error");

    NewAccountSheet(MoneyFormatter formatter, ModalCloser<NewTreasuryAccount> closer,
                    QWidget* parent = nullptr);

private:
    void chooseType(TreasuryAccountType type);
    void save();

    MoneyFormatter m_formatter;
    ModalCloser<NewTreasuryAccount> m_closer;
    // The type before any choice is made; the segment marked at the start and the bank part's
    // visibility have to agree with it.
    TreasuryAccountType m_type = TreasuryAccountType::bank;
    SegmentedChoice* m_typeChoice = nullptr;
    QLabel* m_nameCaption = nullptr;
    QLineEdit* m_name = nullptr;
    QLabel* m_nameError = nullptr;
    QWidget* m_bankPart = nullptr;
    QLineEdit* m_bank = nullptr;
    QLabel* m_bankError = nullptr;
    QLineEdit* m_balance = nullptr;
};

// The account added, or nothing when the sheet was closed another way.
QCoro::Task<std::optional<NewTreasuryAccount>> showNewAccountSheet(QWidget* anchor,
                                                                   MoneyFormatter formatter);

class SetupWizardPage : public QWidget
{
    Q_OBJECT

public:
    static inline const QString kTitleKey = QStringLiteral("setup-title");
    static inline const QString kProgressKey = QStringLiteral("setup-progress");
    static inline const QString kSkipKey = QStringLiteral("setup-skip-button");
    static inline const QString kBackKey = QStringLiteral("setup-back-button");
    static inline const QString kNextKey = QStringLiteral("setup-next-button");
    static inline const QString kStepTitleKey = QStringLiteral("setup-step-title");
    static inline const QString kDataLoadingKey = QStringLiteral("setup-data-loading");
    static inline const QString kDataErrorKey = QStringLiteral("setup-data-error");
    static inline const QString kDataRetryKey = QStringLiteral("setup-data-retry");
    static inline const QString kDataSkipKey = QStringLiteral("setup-data-skip");
    static inline const QString kSellerKey = QStringLiteral("setup-seller-field");
    static inline const QString kChartSeededKey = QStringLiteral("setup-chart-seeded");
    static inline const QString kVatSwitchKey = QStringLiteral("setup-vat-switch");
    static inline const QString kVatRateKey = QStringLiteral("setup-vat-rate-field");
    static inline const QString kCurrencyKey = QStringLiteral("setup-currency-field");
    static inline const QString kNegativeStockKey = QStringLiteral("setup-negative-stock-switch");
    static inline const QString kAddAccountKey = QStringLiteral("setup-add-account-button");
    static inline const QString kNextLabel = QStringLiteral("ادامه");
    static inline const QString kFinishLabel = QStringLiteral("بزن بریم");
    static constexpr int kMaxWidth = 560;

    // Takes an optional because having no category is a choice of its own, with a key like the
    // others.
    static QString categoryKey(std::optional<BusinessCategory> category);
    // Names a position, not an account: index 2 gives "setup-new-account-2", and once rows are
    // renumbered after a removal the same key stands for another account.
    static QString newAccountKey(int index)
    {
        return QStringLiteral("setup-new-account-") + QString::number(index);
    }
    // Built on newAccountKey, so both change together: index 2 gives "setup-new-account-2-remove".
    static QString newAccountRemoveKey(int index)
    {
        return newAccountKey(index) + QStringLiteral("-remove");
    }
    // Uses the account's id, not its row, so the key stays with the account when the order
    // changes: id 17 gives "setup-existing-account-17".
    static QString existingAccountKey(qint64 id)
    {
        return QStringLiteral("setup-existing-account-") + QString::number(id);
    }

    // `leave` goes to "/home" in place of the wizard; without one the application's router does.
    explicit SetupWizardPage(ProviderContainer& container, std::function<void()> leave = {},
                             QWidget* parent = nullptr);
    ~SetupWizardPage() override;

    // Dereferences the pointer without a check, so it may be called once the constructor has set
    // m_controller, not before.
    SetupWizardController& controller() { return *m_controller; }

protected:
    // Qt calls this for Tab with `next` true and for Shift+Tab with it false; returning true tells
    // Qt that the focus has moved.
    bool focusNextPrevChild(bool next) override;

private:
    // A step: its title and explanation over what `fill` adds to its column.
    QWidget* buildStep(const QString& title, const QString& explanation,
                       void (SetupWizardPage::*fill)(QWidget* step, QVBoxLayout* column));
    // The four fill methods share one signature because buildStep takes them as a member pointer;
    // a parameter added to one must be added to the others and to buildStep.
    void fillWelcome(QWidget* step, QVBoxLayout* column);
    void fillBusiness(QWidget* step, QVBoxLayout* column);
    void fillSales(QWidget* step, QVBoxLayout* column);
    void fillTreasury(QWidget* step, QVBoxLayout* column);
    QWidget* buildDataGate();
    void render();
    void renderBusiness();
    void renderTreasury();
    void applyColours();
    void addAccount();
    // Whatever follows a co_await in a task runs later, when the page may already be destroyed, so
    // members must not be touched then without knowing that it still lives.
    QCoro::Task<> addAccountStep();

    // A reference, so the container has to outlive the page.
    ProviderContainer& m_container;
    SetupWizardController* m_controller = nullptr;
    // Empty when the caller passes none. Calling an empty std::function throws
    // std::bad_function_call, so test it first.
    std::function<void()> m_leave;

    // These pointers start null and are valid once the widgets are built; Qt deletes a child
    // widget together with its parent.
    QLabel* m_title = nullptr;
    QPushButton* m_skip = nullptr;
    QWidget* m_progress = nullptr;
    QStackedWidget* m_steps = nullptr;
    QWidget* m_welcome = nullptr;
    QWidget* m_business = nullptr;
    QWidget* m_sales = nullptr;
    QWidget* m_treasury = nullptr;
    QWidget* m_dataGate = nullptr;
    SetupErrorBanner* m_banner = nullptr;
    QPushButton* m_back = nullptr;
    QPushButton* m_next = nullptr;
    ProgressSpinner* m_nextSpinner = nullptr;

    QLabel* m_welcomeTitle = nullptr;
    ViewChoiceCards* m_viewCards = nullptr;

    QWidget* m_categoryPart = nullptr;
    QWidget* m_chips = nullptr;
    // Pairs a choice with its chip, so the chosen one can be found by comparing optionals; an
    // empty optional equals no real category.
    std::vector<std::pair<std::optional<BusinessCategory>, CatalogChip*>> m_chipButtons;
    std::vector<BusinessCategory> m_chipsFor;
    // An empty m_chipsFor can mean that no chips were built yet or that they were built for an
    // empty list; this flag tells the two apart.
    bool m_chipsBuilt = false;
    QLabel* m_seededNote = nullptr;
    QLineEdit* m_seller = nullptr;

    SwitchRow* m_vatSwitch = nullptr;
    QWidget* m_vatRatePart = nullptr;
    QLineEdit* m_vatRate = nullptr;
    SegmentedChoice* m_currency = nullptr;
    SwitchRow* m_negativeStock = nullptr;

    // Existing and new accounts have separate layouts, so one list can be rebuilt without
    // disturbing the other.
    QVBoxLayout* m_existingRows = nullptr;
    QVBoxLayout* m_newRows = nullptr;
    std::vector<TreasuryAccount> m_existingShown;
    // Needed beside m_existingShown for the same reason as m_chipsBuilt: a business without
    // accounts also leaves that vector empty.
    bool m_existingBuilt = false;
    std::vector<NewTreasuryAccount> m_newShown;
    // The same balance can read differently under another formatter, so comparing m_newShown alone
    // would miss a change in how the rows should look. Empty until a formatter is recorded.
    std::optional<MoneyFormatter> m_newShownWith;

    ReadFaces m_gate;
    QLabel* m_gateIcon = nullptr;
};

} // namespace orvane
