// A stand-in for systemd-logind on a private bus: owns org.freedesktop.login1, answers
// Manager.GetSession and Session.SetBrightness, records every SetBrightness call as one line
// "<subsystem> <name> <value>" in a log file and, when it grants the call, writes the value into
// the backlight's files below the sysfs root, as logind would.
//
//   fake_login1 <bus address> <sysfs root> <log file> grant|deny|nosession
//
// Prints "ready" on its standard output once it owns the name.
#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QTextStream>
#include <QtDBus/QDBusConnection>
#include <QtDBus/QDBusConnectionInterface>
#include <QtDBus/QDBusMessage>
#include <QtDBus/QDBusObjectPath>
#include <QtDBus/QDBusVirtualObject>
#include <cstdio>

namespace {

const QString kService = QStringLiteral("org.freedesktop.login1");
const QString kManagerPath = QStringLiteral("/org/freedesktop/login1");
const QString kSessionPath = QStringLiteral("/org/freedesktop/login1/session/_31");
const QString kManagerInterface = QStringLiteral("org.freedesktop.login1.Manager");
const QString kSessionInterface = QStringLiteral("org.freedesktop.login1.Session");
constexpr int kArgCount = 5;

enum class Mode { Grant, Deny, NoSession };

class FakeLogin1 : public QDBusVirtualObject {
 public:
  FakeLogin1(QString sysRoot, QString logFile, Mode mode)
      : sysRoot_(std::move(sysRoot)), logFile_(std::move(logFile)), mode_(mode) {}

  QString introspect(const QString&) const override { return {}; }

  bool handleMessage(const QDBusMessage& message, const QDBusConnection& bus) override {
    if (message.interface() == kManagerInterface && message.member() == "GetSession")
      return bus.send(GetSession(message));
    if (message.path() == kSessionPath && message.interface() == kSessionInterface &&
        message.member() == "SetBrightness") {
      return bus.send(SetBrightness(message));
    }
    return false;
  }

 private:
  QDBusMessage GetSession(const QDBusMessage& message) const {
    if (mode_ == Mode::NoSession) {
      return message.createErrorReply(QStringLiteral("org.freedesktop.login1.NoSuchSession"),
                                      QStringLiteral("Caller does not belong to any session"));
    }
    return message.createReply(QVariant::fromValue(QDBusObjectPath(kSessionPath)));
  }

  QDBusMessage SetBrightness(const QDBusMessage& message) const {
    const QList<QVariant> args = message.arguments();
    if (args.size() != 3 || args[2].userType() != QMetaType::UInt) {
      return message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs"),
                                      QStringLiteral("Expected (ssu)"));
    }
    const QString subsystem = args[0].toString();
    const QString name = args[1].toString();
    const QString value = QString::number(args[2].toUInt());
    Append(logFile_, subsystem + " " + name + " " + value + "\n");
    if (mode_ == Mode::Deny) {
      return message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.AccessDenied"),
                                      QStringLiteral("Not in an active session"));
    }
    const QString dir = sysRoot_ + "/class/" + subsystem + "/" + name + "/";
    Replace(dir + "brightness", value + "\n");
    if (QFile::exists(dir + "actual_brightness")) Replace(dir + "actual_brightness", value + "\n");
    return message.createReply();
  }

  static void Append(const QString& path, const QString& text) {
    QFile file(path);
    if (file.open(QIODevice::Append)) file.write(text.toUtf8());
  }
  static void Replace(const QString& path, const QString& text) {
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) file.write(text.toUtf8());
  }

  QString sysRoot_;
  QString logFile_;
  Mode mode_;
};

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc != kArgCount) {
    std::fprintf(stderr, "usage: fake_login1 <bus> <sysfs root> <log> grant|deny|nosession\n");
    return 2;
  }
  const QString modeName = QString::fromUtf8(argv[4]);
  const Mode mode = modeName == "deny"        ? Mode::Deny
                    : modeName == "nosession" ? Mode::NoSession
                                              : Mode::Grant;
  QDBusConnection bus = QDBusConnection::connectToBus(QString::fromUtf8(argv[1]), "fake-login1");
  FakeLogin1 login1(QString::fromUtf8(argv[2]), QString::fromUtf8(argv[3]), mode);
  if (!bus.isConnected() ||
      !bus.registerVirtualObject(kManagerPath, &login1, QDBusConnection::SubPath) ||
      !bus.registerService(kService)) {
    std::fprintf(stderr, "fake_login1: %s\n", qPrintable(bus.lastError().message()));
    return 1;
  }
  std::printf("ready\n");
  std::fflush(stdout);
  return app.exec();
}
