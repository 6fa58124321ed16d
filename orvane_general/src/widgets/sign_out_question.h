#pragma once

// Signing out from wherever it is offered: the shell's account menu, and the way out of a page
// a user cannot otherwise leave. One question, with «انصراف» as what Enter presses.

#include "platform/providers/providers.h"

#include <QCoro/QCoroTask>
#include <QString>

class QWidget;

namespace orvane {

struct SignOutQuestion
{
    static inline const QString kDialogObjectName = QStringLiteral("sign-out-confirm-dialog");
    static inline const QString kConfirmObjectName = QStringLiteral("sign-out-confirm-button");
    static inline const QString kCancelObjectName = QStringLiteral("sign-out-cancel-button");
    static inline const QString kTitle = QStringLiteral("خروج از حساب");
    static inline const QString kText = QStringLiteral(
        "آیا می‌خواهید از حساب کاربری خود خارج شوید؟");
    static inline const QString kCancelLabel = QStringLiteral("انصراف");
    static inline const QString kConfirmLabel = QStringLiteral("خروج");
};

// Asks over `anchor` whether to sign out, and signs out when the user says so. Only the container
// is used after the question: the anchor may be gone by then, the decision still stands.
QCoro::Task<> askToSignOut(QWidget* anchor, ProviderContainer& container);

} // namespace orvane
