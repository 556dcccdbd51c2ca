// A D-Bus bus of the test's own: a dbus-daemon started on a socket in a temporary directory, and
// on it, when asked, the fake logind of fake_login1.cpp. Both processes are stopped and the
// directory removed with the object. Every wait is bounded; a process that does not come up
// fails the test with what it printed.
#pragma once

#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <filesystem>
#include <string>

namespace dimwell::linux_platform::testing {

class PrivateBus {
 public:
  enum class Login1Mode { Grant, Deny, NoSession };

  PrivateBus();
  ~PrivateBus();
  PrivateBus(const PrivateBus&) = delete;
  PrivateBus& operator=(const PrivateBus&) = delete;

  const std::string& Address() const { return address_; }

  // Starts the fake logind, which writes granted values below `sysRoot`; returns once it owns
  // its name.
  void StartLogin1(Login1Mode mode, const std::filesystem::path& sysRoot);
  // The SetBrightness calls the fake logind received, one "<subsystem> <name> <value>" a line.
  std::string Login1Calls() const;

 private:
  QTemporaryDir dir_;
  QProcess daemon_;
  QProcess login1_;
  std::string address_;
};

}  // namespace dimwell::linux_platform::testing
