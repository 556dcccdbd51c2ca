// dxva2.dll for the Wine end-to-end tests: the Monitor Configuration API answered from the
// simulated machine of the machine file. The desktop monitors of that machine stand behind the
// display monitors Wine reports, in Wine's order; a physical monitor's HANDLE is its handle in
// the machine. Failures leave the machine's error code through SetLastError, as dxva2 does.
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cwchar>
#include <exception>
#include <functional>
#include <string>
#include <vector>

#include "platform/sim/sim_monitor_config.h"
#include "platform/win32/wide_text.h"
#include "wine/standin/machine_store.h"

namespace {

using dimwell::sim::SimMachine;
using dimwell::sim::SimMonitorConfig;
using dimwell::wine_test::LoadMachine;
using dimwell::wine_test::LogCall;

// PHYSICAL_MONITOR as documented: a handle and a description of 128 wide characters.
constexpr size_t kDescriptionSize = 128;
struct PhysicalMonitorRecord {
  HANDLE hPhysicalMonitor;
  WCHAR szPhysicalMonitorDescription[kDescriptionSize];
};

BOOL CALLBACK CollectMonitor(HMONITOR monitor, HDC, LPRECT, LPARAM list) {
  reinterpret_cast<std::vector<HMONITOR>*>(list)->push_back(monitor);
  return TRUE;
}

std::string Hex(uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof(text), "0x%08X", static_cast<unsigned>(value));
  return text;
}

uint32_t MachineHandle(HANDLE physical) {
  return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(physical));
}

// One call: the machine as the file holds it now, the simulated monitors over it, and the line
// of the call log.
class Call {
 public:
  explicit Call(std::string description) : line_(std::move(description)) {}

  // Runs `operation` on the machine; `changes` saves the machine afterwards. Every outcome,
  // including a machine that cannot be read, is one line of the call log.
  BOOL Run(const std::function<bool(SimMonitorConfig&, SimMachine&)>& operation,
           bool changes = false) {
    try {
      SimMachine machine = LoadMachine();
      dimwell::wine_test::RealClock clock;
      SimMonitorConfig monitors(machine, clock);
      const bool succeeded = operation(monitors, machine);
      if (changes) {
        monitors.Settle();
        dimwell::wine_test::SaveMachine(machine);
      }
      const DWORD error = succeeded ? ERROR_SUCCESS : monitors.LastError();
      return Finish(succeeded, error);
    } catch (const std::exception& error) {
      Note(std::string("stand-in failure: ") + error.what());
      return Finish(false, ERROR_GEN_FAILURE);
    }
  }

  void Note(const std::string& text) { line_ += " " + text; }

 private:
  BOOL Finish(bool succeeded, DWORD error) {
    try {
      LogCall(line_ + (succeeded ? " -> ok" : " -> error " + Hex(error)));
    } catch (const std::exception&) {
      // The call log is the test's to read: a test without one still gets its answers.
    }
    SetLastError(error);
    return succeeded ? TRUE : FALSE;
  }

  std::string line_;
};

// The machine's desktop monitor behind a display monitor of Wine; 0, which the simulated monitors
// refuse as an invalid monitor handle, when there is none.
uintptr_t DesktopHandle(HMONITOR monitor, const SimMachine& machine) {
  std::vector<HMONITOR> shown;
  EnumDisplayMonitors(nullptr, nullptr, CollectMonitor, reinterpret_cast<LPARAM>(&shown));
  for (size_t i = 0; i < shown.size() && i < machine.desktop.size(); ++i) {
    if (shown[i] == monitor) return machine.desktop[i].handle;
  }
  return 0;
}

}  // namespace

extern "C" {

// Where the library was loaded from goes to the call log: the program must take it from the
// system directory, never from beside itself.
BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    wchar_t path[MAX_PATH + 1] = {};
    const DWORD length = GetModuleFileNameW(module, path, MAX_PATH);
    try {
      LogCall("dxva2.dll loaded from " + dimwell::win32::Narrow(std::wstring_view(path, length)));
    } catch (const std::exception&) {
      // As for every call: the test reads the log; the program goes on without it.
    }
  }
  return TRUE;
}

