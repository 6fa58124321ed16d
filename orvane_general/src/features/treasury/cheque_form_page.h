/*
 * Declares the state of the cheque form and the steps that fill it. Typed values (number, bank,
 * Sayad id, amount) stay in their line edits and have no second copy among the members, while
 * picked values (party, due date, account, photo) sit in optionals that are empty until something
 * is chosen. Steps that wait for the user or the server are coroutines. The spread over invoices
 * comes from ChequeInvoicePicker as a vector of ChequeAllocation, the same type the page keeps.
 * The photo picker comes through a provider, so it can be replaced without touching the page.
 */
#pragma once

// Registers one new cheque at "/cheques/new": received from a customer or issued to a supplier,
// with its party, number, bank, Sayad id, due date, amount, contra account, an optional photo and
// an optional spread of the amount over the party's open invoices. Every attempt of one page
// sends the same idempotency key, so a retry after a failure is the same cheque to the server.

#include "accounting/chart_of_accounts_controller.h"
#include "formatting/money_format.h"
#include "parties/models/party.h"
#include "platform/providers/providers.h"
#include "treasury/cheque_form_controller.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

// The members below hold these classes by pointer, so their names are enough here; code that calls
// into them needs the full headers.
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace orvane {

class ChequeInvoicePicker;
class ChequePhotoThumbnail;
class LedgerAccountPickerField;
class RecordForm;

// The source is an argument of the picker, so one ChequePhotoPicker can serve both the camera
// button and the gallery button.
enum class ChequePhotoSource { camera, gallery };

// The picked photo, or nothing when the user cancelled; failures reach the caller.
using ChequePhotoPicker =
    std::function<QCoro::Task<std::optional<ChequePhoto>>(QWidget* parent, ChequePhotoSource)>;
// The system's file dialog, images only (this desktop has no camera source).
QCoro::Task<std::optional<ChequePhoto>> pickChequePhotoFile(QWidget* parent, ChequePhotoSource);
// pickChequePhotoFile has the signature of ChequePhotoPicker, so it can be this provider's value;
// a test can put a function that returns a ready photo in its place.
extern const Provider<ChequePhotoPicker> chequePhotoPickerProvider;

class ChequeFormPage : public QWidget
{
    Q_OBJECT

public:
    static inline const QString kTitle = QStringLiteral("ثبت چک");
    // The keys share the prefix cheque-form- with those of the invoice picker inside this page
    // (cheque-form-invoice-picker, cheque-form-invoices-tile), so a new key here has to differ
    // from those too.
    static inline const QString kListKey = QStringLiteral("cheque-form-list");
    static inline const QString kCardKey = QStringLiteral("cheque-form-card");
    static inline const QString kDirectionKey = QStringLiteral("cheque-form-direction-field");
    static inline const QString kPartyKey = QStringLiteral("cheque-form-party-field");
    static inline const QString kPartySearchKey = QStringLiteral("cheque-form-party-search-field");
    static inline const QString kQuickAddKey = QStringLiteral("cheque-form-quick-add-party-button");
    static inline const QString kSelectedPartyKey = QStringLiteral("cheque-form-selected-party");
    static inline const QString kPartyChangeKey = QStringLiteral("cheque-form-party-change-button");
    static inline const QString kNumberKey = QStringLiteral("cheque-form-number-field");
    static inline const QString kBankKey = QStringLiteral("cheque-form-bank-name-field");
    static inline const QString kSayadKey = QStringLiteral("cheque-form-sayad-field");
    static inline const QString kDueFieldKey = QStringLiteral("cheque-form-due-date-field");
    static inline const QString kDueKey = QStringLiteral("cheque-form-due-date-button");
    static inline const QString kAmountKey = QStringLiteral("cheque-form-amount-field");
    static inline const QString kAccountKey = QStringLiteral("cheque-form-account-button");
    static inline const QString kThumbnailKey = QStringLiteral("cheque-form-photo-thumbnail");
    static inline const QString kCameraKey = QStringLiteral("cheque-form-photo-camera-button");
    static inline const QString kGalleryKey = QStringLiteral("cheque-form-photo-gallery-button");
    static inline const QString kRemovePhotoKey = QStringLiteral("cheque-form-photo-remove-button");
    static inline const QString kSubmitKey = QStringLiteral("cheque-form-submit-button");

    static inline const QString kRequired = QStringLiteral("این فیلد الزامی است.");
    static inline const QString kPartyRequired = QStringLiteral("انتخاب طرف حساب الزامی است.");
    // By its wording sixteen is exact: an id of 15 digits and one of 17 both belong to this
    // message.
    static inline const QString kSayadLength = QStringLiteral("شناسه صیاد باید دقیقاً ۱۶ رقم باشد.");
    static inline const QString kDueRequired = QStringLiteral("تاریخ سررسید الزامی است.");
    static inline const QString kAmountPositive = QStringLiteral("مبلغ باید بیشتر از صفر باشد.");
    static inline const QString kAccountRequired = QStringLiteral("انتخاب حساب الزامی است.");
    static inline const QString kPhotoFailed =
        QStringLiteral("دریافت تصویر ممکن نشد. دسترسی برنامه به دوربین یا تصاویر را بررسی کنید.");

    static QString directionKey(ChequeDirection direction);

    // The container is kept by reference, so it must outlive the page.
    explicit ChequeFormPage(ProviderContainer& container, QWidget* parent = nullptr);

    ChequeDirection direction() const { return m_direction; }
    // The accessors that return references point into the page: what they show changes with the
    // next choice and ends with the page. Copy the value before holding it across a co_await.
    const std::optional<Party>& party() const { return m_party; }
    const std::vector<ChequeAllocation>& allocations() const { return m_allocations; }
    const QString& idempotencyKey() const { return m_idempotencyKey; }
    bool isSubmitting() const;
    bool hasPhoto() const { return m_photo.has_value(); }

    void selectParty(const Party& party);
    void clearParty();
    void setDueDate(const QDateTime& due);
    // A QCoro task starts running on the call and may finish long after it returns, so await it or
    // hand it to runDetached().
    QCoro::Task<> submit();

private:
    void buildPartyField();
    void renderParty();
    // Tab in reading order again, after a section was made anew.
    void orderTabsSoon();
    void renderPhoto();
    void renderAccountHelper();
    void chooseDirection(ChequeDirection direction);
    void amountEdited();
    bool validate();
    // The result is a plain number with no empty case, so text that holds no amount has to come
    // out as a number too.
    qint64 parsedAmount() const;
    QCoro::Task<> openPartyPicker();
    QCoro::Task<> quickAddParty();
    QCoro::Task<> pickDueDate();
    QCoro::Task<> pickPhoto(ChequePhotoSource source);
    void refreshDue();

    ProviderContainer& m_container;
    MoneyFormatter m_money;
    QString m_idempotencyKey;
    ChequeDirection m_direction = ChequeDirection::receivable;
    std::optional<Party> m_party;
    std::optional<QDateTime> m_dueDate;
    std::optional<Account> m_account;
    std::optional<ChequePhoto> m_photo;
    // The picker reports a new party, direction or amount after the next frame, so within that
    // frame this can still be the earlier spread. ChequeInvoicePicker::allocations() works out the
    // current one.
    std::vector<ChequeAllocation> m_allocations;
    bool m_validating = false;
    std::vector<Account> m_postable;
    ChartOfAccountsState m_chart;
    // Members are destroyed in reverse order, so the subscription goes before the chart state and
    // the account list declared above it.
    Subscription m_chartSubscription;

    std::vector<std::pair<QPushButton*, ChequeDirection>> m_directionButtons;
    QWidget* m_partyField = nullptr;
    QVBoxLayout* m_partyColumn = nullptr;
    QLabel* m_partyError = nullptr;
    QLineEdit* m_number = nullptr;
    QLineEdit* m_bank = nullptr;
    QLineEdit* m_sayad = nullptr;
    QLineEdit* m_amount = nullptr;
    QLabel* m_numberError = nullptr;
    QLabel* m_bankError = nullptr;
    QLabel* m_sayadError = nullptr;
    QLabel* m_amountError = nullptr;
    QPushButton* m_due = nullptr;
    QLabel* m_dueBelow = nullptr;
    LedgerAccountPickerField* m_accountField = nullptr;
    QVBoxLayout* m_pickerSlot = nullptr;
    // What Tab runs through, in reading order once a section is made anew.
    QWidget* m_form = nullptr;
    // Null at first: a ChequeInvoicePicker needs a party id when it is made, so check the pointer
    // before passing on a party or an amount.
    ChequeInvoicePicker* m_picker = nullptr;
    QVBoxLayout* m_photoColumn = nullptr;
    RecordForm* m_record = nullptr;
};

} // namespace orvane
