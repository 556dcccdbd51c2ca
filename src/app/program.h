// The program entry, shared by every backend: sets up the application object, creates the hidden
// settings window, runs the start-up sequence and then the message loop.
#pragma once

#include <functional>

#include "app/controller.h"
#include "platform/platform.h"

namespace dimwell {

// `detector` is the backend's way to the screens, `settingsStore` keeps the settings between runs.
// `attachViews` lets a backend give the window and the tray their native views before start-up.
// Returns the process exit code.
int RunProgram(const platform::Platform& platform, ScreenDetector& detector,
               SettingsStore& settingsStore,
               const std::function<void(AppController&)>& attachViews = {});

}  // namespace dimwell
