#pragma once

// Announcements of the app and the what's-new offer after an update.

#include "platform/providers/provider_entries.h"

#include <memory>

namespace orvane {

class AnnouncementRepository;
class AnnouncementsController;
class WhatsNewController;

extern const Provider<std::shared_ptr<AnnouncementRepository>> announcementRepositoryProvider;

// Both live as long as the root scope.
extern const NotifierProvider<AnnouncementsController> announcementsControllerProvider;
extern const NotifierProvider<WhatsNewController> whatsNewControllerProvider;

} // namespace orvane
