// The kernel's events of display connectors ("drm") and backlights, as udev passes them on once
// its rules ran: a udev monitor on the "udev" netlink, filtered to those two subsystems.
#pragma once

#include <memory>
#include <optional>

#include "platform/linux/changes/device_events.h"

struct udev;
struct udev_monitor;

namespace dimwell::linux_platform {

class UdevDeviceEvents : public DeviceEventSource {
 public:
  // Null where the system lets no monitor be made (no netlink socket allowed, say).
  static std::unique_ptr<UdevDeviceEvents> Open();

  int Fd() const override;
  std::optional<DeviceEvent> Next() override;

 private:
  struct UdevUnref {
    void operator()(udev* context) const;
  };
  struct MonitorUnref {
    void operator()(udev_monitor* monitor) const;
  };
  using UdevPtr = std::unique_ptr<udev, UdevUnref>;
  using MonitorPtr = std::unique_ptr<udev_monitor, MonitorUnref>;

  UdevDeviceEvents(UdevPtr context, MonitorPtr monitor);

  // The monitor holds a reference of its own to the context; both are dropped with the object.
  UdevPtr context_;
  MonitorPtr monitor_;
};

}  // namespace dimwell::linux_platform
