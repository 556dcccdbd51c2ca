// A laptop panel dimmed through the kernel's backlight class, in percent.
//
// The program counts a panel's brightness in percent (percent_scale.h): a write sends the raw
// value of the percent, a read gives the percent of the raw value the panel holds, read from
// sysfs at every look (the brightness keys change it behind the program's back), so a second look
// may see a newer value. A write goes to the brightness file, or through logind where this
// process may not write it (backlight_writer.h).
//
// Failures are logged as lines that name the backlight device:
//  - a percent outside 0..100, which is not sent: "] Backlight <device>: not set to <percent>
//    percent, which lies outside 0..100";
//  - a raw value that cannot be read: "] Backlight <device>: could not read its brightness: <file>
//    holds no number" (or "<file>: <errno text>" when it cannot be opened);
//  - a value that cannot be written: "] Backlight <device>: " and the writer's text (e.g. "could
//    not write <file>: <errno text>", "logind did not set the brightness: <D-Bus error>").
// A backlight device that is gone (its sysfs entry, or the whole class, has disappeared) fails
// silently: the screen is no longer listed.
#pragma once

#include <memory>

#include "core/service_log.h"
#include "devices/screen.h"
#include "platform/linux/backlight/backlight_panels.h"
#include "platform/linux/backlight/backlight_writer.h"
#include "platform/linux/backlight/login1_client.h"

namespace dimwell::linux_platform {

class BacklightPanelScreen final : public Screen {
 public:
  BacklightPanelScreen(BacklightPanel panel, std::shared_ptr<Login1Client> login1,
                       WritePath writePath, ServiceLog& log);

  ScreenKind Kind() const override { return ScreenKind::BuiltInPanel; }
  bool Write(int32_t value) override;
  bool Read(const Judge& judge) override;

  const BacklightPanel& Panel() const { return panel_; }

 private:
  bool Listed() const;

  BacklightPanel panel_;
  std::shared_ptr<Login1Client> login1_;
  WritePath writePath_;
  ServiceLog& log_;
};

}  // namespace dimwell::linux_platform
