/*
 * Brings one cheque to a chosen status through the same controller the app uses, then shows the
 * page for it. open() does the work and must be called after construction. It waits for the chart
 * of accounts, registers a cheque, applies the writes that lead to the status, and only then
 * creates the detail page, so the page loads the final state. For the dialog variants it also
 * starts an action on that page and covers the scene with the result. run() turns each coroutine
 * into a blocking step that keeps the writes in order.
 */
#pragma once

// The cheque screens over the demo supermarket on a stand-in server of their own: the list with
// its due-soon section, the registration form, the detail page in each status (the one in hand
// with a photo), and the confirmation and action dialogs over it.

#include "accounting/accounting_providers.h"
#include "accounting/chart_of_accounts_controller.h"
#include "features/treasury/cheque_action_dialog.h"
#include "features/treasury/cheque_detail_page.h"
#include "features/treasury/cheque_form_page.h"
#include "features/treasury/cheque_list_page.h"
#include "parties/parties_providers.h"
#include "parties/party_repository.h"
#include "platform/ui/detached.h"
#include "stand_in_scene.h"
#include "treasury/cheque_form_controller.h"
#include "treasury/models/cheque.h"
#include "treasury/treasury_account_list_controller.h"
#include "treasury/treasury_providers.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace orvane::screenshots {

class ChequesScene final : public StandInScene
{
public:
    // `list` and `form` show pages of their own. The values from inHand to cancelled show the
    // detail page in one status, and the last three open a dialog over it.
    enum class Variant {
        list,
        form,
        inHand,
        deposited,
        cleared,
        bounced,
        transferred,
        cancelled,
        confirmDeposit,
        clearDialog,
        transferDialog
    };

    explicit ChequesScene(Variant variant)
        : StandInScene(standin::kMarketOwnerMobile, standin::kMarketOwnerPassword,
                       QString::fromUtf8(standin::kDemoMarket)),
          m_variant(variant)
    {
    }

    static ChequesScene& of(QWidget* page) { return *static_cast<ChequesScene*>(page); }

