// The program-wide state shared by the controller's subsystems (the globals of the main unit).
// One instance lives in the program entry (or a test fixture) and is handed to every subsystem.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/assoc.h"
#include "platform/shell.h"

namespace dimwell {

// RunState values. 1: starting up or rebuilding the tray menu; above 1: running; 0 or below:
// closing.
inline constexpr int kRunStarting = 1;
inline constexpr int kRunRunning = 2;
inline constexpr int kRunClosing = 0;

struct AppState {
  int RunState = kRunStarting;  // the application object's tag

  std::unique_ptr<TAssoc> Store;  // all run-time data; absent before start-up and after shutdown
  std::string ActMon;             // device key of the active device; empty: none
  int CurValue = -1;              // brightness target of the active device, in its own unit
  int AppliedValue = -1;          // last value propagated to the other devices
  int TrackCounter = 1;           // tracking cadence counter of the brightness loop
  int SavedValue = 0;             // value saved by the anti-blinding click
  int ActiveCount = 0;            // active devices other than the active one
  int HeightFor100 = 0;           // font heights of the tray number
  int HeightForTwoDigits = 0;
  uintptr_t MouseHook = 0;              // installed low-level mouse hook, 0: none
  platform::FontHandle FontHandle = 0;  // registration of the embedded icon font
  bool TimerBusy = false;               // a brightness tick is in progress

  // Starting up or rebuilding the tray menu: device work and mouse control pause.
  bool IsStarting() const { return RunState == kRunStarting; }
  // Past start-up and not muted by a menu rebuild: devices may be worked and the mouse heard.
  bool IsRunning() const { return RunState > kRunStarting; }
  // Exit, Restart or the end of the session has begun: nothing acts any more.
  bool IsClosing() const { return RunState <= kRunClosing; }

  // The device table, Store["devices"]; Store must exist.
  TAssoc& Devices() { return (*Store)["devices"]; }
  // True when Store holds at least one device record (never creates "devices").
  bool HasDevices() const {
    const TAssoc* devices = Store ? Store->Child("devices") : nullptr;
    return devices && devices->Count() > 0;
  }
};

}  // namespace dimwell
