#pragma once

// Announcements of the app and the what's-new offer after an update.

#include "announcements/announcement_repository.h"
#include "announcements/announcements_controller.h"
#include "announcements/whats_new_controller.h"
#include "providers/version_providers.h"

#include <memory>

namespace orvane {

inline const Provider<std::shared_ptr<AnnouncementRepository>> announcementRepositoryProvider{
    [](Ref& ref) {
        return std::make_shared<AnnouncementRepository>(ref.watch(hubApiClientProvider),
                                                        ref.watch(appSlugProvider));
    }};

// Both live as long as the root scope.
inline const NotifierProvider<AnnouncementsController> announcementsControllerProvider;
inline const NotifierProvider<WhatsNewController> whatsNewControllerProvider;

} // namespace orvane
