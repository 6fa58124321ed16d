#pragma once

#include "catalog/barcode.h"
#include "invoicing/invoice_form_state.h"
#include "invoicing/invoice_totals.h"
#include "invoicing/models/invoice.h"
#include "invoicing/models/invoice_enums.h"
#include "invoicing/models/settlement_payment.h"
#include "invoicing/purchase_costing.h"
#include "parties/models/party.h"
#include "platform/async/single_flight.h"
#include "platform/providers/providers.h"

#include <QDate>
#include <QString>

#include <QCoro/QCoroTask>

#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace orvane {

class InvoiceRepository;

// One open sales invoice form: its edits, the figures it shows, and its validation, saving and
// issuing. The subclasses are the other three invoice types; the class alone fixes the type.
// Edits are synchronous and replace the whole state; every edit but markPristine marks the form
// dirty. An index that names no line or row changes nothing.
class InvoiceFormController : public Notifier<InvoiceFormState>
{
public:
    // None for a new invoice. The form's idempotency key is made here and lives with the object.
    explicit InvoiceFormController(const std::optional<qint64>& invoiceId);

    // A fresh form (dated today when new); the business's settings load right after.
    InvoiceFormState build(Ref& ref) override;

    InvoiceType invoiceType() const { return m_type; }
    // The key of the family at first; the created invoice's id after the first save.
    std::optional<qint64> invoiceId() const { return m_invoiceId; }
    bool isDirty() const { return m_dirty; }
    // A read after an issue whose answer was lost found the invoice issued: the form's work is
    // done as after a successful issue, and a draft save has nothing left to send.
    bool foundIssued() const { return m_foundIssued; }

    void setParty(Party party);
    void setDate(QDate date);
    // Leaves a payment in full only when a part payment is set.
    void setDueDate(std::optional<QDate> dueDate);
    void setInvoiceDiscount(std::int64_t amount, DiscountType type, double percent);
    void setNote(QString note);
    void setShowTax(bool showTax);
    void setVendorInvoiceNumber(QString number);
    void setApplyVat(bool applyVat);
    // applyVat, when given, is set with the original; otherwise it is kept.
    void setOriginal(std::optional<InvoiceOriginalRef> original,
                     std::optional<bool> applyVat = std::nullopt);

    struct LineOptions
    {
        double quantity = 1.0;
        // None takes the product's default price for this form.
        std::optional<std::int64_t> unitPrice = std::nullopt;
        std::int64_t discount = 0;
        DiscountType discountType = DiscountType::amount;
        double discountPercent = 0;
        QString note{};
        bool isSideCost = false;
        std::optional<std::int64_t> newSalePrice = std::nullopt;
        std::optional<double> maxQuantity = std::nullopt;
    };
    // A plain add (no price, discount, note or side cost given) raises the quantity of the first
    // plain line of the product at its default price; anything else starts a line. Answers the
    // index of the line.
    int addLine(const Product& product, LineOptions options);
    int addLine(const Product& product) { return addLine(product, LineOptions{}); }
    // Each product as a line of its own after the others, in one edit: a stored invoice's lines,
    // which adding one by one would copy and announce once per line.
    void appendLines(std::vector<std::pair<Product, LineOptions>> lines);
    void updateLine(int index, InvoiceFormLine::Changes changes);
    void removeLine(int index);
    // None empties it.
    void setLineNewSalePrice(int index, std::optional<std::int64_t> price);
    // One unit off the product's last line; a line that would reach 0 goes.
    void decrementProduct(qint64 productId);

    // Payment terms, sent only when issuing. Each choice turns the others off.
    void setPaidInCash(bool paidInCash);
    void setPaidAmount(std::optional<std::int64_t> amount);
    void setMixedSettlement(bool mixed);
    void setTreasuryAccountId(qint64 accountId);
    void addSettlementPayment(SettlementPayment payment);
    void updateSettlementPayment(int index, SettlementPayment payment);
    void removeSettlementPayment(int index);

    // A freshly loaded invoice counts as unchanged.
    void markPristine();

    // Reads invoice `id` into the form, which then counts as unchanged; the state's load step
    // says where the read stands, loadError() why it failed. A later read into the form, or
    // the form's end, drops the answer of an earlier one. Never fails to its caller.
    QCoro::Task<> load(qint64 id);
    // A new return filled from its original `originalId`, read first; as load.
    QCoro::Task<> loadReturnFrom(qint64 originalId);
    // Replaces party, original and lines with what `original` still has returnable, once all
    // of it is read: a failed read leaves the form as it was and answers its message.
    QCoro::Task<std::optional<QString>> fillFromOriginal(Invoice original);
    // Drops the answers of the reads under way, written or added by nobody: the screen that
    // asked for them is gone. The state stays as it is.
    void abandonReads();
    std::optional<QString> loadError() const { return m_loadError; }
    // No after a refusal: reading the invoice again would not change it.
    bool canRetryLoad() const { return m_canRetryLoad; }
    // The invoice as it was read, before any edit; none on a new form.
    const std::optional<Invoice>& loadedInvoice() const { return m_loadedInvoice; }

    // Finds the product of a scanned code and, when it may go on the invoice, adds it as a
    // plain add does (unless the form was read again or abandoned meanwhile). Never throws.
    QCoro::Task<BarcodeLookupResult> scanBarcode(QString code);
    // The active products whose name or code match `text`. Throws CatalogException.
    QCoro::Task<std::vector<Product>> searchProducts(QString text);

    // Reads the business's invoicing settings again (after the state's settings failed).
    void reloadSettings();
    // The message of the last failed settings read; none while they load or once loaded.
    std::optional<QString> settingsError() const { return m_settingsError; }

