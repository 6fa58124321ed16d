/*
 * Builds a page from the invoice form's sections and its totals footer, all working on one form
 * controller taken from the scene's provider container. The constructor gets and fills the
 * controller first, then makes the widgets, and last subscribes to the form's provider so that a
 * state change refreshes all six parts. The destructor undoes this in the opposite order, because
 * the widgets hold on to the controller. The scene list at the end pairs each builder with an
 * optional step that opens a picker and then paints it onto the page.
 */
#pragma once

// The parts of the invoice form around its lines, placed as the form page places them (a card of
// extras that scrolls, the totals band fixed under it), on a form of the demo supermarket with a
// few lines; and the return and side-cost pickers opened over it.

#include "auth/auth_controller.h"
#include "auth/auth_providers.h"
#include "features/invoicing/invoice_form_extras.h"
#include "features/invoicing/invoice_totals_footer.h"
#include "features/invoicing/purchase_pickers.h"
#include "formatting/formatting_providers.h"
#include "invoicing/invoice_form_controller.h"
#include "invoicing/invoice_repository.h"
#include "invoicing/invoicing_providers.h"
#include "platform/testing/sync_await.h"
#include "platform/ui/detached.h"
#include "platform/ui/snack_bar_host.h"
#include "stand_in_scene.h"
#include "widgets/responsive_layout.h"
#include "widgets/soft_card.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

#include <functional>
#include <memory>

namespace orvane::screenshots {

class InvoiceFormPartsScene final : public StandInScene
{
public:
    static inline const QString kMarket = QStringLiteral("سوپرمارکت برادران رضایی");

    explicit InvoiceFormPartsScene(InvoiceType type)
        : StandInScene("09120000000", "orvane-demo", kMarket), m_type(type)
    {
        // This call also sets m_form, so it has to come before anything that uses the form.
        InvoiceFormController& form = controller();
        // The settings load right after the form is made; give them their moment.
        wait([] { return false; }, 400);
        // Filled before the sections exist and before m_watch is set, so the parts are built on a
        // form that already has its lines and these edits trigger no refresh.
        fill(form);

        const MoneyFormatter money = container().read(moneyFormatterProvider);
        // Relies on the base class having installed a QVBoxLayout; the static_cast does not check
        // it.
        auto* layout = static_cast<QVBoxLayout*>(this->layout());
        layout->setSpacing(0);
        auto* scroll = new QScrollArea(this);
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        auto* content = new QWidget;
        auto* column = new QVBoxLayout(content);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(12);
        m_vendor = new VendorNumberSection(form);
        m_discount = new InvoiceDiscountSection(form, money);
        m_note = new InvoiceNoteSection(form);
        m_showTax = new InvoiceFormSwitch(form, showTaxSwitch());
        m_applyVat = new InvoiceFormSwitch(form, applyVatSwitch());
        for (QWidget* part :
             std::initializer_list<QWidget*>{m_vendor, m_discount, m_note, m_showTax, m_applyVat})
            column->addWidget(part);
        // The stretch takes any spare height, so the sections stay packed at the top of the card.
        column->addStretch(1);
        auto* card = new SoftCard(content);
        card->setPadding(QMargins(16, 16, 16, 16));
        auto* body = new ResponsiveCenter(card, 900);
        body->setContentsMargins(16, 16, 16, 16);
        // The scroll area takes ownership of the body.
        scroll->setWidget(body);
        // Stretch 1 gives the scroll area all the spare height; the footer, added below with
        // stretch 0, keeps its own height and stays in place while the card scrolls.
        layout->addWidget(scroll, 1);
        m_footer = new InvoiceTotalsFooter(form, money, this);
        layout->addWidget(m_footer);
        new SnackBarHost(this);

        // Started only once all six pointers are set, since the callback uses them without a null
        // check.
        m_watch = watch([this] {
            m_vendor->refresh();
            m_discount->refresh();
            m_note->refresh();
            m_showTax->refresh();
            m_applyVat->refresh();
            m_footer->refresh();
        });
        m_vendor->open();
        m_discount->open();
        m_note->open();
    }