BOOL WINAPI GetNumberOfPhysicalMonitorsFromHMONITOR(HMONITOR monitor, DWORD* count) {
  Call call("GetNumberOfPhysicalMonitorsFromHMONITOR");
  return call.Run([&](SimMonitorConfig& monitors, SimMachine& machine) {
    const uintptr_t desktop = DesktopHandle(monitor, machine);
    uint32_t number = 0;
    if (!monitors.CountPhysicalMonitors(desktop, number)) return false;
    *count = number;
    call.Note("count=" + std::to_string(number));
    return true;
  });
}

BOOL WINAPI GetPhysicalMonitorsFromHMONITOR(HMONITOR monitor, DWORD count,
                                            PhysicalMonitorRecord* records) {
  Call call("GetPhysicalMonitorsFromHMONITOR count=" + std::to_string(count));
  return call.Run([&](SimMonitorConfig& monitors, SimMachine& machine) {
    const uintptr_t desktop = DesktopHandle(monitor, machine);
    std::vector<dimwell::platform::PhysicalMonitor> physical;
    if (!monitors.ListPhysicalMonitors(desktop, count, physical)) return false;
    for (size_t i = 0; i < physical.size(); ++i) {
      records[i].hPhysicalMonitor = reinterpret_cast<HANDLE>(uintptr_t{physical[i].handle});
      std::swprintf(records[i].szPhysicalMonitorDescription, kDescriptionSize, L"%hs",
                    physical[i].description.c_str());
      call.Note("handle=" + std::to_string(physical[i].handle));
    }
    return true;
  });
}

BOOL WINAPI DestroyPhysicalMonitors(DWORD count, PhysicalMonitorRecord*) {
  Call call("DestroyPhysicalMonitors count=" + std::to_string(count));
  return call.Run([](SimMonitorConfig&, SimMachine&) { return true; });
}

BOOL WINAPI GetMonitorBrightness(HANDLE physical, DWORD* minimum, DWORD* current, DWORD* maximum) {
  Call call("GetMonitorBrightness handle=" + std::to_string(MachineHandle(physical)));
  return call.Run([&](SimMonitorConfig& monitors, SimMachine&) {
    uint32_t low = 0;
    uint32_t now = 0;
    uint32_t high = 0;
    if (!monitors.ReadBrightness(MachineHandle(physical), low, now, high)) return false;
    *minimum = low;
    *current = now;
    *maximum = high;
    call.Note(std::to_string(low) + " " + std::to_string(now) + " " + std::to_string(high));
    return true;
  });
}

BOOL WINAPI SetMonitorBrightness(HANDLE physical, DWORD brightness) {
  Call call("SetMonitorBrightness handle=" + std::to_string(MachineHandle(physical)) +
            " brightness=" + std::to_string(brightness));
  return call.Run(
      [&](SimMonitorConfig& monitors, SimMachine&) {
        return monitors.WriteBrightness(MachineHandle(physical), brightness);
      },
      true);
}

BOOL WINAPI GetCapabilitiesStringLength(HANDLE physical, DWORD* length) {
  Call call("GetCapabilitiesStringLength handle=" + std::to_string(MachineHandle(physical)));
  return call.Run([&](SimMonitorConfig& monitors, SimMachine&) {
    uint32_t bytes = 0;
    if (!monitors.CapabilitiesLength(MachineHandle(physical), bytes)) return false;
    *length = bytes;
    call.Note("length=" + std::to_string(bytes));
    return true;
  });
}

BOOL WINAPI CapabilitiesRequestAndCapabilitiesReply(HANDLE physical, LPSTR text, DWORD length) {
  Call call("CapabilitiesRequestAndCapabilitiesReply handle=" +
            std::to_string(MachineHandle(physical)) + " length=" + std::to_string(length));
  return call.Run([&](SimMonitorConfig& monitors, SimMachine&) {
    std::string reply;
    if (!monitors.ReadCapabilities(MachineHandle(physical), reply, length)) {
      return false;
    }
    std::copy_n(reply.begin(), std::min<size_t>(reply.size(), length), text);
    return true;
  });
}

}  // extern "C"
