#pragma once

// The update prompts: an optional release offered over the business picker inside the shell's
// hosts (the dialog over the banner), the what's-new dialog after an update, and the
// forced-update page with the changelog of the required release and without one.

#include "announcements/announcements_providers.h"
#include "announcements/whats_new_controller.h"
#include "features/tenant/tenant_picker_page.h"
#include "features/version/force_update_page.h"
#include "features/version/update_prompt_host.h"
#include "version/version_check_controller.h"
#include "version/version_providers.h"
#include "widgets/update_banner.h"

namespace orvane::screenshots {

// The prompt host around the banner host around the picker, with `state` set; the what's-new
// value too when there is one.
inline QWidget* updatePromptScene(ProviderContainer& c, VersionCheckState state,
                                  std::optional<WhatsNew> whatsNew = std::nullopt)
{
    c.read(versionCheckControllerProvider.notifier()).setState(std::move(state));
    c.read(whatsNewControllerProvider.notifier()).setState(std::move(whatsNew));
    return new UpdatePromptHost(c, new UpdateBannerHost(c, new TenantPickerPage(c)));
}

inline QWidget* forceUpdateScene(ProviderContainer& c, bool withChangelog)
{
    c.read(versionCheckControllerProvider.notifier())
        .setState(VersionCheckUpdateRequired{
            withChangelog
                ? QStringLiteral(
                      "## تغییرات نسخه‌ی ۲٫۰\n- فاکتورهای برگشتی در فهرست فروش جدا دیده "
                      "می‌شوند\n- چاپ فاکتور روی کاغذ A5 درست شد\n- سرعت جست‌وجوی کالا "
                      "بیشتر شد\n- پشتیبانی از نسخه‌های قدیمی پایان یافت")
                : QString(),
            false});
    return new ForceUpdatePage(c);
}

} // namespace orvane::screenshots
