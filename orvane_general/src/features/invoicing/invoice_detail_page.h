#pragma once

// The page of one invoice of any type at "/invoices/:id": read from the server on every open and
// after every change made from it. It shows the invoice (header, lines, totals, note, the cards
// other areas own, the edit note and the revision history) and runs what can be done to it:
// issue, edit or revise, delete a draft, cancel, erase, start a return, print.

#include "features/invoicing/invoicing_error_bar.h"
#include "formatting/money_format.h"
#include "invoicing/models/invoice.h"
#include "platform/providers/providers.h"
#include "widgets/kit/detail_page.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

#include <functional>

class QLabel;
class QMenu;
class QPushButton;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

namespace orvane {

class InvoiceDetailController;
class InvoiceDetailColumns;
struct InvoiceDetailRow;
struct InvoiceDetailState;
struct InvoiceRevision;

namespace invoice_detail_page {

// The type label, then " کالا و خدمات", " خدمات" or " کالا" by what the lines hold.
QString invoiceTitle(const Invoice& invoice);
// A percent discount with its percent: "12.5٪ (1,250)"; else the amount alone (no unit).
QString discountLabel(const MoneyFormatter& money, const InvoiceLine& line);
// 3.0 as "3", 2.5 as "2.5": the shortest decimal text.
QString formatQuantity(double quantity);
// "فاکتور فروش", "فاکتور خرید", "برگشت از فروش", "برگشت از خرید", else "فاکتور".
QString typeLabel(InvoiceType type);
// The edit note's sentence for an issued invoice.
QString editNoteText(const Invoice& invoice);
// The cancelled banner's first line.
QString cancelledTitle(const Invoice& invoice);

} // namespace invoice_detail_page

class InvoiceDetailPage : public DetailPage
{
    Q_OBJECT

public:
    static inline const QString kPageKey = QStringLiteral("invoice-detail-page");
    static inline const QString kLoadingKey = QStringLiteral("invoice-detail-loading");
    static inline const QString kErrorKey = QStringLiteral("invoice-detail-error");
    static inline const QString kContentKey = QStringLiteral("invoice-detail-content");
    static inline const QString kEditKey = QStringLiteral("invoice-detail-edit-button");
    static inline const QString kMenuKey = QStringLiteral("invoice-detail-menu");
    static inline const QString kIssueKey = QStringLiteral("invoice-detail-issue-button");
    static inline const QString kCancelledBannerKey =
        QStringLiteral("invoice-detail-cancelled-banner");
    static inline const QString kCancelReasonKey = QStringLiteral("invoice-detail-cancel-reason");
    static inline const QString kTitleKey = QStringLiteral("invoice-detail-title");
    static inline const QString kVendorNumberKey = QStringLiteral("invoice-detail-vendor-number");
    static inline const QString kOriginalLinkKey = QStringLiteral("invoice-detail-original-link");
    static inline const QString kPartyNameKey = QStringLiteral("invoice-detail-party-name");
    static inline const QString kPartyPhoneKey = QStringLiteral("invoice-detail-party-phone");
    static inline const QString kLinesKey = QStringLiteral("invoice-detail-lines");
    // The list inside the lines card; its rows are keyed by lineKey and groupKey.
    static inline const QString kLineListKey = QStringLiteral("invoice-detail-line-list");
    static inline const QString kTotalsKey = QStringLiteral("invoice-detail-totals");
    static inline const QString kNoteKey = QStringLiteral("invoice-detail-note");
    static inline const QString kTaxIncludedKey =
        QStringLiteral("invoice-detail-tax-included-note");
    static inline const QString kReturnKey = QStringLiteral("invoice-detail-return-button");
    static inline const QString kPdfKey = QStringLiteral("invoice-detail-pdf-button");
    static inline const QString kLockedNoteKey = QStringLiteral("invoice-detail-locked-note");
    static inline const QString kRevisionsKey = QStringLiteral("invoice-detail-revisions");
    static inline const QString kRevisionsErrorKey =
        QStringLiteral("invoice-detail-revisions-error");
    static inline const QString kRevisionsRetryKey =
        QStringLiteral("invoice-detail-revisions-retry");
    static inline const QString kIssueDialogKey = QStringLiteral("invoice-issue-dialog");
    static inline const QString kIssueSummaryKey = QStringLiteral("invoice-issue-summary");
    static inline const QString kIssueCancelKey = QStringLiteral("invoice-issue-cancel");
    static inline const QString kIssueConfirmKey = QStringLiteral("invoice-issue-confirm");
    static inline const QString kDefaultAccountsText = kDefaultInvoiceAccountsText;
    static inline const QString kDraftDeletedText =
        QStringLiteral("پیش‌نویس حذف شد.");
    static inline const QString kUnexpectedText =
        QStringLiteral("خطای غیرمنتظره، دوباره تلاش کنید.");
    // Single column up to this width; above it the cards of other areas take a second column.
    static constexpr int kSingleColumnWidth = 720;
    static constexpr int kTwoColumnWidth = 1280;

