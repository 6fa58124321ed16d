#pragma once

// The card payment sheet over a plain page, signed in as the demo supermarket's owner on a
// stand-in server of its own with one terminal paired, brought to one of its phases by the
// stand-in's control route (what the terminal would report).

#include "features/treasury/pos_remote_sheet.h"
#include "invoicing/invoice_repository.h"
#include "invoicing/invoicing_providers.h"
#include "platform/ui/detached.h"
#include "pos_remote/pos_remote_models.h"
#include "pos_remote/pos_remote_providers.h"
#include "pos_remote/pos_remote_repository.h"
#include "stand_in_scene.h"
#include "treasury/treasury_account_repository.h"
#include "treasury/treasury_providers.h"
#include "widgets/pos_payment_entry.h"

#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>

#include <memory>
#include <optional>

namespace orvane::screenshots {

class CardPaymentScene final : public StandInScene
{
public:
    enum class Phase { waiting, card, paid, failed, notStarted };

    explicit CardPaymentScene(Phase phase)
        : StandInScene(standin::kMarketOwnerMobile, standin::kMarketOwnerPassword,
                       QString::fromUtf8(standin::kDemoMarket)),
          m_phase(phase)
    {
    }

    // The cast is unchecked, so `page` must really be a CardPaymentScene.
    static CardPaymentScene& of(QWidget* page) { return *static_cast<CardPaymentScene*>(page); }

    // Starts the payment over the page and brings the sheet to the scene's phase.
    void open()
    {
        // notStarted skips the pairing on purpose: with no terminal paired here, the payment is
        // expected to end in the error title awaited further down.
        if (m_phase != Phase::notStarted) {
            const auto accounts =
                run(container().read(treasuryAccountRepositoryProvider)->listTreasuryAccounts());
            if (accounts && !accounts->empty())
                run(container()
                        .read(posRemoteRepositoryProvider)
                        ->pair(QStringLiteral("پیشخوان"), accounts->front().id));
        }
        // Takes the first issued sales invoice that still has something outstanding. A missing
        // total counts as 0 and is passed over, and a failed listing is treated as an empty one.
        // With no match the scene stays without a sheet.
        InvoiceListQuery sales;
        sales.type = InvoiceType::sales;
        sales.status = InvoiceStatus::issued;
        const auto issued = run(container().read(invoiceRepositoryProvider)->listInvoices(sales));
        std::optional<Invoice> invoice;
        for (const Invoice& candidate : issued ? issued->data : std::vector<Invoice>{})
            if (!invoice && candidate.outstandingTotal.value_or(0) > 0)
                invoice = candidate;
        if (!invoice)
            return;
        // Detached rather than passed to run(), because the steps below have to act while the
        // payment is still under way.
        runDetached(container().read(posPaymentStarterProvider)(this, container(), *invoice));
        if (m_phase == Phase::notStarted) {
            awaitTitle(PosFlowPhase::error);
        } else {
            awaitTitle(PosFlowPhase::waitingTerminal);
            const std::pair<const char*, PosFlowPhase> moves[] = {
                {"in_progress", PosFlowPhase::waitingCard},
                {"paid", PosFlowPhase::paid},
                {"failed", PosFlowPhase::failed}};
            // At most one status is sent. For Phase::paid the in_progress entry is skipped and
            // "paid" goes out straight from the waiting state; Phase::waiting matches no entry and
            // stays on the title already awaited.
            for (const auto& [status, phase] : moves) {
                const bool wanted =
                    (m_phase == Phase::card && phase == PosFlowPhase::waitingCard) ||
                    (m_phase == Phase::paid && phase == PosFlowPhase::paid) ||
                    (m_phase == Phase::failed && phase == PosFlowPhase::failed);
                if (!wanted)
                    continue;
                report(status);
                awaitTitle(phase);
            }
        }
        coverWithSheet();
    }

private:
    template<typename T> std::optional<T> run(QCoro::Task<T> task)
    {
        auto result = std::make_shared<std::optional<T>>();
        // The task and the result slot are parameters, not captures: a coroutine keeps its
        // parameters in its own frame, while this lambda object is gone after the statement.
        // Sharing the slot keeps it valid if the wait ends before the task does.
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

    void awaitTitle(PosFlowPhase phase)
    {
        // The labels are looked up afresh on each check, so one created or replaced after the wait
        // began is still found.
        wait([&] {
            for (QLabel* label : window()->findChildren<QLabel*>(PosRemoteSheet::kTitleKey))
                if (label->text() == PosRemoteSheet::titleOf(phase))
                    return true;
            return false;
        });
    }

    // What the terminal would report, through the stand-in's control route.
    void report(const char* status)
    {
        QNetworkRequest request(QUrl(QString::fromStdString(server().baseUrl()) +
                                     QStringLiteral("/_stand-in/pos-payment-requests/pr-1")));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
        Json body{{"status", status}, {"ref_num", "628193045127"}};
        // Converted to std::string because comparing two char pointers would compare addresses,
        // not text.
        if (std::string(status) == "failed")
            body["failure_message"] = "موجودی حساب کافی نیست.";
        QNetworkReply* reply = m_network.post(request, QByteArray::fromStdString(body.dump()));
        wait([reply] { return reply->isFinished(); });
        // Deletion is left to the event loop, as Qt asks for a reply that may still be delivering
        // signals.
        reply->deleteLater();
    }

    Phase m_phase;
    QNetworkAccessManager m_network;
};

} // namespace orvane::screenshots
