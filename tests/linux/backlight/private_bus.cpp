/*
 * Starts a private dbus-daemon and, on request, a fake logind on it, and stops both again. Each
 * start blocks until the child prints its first line: the daemon's is the address that clients
 * connect to, the fake's is the word ready. Failures surface as exceptions carrying what the child
 * wrote to its error output.
 */
#include "private_bus.h"

#include <QtCore/QFile>
#include <stdexcept>

namespace dimwell::linux_platform::testing {
namespace {

// Generous: the machine is shared, and a slow start must not fail the test; a process that never
// answers still ends it.
constexpr int kStartMs = 20000;
// Applied twice in Stop, after terminate and again after kill, so one stubborn process can hold up
// a test for about 10 seconds.
constexpr int kStopMs = 5000;

// %1 becomes the temporary directory. The daemon picks the socket's name there itself, which is
// why its address has to be read back.
const char* const kConfig = R"(<!DOCTYPE busconfig PUBLIC
 "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=%1</listen>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)";

void Stop(QProcess& process) {
  if (process.state() == QProcess::NotRunning) return;
  process.terminate();
  if (!process.waitForFinished(kStopMs)) {
    process.kill();
    process.waitForFinished(kStopMs);
  }
}

// The first line the process prints, or an exception with what it said instead.
std::string FirstLine(QProcess& process, const char* what) {
  // Output may arrive in pieces, so this waits for a full line; the time limit starts anew with
  // each piece.
  while (!process.canReadLine()) {
    if (!process.waitForReadyRead(kStartMs)) {
      throw std::runtime_error(std::string(what) +
                               " did not start: " + process.readAllStandardError().toStdString());
    }
  }
  return process.readLine().trimmed().toStdString();
}

}  // namespace

PrivateBus::PrivateBus() {
  if (!dir_.isValid()) throw std::runtime_error("no temporary directory for the bus");
  const QString config = dir_.filePath("bus.conf");
  QFile file(config);
  if (!file.open(QIODevice::WriteOnly)) throw std::runtime_error("cannot write the bus config");
  file.write(QString(kConfig).arg(dir_.path()).toUtf8());
  file.close();
  // With --nofork the daemon stays the direct child of this QProcess, so Stop reaches it.
  daemon_.start(DIMWELL_DBUS_DAEMON,
                {"--config-file=" + config, "--print-address", "--nofork", "--nopidfile"});
  address_ = FirstLine(daemon_, "dbus-daemon");
}

PrivateBus::~PrivateBus() {
  // The fake goes first, while the bus it is connected to still runs.
  Stop(login1_);
  Stop(daemon_);
}

void PrivateBus::StartLogin1(Login1Mode mode, const std::filesystem::path& sysRoot) {
  const char* modeName = mode == Login1Mode::Deny        ? "deny"
                         : mode == Login1Mode::NoSession ? "nosession"
                                                         : "grant";
  login1_.start(DIMWELL_FAKE_LOGIN1,
                {QString::fromStdString(address_), QString::fromStdString(sysRoot.string()),
                 dir_.filePath("login1.log"), modeName});
  const std::string line = FirstLine(login1_, "fake_login1");
  if (line != "ready") throw std::runtime_error("fake_login1 said " + line);
}

std::string PrivateBus::Login1Calls() const {
  QFile file(dir_.filePath("login1.log"));
  // No log file yet, as when the fake was never started, counts as no calls.
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll().toStdString();
}

}  // namespace dimwell::linux_platform::testing
