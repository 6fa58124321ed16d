/*
 * Shows one treasury screen per scene, chosen by a variant fixed at construction. The constructor
 * only signs in; open() does the rest and must be called once the scene exists. It first creates a
 * bank account on the server, then either adds a single page and returns, or puts the list page
 * under a transaction sheet and presses the sheet's buttons into the wanted mode. Repository calls
 * are coroutines, and a small helper runs them to completion by pumping the event loop.
 */
#pragma once

// The cash box and bank account screens on a stand-in server of their own, signed in to the demo
// supermarket as its owner with a bank account added: the list, the form new and editing, the
// manual transaction sheet in each mode and locked to a party, and the terminal pairing page as
// every desktop shows it.

#include "features/treasury/manual_treasury_transaction_sheet.h"
#include "features/treasury/pos_pairing_page.h"
#include "features/treasury/treasury_account_form_page.h"
#include "features/treasury/treasury_account_list_page.h"
#include "features/treasury/treasury_account_list_rows.h"
#include "parties/parties_providers.h"
#include "parties/party_repository.h"
#include "platform/ui/detached.h"
#include "platform/ui/snack_bar_host.h"
#include "stand_in_scene.h"
#include "treasury/treasury_account_repository.h"
#include "treasury/treasury_providers.h"
#include "widgets/paged_list_view.h"

#include <QAbstractButton>

#include <memory>
#include <optional>
#include <vector>

namespace orvane::screenshots {

class TreasuryScene final : public StandInScene
{
public:
    enum class Variant { list, formNew, formEdit, receipt, payment, transfer, locked, pairing };

    explicit TreasuryScene(Variant variant)
        : StandInScene(standin::kMarketOwnerMobile, standin::kMarketOwnerPassword,
                       QString::fromUtf8(standin::kDemoMarket)),
          m_variant(variant)
    {
        // Parented to the scene, which therefore deletes it.
        new SnackBarHost(this);
    }

    static TreasuryScene& of(QWidget* page) { return *static_cast<TreasuryScene*>(page); }

