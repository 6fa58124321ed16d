#include "app_services_core.h"

namespace {

// No app-services SDK exists for this program yet: every call gets the empty reply that the
// codec reads as "not implemented", so the application's push set-up fails as on the desktop.
void answerNotImplemented(OrvaneMessengerRef messenger, const char* channel, const uint8_t*, size_t,
                          void*)
{
    OrvaneMessengerSend(messenger, channel, nullptr, 0);
}

} // namespace

extern "C" void OrvaneAppServicesCorePluginRegister(OrvanePluginRegistrarRef registrar)
{
    OrvaneAppServicesCoreRegisterPlugin(registrar, "orvane/app_services_core");
}

extern "C" void OrvaneAppServicesCoreRegisterPlugin(OrvanePluginRegistrarRef registrar,
                                                    const char* channel)
{
    OrvaneMessengerSetHandler(OrvanePluginRegistrarGetMessenger(registrar), channel,
                              &answerNotImplemented, nullptr);
}
