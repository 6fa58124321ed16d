/*
 * Puts the payment terms and the save bar of an invoice form on one screen, both working from the
 * scene's container. The constructor takes the form controller for the invoice type, adds two
 * product lines, builds the widgets and then fills in the settlement. The lines have to come
 * first, because the payments are worked out as parts of the form's total. The destructor takes
 * the parts down in a fixed order: the widgets, then the subscription to the form, then the base
 * class.
 */
#pragma once

// The payment terms of the invoice form and its settlement rows, with the save bar under them,
// as the form page places them, on a form of the demo supermarket with two lines: a sale settled
// by a cash row and a cheque, and a purchase paid in part.

#include "auth/auth_controller.h"
#include "auth/auth_providers.h"
#include "features/invoicing/invoice_save_bar.h"
#include "features/invoicing/invoice_settlement_terms.h"
#include "invoicing/invoice_form_controller.h"
#include "invoicing/invoicing_providers.h"
#include "platform/ui/detached.h"
#include "platform/ui/snack_bar_host.h"
#include "stand_in_scene.h"
#include "widgets/responsive_layout.h"
#include "widgets/soft_card.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QScrollArea>
#include <QVBoxLayout>

#include <functional>
#include <memory>
#include <vector>

namespace orvane::screenshots {

class InvoiceSettlementScene final : public StandInScene
{
public:
    explicit InvoiceSettlementScene(InvoiceType type)
        : StandInScene("09120000000", "orvane-demo", QStringLiteral("سوپرمارکت برادران رضایی")),
          m_type(type)
    {
        // controller() chooses the form by m_type, which the initializer list has already set, and
        // it also fills m_form.
        InvoiceFormController& form = controller();
        wait([] { return false; }, 400);
        // Three at 12,000,000 and ten at 1,850,000 come to 54,500,000 for the two lines.
        form.addLine(sceneProduct(9101, QStringLiteral("برنج ایرانی طارم ۱۰ کیلویی"), 12'000'000),
                     {.quantity = 3});
        form.addLine(sceneProduct(9102, QStringLiteral("روغن آفتابگردان ۱.۵ لیتری"), 1'850'000),
                     {.quantity = 10});

        // The stretch given to addWidget() below belongs to box layouts and not to QLayout, so the
        // scene's layout has to be a QVBoxLayout.
        auto* layout = static_cast<QVBoxLayout*>(this->layout());
        layout->setSpacing(0);
        auto* scroll = new QScrollArea(this);
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_terms = new InvoiceSettlementTerms(container(), m_type, std::nullopt);
        auto* card = new SoftCard(m_terms);
        card->setPadding(QMargins(16, 16, 16, 16));
        auto* body = new ResponsiveCenter(card, 900);
        body->setContentsMargins(16, 16, 16, 16);
        scroll->setWidget(body);
        // Stretch 1 gives the spare height to the scroll area, which keeps the save bar at the
        // bottom.
        layout->addWidget(scroll, 1);
        auto* bar = new InvoiceSaveBar(container(), m_type, std::nullopt, this, {});
        bar->setContentsMargins(16, 8, 16, 16);
        layout->addWidget(bar);
        new SnackBarHost(this);

        const std::int64_t total = form.totals().total;
        if (m_type == InvoiceType::purchase) {
            m_terms->choosePart();
        } else {
            m_terms->chooseMixed(true);
            // Half goes to this row and a third to the cheque, so part of the total stays open.
            // With 54,500,000 the integer divisions give 27,250,000 and 18,166,666, which leaves
            // 9,083,334.
            form.addSettlementPayment(SettlementPayment::treasury(total / 2));
            form.addSettlementPayment(SettlementPayment::cheque(
                total / 3, QStringLiteral("778899"), QStringLiteral("بانک ملت"),
                QDate::currentDate().addDays(30), QStringLiteral("123456789012345")));
        }
        wait([] { return false; }, 300);
    }

    ~InvoiceSettlementScene() override
    {
        // The page reads the form through the scope: both go before the scope does.
        qDeleteAll(findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly));
        m_form = {};
    }

private:
    // Purchases and sales have separate form providers. The subscription's callback does nothing:
    // it is held in m_form for its own sake and not for its news.
    InvoiceFormController& controller()
    {
        if (m_type == InvoiceType::purchase) {
            m_form =
                container().listen(purchaseFormControllerProvider(std::nullopt), [](auto&&...) {});
            return container().read(purchaseFormControllerProvider(std::nullopt).notifier());
        }
        m_form = container().listen(invoiceFormControllerProvider(std::nullopt), [](auto&&...) {});
        return container().read(invoiceFormControllerProvider(std::nullopt).notifier());
    }

    // Makes the product in memory. One price serves as both sale and purchase price, so the two
    // forms start from the same figures.
    static Product sceneProduct(qint64 id, const QString& name, qint64 price)
    {
        Product product;
        product.id = id;
        product.type = ProductType::goods;
        product.name = name;
        product.unit = QStringLiteral("عدد");
        product.salePrice = price;
        product.purchasePrice = price;
        return product;
    }

    InvoiceType m_type;
    Subscription m_form;
    InvoiceSettlementTerms* m_terms = nullptr;
};

// There is no prepare step, as the constructor leaves the scene finished.
struct InvoiceSettlementSceneEntry
{
    QString name;
    std::function<QWidget*()> build;
};

inline std::vector<InvoiceSettlementSceneEntry> invoiceSettlementScenes()
{
    return {
        {QStringLiteral("invoice-settlement-sale-mixed"),
         [] { return new InvoiceSettlementScene(InvoiceType::sales); }},
        {QStringLiteral("invoice-settlement-purchase-part"),
         [] { return new InvoiceSettlementScene(InvoiceType::purchase); }},
    };
}

} // namespace orvane::screenshots
