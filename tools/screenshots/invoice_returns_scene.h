/*
 * Builds two screenshot scenes and lists them by name, each entry with a function that makes the
 * widget and one that brings it to the state to be captured. The constructors read the data and
 * lay out the widgets; the prepare step then works on the finished scene through `of`, which casts
 * the plain QWidget back to its own class. A prepare function therefore has to stay paired with
 * the build function of the same entry. Four of the entries build the returns scene, and the
 * purchase its constructor keeps is the one the issue-terms dialog is opened on.
 */
#pragma once

// A new purchase return over the demo supermarket, signed in as its owner, before its supplier
// is chosen: the original-invoice box offers the pick, and a press on it only asks for the
// supplier.

#include "features/invoicing/invoice_form_page.h"
#include "features/invoicing/invoice_original_section.h"
#include "features/invoicing/invoice_returns_card.h"
#include "features/invoicing/issue_terms_dialog.h"
#include "invoicing/invoice_repository.h"
#include "invoicing/invoicing_providers.h"
#include "platform/ui/snack_bar_host.h"
#include "tools/screenshots/invoice_attachments_scene.h"
#include "tools/screenshots/stand_in_scene.h"
#include "widgets/soft_card.h"
#include "widgets/theme_application.h"

#include <QScrollArea>

#include <functional>
#include <vector>

namespace orvane::screenshots {

class InvoiceReturnPartyFirstScene final : public StandInScene
{
public:
    InvoiceReturnPartyFirstScene()
        : StandInScene(standin::kMarketOwnerMobile, standin::kMarketOwnerPassword,
                       QStringLiteral("سوپرمارکت برادران رضایی"))
    {
        new SnackBarHost(this);
        // The optionals stay empty and nothing in this class picks a supplier, which is the state
        // that pressPick() relies on.
        m_page = new InvoiceFormPage(container(), std::nullopt, InvoiceType::purchaseReturn,
                                     std::nullopt, this);
        layout()->addWidget(m_page);
    }

    static InvoiceReturnPartyFirstScene& of(QWidget* scene)
    {
        // The cast is not checked at run time, so `scene` has to be a widget that this class
        // built.
        return *static_cast<InvoiceReturnPartyFirstScene*>(scene);
    }

    void pressPick()
    {
        // The press waits for the form's settings to be loaded, so that it meets a form that is
        // ready and not one still opening.
        wait([this] {
            return m_page->controller().state().settings == InvoiceSettingsLoad::loaded;
        });
        click(InvoiceOriginalSection::kPickKey);
        // The condition never holds, so this wait runs to its limit of 300 and serves as a pause
        // for the page to react.
        wait([] { return false; }, 300);
    }

private:
    InvoiceFormPage* m_page = nullptr;
};

// A sales invoice of the demo supermarket with its returns card, and the revision history of an
// invoice that was edited and then cancelled, its edit unfolded; the issue-terms dialog opens
// over them for a purchase.
class InvoiceReturnsCardScene final : public StandInScene
{
public:
    InvoiceReturnsCardScene()
        : StandInScene(standin::kMarketOwnerMobile, standin::kMarketOwnerPassword,
                       QStringLiteral("سوپرمارکت برادران رضایی"))
    {
        new SnackBarHost(this);
        InvoiceRepository& invoices = *container().read(invoiceRepositoryProvider);
        auto* body = new QWidget;
        auto* column = new QVBoxLayout(body);
        column->setContentsMargins(16, 16, 16, 16);
        column->setSpacing(16);

        // Two separate picks: the first invoice with returns and the first non-draft one with
        // revisions. One invoice may fill both; the returns card then still shows the copy read
        // before the cancellation below.
        std::optional<Invoice> returned;
        std::optional<Invoice> revised;
        // Sales go first, so a purchase fills either pick only when no sale did. The purchase
        // round is needed in any case for m_purchase.
        for (const InvoiceType type : {InvoiceType::sales, InvoiceType::purchase}) {
            InvoiceListQuery query;
            query.type = type;
            const std::optional<InvoicePage> page = settled(invoices.listInvoices(query));
            // Without a page the loop runs over an empty vector, so a type whose list could not be
            // read is passed over.
            for (const Invoice& listed : page ? page->data : std::vector<Invoice>{}) {
                const std::optional<Invoice> full = settled(invoices.getInvoice(listed.id));
                if (!full)
                    continue;
                // The first purchase that can be read is kept, whatever its status.
                if (!m_purchase && type == InvoiceType::purchase)
                    m_purchase = *full;
                if (!returned && !full->returns.empty())
                    returned = full;
                // The test on `revised` comes first, so revisions are no longer asked for once an
                // invoice with a history is found.
                if (!revised && full->status != InvoiceStatus::draft) {
                    const auto revisions = settled(invoices.listRevisions(full->id));
                    if (revisions && !revisions->empty())
                        revised = full;
                }
            }
        }
        if (returned)
            column->addWidget(new InvoiceReturnsCard(container(), *returned));
        if (revised) {
            // A cancellation above the edit, as the history lists the newest first.
            settled(invoices.cancelInvoice(revised->id, QStringLiteral("ثبت اشتباه")));
            // Read again, because the revisions fetched during the search are older than the
            // cancellation.
            const auto revisions = settled(invoices.listRevisions(revised->id));
            auto* history = new QWidget;
            auto* tiles = new QVBoxLayout(history);
            tiles->setContentsMargins(0, 0, 0, 0);
            auto* caption = new QLabel(QStringLiteral("تاریخچه ویرایش‌ها"));
            caption->setFont(currentOrvaneTheme().font(TextRole::titleMedium));
            tiles->addWidget(caption);
            for (const InvoiceRevision& revision :
                 revisions ? *revisions : std::vector<InvoiceRevision>{}) {
                auto* tile = new RevisionTile(container(), revision);
                // Edits are unfolded to show their changes, while the cancellation stays folded.
                tile->setExpanded(!revision.isCancellation);
                tiles->addWidget(tile);
            }
            auto* card = new SoftCard(history);
            card->setPadding(QMargins(16, 12, 16, 12));
            column->addWidget(card);
        }
        // The stretch takes the spare height, so the cards keep to the top when they do not fill
        // the view.
        column->addStretch();
        auto* scroll = new QScrollArea;
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        // The body already has its layout and its cards when it is handed over; from here on the
        // scroll area owns it.
        scroll->setWidget(body);
        layout()->addWidget(scroll);
    }

