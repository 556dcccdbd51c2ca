/*
 * Answers monitor queries through dxva2 and user32 and reports each failure as false plus a stored
 * error code. DDC/CI calls go through Api, which loads dxva2 on demand, and those on a physical
 * monitor then turn its id into a HANDLE with Reach. ListPhysicalMonitors fills the table Reach
 * looks in, so it has to run before an id can be used. Track wraps the system calls that report by
 * BOOL and keeps their error in lastError_. Output parameters change only when a call succeeds.
 */
#include "platform/win32/win32_monitor_config.h"

#include <highlevelmonitorconfigurationapi.h>
#include <physicalmonitorenumerationapi.h>

#include <cwchar>
#include <exception>
#include <iterator>

#include "platform/win32/system_library.h"
#include "platform/win32/wide_text.h"

namespace dimwell::win32 {

namespace {

// The capabilities calls of dxva2's low-level monitor configuration API, which the mingw-w64
// headers do not declare.
using GetCapabilitiesStringLengthFunction =
    BOOL WINAPI(HANDLE hMonitor, LPDWORD pdwCapabilitiesStringLengthInCharacters);
using CapabilitiesRequestAndCapabilitiesReplyFunction =
    BOOL WINAPI(HANDLE hMonitor, LPSTR pszASCIICapabilitiesString,
                DWORD dwCapabilitiesStringLengthInCharacters);

// ERROR_GRAPHICS_INVALID_PHYSICAL_MONITOR_HANDLE of winerror.h, what dxva2 answers for a handle
// that is not (any more) a physical monitor.
constexpr uint32_t kErrorInvalidPhysicalMonitorHandle = 0xC026258C;

// The sizes the system checks in cbSize and cb.
static_assert(sizeof(MONITORINFOEXW) == 104);
static_assert(sizeof(DISPLAY_DEVICEW) == 840);

// Lives on the stack of DesktopMonitors; the enumeration gets its address as the LPARAM and
// CollectMonitor fills it.
struct MonitorCollection {
  std::vector<platform::MonitorHandle> handles;
  std::exception_ptr failure;
};

// An exception must not unwind through the system's enumeration, so it is carried out of it.
BOOL CALLBACK CollectMonitor(HMONITOR monitor, HDC, LPRECT, LPARAM collection) {
  auto& collected = *reinterpret_cast<MonitorCollection*>(collection);
  try {
    collected.handles.push_back(reinterpret_cast<platform::MonitorHandle>(monitor));
    return TRUE;
  } catch (...) {
    collected.failure = std::current_exception();
    // FALSE ends the enumeration, so no later monitor can overwrite the stored exception.
    return FALSE;
  }
}

// A text in a fixed-size field, which the system leaves unterminated when the text fills it.
std::string FixedText(const WCHAR* text, size_t capacity) {
  // wcsnlen stops at the capacity, so a description filling all 128 characters of its field is
  // read as 128 and not beyond.
  return Narrow(std::wstring_view(text, wcsnlen(text, capacity)));
}

HMONITOR ToHmonitor(platform::MonitorHandle monitor) {
  return reinterpret_cast<HMONITOR>(monitor);
}

}  // namespace

// Api initialises this struct by position, so the order of the fields must match the order of the
// lookups there.
struct Win32MonitorConfig::Dxva2 {
  decltype(::GetNumberOfPhysicalMonitorsFromHMONITOR)* getNumberOfPhysicalMonitorsFromHmonitor;
  decltype(::GetPhysicalMonitorsFromHMONITOR)* getPhysicalMonitorsFromHmonitor;
  decltype(::GetMonitorBrightness)* getMonitorBrightness;
  decltype(::SetMonitorBrightness)* setMonitorBrightness;
  GetCapabilitiesStringLengthFunction* getCapabilitiesStringLength;
  CapabilitiesRequestAndCapabilitiesReplyFunction* capabilitiesRequestAndCapabilitiesReply;
};

// Constructor and destructor are defined here because unique_ptr needs the complete Dxva2 to
// delete it, and the header only declares that type.
Win32MonitorConfig::Win32MonitorConfig() = default;
Win32MonitorConfig::~Win32MonitorConfig() = default;

// Only a complete set of functions is kept in dxva2_. After a failure it stays null, so the next
// call tries to load again.
const Win32MonitorConfig::Dxva2* Win32MonitorConfig::Api() {
  if (dxva2_) return dxva2_.get();
  const HMODULE module = LoadSystemLibrary(L"dxva2.dll");
  if (module == nullptr) {
    lastError_ = GetLastError();
    return nullptr;
  }
  const Dxva2 api{
      LibraryFunction<decltype(::GetNumberOfPhysicalMonitorsFromHMONITOR)>(
          module, "GetNumberOfPhysicalMonitorsFromHMONITOR"),
      LibraryFunction<decltype(::GetPhysicalMonitorsFromHMONITOR)>(
          module, "GetPhysicalMonitorsFromHMONITOR"),
      LibraryFunction<decltype(::GetMonitorBrightness)>(module, "GetMonitorBrightness"),
      LibraryFunction<decltype(::SetMonitorBrightness)>(module, "SetMonitorBrightness"),
      LibraryFunction<GetCapabilitiesStringLengthFunction>(module, "GetCapabilitiesStringLength"),
      LibraryFunction<CapabilitiesRequestAndCapabilitiesReplyFunction>(
          module, "CapabilitiesRequestAndCapabilitiesReply")};
  // All or nothing: callers check only the returned pointer, never a single function, so one
  // missing export fails the whole set.
  if (api.getNumberOfPhysicalMonitorsFromHmonitor == nullptr ||
      api.getPhysicalMonitorsFromHmonitor == nullptr || api.getMonitorBrightness == nullptr ||
      api.setMonitorBrightness == nullptr || api.getCapabilitiesStringLength == nullptr ||
      api.capabilitiesRequestAndCapabilitiesReply == nullptr) {
    lastError_ = ERROR_PROC_NOT_FOUND;
    return nullptr;
  }
  dxva2_ = std::make_unique<Dxva2>(api);
  return dxva2_.get();
}

std::vector<platform::MonitorHandle> Win32MonitorConfig::DesktopMonitors() {
  MonitorCollection collection;
  // The callback runs before EnumDisplayMonitors returns, so pointing it at a local is valid.
  EnumDisplayMonitors(nullptr, nullptr, CollectMonitor, reinterpret_cast<LPARAM>(&collection));
  if (collection.failure) std::rethrow_exception(collection.failure);
  return collection.handles;
}

bool Win32MonitorConfig::CountPhysicalMonitors(platform::MonitorHandle monitor, uint32_t& count) {
  const Dxva2* api = Api();
  DWORD number = 0;
  // With no api the right-hand side is skipped, so Track does not overwrite the load error that
  // Api stored.
  if (api == nullptr ||
      !Track(api->getNumberOfPhysicalMonitorsFromHmonitor(ToHmonitor(monitor), &number))) {
    return false;
  }
  count = number;
  return true;
}

// `count` sizes the array the system fills, so it should be what CountPhysicalMonitors answered
// for the same monitor. Every successful call appends to the table, even for a monitor listed
// before: with 2 handles stored, listing 2 more gives ids 3 and 4, while ids 1 and 2 stay valid as
// table entries.
bool Win32MonitorConfig::ListPhysicalMonitors(platform::MonitorHandle monitor, uint32_t count,
                                              std::vector<platform::PhysicalMonitor>& monitors) {
  const Dxva2* api = Api();
  std::vector<PHYSICAL_MONITOR> physical(count);
  if (api == nullptr ||
      !Track(api->getPhysicalMonitorsFromHmonitor(ToHmonitor(monitor), count, physical.data()))) {
    return false;
  }
  // Room for all new handles is made first, so storing a handle in the loop needs no further
  // allocation.
  physicalMonitors_.reserve(physicalMonitors_.size() + physical.size());
  monitors.clear();
  for (const PHYSICAL_MONITOR& entry : physical) {
    // The handle goes in before its id is taken, since the id is the table's size after the push.
    // The first one is 1, which leaves 0 free as an invalid id.
    physicalMonitors_.push_back(entry.hPhysicalMonitor);
    monitors.push_back(
        {static_cast<platform::PhysicalMonitorHandle>(physicalMonitors_.size()),
         FixedText(entry.szPhysicalMonitorDescription, PHYSICAL_MONITOR_DESCRIPTION_SIZE)});
  }
  return true;
}

bool Win32MonitorConfig::ReadBrightness(platform::PhysicalMonitorHandle monitor, uint32_t& minimum,
                                        uint32_t& current, uint32_t& maximum) {
  HANDLE handle = nullptr;
  // The system writes DWORDs, a different type from uint32_t here, so locals take the values and
  // are copied out on success.
  DWORD lowest = 0;
  DWORD now = 0;
  DWORD highest = 0;
  const Dxva2* api = Api();
  if (api == nullptr || !Reach(monitor, handle) ||
      !Track(api->getMonitorBrightness(handle, &lowest, &now, &highest))) {
    return false;
  }
  minimum = lowest;
  current = now;
  maximum = highest;
  return true;
}

bool Win32MonitorConfig::WriteBrightness(platform::PhysicalMonitorHandle monitor,
                                         uint32_t brightness) {
  HANDLE handle = nullptr;
  const Dxva2* api = Api();
  // The order decides which error is reported: loading comes first, then the id, then the call
  // itself.
  return api != nullptr && Reach(monitor, handle) &&
         Track(api->setMonitorBrightness(handle, brightness));
}

bool Win32MonitorConfig::CapabilitiesLength(platform::PhysicalMonitorHandle monitor,
                                            uint32_t& length) {
  HANDLE handle = nullptr;
  DWORD bytes = 0;
  const Dxva2* api = Api();
  if (api == nullptr || !Reach(monitor, handle) ||
      !Track(api->getCapabilitiesStringLength(handle, &bytes))) {
    return false;
  }
  length = bytes;
  return true;
}

// `length` should come from CapabilitiesLength. On success the buffer holds exactly that many
// characters, including any zeros among them, as nothing trims the reply.
bool Win32MonitorConfig::ReadCapabilities(platform::PhysicalMonitorHandle monitor,
                                          std::string& buffer, uint32_t length) {
  HANDLE handle = nullptr;
  // The reply is gathered apart from `buffer`, which keeps its old content when the call fails.
  std::string reply(length, '\0');
  const Dxva2* api = Api();
  if (api == nullptr || !Reach(monitor, handle) ||
      !Track(api->capabilitiesRequestAndCapabilitiesReply(handle, reply.data(), length))) {
    return false;
  }
  buffer = std::move(reply);
  return true;
}

bool Win32MonitorConfig::OutputDeviceName(platform::MonitorHandle monitor,
                                          std::string& deviceName) {
  MONITORINFOEXW info{};
  // The size tells the system that this is the extended structure; with the size of the plain
  // MONITORINFO it would not fill szDevice.
  info.cbSize = sizeof(info);
  if (!Track(::GetMonitorInfoW(ToHmonitor(monitor), &info))) return false;
  deviceName = FixedText(info.szDevice, std::size(info.szDevice));
  return true;
}

// `index` counts from 0, and false also marks the end of the list, so a caller can raise the index
// until the call fails.
bool Win32MonitorConfig::OutputDisplayDevice(std::string_view deviceName, uint32_t index,
                                             platform::DisplayDevice& device) {
  DISPLAY_DEVICEW listed{};
  listed.cb = sizeof(listed);
  // The flag makes DeviceID hold the device interface name.
  if (!Track(::EnumDisplayDevicesW(Widen(deviceName).c_str(), index, &listed,
                                   EDD_GET_DEVICE_INTERFACE_NAME))) {
    return false;
  }
  device = {.deviceId = FixedText(listed.DeviceID, std::size(listed.DeviceID)),
            .active = (listed.StateFlags & DISPLAY_DEVICE_ACTIVE) != 0,
            .mirroring = (listed.StateFlags & DISPLAY_DEVICE_MIRRORING_DRIVER) != 0};
  return true;
}

bool Win32MonitorConfig::Reach(platform::PhysicalMonitorHandle id, HANDLE& handle) {
  // Zero is refused first because id - 1 would wrap around. With 3 handles stored, ids 1 to 3 pass
  // and 4 fails.
  if (id == 0 || id > physicalMonitors_.size()) {
    lastError_ = kErrorInvalidPhysicalMonitorHandle;
    return false;
  }
  handle = physicalMonitors_[id - 1];
  return true;
}

// The wrapped call is evaluated as the argument, so it has finished when GetLastError runs.
// Success resets the stored error to ERROR_SUCCESS.
bool Win32MonitorConfig::Track(BOOL succeeded) {
  lastError_ = succeeded ? ERROR_SUCCESS : GetLastError();
  return succeeded != FALSE;
}

}  // namespace dimwell::win32
