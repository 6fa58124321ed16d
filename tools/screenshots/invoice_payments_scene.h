#pragma once

// The payments card of sales of the demo supermarket, with a card terminal paired: one owing with
// every action and a cheque in hand of its customer, one with a cheque waiting to be cashed and a
// bounced one, and one paid; then the sheet that attaches the cheque in hand.

#include "features/invoicing/invoice_payments_card.h"
#include "formatting/formatting_providers.h"
#include "invoicing/invoice_repository.h"
#include "invoicing/invoicing_providers.h"
#include "platform/ui/snack_bar_host.h"
#include "pos_remote/pos_remote_providers.h"
#include "pos_remote/pos_remote_repository.h"
#include "tools/screenshots/invoice_attachments_scene.h"
#include "tools/screenshots/stand_in_scene.h"
#include "treasury/cheque_repository.h"
#include "treasury/treasury_account_repository.h"
#include "treasury/treasury_providers.h"
#include "widgets/money_formatter_scope.h"

#include <QScrollArea>

#include <functional>
#include <vector>

namespace orvane::screenshots {

class InvoicePaymentsScene final : public StandInScene
{
public:
    InvoicePaymentsScene()
        : StandInScene(standin::kMarketOwnerMobile, standin::kMarketOwnerPassword,
                       QString::fromUtf8(standin::kDemoMarket))
    {
        new SnackBarHost(this);
        // As the program's root: amounts in the business's own unit.
        auto* money = new MoneyFormatterScope(this);
        money->setFormatter(container().read(moneyFormatterProvider));
        // The line above sets the current formatter; this passes on later ones. m_money, being a
        // member, is destroyed before the base class deletes the child widgets, so the callback
        // cannot reach a deleted scope.
        m_money = container().listen(
            moneyFormatterProvider,
            [money](const auto&, const MoneyFormatter& next) { money->setFormatter(next); });
        const auto accounts =
            settled(container().read(treasuryAccountRepositoryProvider)->listTreasuryAccounts());
        // The terminal is paired with the first treasury account; with no account, none is paired.
        if (accounts && !accounts->empty())
            settled(container()
                        .read(posRemoteRepositoryProvider)
                        ->pair(QStringLiteral("پیشخوان"), accounts->front().id));

        InvoiceRepository& invoices = *container().read(invoiceRepositoryProvider);
        std::vector<Invoice> owing;
        std::optional<Invoice> paid;
        InvoiceListQuery query;
        query.type = InvoiceType::sales;
        // Reads at most pages 1 to 5, and stops sooner when a call fails or there are no more
        // pages.
        for (query.page = 1; query.page < 6; ++query.page) {
            const std::optional<InvoicePage> page = settled(invoices.listInvoices(query));
            if (!page)
                break;
            for (const Invoice& invoice : page->data) {
                if (invoice.status == InvoiceStatus::paid && !paid)
                    paid = invoice;
                // The limit of 200,000 leaves room for the cheques below: 180,000 on the first
                // sale, and 100,000 + 60,000 = 160,000 on the second. A missing outstanding total
                // counts as 0 and rules the sale out.
                if ((invoice.status == InvoiceStatus::issued ||
                     invoice.status == InvoiceStatus::partiallyPaid) &&
                    invoice.outstandingTotal.value_or(0) > 200'000 && owing.size() < 2)
                    owing.push_back(invoice);
            }
            if (!page->hasMore)
                break;
        }
        // Leaves m_first null and m_open empty, which the methods below allow for.
        if (owing.size() < 2 || !paid)
            return;

        // The first sale's customer has a cheque in hand; the second sale waits on one cheque
        // and had another bounce.
        m_open = cheque(owing[0], QStringLiteral("447120"), 180'000, QDate(2026, 2, 10), false);
        cheque(owing[1], QStringLiteral("447121"), 100'000, QDate(2026, 3, 1), true);
        // The cheque is deposited first and then bounced, each step waited for. If it could not be
        // created, both are skipped.
        if (const auto bounced =
                cheque(owing[1], QStringLiteral("447122"), 60'000, QDate(2025, 12, 1), true)) {
            ChequeRepository& cheques = *container().read(chequeRepositoryProvider);
            settled(cheques.depositCheque(bounced->id));
            settled(cheques.bounceCheque(bounced->id, QDate(2025, 12, 3)));
        }

        auto* body = new QWidget;
        auto* column = new QVBoxLayout(body);
        column->setContentsMargins(16, 16, 16, 16);
        column->setSpacing(24);
        for (const qint64 id : {owing[0].id, owing[1].id, paid->id}) {
            // Fetched again by id because the copies from the listing were read before the cheques
            // were recorded.
            const std::optional<Invoice> invoice = settled(invoices.getInvoice(id));
            if (!invoice)
                continue;
            auto* card = new InvoicePaymentsCard(container(), *invoice, true, true, {});
            // If the first sale cannot be loaded, the next card that is made takes its place here.
            if (!m_first)
                m_first = card;
            column->addWidget(card);
        }
        column->addStretch();
        auto* scroll = new QScrollArea;
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        // Ownership passes to the scroll area, which in turn gets the scene as its parent from the
        // layout.
        scroll->setWidget(body);
        layout()->addWidget(scroll);
    }

    static InvoicePaymentsScene& of(QWidget* scene)
    {
        return *static_cast<InvoicePaymentsScene*>(scene);
    }

    // Until the paired terminal is known and its button shown.
    void settle()
    {
        // With m_first null the condition cannot hold, and the wait ends only by its time limit.
        wait([this] {
            return m_first && m_first->findChild<QWidget*>(InvoicePaymentsCard::kPosKey);
        });
        wait([] { return false; }, 200);
    }

    void openAttachSheet()
    {
        // Settled first so that the card has its buttons before one is clicked.
        settle();
        click(InvoicePaymentsCard::kAttachChequeKey);
        // The row is named after the cheque's id, so its presence shows that the sheet has loaded
        // that cheque. It is searched for from the window because the sheet is not assumed to lie
        // inside this scene.
        if (m_open)
            wait([this] {
                return window()->findChild<QWidget*>(InvoicePaymentsCard::sheetRowKey(m_open->id));
            });
        coverWithSheet();
    }

private:
    // Creates a receivable cheque from the invoice's own customer. When `applied` is set, its
    // whole amount is allocated to the invoice; otherwise it has no allocation and can still be
    // attached. The result is empty if the call failed.
    std::optional<Cheque> cheque(const Invoice& invoice, const QString& number, qint64 amount,
                                 QDate due, bool applied)
    {
        NewCheque cheque;
        cheque.accountId = 1103;
        cheque.amount = amount;
        cheque.bankName = QStringLiteral("بانک ملت");
        cheque.chequeNumber = number;
        cheque.direction = ChequeDirection::receivable;
        cheque.dueDate = due;
        // The cheque number doubles as the idempotency key, so each call needs a number of its
        // own; a repeated one could be taken for a retry of the earlier request.
        cheque.idempotencyKey = number;
        cheque.partyId = invoice.partyId;
        if (applied)
            cheque.allocations.push_back({amount, invoice.id});
        return settled(container().read(chequeRepositoryProvider)->createCheque(cheque));
    }

    Subscription m_money;
    InvoicePaymentsCard* m_first = nullptr;
    // The cheque without an allocation, whose row openAttachSheet() waits for.
    std::optional<Cheque> m_open;
};

struct InvoicePaymentsSceneEntry
{
    QString name;
    std::function<void(QWidget*)> prepare;
};

// Both entries prepare the same scene: the first only settles it, the second also opens the sheet.
inline std::vector<InvoicePaymentsSceneEntry> invoicePaymentsScenes()
{
    return {
        {QStringLiteral("invoice-payments"),
         [](QWidget* scene) { InvoicePaymentsScene::of(scene).settle(); }},
        {QStringLiteral("invoice-payments-attach-sheet"),
         [](QWidget* scene) { InvoicePaymentsScene::of(scene).openAttachSheet(); }},
    };
}

} // namespace orvane::screenshots