    static InvoiceReturnsCardScene& of(QWidget* scene)
    {
        return *static_cast<InvoiceReturnsCardScene*>(scene);
    }

    void settle()
    {
        wait([] { return false; }, 200);
    }

    // The dialog for the demo's purchase in `mode`; a part is typed above the total and sent.
    void openIssueTerms(IssueTermsMode mode)
    {
        // With no purchase found there is nothing to open the dialog for, and the scene stays as
        // it was built.
        if (!m_purchase)
            return;
        // The dialog's task is started and not waited for, because the steps below have to press
        // and type in the dialog while it is open.
        runDetached(showDialogOf<IssueTermsDialog>(this, container(), *m_purchase));
        wait([this] { return findChild<IssueTermsDialog*>() != nullptr; });
        // Credit needs no press: the dialog is shown as it opens.
        if (mode != IssueTermsMode::credit) {
            click(mode == IssueTermsMode::full ? IssueTermsDialog::kFullKey
                                               : IssueTermsDialog::kPartialKey);
            // The market's two accounts, once their list has come.
            shown(IssueTermsDialog::kAccountKey);
        }
        if (mode == IssueTermsMode::partial) {
            // Above the total in either unit: the refusal shows.
            type(IssueTermsDialog::kAmountKey, QString::number(m_purchase->total) + u'9');
            click(IssueTermsDialog::kConfirmKey);
        }
        coverWithSheet();
    }

private:
    // Empty until the constructor has read a purchase, and openIssueTerms() does nothing while it
    // is.
    std::optional<Invoice> m_purchase;
};

// One named scene. `prepare` has to be given the widget that `build` of the same entry returned,
// since it casts it to that class.
struct InvoiceReturnsSceneEntry
{
    QString name;
    std::function<QWidget*()> build;
    std::function<void(QWidget*)> prepare;
};

// Each call of `build` makes a new scene, so a dialog opened for one entry is not there in the
// next.
inline std::vector<InvoiceReturnsSceneEntry> invoiceReturnsScenes()
{
    return {
        {QStringLiteral("invoice-return-party-first"),
         [] { return new InvoiceReturnPartyFirstScene; },
         [](QWidget* scene) { InvoiceReturnPartyFirstScene::of(scene).pressPick(); }},
        {QStringLiteral("invoice-returns-card"), [] { return new InvoiceReturnsCardScene; },
         [](QWidget* scene) { InvoiceReturnsCardScene::of(scene).settle(); }},
        {QStringLiteral("issue-terms-credit"), [] { return new InvoiceReturnsCardScene; },
         [](QWidget* scene) {
             InvoiceReturnsCardScene::of(scene).openIssueTerms(IssueTermsMode::credit);
         }},
        {QStringLiteral("issue-terms-full"), [] { return new InvoiceReturnsCardScene; },
         [](QWidget* scene) {
             InvoiceReturnsCardScene::of(scene).openIssueTerms(IssueTermsMode::full);
         }},
        {QStringLiteral("issue-terms-partial"), [] { return new InvoiceReturnsCardScene; },
         [](QWidget* scene) {
             InvoiceReturnsCardScene::of(scene).openIssueTerms(IssueTermsMode::partial);
         }},
    };
}

} // namespace orvane::screenshots
