/*
 * Runs the team page and its add form over the team repository. Public calls check their
 * conditions at once and then start a detached coroutine, which turns exceptions into text for the
 * page. Each list load carries a generation number so that a late answer cannot replace a newer
 * one. Role changes and removals share one coroutine, which reports by signal and reloads on
 * success. The add form uses a saving flag instead, to keep one request in flight.
 */
#include "team/team_controller.h"

#include "api/connection_status.h"
#include "formatting/latin_digits.h"
#include "platform/async/guarded.h"
#include "platform/ui/detached.h"
#include "preferences/onboarding_exception.h"
#include "team/team_repository.h"

#include <QRegularExpression>

namespace orvane {

TeamController::TeamController(std::shared_ptr<TeamRepository> repository, TeamAccess access,
                               QObject* parent)
    : QObject(parent), m_repository(std::move(repository)), m_access(std::move(access))
{
}

void TeamController::load()
{
    const std::optional<qint64> business = m_access.business();
    if (!business || !m_access.mayManage())
        return;
    // The old list stays in the state while loading; only the error is cleared.
    m_state.loading = true;
    m_state.error.reset();
    emit changed();
    // The incremented generation is passed by value, so the coroutine keeps its own number while
    // later loads move m_generation on.
    runDetached(loadList(*business, ++m_generation));
}

QCoro::Task<> TeamController::loadList(qint64 business, quint64 generation)
{
    std::optional<TeamList> list;
    std::optional<QString> error;
    try {
        list = co_await guarded(this, m_repository->list(business));
    } catch (const OnboardingException& refused) {
        error = refused.message();
    } catch (...) {
        // Anything that is not a refusal, such as a malformed answer, gets the generic text,
        // because nothing above a detached coroutine would show it.
        error = genericFallbackText();
    }
    // Suppose loads 1 and 2 are running and 1 answers last: 1 differs from 2, so its result is
    // dropped. The loading flag is left alone too, since it belongs to the newest load.
    if (generation != m_generation)
        co_return;
    m_state.loading = false;
    if (list)
        m_state.list = std::move(list);
    // Assigned on both outcomes: a success stores an empty error, while a failure stores its text
    // beside the list kept from before.
    m_state.error = error;
    emit changed();
}

void TeamController::changeRole(const TeamMember& member, const QString& role)
{
    // The business and the member's id are copied out here, so the coroutine does not depend on
    // the caller's member reference or on a later switch of business.
    if (const std::optional<qint64> business = m_access.business())
        runDetached(change(*business, member.id, role));
}

void TeamController::remove(const TeamMember& member)
{
    if (const std::optional<qint64> business = m_access.business())
        runDetached(change(*business, member.id, std::nullopt));
}

// An empty role means removal and a given one means a role change. Both share the same error
// handling, message and reload.
QCoro::Task<> TeamController::change(qint64 business, qint64 memberId, std::optional<QString> role)
{
    QString text;
    bool done = false;
    try {
        if (role)
            co_await guarded(this, m_repository->changeRole(business, memberId, *role));
        else
            co_await guarded(this, m_repository->remove(business, memberId));
        text = role ? kRoleChangedText : kRemovedText;
        done = true;
    } catch (const OnboardingException& refused) {
        text = refused.message();
    } catch (...) {
        text = genericFallbackText();
    }
    emit message(text);
    // Only a success reloads. The load reads the active business afresh, so after a switch it
    // fetches the list of the new one.
    if (done)
        load();
}

TeamAddController::TeamAddController(std::shared_ptr<TeamRepository> repository, qint64 business,
                                     QObject* parent)
    : QObject(parent), m_repository(std::move(repository)), m_business(business)
{
}

std::optional<QString> TeamAddController::validMobile(const QString& typed)
{
    static const QRegularExpression kMobile(QStringLiteral("^09[0-9]{9}$"));
    // Digits are converted before matching because the pattern accepts only 0 to 9: " ۰۹۱۲۳۴۵۶۷۸۹
    // " becomes "09123456789", the two fixed digits and nine more.
    const QString latin = toLatinDigits(typed).trimmed();
    if (!kMobile.match(latin).hasMatch())
        return std::nullopt;
    return latin;
}

void TeamAddController::save(const QString& mobile, const QString& name, const QString& password,
                             const QString& role)
{
    if (m_saving)
        return;
    const std::optional<QString> valid = validMobile(mobile);
    // Returns without a signal or an error text; the caller can use validMobile and kBadMobileText
    // to tell the user.
    if (!valid)
        return;
    // Set before the coroutine starts, so a second press during the request stops at the check
    // above.
    m_saving = true;
    m_error.reset();
    emit changed();
    const QString trimmedName = name.trimmed();
    // Empty fields become nullopt, which leaves them out of the request. A name of only spaces
    // counts as empty, but a password of only spaces is sent, since it is not trimmed.
    runDetached(send(*valid, trimmedName.isEmpty() ? std::nullopt : std::optional(trimmedName),
                     password.isEmpty() ? std::nullopt : std::optional(password), role));
}

// The texts are taken by value because the coroutine outlives the call to save and the references
// passed to it.
QCoro::Task<> TeamAddController::send(QString mobile, std::optional<QString> name,
                                      std::optional<QString> password, QString role)
{
    std::optional<TeamMember> added;
    try {
        added =
            co_await guarded(this, m_repository->add(m_business, std::move(mobile), std::move(name),
                                                     std::move(password), std::move(role)));
    } catch (const OnboardingException& refused) {
        m_error = refused.message();
    } catch (...) {
        m_error = genericFallbackText();
    }
    if (added) {
        // After a success m_saving stays true, so this controller accepts no further save, and the
        // coroutine touches no member after the signal.
        emit saved(*added);
        co_return;
    }
    // Reached only on failure: the form opens again with m_error already set, so one signal
    // announces both.
    m_saving = false;
    emit changed();
}

} // namespace orvane
