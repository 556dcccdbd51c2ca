// The seam between the kernel's device events, as udev passes them on, and the notices that the
// screens may have changed: a descriptor to poll and the events waiting behind it. udev's monitor
// is the real source (udev_device_events.h); the tests feed events of their own through the same
// socket notifier.
#pragma once

#include <map>
#include <optional>
#include <string>

namespace dimwell::linux_platform {

struct DeviceEvent {
  // The kernel's names: "drm", "backlight", ...; "add", "remove", "change", ...
  std::string subsystem;
  std::string action;
  // The event's environment, HOTPLUG=1 among them.
  std::map<std::string, std::string> properties;
};

class DeviceEventSource {
 public:
  virtual ~DeviceEventSource() = default;
  // Readable while an event waits; open as long as the source.
  virtual int Fd() const = 0;
  // The next waiting event, or nothing once none waits. Never blocks.
  virtual std::optional<DeviceEvent> Next() = 0;
};

}  // namespace dimwell::linux_platform