    void open()
    {
        TreasuryAccountDraft draft;
        draft.type = TreasuryAccountType::bank;
        draft.name = QStringLiteral("حساب جاری");
        draft.bankName = QStringLiteral("ملت");
        draft.accountNumber = QStringLiteral("4420158873");
        draft.iban = QStringLiteral("IR120120000000004420158873");
        // Created before any page, so lists loaded afterwards can include it and the edit form and
        // the sheet have an account to work on. If creation fails or times out, the scene stays
        // without a page.
        const std::optional<TreasuryAccount> bank =
            run(container().read(treasuryAccountRepositoryProvider)->createTreasuryAccount(draft));
        if (!bank)
            return;
        switch (m_variant) {
        case Variant::list:
            layout()->addWidget(new TreasuryAccountListPage(container(), false, this));
            // Waits for the new account's own row, not just for the list: the list widget can
            // exist before its rows have loaded.
            wait([&] {
                auto* list = findChild<PagedListView*>(TreasuryAccountListPage::kKeys.list);
                return list &&
                       list->indexOfKey(TreasuryAccountRowDelegate::rowKey(bank->id)).isValid();
            });
            return;
        case Variant::formNew:
            layout()->addWidget(new TreasuryAccountFormPage(container(), std::nullopt, this));
            // The type is chosen first, then the bank's fields are filled; typing waits for each
            // field to be visible.
            click(TreasuryAccountFormPage::typeKey(TreasuryAccountType::bank));
            type(TreasuryAccountFormPage::kBankNameKey, QStringLiteral("ملت"));
            type(TreasuryAccountFormPage::kAccountNumberKey, QStringLiteral("4420158873"));
            return;
        case Variant::formEdit:
            layout()->addWidget(new TreasuryAccountFormPage(container(), *bank, this));
            wait([] { return false; }, 500);
            return;
        case Variant::pairing:
            layout()->addWidget(new PosPairingPage(container(), this));
            wait([] { return false; }, 300);
            return;
        // The receipt, payment, transfer and locked variants go on to the shared sheet code below.
        default:
            break;
        }
        // The sheet over the list, as the user opens it.
        layout()->addWidget(new TreasuryAccountListPage(container(), false, this));
        // Stays empty for the other sheet variants, and also when the party list fails or has no
        // entries; the sheet then opens without a party.
        std::optional<Party> party;
        if (m_variant == Variant::locked) {
            if (const auto page = run(container().read(partyRepositoryProvider)->listParties()))
                if (!page->data.empty())
                    party = page->data.front();
        }
        // Opens as a receipt whatever the variant; payment and transfer are reached afterwards by
        // pressing the mode button.
        runDetached(showManualTreasuryTransactionSheet(this, container(), *bank, party,
                                                       TreasuryTransactionType::receipt));
        // The submit button stands for the whole sheet: once it is found, the presses below can
        // look up their own buttons.
        wait([&] {
            return window()->findChild<QWidget*>(ManualTreasuryTransactionSheet::kSubmitKey) !=
                   nullptr;
        });
        // Searches from the window and presses at once, without the wait for visibility that
        // click() has. A missing button is skipped.
        const auto press = [&](const QString& key) {
            if (auto* button = window()->findChild<QAbstractButton*>(key))
                QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
        };
        if (m_variant == Variant::receipt)
            press(ManualTreasuryTransactionSheet::reasonChipKey(
                TreasuryTransactionReason::partySettlement));
        if (m_variant == Variant::payment) {
            // The mode goes first and the reason second, so the reason is picked among those of
            // the payment mode.
            press(ManualTreasuryTransactionSheet::modeKey(ManualTransactionMode::payment));
            press(ManualTreasuryTransactionSheet::reasonChipKey(TreasuryTransactionReason::other));
            // Pressed with nothing typed: the messages show.
            press(ManualTreasuryTransactionSheet::kSubmitKey);
        }
        if (m_variant == Variant::transfer)
            press(ManualTreasuryTransactionSheet::modeKey(ManualTransactionMode::transfer));
        // Lets the presses take effect and repaint before the sheet is copied over the scene.
        wait([] { return false; }, 500);
        coverWithSheet();
    }

private:
    // Blocks until the task yields a value or the wait reaches its four seconds. An exception is
    // swallowed, so failure and timeout both come back as an empty optional, and callers must test
    // it before use.
    template<typename T> std::optional<T> run(QCoro::Task<T> task)
    {
        auto result = std::make_shared<std::optional<T>>();
        // The lambda captures nothing and takes parameters instead: they are kept in the
        // coroutine's own frame, while captures would die with the temporary lambda at the end of
        // this statement. The shared result likewise outlives a wait that gives up early.
        runDetached(
            [](QCoro::Task<T> inner, std::shared_ptr<std::optional<T>> out) -> QCoro::Task<> {
                try {
                    out->emplace(co_await std::move(inner));
                } catch (...) {
                }
            }(std::move(task), result));
        wait([&] { return result->has_value(); });
        return *result;
    }

    Variant m_variant;
};

// Holds only the variant; the caller constructs the scene from it and then calls open().
struct TreasurySceneEntry
{
    QString name;
    TreasuryScene::Variant variant;
};

inline std::vector<TreasurySceneEntry> treasuryScenes()
{
    using Variant = TreasuryScene::Variant;
    return {{QStringLiteral("treasury-accounts"), Variant::list},
            {QStringLiteral("treasury-account-form-new"), Variant::formNew},
            {QStringLiteral("treasury-account-form-edit"), Variant::formEdit},
            {QStringLiteral("treasury-sheet-receipt"), Variant::receipt},
            {QStringLiteral("treasury-sheet-payment"), Variant::payment},
            {QStringLiteral("treasury-sheet-transfer"), Variant::transfer},
            {QStringLiteral("treasury-sheet-locked"), Variant::locked},
            {QStringLiteral("pos-pairing"), Variant::pairing}};
}

} // namespace orvane::screenshots