    // "invoice-detail-menu-<value>" for "delete", "cancel" and "erase".
    static QString menuItemKey(const QString& value);
    static QString lineKey(qint64 lineId);
    static QString landedCostKey(qint64 lineId);
    // "invoice-detail-group-<kind>" for "goods", "services" and "other".
    static QString groupKey(const QString& kind);

    InvoiceDetailPage(ProviderContainer& container, qint64 id, QWidget* parent = nullptr);
    ~InvoiceDetailPage() override;

    qint64 invoiceId() const { return m_id; }
    const InvoiceDetailState& state() const;
    InvoiceDetailController& controller() const { return *m_controller; }
    // Whether the cards of other areas stand in a column of their own.
    bool twoColumns() const;
    // An action runs; a second press of any action is ignored meanwhile.
    bool acting() const { return m_acting; }

    QCoro::Task<> load();

    // The actions behind the controls; each reports its own failures.
    void issue();
    void edit();
    void deleteDraft();
    void cancel();
    void erase();
    void startReturn();
    void print();
    void openOriginal();
    // A snack bar with the message; a way to the settings when the message asks for one.
    void showError(const QString& message);

protected:
    void render() override;

private:
    void buildViews();
    void renderAppBar(const Invoice& invoice);
    void renderContent(const Invoice& invoice);
    void openMenu();
    // Runs `steps` unless another action runs; any failure ends in a snack bar.
    void act(std::function<QCoro::Task<>()> steps);
    QCoro::Task<> runAction(std::function<QCoro::Task<>()> steps);

    QCoro::Task<> issueSteps(Invoice invoice);
    QCoro::Task<> issueWithTerms(Invoice invoice);
    QCoro::Task<> editSteps(Invoice invoice);
    QCoro::Task<> deleteSteps(Invoice invoice);
    QCoro::Task<> cancelSteps(Invoice invoice);
    QCoro::Task<> eraseSteps(Invoice invoice);
    QCoro::Task<> returnSteps(Invoice invoice);
    void closePage();

    // Sections, in the page's order.
    QWidget* buildCancelledBanner(const Invoice& invoice);
    QWidget* buildHeader(const Invoice& invoice);
    QWidget* metaItem(const QString& label, const QString& value, const QString& key = {});
    QWidget* buildLines(const Invoice& invoice);
    InvoiceDetailRow buildLineTile(const InvoiceLine& line, int number, bool showTax) const;
    QWidget* totalsRow(const QString& label, qint64 amount, bool bold, bool minus = false);
    QWidget* buildTotals(const Invoice& invoice);
    QWidget* buildNote(const Invoice& invoice);
    QWidget* buildEditNote(const Invoice& invoice);
    QWidget* buildRevisionHistory();

    qint64 m_id;
    InvoiceDetailController* m_controller = nullptr;
    MoneyFormatter m_money;
    Subscription m_unit;
    Subscription m_preferences;
    bool m_mayManageTreasury = true;
    bool m_mayManageCheques = true;
    bool m_mayManagePurchases = true;
    bool m_mayManageInvoices = true;
    bool m_acting = false;

    QToolButton* m_edit = nullptr;
    QToolButton* m_menuButton = nullptr;
    QWidget* m_content = nullptr;
    QScrollArea* m_scroll = nullptr;
    InvoiceDetailColumns* m_columns = nullptr;
    QWidget* m_bottomBar = nullptr;
    QPushButton* m_issue = nullptr;
};

} // namespace orvane
