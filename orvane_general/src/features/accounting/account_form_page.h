/*
 * Declares a form widget with three ways in: a public constructor that takes no account and two
 * static factories that each require one. The mode, the optional account, the chosen type and the
 * field pointers are the state its methods share. Callers can start a submission through submit(),
 * while the checking and the saving coroutine stay private.
 */
#pragma once

#include "accounting/models/account.h"
#include "platform/providers/providers.h"
#include "widgets/form_parts.h"

#include <QWidget>

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace orvane {

class OrvaneDropDown;
class RecordForm;
class SwitchRow;

enum class AccountFormMode { createRoot, createChild, edit };

// Creates a top-level group or a child of a given account, or edits an account. The accounts
// come with the route; the page never loads one.
class AccountFormPage : public QWidget
{
    Q_OBJECT

public:
    static inline const QString kCardKey = QStringLiteral("account-form-card");
    static inline const QString kListKey = QStringLiteral("account-form-list");
    static inline const QString kContextKey = QStringLiteral("account-form-context-line");
    static inline const QString kTypeKey = QStringLiteral("account-form-type-field");
    static inline const QString kCodeKey = QStringLiteral("account-form-code-field");
    static inline const QString kNameKey = QStringLiteral("account-form-name-field");
    static inline const QString kNameEnKey = QStringLiteral("account-form-name-en-field");
    static inline const QString kActiveKey = QStringLiteral("account-form-is-active-switch");
    static inline const QString kSubmitKey = QStringLiteral("account-form-submit-button");
    static inline const QString kRequiredText = QStringLiteral("این فیلد الزامی است.");
    static inline const QString kNoParentText = QStringLiteral("حساب والد یافت نشد.");
    static inline const QString kNotFoundText = QStringLiteral("حساب یافت نشد.");
    static inline const QString kLastTypeKey = QStringLiteral("account_root_type");
    // The suffix is added to whatever key is passed, so errorKey(kCodeKey) gives
    // "account-form-code-field-error".
    static QString errorKey(const QString& field) { return field + QStringLiteral("-error"); }

    // A new top-level group.
    explicit AccountFormPage(ProviderContainer& container, QWidget* parent = nullptr);
    // The account is taken by value and kept in a value member, so the caller's own object need
    // not outlive the call.
    static AccountFormPage* createChild(ProviderContainer& container, Account parentAccount,
                                        QWidget* parent = nullptr);
    static AccountFormPage* edit(ProviderContainer& container, Account account,
                                 QWidget* parent = nullptr);

    AccountFormMode mode() const { return m_mode; }
    AccountLevel level() const;
    void submit();

private:
    // Private, so outside code cannot pair a mode with a missing account: the public ways in
    // either take no account at all or demand one.
    AccountFormPage(ProviderContainer& container, AccountFormMode mode,
                    std::optional<Account> account, QWidget* parent);
    void build();
    bool validate();
    void markChanged();
    // As a coroutine it can hand control back before its work is finished, so other code may run
    // on the page while it is suspended.
    QCoro::Task<> save();

    // Held by reference, so the container must outlive the page.
    ProviderContainer& m_container;
    AccountFormMode m_mode;
    std::optional<Account> m_account; // the parent (createChild) or the account edited
    // Optional, so that having no type can be told apart from every real type.
    std::optional<AccountType> m_type;
    bool m_checked = false;
    RecordForm* m_form = nullptr;
    FieldErrors m_errors;
    // The field pointers start as null and may be used only once their widgets have been created.
    OrvaneDropDown* m_typeField = nullptr;
    QLineEdit* m_code = nullptr;
    QLineEdit* m_name = nullptr;
    QLineEdit* m_nameEn = nullptr;
    SwitchRow* m_active = nullptr;
};

} // namespace orvane
