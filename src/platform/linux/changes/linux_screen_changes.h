// The Linux notices that the screens may have changed (platform/screen_changes.h), from two
// sources:
//   - the kernel's device events, through udev: a connector's hotplug (the "change" event of the
//     graphics card with HOTPLUG=1), a connector or card that comes or goes, and a backlight that
//     comes or goes. A backlight's "change" is a brightness written, and tells nothing new.
//   - logind's PrepareForSleep(false) on the system bus: the machine is back from sleep, and the
//     monitors may have lost or changed their settings meanwhile.
// Either source may be missing (no udev monitor allowed, no system bus): the other still speaks.
//
// Every device event is read as soon as its descriptor is readable, on the loop's thread, and each
// relevant one is a notice of its own; the program coalesces them.
//
// Needs a QCoreApplication; lives on its thread.
#pragma once

#include <QSocketNotifier>
#include <QtDBus/QDBusConnection>
#include <functional>
#include <memory>

#include "platform/linux/changes/device_events.h"
#include "platform/screen_changes.h"

namespace dimwell::linux_platform {

class SleepWatch;

class LinuxScreenChanges : public platform::ScreenChanges {
 public:
  // `devices` null, or `bus` not connected, leaves that source out.
  LinuxScreenChanges(std::unique_ptr<DeviceEventSource> devices, const QDBusConnection& bus);
  ~LinuxScreenChanges() override;
  LinuxScreenChanges(const LinuxScreenChanges&) = delete;
  LinuxScreenChanges& operator=(const LinuxScreenChanges&) = delete;

  void SetOnNotice(std::function<void()> notice) override;

 private:
  void ReadDeviceEvents();
  void Notify();

  std::function<void()> notice_;
  std::unique_ptr<DeviceEventSource> devices_;
  std::unique_ptr<QSocketNotifier> deviceNotifier_;
  std::unique_ptr<SleepWatch> sleepWatch_;
};

}  // namespace dimwell::linux_platform
