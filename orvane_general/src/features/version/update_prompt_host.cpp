/*
 * Hosts the given child and shows version dialogs over it, one at a time. Changes of either
 * provider, the first drawn frame and the end of a dialog lead to pump(), which reads the current
 * state, puts release notes before an update offer and starts one detached coroutine for the
 * dialog. m_dialogOpen holds further dialogs back until dialogClosed() clears it and has pump()
 * look again after the next frame.
 */
#include "features/version/update_prompt_host.h"

#include "announcements/announcements_providers.h"
#include "announcements/whats_new_controller.h"
#include "features/version/apply_update.h"
#include "features/version/version_dialog.h"
#include "platform/async/guarded.h"
#include "platform/ui/after_next_frame.h"
#include "platform/ui/detached.h"
#include "platform/ui/modal.h"
#include "version/version_check_controller.h"
#include "version/version_providers.h"
#include "widgets/kit/bare_layout.h"

#include <QVBoxLayout>

namespace orvane {
namespace {

// An offer closed without either button leaves the optional answer empty, which neither dismisses
// the release nor updates.
enum class UpdateAnswer { later, update };

// Version 2.1.0 with build 45 gives 2.1.0+45, so a new build of the same version counts as another
// release.
QString releaseKeyOf(const VersionCheckUpdateAvailable& update)
{
    return update.version + QLatin1Char('+') + QString::number(update.buildNumber);
}

// The dismissal is not awaited by the dialog; a failed write only means the offer comes again.
QCoro::Task<> dismissQuietly(ProviderContainer& container, QString version, int buildNumber)
{
    try {
        co_await container.read(versionCheckControllerProvider.notifier())
            .dismiss(std::move(version), buildNumber);
    } catch (...) {
    }
}

// Opens `dialog` over the window of `anchor` under `key`, with the actions `actionsFor` makes
// for its closer.
template<typename Answer>
QCoro::Task<std::optional<Answer>>
openVersionDialog(QWidget* anchor, ProviderContainer& container, VersionDialog dialog, QString key,
                  std::function<std::vector<VersionDialogAction>(ModalCloser<Answer>)> actionsFor)
{
    ProviderContainer* scope = &container;
    co_return co_await showDialog<Answer>(
        anchor,
        [scope, dialog, key, actionsFor](ModalCloser<Answer> closer) mutable {
            // The buttons need the closer, which is at hand only once the dialog is being built,
            // so the actions are filled in here, on the lambda's own copy of dialog.
            dialog.actions = actionsFor(std::move(closer));
            return dialog.build(*scope, key);
        },
        DialogOptions{.maxWidth = VersionDialog::kMaxWidth + 48});
}

} // namespace

UpdatePromptHost::UpdatePromptHost(ProviderContainer& container, QWidget* child, QWidget* parent)
    : QWidget(parent), m_container(container), m_child(child)
{
    setObjectName(QStringLiteral("update-prompt-host"));
    QVBoxLayout* column = bareColumn(this, 0);
    if (m_child)
        column->addWidget(m_child, 1);

    m_versionSubscription =
        container.listen(versionCheckControllerProvider, [this](const auto&, const auto&) {
            // A change before the first frame is not lost: the pump() after that frame reads the
            // state as it is then.
            if (m_firstFrameDrawn)
                pump();
        });
    m_whatsNewSubscription =
        container.listen(whatsNewControllerProvider, [this](const auto&, const auto&) {
            if (m_firstFrameDrawn)
                pump();
        });
    afterNextFrame(this, [this] {
        m_firstFrameDrawn = true;
        pump();
    });
}

void UpdatePromptHost::pump()
{
    if (m_dialogOpen || !isVisible())
        return;
    // Release notes go first; a waiting offer is found by the pump() that follows their dialog.
    if (const std::optional<WhatsNew> whatsNew = m_container.read(whatsNewControllerProvider)) {
        // Set before the coroutine starts, since it runs at once up to its first suspension and a
        // change reported meanwhile could otherwise open a second dialog.
        m_dialogOpen = true;
        runDetached(showWhatsNew(*whatsNew));
        return;
    }
    // A copy, since offered points into it.
    const VersionCheckState state = m_container.read(versionCheckControllerProvider);
    const auto* offered = std::get_if<VersionCheckUpdateAvailable>(&state);
    if (!offered || offered->dismissed)
        return;
    const QString key = releaseKeyOf(*offered);
    // Only the latest offer is remembered, and only by this host: after 1.4.0+10 and then
    // 1.5.0+12, an undismissed 1.4.0+10 would be offered again.
    if (key == m_lastOffered)
        return;
    m_lastOffered = key;
    m_dialogOpen = true;
    runDetached(offerUpdate(*offered));
}

QCoro::Task<> UpdatePromptHost::showWhatsNew(WhatsNew value)
{
    try {
        co_await guarded(
            this, openVersionDialog<bool>(this, m_container,
                                          {.icon = QStringLiteral("celebration"),
                                           .title = kWhatsNewTitle,
                                           .subtitle = kWhatsNewSubtitlePrefix + value.version,
                                           .changelog = value.changelog},
                                          kWhatsNewDialogKey, [](ModalCloser<bool> closer) {
                                              return std::vector<VersionDialogAction>{
                                                  {kWhatsNewOkKey, kWhatsNewOkLabel, true,
                                                   [closer] { closer.close(true); }}};
                                          }));
    } catch (...) {
    }
    // However it closed, this changelog has been shown.
    m_container.read(whatsNewControllerProvider.notifier()).dismiss();
    // Comes after dismiss(): until then the dialog counts as open, so a change dismiss() reports
    // makes pump() return instead of opening the next dialog at once.
    dialogClosed();
}

QCoro::Task<> UpdatePromptHost::offerUpdate(VersionCheckUpdateAvailable update)
{
    std::optional<UpdateAnswer> answer;
    try {
        ProviderContainer* container = &m_container;
        answer = co_await guarded(
            this, openVersionDialog<UpdateAnswer>(
                      this, m_container,
                      {.icon = QStringLiteral("system_update"),
                       .title = kUpdateTitle,
                       .subtitle = kUpdateSubtitlePrefix + update.version,
                       .changelog = update.changelog},
                      kUpdateDialogKey, [container, update](ModalCloser<UpdateAnswer> closer) {
                          return std::vector<VersionDialogAction>{
                              {kLaterKey, kLaterLabel, false,
                               [closer, container, update] {
                                   // Only this button records a dismissal. After any other
                                   // closing, m_lastOffered alone keeps this host from offering
                                   // the release again.
                                   runDetached(dismissQuietly(*container, update.version,
                                                              update.buildNumber));
                                   closer.close(UpdateAnswer::later);
                               }},
                              {kUpdateKey, kUpdateLabel, true,
                               [closer] { closer.close(UpdateAnswer::update); }},
                          };
                      }));
    } catch (...) {
    }
    // An empty answer compares unequal, so a closed or failed dialog starts nothing. The update
    // runs detached, and dialogClosed() does not wait for it.
    if (answer == UpdateAnswer::update)
        runDetached(applyUpdate(this, m_container));
    dialogClosed();
}

void UpdatePromptHost::dialogClosed()
{
    m_dialogOpen = false;
    // State that changed while the dialog was open is looked at again.
    afterNextFrame(this, [this] { pump(); });
    // Asks for a repaint, so that a next frame comes even when nothing else changes.
    update();
}

} // namespace orvane
