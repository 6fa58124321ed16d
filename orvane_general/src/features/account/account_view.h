#pragma once

// The signed-in user's own account: the name, the mobile number they sign in with and the
// password. Changes of number and password open their sheets; after every change the account
// is read again.

#include "account/user_account.h"
#include "platform/providers/providers.h"
#include "platform/ui/modal.h"
#include "widgets/kit/form_controls.h"
#include "widgets/kit/read_faces.h"

#include <QWidget>

#include <QCoro/QCoroTask>

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;

namespace orvane {

class AccountView : public QWidget
{
    Q_OBJECT

public:
    static inline const QString kRetryKey = QStringLiteral("account-retry");
    static inline const QString kNameKey = QStringLiteral("account-name");
    static inline const QString kNameErrorKey = QStringLiteral("account-name-error");
    static inline const QString kNameSaveKey = QStringLiteral("account-name-save");
    static inline const QString kMobileKey = QStringLiteral("account-mobile");
    static inline const QString kChangeMobileKey = QStringLiteral("account-change-mobile");
    static inline const QString kChangePasswordKey = QStringLiteral("account-change-password");
    static inline const QString kLoadErrorKey = QStringLiteral("account-load-error");
    static inline const QString kLoadingKey = QStringLiteral("account-loading");
    static inline const QString kNameSavedText = QStringLiteral("نام ذخیره شد.");

    explicit AccountView(ProviderContainer& container, QWidget* parent = nullptr);

    bool isSaving() const { return m_saving; }

private:
    void showAccount(const AsyncValue<UserAccount>& account);
    QWidget* buildLoading();
    QWidget* buildError();
    QWidget* buildAccount();
    void renderName();
    // Started from clicks through runDetached, which ends any failure other than the account
    // client's refusal after saving is cleared.
    QCoro::Task<> saveName();
    QCoro::Task<> openSheet(ModalBuilder<QString> build);

    ProviderContainer& m_container;
    Subscription m_subscription;
    std::optional<UserAccount> m_account;
    bool m_nameFilled = false;
    bool m_saving = false;
    std::optional<QString> m_nameError;

    ReadFaces m_faces;
    QWidget* m_content = nullptr;
    CheckedField<QLineEdit> m_name;
    QPushButton* m_saveName = nullptr;
    QLabel* m_mobile = nullptr;
};

} // namespace orvane
