/*
 * Builds the announcement repository from the hub client and the app slug, and declares the
 * controllers for announcements and the what's-new offer.
 */
#include "announcements/announcements_providers.h"

#include "announcements/announcement_repository.h"
#include "announcements/announcements_controller.h"
#include "announcements/whats_new_controller.h"
#include "api/api_providers.h"
#include "foundation/foundation_providers.h"

namespace orvane {

const Provider<std::shared_ptr<AnnouncementRepository>> announcementRepositoryProvider{
    [](Ref& ref) {
        // Both inputs are watched, so a change in either yields a new repository.
        return std::make_shared<AnnouncementRepository>(ref.watch(hubApiClientProvider),
                                                        ref.watch(appSlugProvider));
    }};

const NotifierProvider<AnnouncementsController> announcementsControllerProvider;
const NotifierProvider<WhatsNewController> whatsNewControllerProvider;

} // namespace orvane