    InvoiceTotals totals() const;
    // Empty on every form but a purchase.
    SideCostPreview sideCostPreview() const;
    // The state's choice, else the business's default.
    bool showTax() const;
    double chargedVatRate() const;
    // Whether the business charges VAT at all; yes until its settings say otherwise.
    bool vatEnabled() const { return m_vatEnabled; }
    std::int64_t defaultUnitPrice(const Product& product) const;
    double quantityOfProduct(qint64 productId) const;

    // The first broken rule's message, or nothing when the form may be saved.
    std::optional<QString> validate() const;

    // Creates the invoice (with this form's key) or updates it, and answers its id. A broken
    // rule throws InvoicingException before anything is sent; a failed request sets the state's
    // error message when it is an InvoicingException and is thrown on. The payment terms never
    // travel with a draft. After a create whose outcome is unknown (no answer, or the server
    // failed), a save of a changed form first repeats that create as it was sent, with its key,
    // then updates the invoice it made. The form stays dirty when it changed during the save.
    // After an issue whose outcome is unknown, the save reads the invoice first and, when it is
    // issued, sends nothing and answers its id with foundIssued() set.
    QCoro::Task<qint64> saveDraft();
    // Saves first when dirty or never saved, then issues with the form's payment terms. After
    // an issue whose outcome is unknown, the next one reads the invoice first and, when it is
    // issued already, ends there as a successful issue.
    QCoro::Task<> issue();
    // Saves an issued invoice's changes, dirty or not, and answers its id.
    QCoro::Task<qint64> saveRevision();

protected:
    InvoiceFormController(InvoiceType type, const std::optional<qint64>& invoiceId);

private:
    enum class Submission { draft, issue, revision };
    // What the running save, issue or revision is, and the form's revision when it started.
    struct Flight
    {
        Submission kind = Submission::draft;
        quint64 revision = 0;
    };
    struct CreateRequest;

    static QCoro::Task<qint64> sendCreate(std::shared_ptr<InvoiceRepository> repository,
                                          std::shared_ptr<const CreateRequest> request,
                                          QString key);

    // Replaces the state and marks the form dirty.
    void edit(const InvoiceFormState::Changes& changes);
    InvoiceFormLine newLine(Product product, LineOptions options) const;
    bool isPurchaseSide() const;
    QCoro::Task<> loadSettings();
    // Starts a read into the form: answers its generation.
    quint64 beginLoad();
    // Whether the read of `generation` is still the form's latest.
    bool loadIsCurrent(quint64 generation) const { return generation == m_loadGeneration; }
    void endLoad(std::optional<QString> failure, bool canRetry = true);

    // Runs the operation unless the same one is already running on an unchanged form (an issue:
    // whatever changed), in which case the caller gets that one's outcome; anything else runs
    // after it.
    QCoro::Task<qint64> submit(Submission kind);
    QCoro::Task<qint64> runDraftPress();
    QCoro::Task<qint64> runSaveDraft();
    // After an issue whose outcome is unknown: reads the invoice and answers whether it is
    // issued, then refreshing as a successful issue does. A failed read throws and leaves the
    // outcome unknown, so the next press reads again.
    QCoro::Task<bool> readBackUnknownIssue();
    QCoro::Task<qint64> runIssue();
    QCoro::Task<qint64> runSaveRevision();
    // After a failed save, issue or read-back: no longer submitting, with the failure's message
    // when it is one for the user.
    void endFailedSubmission(const std::exception_ptr& failure);
    void invalidateInvoiceLists();
    void refreshAfterMoneyMovement();

    InvoiceType m_type;
    // The family key the controller was made for.
    std::optional<qint64> m_key;
    std::optional<qint64> m_invoiceId;
    bool m_dirty = false;
    // Raised by every edit, so a save knows whether the form changed while it ran.
    quint64 m_revision = 0;
    QString m_idempotencyKey;
    // The create sent with the form's key whose outcome is unknown; the server may hold an
    // invoice made from it.
    std::shared_ptr<const CreateRequest> m_unknownCreate;
    // The last issue request may have been carried out although no answer said so.
    bool m_unknownIssue = false;
    bool m_foundIssued = false;
    double m_vatRate = 9.0;
    bool m_showTaxDefault = true;
    bool m_vatEnabled = true;
    bool m_allocateSideCosts = true;
    std::optional<QString> m_settingsError;
    // Drops the answer of a settings read that a newer one replaced.
    quint64 m_settingsGeneration = 0;
    std::optional<QString> m_loadError;
    bool m_canRetryLoad = true;
    std::optional<Invoice> m_loadedInvoice;
    // Drop the answers of reads into the form that newer ones replaced.
    quint64 m_loadGeneration = 0;
    quint64 m_fillGeneration = 0;
    SingleFlight<qint64, Flight> m_flight;
};

class SalesReturnFormController : public InvoiceFormController
{
public:
    explicit SalesReturnFormController(const std::optional<qint64>& invoiceId)
        : InvoiceFormController(InvoiceType::salesReturn, invoiceId)
    {
    }
};

class PurchaseReturnFormController : public InvoiceFormController
{
public:
    explicit PurchaseReturnFormController(const std::optional<qint64>& invoiceId)
        : InvoiceFormController(InvoiceType::purchaseReturn, invoiceId)
    {
    }
};

class PurchaseFormController : public InvoiceFormController
{
public:
    explicit PurchaseFormController(const std::optional<qint64>& invoiceId)
        : InvoiceFormController(InvoiceType::purchase, invoiceId)
    {
    }
};

} // namespace orvane
