// Sets a backlight through systemd-logind, which lets the user of the active session dim the
// panel without write access to sysfs: org.freedesktop.login1.Session.SetBrightness on the
// caller's own session, found with Manager.GetSession("auto").
//
// Contract: SetBrightness blocks until logind answers, at most kReplyTimeoutMs, and runs no
// queued messages meanwhile. It may be called from any thread, from several at once: no QObject
// of the client lives on the GUI thread, and QDBusConnection is thread-safe. A bus that cannot be
// reached and every error reply (no session, access denied, no such device, service missing, no
// answer) throw BacklightWriteError with a text naming the step and the bus's error, which the
// program logs.
#pragma once

#include <QtDBus/QDBusConnection>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace dimwell::linux_platform {

class Login1Client {
 public:
  // The system bus, or the bus at `busAddress` (the tests' own).
  explicit Login1Client(std::optional<std::string> busAddress = std::nullopt);
  ~Login1Client();
  Login1Client(const Login1Client&) = delete;
  Login1Client& operator=(const Login1Client&) = delete;

  // `raw` in the device's own range 0..max_brightness.
  void SetBrightness(std::string_view backlight, uint32_t raw);

 private:
  QDBusConnection& Bus();

  std::optional<std::string> busAddress_;
  QString connectionName_;
  std::mutex busMutex_;
  std::optional<QDBusConnection> bus_;
};

}  // namespace dimwell::linux_platform
