/*
 * Puts the sign-out question to the user through the shared catalogue question and awaits signOut
 * only after a yes. The task completes once the question is turned down or the signing out is
 * done.
 */
#include "widgets/sign_out_question.h"

#include "notifications/sign_out.h"
#include "widgets/catalog_question.h"

#include <optional>

namespace orvane {

QCoro::Task<> askToSignOut(QWidget* anchor, ProviderContainer& container)
{
    // Signing out ends the session: the shared question keeps «انصراف» as what Enter presses.
    auto question =
        askCatalogQuestion(anchor, CatalogQuestion{.objectName = SignOutQuestion::kDialogObjectName,
                                                   .title = SignOutQuestion::kTitle,
                                                   .message = SignOutQuestion::kText,
                                                   .noText = SignOutQuestion::kCancelLabel,
                                                   .noKey = SignOutQuestion::kCancelObjectName,
                                                   .yesText = SignOutQuestion::kConfirmLabel,
                                                   .yesKey = SignOutQuestion::kConfirmObjectName,
                                                   .yesFilled = true,
                                                   .yesDanger = true,
                                                   .destructive = true});
    const std::optional<bool> answer = co_await std::move(question);
    // Both false and an empty optional differ from true, so nothing short of an explicit yes goes
    // on.
    if (answer != true)
        co_return;
    // The container is held by reference across both awaits, so it must outlive the whole task.
    auto signingOut = signOut(container);
    co_await std::move(signingOut);
}

} // namespace orvane