    ~InvoiceFormPartsScene() override
    {
        // Order matters here: the watch ends first so that no callback reaches a deleted section,
        // then the widgets go while m_form still listens to the provider of the controller they
        // use, and m_form is released last. Left to the language, the members would be destroyed
        // before the base class deletes the child widgets.
        m_watch = {};
        // Direct children only: each one deletes its own descendants, so a recursive list would
        // delete those twice.
        qDeleteAll(findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly));
        m_form = {};
    }

    // The page must be one built by this class, as the cast is unchecked.
    static InvoiceFormPartsScene& of(QWidget* page)
    {
        return *static_cast<InvoiceFormPartsScene*>(page);
    }

    // Returns without waiting for a choice: the picker runs detached, stays open for the grab, and
    // its answer is dropped.
    void openSideCostPicker() { runDetached(ignoreAnswer(showSideCostPicker(this, container()))); }
    // The sales of the first customer of the demo's issued sales invoices.
    void openOriginalPicker()
    {
        // Stays 0 when the listing fails or no listed invoice has a party; the picker is opened
        // with that 0 all the same.
        qint64 partyId = 0;
        InvoiceListQuery query;
        query.type = InvoiceType::sales;
        query.status = InvoiceStatus::issued;
        try {
            const InvoicePage page = testing::syncAwait(
                container().read(invoiceRepositoryProvider)->listInvoices(query));
            // The loop runs to the end, but the test on partyId lets only the first invoice with a
            // party set it.
            for (const Invoice& invoice : page.data)
                if (invoice.party && !partyId)
                    partyId = invoice.party->id;
        } catch (...) {
        }
        runDetached(ignoreAnswer(
            showOriginalInvoicePicker(this, container(), InvoiceType::sales, partyId)));
    }

    // The open modal is a window of its own: its picture goes over the page for the grab.
    void coverWithModal()
    {
        // The condition never holds, so this waits out its full time and lets the detached picker
        // appear.
        wait([] { return false; }, 500);
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (!top->isVisible() || top->objectName() != QStringLiteral("modal-barrier"))
                continue;
            auto* shot = new QLabel(this);
            shot->setPixmap(top->grab());
            // Goes through global coordinates because the modal and the scene are separate
            // windows. With both at (100, 80) on screen, the modal's corner maps to (100, 80) and
            // back to (0, 0) in the scene.
            shot->setGeometry(QRect(mapFromGlobal(top->mapToGlobal(QPoint(0, 0))), top->size()));
            // A child added to a parent that is already visible stays hidden until shown; raising
            // it puts it above the sections and the footer.
            shot->show();
            shot->raise();
        }
    }