    void open()
    {
        // The listener itself does nothing; the subscription is kept in a member so that it lasts
        // as long as the scene. The chart must be loaded before anything is registered, because
        // postable() returns 0 until then.
        m_chart = container().listen(chartOfAccountsControllerProvider, [](auto&&...) {});
        wait([&] {
            return std::holds_alternative<ChartOfAccountsLoaded>(
                container().read(chartOfAccountsControllerProvider));
        });
        if (m_variant == Variant::form) {
            layout()->addWidget(new ChequeFormPage(container(), this));
            return;
        }
        const std::optional<Cheque> cheque = registered();
        if (m_variant == Variant::list) {
            // Adds six cheques to the one due in two days: due in 9, 18, 27, 36, 45 and 54 days,
            // with the even steps (18, 36, 54) payable and the others receivable.
            for (int i = 1; i < 7; ++i)
                registered(i * 9, i % 2 == 0);
            layout()->addWidget(new ChequeListPage(container(), this));
            wait([] { return false; }, 800);
            return;
        }
        // If registering failed there is nothing to show, and the scene is left without a page.
        if (!cheque)
            return;
        ChequeFormController& writes = container().read(chequeFormControllerProvider.notifier());
        const QDate today = QDate::currentDate();
        switch (m_variant) {
        // All four begin with a deposit, since clearing and bouncing are steps that follow one.
        // clearDialog stops there, which leaves the clearing to be offered by the dialog.
        case Variant::deposited:
        case Variant::cleared:
        case Variant::bounced:
        case Variant::clearDialog:
            run(writes.deposit(cheque->id));
            if (m_variant == Variant::cleared)
                run(writes.clear(cheque->id, today, firstTreasuryAccount()));
            if (m_variant == Variant::bounced)
                run(writes.bounce(cheque->id, today));
            break;
        case Variant::transferred:
            run(writes.transfer(cheque->id, postable(), today));
            break;
        case Variant::cancelled:
            run(writes.cancel(cheque->id));
            break;
        // inHand, confirmDeposit and transferDialog need the cheque just as it was registered.
        default:
            break;
        }
        auto* page = new ChequeDetailPage(container(), cheque->id, this);
        layout()->addWidget(page);
        // First waits for the cheque itself, which runAction() below works on, then pauses a fixed
        // 600 ms for the rest of the page to settle.
        wait([&] { return page->cheque().has_value(); });
        wait([] { return false; }, 600);
        // Detached, not run(): these actions open a dialog that nobody answers, and run() would
        // sit waiting for its outcome.
        if (m_variant == Variant::confirmDeposit)
            runDetached(page->runAction(ChequeAction::deposit));
        if (m_variant == Variant::clearDialog)
            runDetached(page->runAction(ChequeAction::clear));
        if (m_variant == Variant::transferDialog)
            runDetached(page->runAction(ChequeAction::transfer));
        if (m_variant == Variant::confirmDeposit || m_variant == Variant::clearDialog ||
            m_variant == Variant::transferDialog)
            coverWithSheet();
    }

private:
    static QByteArray photo()
    {
        QImage image(1200, 540, QImage::Format_RGB32);
        image.fill(QColor(0xF3, 0xEC, 0xD8));
        QPainter painter(&image);
        painter.setPen(QPen(QColor(0x55, 0x4A, 0x30), 6));
        painter.drawRect(30, 30, 1140, 480);
        painter.drawLine(80, 420, 700, 420);
        // Painting must be finished before the image is saved, as the painter is still active on
        // it until then.
        painter.end();
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "JPEG");
        return bytes;
    }

    // The first account in the chart that accepts postings, or 0 if there is none or the chart is
    // not loaded. It serves both as a new cheque's account and as the target of a transfer.
    qint64 postable()
    {
        const ChartOfAccountsState chart = container().read(chartOfAccountsControllerProvider);
        if (const auto* loaded = std::get_if<ChartOfAccountsLoaded>(&chart))
            for (const Account& account : loaded->accounts)
                if (account.isPostable)
                    return account.id;
        return 0;
    }

    qint64 firstTreasuryAccount()
    {
        m_accounts = container().listen(treasuryAccountListControllerProvider, [](auto&&...) {});
        wait([&] {
            return !container().read(treasuryAccountListControllerProvider).accounts.empty();
        });
        const auto accounts = container().read(treasuryAccountListControllerProvider).accounts;
        // Takes the last account in the list, or 0 if the wait ended with the list still empty.
        return accounts.empty() ? 0 : accounts.back().id;
    }

    // Registers a cheque whose varying fields all follow from `dueInDays`. The default of 2 gives
    // an amount of 50,500,000, number 442192 and key scene-2. Calls must use different days to
    // make different cheques, since the idempotency key depends on nothing else.
    std::optional<Cheque> registered(int dueInDays = 2, bool payable = false)
    {
        NewCheque cheque;
        cheque.accountId = postable();
        cheque.amount = 48'500'000 + dueInDays * 1'000'000;
        cheque.bankName = payable ? QStringLiteral("بانک ملی") : QStringLiteral("بانک ملت");
        cheque.chequeNumber = QString::number(442190 + dueInDays);
        cheque.direction = payable ? ChequeDirection::payable : ChequeDirection::receivable;
        cheque.dueDate = QDate::currentDate().addDays(dueInDays);
        cheque.idempotencyKey = QStringLiteral("scene-%1").arg(dueInDays);
        cheque.partyId = customer();
        cheque.sayadId = QStringLiteral("1234567890123456");
        // Only the main cheque, the one with the default due date, gets a photo, and only in the
        // inHand variant.
        if (m_variant == Variant::inHand && dueInDays == 2)
            cheque.photo = ChequePhoto{QStringLiteral("cheque.jpg"), photo()};
        return run(
            container().read(chequeFormControllerProvider.notifier()).registerCheque(cheque));
    }

    template<typename T> std::optional<T> run(QCoro::Task<T> task)
    {
        auto result = std::make_shared<std::optional<T>>();
        // A separate flag marks the end, because an empty result cannot tell a failed task from
        // one still running. It is set on both paths, so a failure ends the wait at once and
        // returns an empty optional.
        auto done = std::make_shared<bool>(false);
        runDetached([](QCoro::Task<T> inner, std::shared_ptr<std::optional<T>> out,
                       std::shared_ptr<bool> finished) -> QCoro::Task<> {
            try {
                out->emplace(co_await std::move(inner));
            } catch (...) {
            }
            *finished = true;
        }(std::move(task), result, done));
        wait([&] { return *done; });
        return *result;
    }

    // Looks up the first customer and remembers its id, so the seven cheques of the list need a
    // single successful lookup. 0 means not found yet, and a failed attempt is repeated on the
    // next call.
    qint64 customer()
    {
        if (m_customer)
            return m_customer;
        PartyListRequest request;
        request.filters.type = PartyType::customer;
        const auto page = run(container().read(partyRepositoryProvider)->listParties(request));
        if (page && !page->data.empty())
            m_customer = page->data.front().id;
        return m_customer;
    }

    Variant m_variant;
    qint64 m_customer = 0;
    Subscription m_chart;
    Subscription m_accounts;
};

struct ChequesSceneEntry
{
    QString name;
    ChequesScene::Variant variant;
};

// Each variant appears once. The entries carry the variant and no builder, so the caller
// constructs the ChequesScene and then calls open() on it.
inline std::vector<ChequesSceneEntry> chequesScenes()
{
    using Variant = ChequesScene::Variant;
    return {{QStringLiteral("cheque-list"), Variant::list},
            {QStringLiteral("cheque-form"), Variant::form},
            {QStringLiteral("cheque-detail-in-hand"), Variant::inHand},
            {QStringLiteral("cheque-detail-deposited"), Variant::deposited},
            {QStringLiteral("cheque-detail-cleared"), Variant::cleared},
            {QStringLiteral("cheque-detail-bounced"), Variant::bounced},
            {QStringLiteral("cheque-detail-transferred"), Variant::transferred},
            {QStringLiteral("cheque-detail-cancelled"), Variant::cancelled},
            {QStringLiteral("cheque-confirm-deposit"), Variant::confirmDeposit},
            {QStringLiteral("cheque-clear-dialog"), Variant::clearDialog},
            {QStringLiteral("cheque-transfer-dialog"), Variant::transferDialog}};
}

} // namespace orvane::screenshots
