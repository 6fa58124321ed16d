#pragma once

// A window with its snack bars, signed in as the demo supermarket's owner (who may cancel and
// erase) on the stand-in server, with a fake clock; and the lookups the invoice screens' tests share: the demo's invoices through the
// real client, the open dialog, the snack bar's text.

#include "foundation/foundation_providers.h"
#include "invoicing/invoice_list_controller.h"
#include "invoicing/invoice_repository.h"
#include "invoicing/invoicing_providers.h"
#include "platform/testing/kept_clock.h"
#include "platform/testing/sync_await.h"
#include "platform/time/clock.h"
#include "platform/ui/snack_bar_host.h"
#include "support/snack_bars.h"
#include "support/stand_in_fixture.h"
#include "support/typing.h"
#include "tools/stand_in_server/request_hold.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QVBoxLayout>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace orvane::testing {

class InvoicingFixture : public StandInFixture
{
protected:
    // `extra` overrides go to the program (a router of its own, a fake terminal entry, say).
    explicit InvoicingFixture(std::vector<Override> extra = {})
        : program(ownerOfTheMarket(std::move(extra)))
    {
        QGuiApplication::setLayoutDirection(Qt::RightToLeft);
        window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        snackBars = new SnackBarHost(window.get(), clock);
        window->resize(900, 800);
    }

    ~InvoicingFixture() override
    {
        window.reset();
        processEvents(5);
        program.reset();
    }

    InvoiceRepository& repository() { return *program->read(invoiceRepositoryProvider); }

    // Every invoice of the type on the server, all pages.
    std::vector<Invoice> invoicesOf(InvoiceType type, InvoiceListQuery query = {})
    {
        query.type = type;
        std::vector<Invoice> all;
        for (query.page = 1;; ++query.page) {
            InvoicePage page = syncAwait(repository().listInvoices(query));
            all.insert(all.end(), page.data.begin(), page.data.end());
            if (!page.hasMore)
                return all;
        }
    }
    std::optional<Invoice> firstWhere(InvoiceType type,
                                      const std::function<bool(const Invoice&)>& test)
    {
        for (const Invoice& invoice : invoicesOf(type))
            if (test(invoice))
                return invoice;
        ADD_FAILURE() << "the demo has no such invoice";
        return std::nullopt;
    }

    // `count` new drafts (or invoices issued on account) for the party and product of the first issued sales invoice, so
    // the list runs to more than one page.
    std::vector<Invoice> addDrafts(int count, InvoiceType type = InvoiceType::sales,
                                   bool issued = false)
    {
        const std::optional<Invoice> model = firstWhere(InvoiceType::sales, [](const Invoice& i) {
            return i.party && !i.lines.empty() && i.lines.front().productId;
        });
        std::vector<Invoice> made;
        if (!model)
            return made;
        InvoiceLineInput line;
        line.productId = *model->lines.front().productId;
        line.quantity = 1;
        line.unitPrice = model->lines.front().unitPrice;
        InvoiceCreateOptions options;
        options.type = type;
        for (int i = 0; i < count; ++i) {
            Invoice invoice = syncAwait(
                repository().createInvoice(model->party->id, model->date.date(), std::nullopt,
                                           {line}, InvoiceExtras{}, std::nullopt, options));
            // Issued on account: open, so it may be cancelled or erased.
            made.push_back(issued ? syncAwait(repository().issueInvoice(invoice.id)) : invoice);
        }
        return made;
    }

    // The open modal's content root (dialogs and sheets are windows of their own).
    static QWidget* modal()
    {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->isVisible() && top->objectName() == QStringLiteral("modal-barrier"))
                return top;
        return nullptr;
    }
    template<typename W = QWidget> static W* inModal(const QString& key)
    {
        QWidget* open = modal();
        if (!open)
            return nullptr;
        const QList<W*> all = open->findChildren<W*>(key);
        for (W* widget : all)
            if (widget->isVisible())
                return widget;
        return all.isEmpty() ? nullptr : all.front();
    }
    // Waits for the dialog whose content is named `key`.
    bool awaitModal(const QString& key)
    {
        return driveUntil([&] { return inModal(key) != nullptr; });
    }
    void clickInModal(const QString& key)
    {
        auto* button = inModal<QAbstractButton>(key);
        ASSERT_NE(button, nullptr) << key.toStdString();
        ASSERT_TRUE(button->isEnabled()) << key.toStdString() << " is disabled";
        QTest::mouseClick(button, Qt::LeftButton);
        processEvents();
    }

    QString snackText() { return testing::snackTextOf(snackBars); }

    FakeClock& clock = testing::keptFakeClock();
    std::unique_ptr<ProviderContainer> ownerOfTheMarket(std::vector<Override> extra = {})
    {
        extra.push_back(clockProvider.overrideWithValue(static_cast<Clock*>(&clock)));
        auto started = startProgram(std::move(extra));
        syncAwait(session(*started).login(QString::fromUtf8(standin::kMarketOwnerMobile),
                                          QString::fromUtf8(standin::kMarketOwnerPassword)));
        syncAwait(session(*started).switchTenant(tenantNamed(*started, kDemoMarket)));
        return started;
    }

    std::unique_ptr<ProviderContainer> program;
    std::unique_ptr<QWidget> window;
    SnackBarHost* snackBars = nullptr;
};

} // namespace orvane::testing
