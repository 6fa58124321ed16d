/*
 * Runs the letterhead page's reads and writes as coroutines over one shared state. Each operation
 * raises its own flag and emits the change before its first wait, then lowers the flag and emits
 * again, whether the repository answered or threw. A failed load is kept in the state, while saves
 * and logo changes report through the message signal. A save may overlap a logo change, so the
 * logo counter and the logo busy flag decide whose answer may set the logo fields.
 */
#include "invoicing/invoice_profile_controller.h"

#include "foundation/invoicing_exception.h"
#include "invoicing/invoice_profile_repository.h"
#include "invoicing/invoicing_providers.h"
#include "platform/async/guarded.h"
#include "platform/async/in_background.h"

namespace orvane {

PreparedAttachment prepareLogo(QByteArray bytes, QString fileName)
{
    // The name is checked before any work on the bytes; a refusal returns the name with empty
    // bytes.
    if (!isImageName(fileName))
        return {{}, std::move(fileName), InvoiceProfileController::kNotAnImageText};
    PreparedAttachment prepared = prepareAttachment(std::move(bytes), std::move(fileName),
                                                    InvoiceProfileController::kMaxLogoSide);
    // Empty bytes never reach the image check when no reader is installed for the kind.
    if (!prepared.refusal && prepared.bytes.isEmpty())
        prepared.refusal = InvoiceAttachmentsController::kUnreadableImageText;
    // The size is measured on what prepareAttachment returned, so a large original still passes if
    // scaling made it small enough. The limit itself is allowed: 2 * 1024 * 1024 = 2,097,152 bytes
    // pass, one more is refused.
    if (!prepared.refusal && prepared.bytes.size() > InvoiceProfileController::kMaxLogoBytes) {
        prepared.bytes.clear();
        prepared.refusal = InvoiceProfileController::kTooLargeText;
    }
    return prepared;
}

InvoiceProfileController::InvoiceProfileController(
    ProviderContainer& container, std::shared_ptr<InvoiceProfileRepository> repository,
    QObject* parent)
    : QObject(parent), m_container(container), m_repository(std::move(repository))
{
}

QCoro::Task<> InvoiceProfileController::load()
{
    m_state.loading = true;
    // A retry starts without the previous failure, so an old error is not shown beside the new
    // attempt.
    m_state.loadError.reset();
    changed();
    // The coroutine holds its own reference, so the repository does not depend on the controller's
    // member while a request runs.
    const std::shared_ptr<InvoiceProfileRepository> repository = m_repository;
    std::optional<InvoiceProfile> profile;
    std::optional<QByteArray> logo;
    try {
        profile = co_await guarded(this, repository->getProfile());
        if (profile->hasLogo) {
            try {
                logo = co_await guarded(this, repository->fetchLogo());
            } catch (const InvoicingException&) {
                // The page goes on without a preview.
            }
        }
    } catch (const InvoicingException& error) {
        m_state.loadError = error.message();
    } catch (...) {
        m_state.loadError = kUnexpectedText;
    }
    m_state.loading = false;
    // After a failed profile read the earlier logo fields stay as they were. On success they are
    // set before profileApplied, so a slot that reads state() sees values that match the profile.
    if (profile) {
        m_state.hasLogo = profile->hasLogo;
        m_state.logoBytes = std::move(logo);
        emit profileApplied(*profile);
    }
    changed();
}

QCoro::Task<> InvoiceProfileController::save(InvoiceProfile draft)
{
    // A second call is dropped without a message and its draft is not queued.
    if (m_state.saving)
        co_return;
    m_state.saving = true;
    changed();
    // Both snapshots are needed. If an upload starts and ends during the save, the flag is false
    // at both ends, but the counter has moved, say from 3 to 4. If the upload was already running,
    // the counter stays at 4 and only the starting flag shows the overlap.
    const quint64 logoOperationsAtStart = m_logoOperations;
    const bool logoBusyAtStart = m_state.logoBusy;
    const std::shared_ptr<InvoiceProfileRepository> repository = m_repository;
    std::optional<QString> failure;
    try {
        const InvoiceProfile stored =
            co_await guarded(this, repository->updateProfile(std::move(draft)));
        m_container.invalidate(invoiceProfileProvider);
        // A logo upload or removal that overlapped this save owns the logo state: the save's
        // answer may have been made before it.
        if (!logoBusyAtStart && !m_state.logoBusy && m_logoOperations == logoOperationsAtStart) {
            // Only a logo that is gone drops the preview; a save does not fetch logo bytes.
            if (m_state.hasLogo && !stored.hasLogo)
                m_state.logoBytes.reset();
            m_state.hasLogo = stored.hasLogo;
        }
        emit profileApplied(stored);
    } catch (const InvoicingException& error) {
        failure = error.message();
    } catch (...) {
        failure = kUnexpectedText;
    }
    // The flag falls before the message goes out, so a slot that reacts to the message can start
    // another save.
    m_state.saving = false;
    changed();
    emit message(failure.value_or(kSavedText));
}

bool InvoiceProfileController::startLogoChange()
{
    if (m_state.logoBusy)
        return false;
    // Counted only once the start is granted, and not lowered at the end, so a finished operation
    // still shows to an overlapping save.
    ++m_logoOperations;
    m_state.logoBusy = true;
    changed();
    return true;
}

void InvoiceProfileController::endLogoChange(std::optional<QString> failure)
{
    m_state.logoBusy = false;
    changed();
    if (failure)
        emit message(*failure);
}

QCoro::Task<> InvoiceProfileController::uploadLogo(QByteArray bytes, QString fileName)
{
    // Busy from the start: checking a large image takes a while, off the window's thread.
    if (!startLogoChange())
        co_return;
    const std::shared_ptr<InvoiceProfileRepository> repository = m_repository;
    std::optional<QString> failure;
    try {
        // The lambda is mutable so the captured bytes can be moved on; in a const lambda std::move
        // would copy them.
        PreparedAttachment prepared = co_await inBackground(
            this, [bytes = std::move(bytes), fileName = std::move(fileName)]() mutable {
                return prepareLogo(std::move(bytes), std::move(fileName));
            });
        // A refusal sends no request and leaves by the same path as a failed one.
        if (prepared.refusal) {
            failure = prepared.refusal;
        } else {
            const InvoiceProfile stored =
                co_await guarded(this, repository->uploadLogo(std::move(prepared.bytes),
                                                              std::move(prepared.fileName)));
            m_container.invalidate(invoiceProfileProvider);
            // Set before the second request, so a failed fetch cannot hide that the upload was
            // stored.
            m_state.hasLogo = stored.hasLogo;
            std::optional<QByteArray> fetched = co_await guarded(this, repository->fetchLogo());
            m_state.logoBytes = std::move(fetched);
        }
    } catch (const InvoicingException& error) {
        failure = error.message();
    } catch (...) {
        failure = kUnexpectedText;
    }
    endLogoChange(std::move(failure));
}

QCoro::Task<> InvoiceProfileController::removeLogo()
{
    if (!startLogoChange())
        co_return;
    const std::shared_ptr<InvoiceProfileRepository> repository = m_repository;
    std::optional<QString> failure;
    try {
        co_await guarded(this, repository->deleteLogo());
        m_container.invalidate(invoiceProfileProvider);
        m_state.hasLogo = false;
        m_state.logoBytes.reset();
    } catch (const InvoicingException& error) {
        failure = error.message();
    } catch (...) {
        failure = kUnexpectedText;
    }
    endLogoChange(std::move(failure));
}

InvoiceProfileController* makeInvoiceProfileController(ProviderContainer& container,
                                                       QObject* parent)
{
    // The returned pointer is owned by `parent`; with a null parent the caller has to delete it.
    return new InvoiceProfileController(container, container.read(invoiceProfileRepositoryProvider),
                                        parent);
}

} // namespace orvane
