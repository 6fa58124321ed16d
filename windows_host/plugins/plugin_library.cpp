// One native plug-in library. The build compiles this file once per plug-in, naming its
// registration function and its channel. The channel is claimed so that the application's calls
// reach this library; every call is answered with an empty reply, which the engine's codec reads
// as "not implemented", until the plug-in's Windows calls are written.
#define ORVANE_PLUGIN_BUILDING
#include "orvane_plugin.h"

namespace {

void answerNotImplemented(OrvaneMessengerRef messenger, const char* channel, const uint8_t*, size_t,
                          void*)
{
    OrvaneMessengerSend(messenger, channel, nullptr, 0);
}

} // namespace

extern "C" ORVANE_PLUGIN_EXPORT void ORVANE_PLUGIN_REGISTER(OrvanePluginRegistrarRef registrar)
{
    OrvaneMessengerSetHandler(OrvanePluginRegistrarGetMessenger(registrar), ORVANE_PLUGIN_CHANNEL,
                              &answerNotImplemented, nullptr);
}
