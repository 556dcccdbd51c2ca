// The program-wide state shared by the controller's subsystems (the globals of the main unit).
// One instance lives in the program entry (or a test fixture) and is handed to every subsystem.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/assoc.h"
#include "platform/shell.h"

namespace dimwell {

// runState values. 1: starting up or rebuilding the tray menu; above 1: running; 0 or below:
// closing.
inline constexpr int kRunStarting = 1;
inline constexpr int kRunRunning = 2;
inline constexpr int kRunClosing = 0;

struct AppState {
  int runState = kRunStarting;  // the application object's tag

  std::unique_ptr<Assoc> store;  // all run-time data; absent before start-up and after shutdown
  std::string activeKey;         // device key of the active device; empty: none
  int activeTarget = -1;         // brightness target of the active device, in its own unit
  int syncedValue = -1;          // last value propagated to the other devices
  int trackCounter = 1;          // tracking cadence counter of the brightness loop
  int valueBeforeDim = 0;        // value saved by the anti-blinding click
  int followerCount = 0;         // active devices other than the active one
  int heightForThreeDigits = 0;  // font heights of the tray number
  int heightForTwoDigits = 0;
  uintptr_t mouseHook = 0;                  // installed low-level mouse hook, 0: none
  platform::FontHandle iconFontHandle = 0;  // registration of the embedded icon font
  bool tickInProgress = false;              // a brightness tick is in progress

  // Starting up or rebuilding the tray menu: device work and mouse control pause.
  bool IsStarting() const { return runState == kRunStarting; }
  // Past start-up and not muted by a menu rebuild: devices may be worked and the mouse heard.
  bool IsRunning() const { return runState > kRunStarting; }
  // Exit, Restart or the end of the session has begun: nothing acts any more.
  bool IsClosing() const { return runState <= kRunClosing; }

  // The device table, store["devices"]; store must exist.
  Assoc& Devices() { return (*store)["devices"]; }
  // True when store holds at least one device record (never creates "devices").
  bool HasDevices() const {
    const Assoc* devices = store ? store->Child("devices") : nullptr;
    return devices && devices->Count() > 0;
  }
};

}  // namespace dimwell
