// A stand-in for systemd-logind on a private bus: owns org.freedesktop.login1, answers
// Manager.GetSession and Session.SetBrightness, records every SetBrightness call as one line
// "<subsystem> <name> <value>" in a log file and, when it grants the call, writes the value into
// the backlight's files below the sysfs root, as logind would.
//
//   fake_login1 <bus address> <sysfs root> <log file> grant|deny|nosession
//
// Prints "ready" on its standard output once it owns the name. It then takes commands from its
// standard input, one a line, and stops reading at its end (an input that never comes, as the
// unit tests give it, changes nothing):
//   sleep    Manager.PrepareForSleep(true), as logind signals the machine going to sleep
//   resume   Manager.PrepareForSleep(false), as logind signals it once the machine is back
// Each is answered with "sent sleep" or "sent resume" on standard output once the signal is queued
// on its connection. logind sends both around every sleep, so a test that plays one sends the two
// in turn.
#include <fcntl.h>
#include <unistd.h>

#include <QtCore/QByteArray>
#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QSocketNotifier>
#include <QtCore/QTextStream>
#include <QtDBus/QDBusConnection>
#include <QtDBus/QDBusConnectionInterface>
#include <QtDBus/QDBusMessage>
#include <QtDBus/QDBusObjectPath>
#include <QtDBus/QDBusVirtualObject>

#include <cerrno>
#include <cstdio>
#include <memory>
#include <utility>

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

// The commands of the standard input, each a signal of the manager sent as its name's owner.
class Commands {
 public:
  explicit Commands(QDBusConnection bus) : bus_(std::move(bus)) {
    // Without a standard input there is nothing to read.
    if (fcntl(STDIN_FILENO, F_GETFD) == -1) return;
    notifier_ = std::make_unique<QSocketNotifier>(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { Read(); });
  }

 private:
  void Read() {
    char chunk[256];
    const ssize_t got = read(STDIN_FILENO, chunk, sizeof chunk);
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) return;
    if (got <= 0) {
      // At the end of the input a notifier would fire for ever.
      notifier_->setEnabled(false);
      return;
    }
    pending_.append(chunk, static_cast<int>(got));
    for (int end = pending_.indexOf('\n'); end >= 0; end = pending_.indexOf('\n')) {
      Run(QString::fromUtf8(pending_.left(end)).trimmed());
      pending_.remove(0, end + 1);
    }
  }

  void Run(const QString& command) {
    if (command.isEmpty()) return;
    if (command != "sleep" && command != "resume") {
      std::fprintf(stderr, "fake_login1: unknown command %s\n", qPrintable(command));
      return;
    }
    QDBusMessage signal = QDBusMessage::createSignal(kManagerPath, kManagerInterface,
                                                     QStringLiteral("PrepareForSleep"));
    signal << (command == "sleep");
    if (!bus_.send(signal)) {
      std::fprintf(stderr, "fake_login1: %s\n", qPrintable(bus_.lastError().message()));
      return;
    }
    std::printf("sent %s\n", qPrintable(command));
    std::fflush(stdout);
  }

  QDBusConnection bus_;
  std::unique_ptr<QSocketNotifier> notifier_;
  QByteArray pending_;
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
  Commands commands(bus);
  return app.exec();
}
