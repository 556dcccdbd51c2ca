#include "platform/linux/changes/linux_screen_changes.h"

#include <QObject>
#include <QString>
#include <utility>

#include "platform/linux/views/callback_guard.h"

namespace dimwell::linux_platform {

using views::GuardCallback;

namespace {

const QString kLogindService = QStringLiteral("org.freedesktop.login1");
const QString kManagerPath = QStringLiteral("/org/freedesktop/login1");
const QString kManagerInterface = QStringLiteral("org.freedesktop.login1.Manager");
const QString kPrepareForSleep = QStringLiteral("PrepareForSleep");

bool IsScreenChange(const DeviceEvent& event) {
  const bool comesOrGoes = event.action == "add" || event.action == "remove";
  if (event.subsystem == "backlight") return comesOrGoes;
  if (event.subsystem != "drm") return false;
  // Not only a connector's: a card that comes or goes (a USB graphics adapter) brings or takes
  // screens as well, and the program coalesces the burst.
  if (comesOrGoes) return true;
  if (event.action != "change") return false;
  // A card's "change" without HOTPLUG=1 is a lease or the like, no connector's state.
  const auto hotplug = event.properties.find("HOTPLUG");
  return hotplug != event.properties.end() && hotplug->second == "1";
}

}  // namespace

// Hears logind's PrepareForSleep: QtDBus delivers a bus signal only to a slot of a QObject.
class SleepWatch : public QObject {
  Q_OBJECT

 public:
  SleepWatch(QDBusConnection bus, std::function<void()> onResume)
      : bus_(std::move(bus)), onResume_(std::move(onResume)) {
    // The sender is the name's owner, so another client of the bus cannot fake a resume.
    connected_ = bus_.connect(kLogindService, kManagerPath, kManagerInterface, kPrepareForSleep,
                              this, SLOT(PrepareForSleep(bool)));
  }
  ~SleepWatch() override {
    if (connected_) {
      bus_.disconnect(kLogindService, kManagerPath, kManagerInterface, kPrepareForSleep, this,
                      SLOT(PrepareForSleep(bool)));
    }
  }
  SleepWatch(const SleepWatch&) = delete;
  SleepWatch& operator=(const SleepWatch&) = delete;

  bool Connected() const { return connected_; }

 private slots:
  // `start`: true as the machine goes to sleep, false once it is back.
  void PrepareForSleep(bool start) {
    if (!start) GuardCallback("Resume from sleep", onResume_);
  }

 private:
  QDBusConnection bus_;
  std::function<void()> onResume_;
  bool connected_ = false;
};

LinuxScreenChanges::LinuxScreenChanges(std::unique_ptr<DeviceEventSource> devices,
                                       const QDBusConnection& bus)
    : devices_(std::move(devices)) {
  if (devices_) {
    deviceNotifier_ = std::make_unique<QSocketNotifier>(devices_->Fd(), QSocketNotifier::Read);
    QObject::connect(deviceNotifier_.get(), &QSocketNotifier::activated,
                     [this] { GuardCallback("Device events", [this] { ReadDeviceEvents(); }); });
  }
  if (bus.isConnected()) {
    sleepWatch_ = std::make_unique<SleepWatch>(bus, [this] { Notify(); });
    if (!sleepWatch_->Connected()) sleepWatch_.reset();
  }
}

LinuxScreenChanges::~LinuxScreenChanges() = default;

void LinuxScreenChanges::SetOnNotice(std::function<void()> notice) {
  notice_ = std::move(notice);
}

void LinuxScreenChanges::ReadDeviceEvents() {
  // Everything waiting is read in one go, each relevant event a notice of its own: a burst is the
  // program's to coalesce.
  while (const std::optional<DeviceEvent> event = devices_->Next()) {
    if (IsScreenChange(*event)) Notify();
  }
}

void LinuxScreenChanges::Notify() {
  // A copy: the notice may call SetOnNotice, which would destroy the function while it runs.
  const std::function<void()> notice = notice_;
  if (notice) notice();
}

}  // namespace dimwell::linux_platform

#include "linux_screen_changes.moc"
