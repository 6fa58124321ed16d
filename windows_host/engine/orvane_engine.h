// The engine's embedding interface as the Windows host program uses it. The engine library
// (orvane_engine.dll) exports these functions; the host binds to them at load time through the
// import library made from orvane_engine.def, so any library with the same exports serves.
#pragma once

#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>
#include <windows.h>

#ifdef ORVANE_ENGINE_BUILDING
#define ORVANE_ENGINE_EXPORT __declspec(dllexport)
#else
#define ORVANE_ENGINE_EXPORT __declspec(dllimport)
#endif

#ifdef __cplusplus
extern "C" {
#endif

typedef struct OrvaneViewController* OrvaneViewControllerRef;
typedef struct OrvaneEngine* OrvaneEngineRef;
typedef struct OrvaneView* OrvaneViewRef;
typedef struct OrvanePluginRegistrar* OrvanePluginRegistrarRef;
typedef struct OrvaneMessenger* OrvaneMessengerRef;

// What the engine is started from. Paths are handed over as they stand (relative ones are the
// engine's to resolve); the strings belong to the caller and need only outlive the call.
typedef struct
{
    const wchar_t* assets_path;
    const wchar_t* icu_data_path;
    const wchar_t* image_path;
    // Empty or null: the image's default entry.
    const char* entrypoint;
    // UTF-8 texts, each of the given length (they may hold no terminating zero).
    size_t entrypoint_argc;
    const char* const* entrypoint_argv;
    const size_t* entrypoint_arg_lengths;
} OrvaneEngineProject;

// The engine's folder of its asset bundle, inside the project's data folder.
#define ORVANE_ENGINE_ASSET_FOLDER L"assets"

typedef void (*OrvaneFrameCallback)(void* user_data);

// A message on a named channel: the bytes are the sender's and valid during the call only.
typedef void (*OrvaneMessageHandler)(OrvaneMessengerRef messenger, const char* channel,
                                     const uint8_t* message, size_t size, void* user_data);

// Points the engine's own output streams at the process's current standard handles.
ORVANE_ENGINE_EXPORT void OrvaneEngineResyncOutputStreams(void);

// The monitor's dots per inch; 96 is unscaled.
ORVANE_ENGINE_EXPORT UINT OrvaneEngineMonitorDpi(HMONITOR monitor);

// Starts an engine on the project with one view of the given size in pixels. A controller whose
// engine or view is null has failed; it is destroyed all the same.
ORVANE_ENGINE_EXPORT OrvaneViewControllerRef
OrvaneViewControllerCreate(int width, int height, const OrvaneEngineProject* project);
ORVANE_ENGINE_EXPORT void OrvaneViewControllerDestroy(OrvaneViewControllerRef controller);
ORVANE_ENGINE_EXPORT OrvaneEngineRef
OrvaneViewControllerGetEngine(OrvaneViewControllerRef controller);
ORVANE_ENGINE_EXPORT OrvaneViewRef OrvaneViewControllerGetView(OrvaneViewControllerRef controller);
ORVANE_ENGINE_EXPORT void OrvaneViewControllerForceRedraw(OrvaneViewControllerRef controller);
// Lets the engine see a message of the top-level window first; true when it handled it, with
// the message's result in *result.
ORVANE_ENGINE_EXPORT bool
OrvaneViewControllerHandleTopLevelMessage(OrvaneViewControllerRef controller, HWND window,
                                          UINT message, WPARAM wparam, LPARAM lparam,
                                          LRESULT* result);

ORVANE_ENGINE_EXPORT HWND OrvaneViewGetNativeWindow(OrvaneViewRef view);

ORVANE_ENGINE_EXPORT OrvanePluginRegistrarRef OrvaneEngineGetRegistrar(OrvaneEngineRef engine,
                                                                       const char* plugin_name);
// Runs the callback once, after the next frame has been drawn.
ORVANE_ENGINE_EXPORT void OrvaneEngineSetNextFrameCallback(OrvaneEngineRef engine,
                                                           OrvaneFrameCallback callback,
                                                           void* user_data);
ORVANE_ENGINE_EXPORT void OrvaneEngineReloadSystemFonts(OrvaneEngineRef engine);

// For plug-ins: their messenger, and the handler of their named channel.
ORVANE_ENGINE_EXPORT OrvaneMessengerRef
OrvanePluginRegistrarGetMessenger(OrvanePluginRegistrarRef registrar);
ORVANE_ENGINE_EXPORT void OrvaneMessengerSetHandler(OrvaneMessengerRef messenger,
                                                    const char* channel,
                                                    OrvaneMessageHandler handler, void* user_data);
ORVANE_ENGINE_EXPORT bool OrvaneMessengerSend(OrvaneMessengerRef messenger, const char* channel,
                                              const uint8_t* message, size_t size);

#ifdef __cplusplus
}
#endif
