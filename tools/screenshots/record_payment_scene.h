#pragma once

// The dialog that records a payment or a receipt against an issued invoice, over a plain page,
// signed in as the demo supermarket's owner on a stand-in server of its own: a receipt on a sale
// with a second (bank) account to choose from, the same refused for an amount above what is
// owed, and a payment on a purchase with the one cash box.

#include "features/invoicing/record_payment_dialog.h"
#include "formatting/formatting_providers.h"
#include "invoicing/invoice_repository.h"
#include "invoicing/invoicing_providers.h"
#include "platform/ui/detached.h"
#include "stand_in_scene.h"
#include "treasury/treasury_account_repository.h"
#include "treasury/treasury_providers.h"

#include <QAbstractButton>
#include <QLineEdit>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace orvane::screenshots {

class RecordPaymentScene final : public StandInScene
{
public:
    enum class Variant { receipt, refused, payment };

    explicit RecordPaymentScene(Variant variant)
        : StandInScene(standin::kMarketOwnerMobile, standin::kMarketOwnerPassword,
                       QString::fromUtf8(standin::kDemoMarket)),
          m_variant(variant)
    {
    }

    static RecordPaymentScene& of(QWidget* page) { return *static_cast<RecordPaymentScene*>(page); }

    void open()
    {
        if (m_variant != Variant::payment) {
            TreasuryAccountDraft bank;
            bank.type = TreasuryAccountType::bank;
            bank.name = QStringLiteral("حساب جاری");
            bank.bankName = QStringLiteral("بانک ملت");
            bank.accountNumber = QStringLiteral("4420158873");
            run(container().read(treasuryAccountRepositoryProvider)->createTreasuryAccount(bank));
        }
        const InvoiceType type =
            m_variant == Variant::payment ? InvoiceType::purchase : InvoiceType::sales;
        std::optional<Invoice> invoice;
        for (const InvoiceStatus status : {InvoiceStatus::partiallyPaid, InvoiceStatus::issued}) {
            InvoiceListQuery query;
            query.type = type;
            query.status = status;
            const auto page = run(container().read(invoiceRepositoryProvider)->listInvoices(query));
            for (const Invoice& candidate : page ? page->data : std::vector<Invoice>{})
                if (!invoice && candidate.outstandingTotal.value_or(0) > 0)
                    invoice = candidate;
        }
        if (!invoice)
            return;
        // The dialog reads the display unit once: the business's, as a running program has it.
        m_unit = container().listen(currencyUnitProvider, [](auto&&...) {});
        wait([&] { return container().read(currencyUnitProvider).hasValue(); });
        runDetached(showDialogOf<RecordPaymentDialog>(this, container(), *invoice));
        QLineEdit* amount = nullptr;
        wait([&] {
            amount = window()->findChild<QLineEdit*>(RecordPaymentDialog::kAmountKey);
            return amount != nullptr;
        });
        // The accounts arrive after the dialog opens: the demo market has more than one.
        wait([&] {
            auto* account = window()->findChild<QWidget*>(RecordPaymentDialog::kAccountKey);
            return account && account->isVisible();
        });
        if (amount && m_variant == Variant::refused) {
            amount->setText(container()
                                .read(moneyFormatterProvider)
                                .inputText(*invoice->outstandingTotal + 100'000));
            if (auto* submit =
                    window()->findChild<QAbstractButton*>(RecordPaymentDialog::kSubmitKey))
                submit->click();
        }
        coverWithSheet();
    }

private:
    template<typename T> std::optional<T> run(QCoro::Task<T> task)
    {
        auto result = std::make_shared<std::optional<T>>();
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
    Subscription m_unit;
};

struct RecordPaymentSceneEntry
{
    QString name;
    RecordPaymentScene::Variant variant;
};

inline std::vector<RecordPaymentSceneEntry> recordPaymentScenes()
{
    using Variant = RecordPaymentScene::Variant;
    return {{QStringLiteral("record-payment-receipt"), Variant::receipt},
            {QStringLiteral("record-payment-refused"), Variant::refused},
            {QStringLiteral("record-payment-payment"), Variant::payment}};
}

} // namespace orvane::screenshots
