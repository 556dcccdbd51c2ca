#include "platform/linux/backlight/login1_client.h"

#include <QtDBus/QDBusError>
#include <QtDBus/QDBusMessage>
#include <QtDBus/QDBusObjectPath>
#include <atomic>
#include <mutex>

#include "platform/linux/backlight/backlight_write_error.h"

namespace dimwell::linux_platform {
namespace {

const QString kService = QStringLiteral("org.freedesktop.login1");
const QString kManagerPath = QStringLiteral("/org/freedesktop/login1");
const QString kManagerInterface = QStringLiteral("org.freedesktop.login1.Manager");
const QString kSessionInterface = QStringLiteral("org.freedesktop.login1.Session");
// logind's name for the session of the caller, or of the caller's user when the caller runs
// outside any session (started by the desktop's autostart, say).
const QString kOwnSession = QStringLiteral("auto");
const QString kBacklightSubsystem = QStringLiteral("backlight");
// logind answers at once; D-Bus's own default of 25 s would freeze the tray on a hung service.
constexpr int kReplyTimeoutMs = 5000;

std::string ErrorText(std::string_view step, const QDBusError& error) {
  return std::string(step) + ": " + error.name().toStdString() + ": " +
         error.message().toStdString();
}

QDBusMessage CallOrThrow(QDBusConnection& bus, const QDBusMessage& call, std::string_view step) {
  const QDBusMessage reply = bus.call(call, QDBus::Block, kReplyTimeoutMs);
  if (reply.type() == QDBusMessage::ErrorMessage)
    throw BacklightWriteError(ErrorText(step, QDBusError(reply)));
  return reply;
}

// Each client has a connection of its own, so one client's disconnect never cuts another's.
QString UniqueConnectionName() {
  static std::atomic<unsigned> counter{0};
  return QStringLiteral("dimwell-login1-%1").arg(counter++);
}

}  // namespace

Login1Client::Login1Client(std::optional<std::string> busAddress)
    : busAddress_(std::move(busAddress)), connectionName_(UniqueConnectionName()) {}

Login1Client::~Login1Client() {
  if (busAddress_ && bus_) QDBusConnection::disconnectFromBus(connectionName_);
}

QDBusConnection& Login1Client::Bus() {
  // Panels share the client and each calls from a worker of its own: the connection is made once,
  // and QDBusConnection itself is safe to use from any thread.
  const std::lock_guard lock(busMutex_);
  if (!bus_) {
    bus_ = busAddress_ ? QDBusConnection::connectToBus(QString::fromStdString(*busAddress_),
                                                       connectionName_)
                       : QDBusConnection::systemBus();
  }
  if (!bus_->isConnected()) {
    throw BacklightWriteError(ErrorText("could not reach the system bus", bus_->lastError()));
  }
  return *bus_;
}

void Login1Client::SetBrightness(std::string_view backlight, uint32_t raw) {
  QDBusConnection& bus = Bus();
  QDBusMessage getSession =
      QDBusMessage::createMethodCall(kService, kManagerPath, kManagerInterface, "GetSession");
  getSession << kOwnSession;
  const QDBusMessage session =
      CallOrThrow(bus, getSession, "could not learn the session from logind");
  const QList<QVariant> arguments = session.arguments();
  if (arguments.isEmpty() || !arguments.first().canConvert<QDBusObjectPath>()) {
    throw BacklightWriteError("could not learn the session from logind: no session path");
  }
  const QString path = arguments.first().value<QDBusObjectPath>().path();

  QDBusMessage set =
      QDBusMessage::createMethodCall(kService, path, kSessionInterface, "SetBrightness");
  set << kBacklightSubsystem
      << QString::fromUtf8(backlight.data(), static_cast<int>(backlight.size())) << raw;
  CallOrThrow(bus, set, "logind did not set the brightness");
}

}  // namespace dimwell::linux_platform
