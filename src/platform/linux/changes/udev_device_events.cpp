#include "platform/linux/changes/udev_device_events.h"

#include <libudev.h>

#include <utility>

namespace dimwell::linux_platform {
namespace {

// udev's own daemon sends on this group once its rules ran, so the device's links and properties
// are in place when the program looks; "kernel" would be earlier than that.
constexpr const char* kUdevGroup = "udev";
constexpr const char* kSubsystems[] = {"drm", "backlight"};

struct DeviceUnref {
  void operator()(udev_device* device) const { udev_device_unref(device); }
};
using DevicePtr = std::unique_ptr<udev_device, DeviceUnref>;

std::string Text(const char* text) {
  return text == nullptr ? std::string() : std::string(text);
}

}  // namespace

void UdevDeviceEvents::UdevUnref::operator()(udev* context) const {
  udev_unref(context);
}

void UdevDeviceEvents::MonitorUnref::operator()(udev_monitor* monitor) const {
  udev_monitor_unref(monitor);
}

UdevDeviceEvents::UdevDeviceEvents(UdevPtr context, MonitorPtr monitor)
    : context_(std::move(context)), monitor_(std::move(monitor)) {}

std::unique_ptr<UdevDeviceEvents> UdevDeviceEvents::Open() {
  UdevPtr context(udev_new());
  if (!context) return nullptr;
  MonitorPtr monitor(udev_monitor_new_from_netlink(context.get(), kUdevGroup));
  if (!monitor) return nullptr;
  for (const char* subsystem : kSubsystems) {
    if (udev_monitor_filter_add_match_subsystem_devtype(monitor.get(), subsystem, nullptr) < 0)
      return nullptr;
  }
  if (udev_monitor_enable_receiving(monitor.get()) < 0) return nullptr;
  if (udev_monitor_get_fd(monitor.get()) < 0) return nullptr;
  return std::unique_ptr<UdevDeviceEvents>(
      new UdevDeviceEvents(std::move(context), std::move(monitor)));
}

int UdevDeviceEvents::Fd() const {
  return udev_monitor_get_fd(monitor_.get());
}

std::optional<DeviceEvent> UdevDeviceEvents::Next() {
  // The monitor's socket does not block: no waiting event, or a failed read, gives null.
  const DevicePtr device(udev_monitor_receive_device(monitor_.get()));
  if (!device) return std::nullopt;
  DeviceEvent event{Text(udev_device_get_subsystem(device.get())),
                    Text(udev_device_get_action(device.get())),
                    {}};
  for (udev_list_entry* entry = udev_device_get_properties_list_entry(device.get());
       entry != nullptr; entry = udev_list_entry_get_next(entry)) {
    event.properties.emplace(Text(udev_list_entry_get_name(entry)),
                             Text(udev_list_entry_get_value(entry)));
  }
  return event;
}

}  // namespace dimwell::linux_platform
