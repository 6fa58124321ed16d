#pragma once

// Creates a party, or loads one and edits it: type, name and phone, and under "اطلاعات بیشتر"
// the national id, economic code, the tax-system person kind with the postal code, the address
// and, for customers, the credit limit. The server's field errors show under their fields; a
// save that comes back with possible duplicates shows them before the form closes; leaving with
// unsaved changes asks first.

#include "parties/models/party.h"
#include "parties/models/party_draft.h"
#include "platform/providers/providers.h"
#include "widgets/form_parts.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QIcon>
#include <QWidget>

#include <map>
#include <optional>

class QAbstractButton;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace orvane {

class CatalogChip;
class PartyFormController;
class ProgressSpinner;
class RecordForm;
class UnsavedChangesGuard;

// The form itself, for a party already in hand (or none).
class PartyForm : public QWidget
{
    Q_OBJECT

public:
    static inline const QString kScrollKey = QStringLiteral("party-form-scroll");
    static inline const QString kCardKey = QStringLiteral("party-form-card");
    static inline const QString kTypeKey = QStringLiteral("party-form-type-field");
    static inline const QString kNameKey = QStringLiteral("party-form-name-field");
    static inline const QString kPhoneKey = QStringLiteral("party-form-phone-field");
    static inline const QString kMoreKey = QStringLiteral("party-form-more-toggle");
    static inline const QString kNationalIdKey = QStringLiteral("party-form-national-id-field");
    static inline const QString kEconomicCodeKey = QStringLiteral("party-form-economic-code-field");
    static inline const QString kMudianKey = QStringLiteral("party-form-mudian-section");
    static inline const QString kPostalCodeKey = QStringLiteral("party-form-postal-code-field");
    static inline const QString kAddressKey = QStringLiteral("party-form-address-field");
    static inline const QString kCreditLimitKey = QStringLiteral("party-form-credit-limit-field");
    static inline const QString kSubmitKey = QStringLiteral("party-form-submit-button");
    static inline const QString kWarningNoticeKey = QStringLiteral("party-form-warning-notice");
    static inline const QString kWarningViewKey = QStringLiteral("party-form-warning-view");
    static inline const QString kWarningContinueKey = QStringLiteral("party-form-warning-continue");
    static constexpr int kMaxWidth = 720;
    // "party-form-person-kind-{value}".
    static QString personKindKey(const QString& value);
    // "<field key>-error": the line under a field.
    static QString errorKey(const QString& fieldKey);

    PartyForm(ProviderContainer& container, PartyFormController& controller,
              std::optional<Party> party, QWidget* parent = nullptr);

    bool isDirty() const;
    bool isSubmitting() const;
    bool hasSaveResult() const { return m_saveResult.has_value(); }
    bool isMoreExpanded() const { return m_moreExpanded; }
    PartyType type() const { return m_type; }
    const std::map<QString, QString>& fieldErrors() const { return m_errors.serverErrors(); }

    // The save button's action.
    void submit();
    void clearFieldError(const QString& key);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildForm(QVBoxLayout* column);
    QWidget* buildNotice();
    void render();
    bool validate();
    void showErrors();
    QCoro::Task<> save(PartyDraft draft);
    void leave(qint64 id);

    ProviderContainer& m_container;
    PartyFormController& m_controller;
    std::optional<Party> m_party;
    PartyType m_type = PartyType::customer;
    std::optional<QString> m_personKind;
    bool m_moreExpanded = false;
    // Local checks run once the field was touched or a save was tried.
    bool m_checking = false;
    std::optional<PartySaveResult> m_saveResult;
    QString m_creditLimitInitial;

    QVBoxLayout* m_cardColumn = nullptr;
    QWidget* m_formBody = nullptr;
    QWidget* m_notice = nullptr;
    std::map<PartyType, QPushButton*> m_typeButtons;
    std::map<PartyType, QIcon> m_typeIcons;
    QLineEdit* m_name = nullptr;
    QLineEdit* m_phone = nullptr;
    QToolButton* m_moreToggle = nullptr;
    QWidget* m_more = nullptr;
    QLineEdit* m_nationalId = nullptr;
    QLineEdit* m_economicCode = nullptr;
    QHash<QString, CatalogChip*> m_personKinds;
    QLineEdit* m_postalCode = nullptr;
    QPlainTextEdit* m_address = nullptr;
    QWidget* m_creditLimitBox = nullptr;
    QLineEdit* m_creditLimit = nullptr;
    FieldErrors m_errors;
    RecordForm* m_record = nullptr;
};

// The screen of "/parties/new" and "/parties/:id/edit": the form at once for a new party, the
// party's load first (with its error and retry) for an edit.
class PartyFormPage : public QWidget
{
    Q_OBJECT

public:
    static inline const QString kNotFoundText =
        QStringLiteral("طرف‌حساب یافت نشد.");
    static inline const QString kNewTitle = QStringLiteral("طرف‌حساب جدید");
    static inline const QString kEditTitle = QStringLiteral("ویرایش طرف‌حساب");

    PartyFormPage(ProviderContainer& container, std::optional<qint64> id,
                  QWidget* parent = nullptr);

    // The form once shown, else null.
    PartyForm* form() const { return m_form; }

private:
    void showLoading();
    void showForm(std::optional<Party> party);
    QCoro::Task<> load();
    void clearBody();

    ProviderContainer& m_container;
    std::optional<qint64> m_id;
    PartyFormController* m_controller = nullptr;
    UnsavedChangesGuard* m_guard = nullptr;
    QVBoxLayout* m_layout = nullptr;
    QWidget* m_body = nullptr;
    PartyForm* m_form = nullptr;
};

} // namespace orvane
