#include "windows/wmi_display_operation.h"

#include <memory>

#include "windows/wmi_access.h"

namespace dimwell {

namespace {

constexpr std::string_view kInstanceName = "InstanceName";

}  // namespace

bool WithWmiDisplay(ServiceLog& log, const WindowsSeams& seams, std::string_view query,
                    const std::string& key,
                    const std::function<bool(platform::WmiObject&)>& onMatch) {
  platform::Wmi& wmi = seams.wmi;
  if (!ServiceGet(wmi, kWmiService)) return false;

  // Declared outside the try block so that a scripting error is logged before the session (and
  // with it COM) is released.
  std::unique_ptr<platform::WmiSession> session;
  try {
    session = wmi.Connect(kWmiLocalServer, kWmiNamespace);
    const std::unique_ptr<platform::WmiEnum> objects = session->ExecQuery(query);
    while (const std::unique_ptr<platform::WmiObject> object = objects->Next()) {
      if (WmiInstanceKey(seams, object->Get(kInstanceName)) == key) return onMatch(*object);
    }
  } catch (const platform::WmiScriptError& error) {
    log.Write("] WMI message: ", error.Description());
  }
  return false;
}

}  // namespace dimwell
