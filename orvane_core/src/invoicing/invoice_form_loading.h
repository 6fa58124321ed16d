#pragma once

// Bringing an existing invoice, or the original of a new return, into an invoice form: the reads
// (invoice, party, the product of each line, the returnable quantities) and then the writes into
// the form controller. The reads and the writes are apart so that a screen can drop answers that
// arrive after it closed and write nothing.

#include "api/message_exception.h"
#include "catalog/models/product.h"
#include "invoicing/invoice_repository.h"
#include "invoicing/models/invoice.h"
#include "invoicing/models/invoice_enums.h"
#include "parties/models/party.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <cstddef>
#include <map>
#include <memory>
#include <vector>

namespace orvane {

class InvoiceFormController;
class PartyRepository;
class ProductRepository;

// The invoice cannot be edited on the form; loading it again would not change that.
class InvoiceEditRefused : public MessageException
{
public:
    explicit InvoiceEditRefused(QString message);
};

inline const QString kInvoiceNotEditableText = QStringLiteral("این فاکتور قابل ویرایش نیست.");
inline const QString kInvoiceLinesWithoutProductText =
    QStringLiteral("این فاکتور شامل اقلام بدون کالا است و از این صفحه قابل ویرایش نیست.");
// An answer without lines or with a status this program does not know: worth reading again.
inline const QString kInvoiceIncompleteText = QStringLiteral("اطلاعات این فاکتور کامل دریافت نشد.");
inline const QString kInvoiceOtherTypeText =
    QStringLiteral("این فاکتور از نوع دیگری است و از این صفحه قابل ویرایش نیست.");
// A read into the form that failed in a way no message of the server or the areas names.
inline const QString kInvoiceFormUnexpectedText =
    QStringLiteral("خطای غیرمنتظره، دوباره تلاش کنید.");
inline const QString kAllReturnedText = QStringLiteral(
    "همه‌ی اقلام این فاکتور قبلاً برگشت خورده است.");

// The largest quantity per product that an edited return may carry: what the original still
// has returnable plus what the given lines of the return already take. A product the original
// does not list has no cap.
std::map<qint64, double> returnCaps(const std::vector<ReturnableLine>& returnable,
                                    const std::vector<InvoiceLine>& returnLines);

// How many product reads of one load are out at a time.
inline constexpr std::size_t kProductReadsInFlight = 6;

// Everything a form needs of an invoice it edits.
struct InvoiceEditLoad
{
    Invoice invoice;
    Party party;
    // The product of each line, in line order.
    std::vector<Product> products;
    // Empty unless the form is a return made from an original.
    std::map<qint64, double> caps;
};

// Reads the invoice, then its party, then its products (each distinct product once, several at a
// time, the answers in any order), then the returnable lines of a return's original. Throws InvoiceEditRefused when the invoice may not be edited here,
// InvoicingException for a failed read or an incomplete answer, CatalogException for a failed
// product read.
QCoro::Task<InvoiceEditLoad> loadInvoiceForEditing(std::shared_ptr<InvoiceRepository> invoices,
                                                   std::shared_ptr<PartyRepository> parties,
                                                   std::shared_ptr<ProductRepository> products,
                                                   qint64 id, InvoiceType formType);

// Writes the loaded invoice into the form and marks it pristine.
void applyInvoiceToForm(InvoiceFormController& form, const InvoiceEditLoad& load);

// A new return filled from its original.
struct ReturnFill
{
    Party party;
    InvoiceOriginalRef original;
    bool applyVat = false;
    // The original's lines that still have something returnable, with their products (read as
    // an edited invoice's are).
    std::vector<ReturnableLine> lines;
    std::vector<Product> products;
};

// Throws InvoicingException with kAllReturnedText when nothing is left to return.
QCoro::Task<ReturnFill> loadReturnFill(std::shared_ptr<InvoiceRepository> invoices,
                                       std::shared_ptr<PartyRepository> parties,
                                       std::shared_ptr<ProductRepository> products,
                                       Invoice original);

// Replaces party, original and every line; the form stays changed.
void applyReturnFill(InvoiceFormController& form, const ReturnFill& fill);

} // namespace orvane