private:
    // The task is taken by value so that the coroutine's frame owns it until it finishes, after
    // the caller has returned.
    template<typename T> static QCoro::Task<> ignoreAnswer(QCoro::Task<T> task)
    {
        co_await std::move(task);
    }

    // Each branch listens before it reads the notifier, so the provider has a listener by the time
    // the reference is handed out, and m_form keeps that listener until the destructor. Types
    // other than purchase and sales return share the default branch.
    InvoiceFormController& controller()
    {
        switch (m_type) {
        case InvoiceType::purchase:
            m_form =
                container().listen(purchaseFormControllerProvider(std::nullopt), [](auto&&...) {});
            return container().read(purchaseFormControllerProvider(std::nullopt).notifier());
        case InvoiceType::salesReturn:
            m_form = container().listen(salesReturnFormControllerProvider(std::nullopt),
                                        [](auto&&...) {});
            return container().read(salesReturnFormControllerProvider(std::nullopt).notifier());
        default:
            m_form =
                container().listen(invoiceFormControllerProvider(std::nullopt), [](auto&&...) {});
            return container().read(invoiceFormControllerProvider(std::nullopt).notifier());
        }
    }

    // The switch must choose the same provider, with the same nullopt argument, as controller()
    // does; otherwise the parts would be refreshed by the changes of another form.
    Subscription watch(std::function<void()> changed)
    {
        // Drops whatever values the listener is given: the callback needs only the signal.
        auto call = [changed](auto&&...) { changed(); };
        switch (m_type) {
        case InvoiceType::purchase:
            return container().listen(purchaseFormControllerProvider(std::nullopt), call);
        case InvoiceType::salesReturn:
            return container().listen(salesReturnFormControllerProvider(std::nullopt), call);
        default:
            return container().listen(invoiceFormControllerProvider(std::nullopt), call);
        }
    }

    // One price serves as both sale and purchase price, so the same products suit either kind of
    // form.
    static Product sceneProduct(qint64 id, const QString& name, ProductType type, qint64 price)
    {
        Product product;
        product.id = id;
        product.type = type;
        product.name = name;
        product.unit = QStringLiteral("عدد");
        product.salePrice = price;
        product.purchasePrice = price;
        return product;
    }

    void fill(InvoiceFormController& form)
    {
        form.addLine(sceneProduct(9001, QStringLiteral("برنج ایرانی طارم ۱۰ کیلویی"),
                                  ProductType::goods, 12'000'000),
                     {.quantity = 4});
        // 12 at 1,850,000 come to 22,200,000; the 5 percent line discount takes off 1,110,000 and
        // leaves 21,090,000.
        form.addLine(sceneProduct(9002, QStringLiteral("روغن آفتابگردان ۱.۵ لیتری"),
                                  ProductType::goods, 1'850'000),
                     {.quantity = 12, .discountType = DiscountType::percent, .discountPercent = 5});
        // Only a purchase gets the side cost and the vendor's number. The service product is
        // priced 0, so its amount comes from the unit price given with the line.
        if (m_type == InvoiceType::purchase) {
            form.addLine(sceneProduct(9003, QStringLiteral("کرایه حمل"), ProductType::service, 0),
                         {.unitPrice = 2'400'000, .isSideCost = true});
            form.setVendorInvoiceNumber(QStringLiteral("ف-۱۴۰۳/۲۱۷"));
        }
        // The type is percent, so the discount is carried by the 2.5 and the amount is passed as
        // 0.
        form.setInvoiceDiscount(0, DiscountType::percent, 2.5);
        form.setNote(QStringLiteral("تحویل درب انبار؛ تسویه تا پایان ماه."));
    }

    InvoiceType m_type;
    Subscription m_form;
    Subscription m_watch;
    // The section and footer pointers do not own: the widget tree does, and the destructor deletes
    // it.
    VendorNumberSection* m_vendor = nullptr;
    InvoiceDiscountSection* m_discount = nullptr;
    InvoiceNoteSection* m_note = nullptr;
    InvoiceFormSwitch* m_showTax = nullptr;
    InvoiceFormSwitch* m_applyVat = nullptr;
    InvoiceTotalsFooter* m_footer = nullptr;
};

// An empty prepare means the page is ready as built. Test it before calling, since calling an
// empty std::function throws.
struct InvoiceFormPartsSceneEntry
{
    QString name;
    std::function<QWidget*()> build;
    std::function<void(QWidget*)> prepare;
};

// Each build call makes a new scene without a parent, which the caller then owns. In the picker
// entries the picker is opened before coverWithModal(), which can copy only a modal that is
// already visible.
inline std::vector<InvoiceFormPartsSceneEntry> invoiceFormPartsScenes()
{
    const auto purchase = [] { return new InvoiceFormPartsScene(InvoiceType::purchase); };
    const auto sale = [] { return new InvoiceFormPartsScene(InvoiceType::sales); };
    return {
        {QStringLiteral("invoice-form-parts-purchase"), purchase, {}},
        {QStringLiteral("invoice-form-parts-sale"), sale, {}},
        {QStringLiteral("side-cost-picker"), purchase,
         [](QWidget* page) {
             InvoiceFormPartsScene& scene = InvoiceFormPartsScene::of(page);
             scene.openSideCostPicker();
             scene.coverWithModal();
         }},
        {QStringLiteral("original-invoice-picker"), sale,
         [](QWidget* page) {
             InvoiceFormPartsScene& scene = InvoiceFormPartsScene::of(page);
             scene.openOriginalPicker();
             scene.coverWithModal();
         }},
    };
}

} // namespace orvane::screenshots
