// A status notifier host of the tests' own: on a private session bus it owns the
// StatusNotifierWatcher name as a desktop's panel does, takes the program's item when it registers
// and then acts as the user at the panel would: reads the icon, turns the wheel over it, clicks it
// and opens its menu, checking after each step that the icon shows what the step must show.
//
//   sni_host OUTPUT_DIR
//   sni_host OUTPUT_DIR --commands
//
// With --commands it plays no script of its own: once the item registered, it takes one command a
// line from stdin and answers each with its output and then "done N" (N counts the commands):
//   wheel N        N wheel notches over the item (negative: towards the user)
//   menu           prints "menu: " and the top-level entries, "|"-separated, "*" before a checked
//                  one and "-" for a separator
//   click TEXT     clicks the first top-level entry whose label contains TEXT
//   exit           clicks Exit and waits for the program to leave the bus
// A command that fails prints "FAIL: ..." and ends the host.
//
// Prints one PASS or FAIL line per check and exits non-zero on the first failure or when a wait
// runs out. Each icon it reads is saved as OUTPUT_DIR/<step>.png for a look afterwards. The program
// is started by the caller once "watcher ready" is printed.
#include <poll.h>
#include <unistd.h>
#include <QCoreApplication>
#include <QDBusAbstractAdaptor>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusVariant>
#include <QDeadlineTimer>
#include <QDir>
#include <QImage>
#include <QStringList>
#include <QTextStream>
#include <QThread>
#include <QVariantMap>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

namespace {

constexpr int kRegistrationWaitMs = 30000;
// Long enough for a tick of the brightness loop, a slow simulated monitor and the repaint.
constexpr int kReactionWaitMs = 5000;
constexpr int kWheelNotch = 120;
// Time for the program to rebuild its menu after AboutToShow.
constexpr int kMenuSettleMs = 500;

const QString kItemInterface = QStringLiteral("org.kde.StatusNotifierItem");
const QString kMenuInterface = QStringLiteral("com.canonical.dbusmenu");

QTextStream& Out() {
  static QTextStream out(stdout);
  return out;
}

[[noreturn]] void Fail(const QString& what) {
  Out() << "FAIL: " << what << Qt::endl;
  std::exit(1);
}

void Pass(const QString& what) {
  Out() << "PASS: " << what << Qt::endl;
}

// The watcher the item registers with. It reports a host as registered, or KStatusNotifierItem
// falls back to the XEmbed tray.
class Watcher : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
  Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ Items)
  Q_PROPERTY(bool IsStatusNotifierHostRegistered READ HostRegistered)
  Q_PROPERTY(int ProtocolVersion READ Protocol)

 public:
  QStringList Items() const { return items_; }
  bool HostRegistered() const { return true; }
  int Protocol() const { return 0; }
  // "service" or "service/path", as the item registered.
  QString item;

 public slots:
  Q_SCRIPTABLE void RegisterStatusNotifierItem(const QString& serviceOrPath,
                                               const QDBusMessage& message) {
    // An item may register with its bus name or with its object path on the sender's connection.
    const QString entry = serviceOrPath.startsWith('/')
                              ? message.service() + serviceOrPath
                              : serviceOrPath + QStringLiteral("/StatusNotifierItem");
    items_ << entry;
    item = entry;
    emit StatusNotifierItemRegistered(entry);
  }
  Q_SCRIPTABLE void RegisterStatusNotifierHost(const QString&) {}

 signals:
  Q_SCRIPTABLE void StatusNotifierItemRegistered(const QString& item);
  Q_SCRIPTABLE void StatusNotifierItemUnregistered(const QString& item);
  Q_SCRIPTABLE void StatusNotifierHostRegistered();

 private:
  QStringList items_;
};

// Runs the event loop until `done` holds or `ms` pass.
bool WaitFor(int ms, const std::function<bool()>& done) {
  const QDeadlineTimer deadline(ms);
  while (!done()) {
    if (deadline.hasExpired()) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    QThread::msleep(10);
  }
  return true;
}

class Item {
 public:
  Item(const QString& service, const QString& path) : service_(service), path_(path) {}

  QVariant Property(const QString& name) const {
    QDBusMessage call = QDBusMessage::createMethodCall(
        service_, path_, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    call << kItemInterface << name;
    const QDBusMessage reply = QDBusConnection::sessionBus().call(call);
    if (reply.type() != QDBusMessage::ReplyMessage)
      Fail("reading " + name + ": " + reply.errorMessage());
    return reply.arguments().value(0).value<QDBusVariant>().variant();
  }

  // The largest image of the IconPixmap property (a(iiay), ARGB32 in network byte order).
  QImage Icon() const {
    const QDBusArgument pixmaps = Property(QStringLiteral("IconPixmap")).value<QDBusArgument>();
    QImage best;
    pixmaps.beginArray();
    while (!pixmaps.atEnd()) {
      int width = 0;
      int height = 0;
      QByteArray bytes;
      pixmaps.beginStructure();
      pixmaps >> width >> height >> bytes;
      pixmaps.endStructure();
      if (width <= 0 || height <= 0 || bytes.size() != width * height * 4) continue;
      if (width * height <= best.width() * best.height()) continue;
      QImage image(width, height, QImage::Format_ARGB32);
      for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
          const auto* p = reinterpret_cast<const uchar*>(bytes.constData()) + (y * width + x) * 4;
          image.setPixel(x, y, qRgba(p[1], p[2], p[3], p[0]));
        }
      }
      best = image;
    }
    pixmaps.endArray();
    return best;
  }

  void Call(const QString& method, const QVariantList& args) const {
    QDBusMessage call = QDBusMessage::createMethodCall(service_, path_, kItemInterface, method);
    call.setArguments(args);
    const QDBusMessage reply = QDBusConnection::sessionBus().call(call);
    if (reply.type() == QDBusMessage::ErrorMessage) Fail(method + ": " + reply.errorMessage());
  }

  QString Service() const { return service_; }

 private:
  QString service_;
  QString path_;
};

struct MenuEntry {
  int id = 0;
  QString label;
  bool enabled = true;
  bool separator = false;
  bool checked = false;
};

// The menu's top level through dbusmenu, after telling the exporter it is about to show unless
// `announce` is false.
QList<MenuEntry> ReadMenu(const QString& service, const QString& path, bool announce = true) {
  QDBusInterface menu(service, path, kMenuInterface, QDBusConnection::sessionBus());
  if (announce) menu.call(QStringLiteral("AboutToShow"), 0);
  const QDBusMessage reply = menu.call(QStringLiteral("GetLayout"), 0, -1, QStringList());
  if (reply.type() != QDBusMessage::ReplyMessage) Fail("GetLayout: " + reply.errorMessage());
  const QDBusArgument layout = reply.arguments().value(1).value<QDBusArgument>();
  int rootId = 0;
  QVariantMap rootProperties;
  QList<MenuEntry> entries;
  layout.beginStructure();
  layout >> rootId >> rootProperties;
  layout.beginArray();
  while (!layout.atEnd()) {
    QDBusVariant wrapped;
    layout >> wrapped;
    const QDBusArgument child = wrapped.variant().value<QDBusArgument>();
    MenuEntry entry;
    QVariantMap properties;
    child.beginStructure();
    child >> entry.id >> properties;
    child.endStructure();
    entry.label = properties.value(QStringLiteral("label")).toString().remove('&');
    entry.enabled = properties.value(QStringLiteral("enabled"), true).toBool();
    entry.separator = properties.value(QStringLiteral("type")).toString() == "separator";
    entry.checked = properties.value(QStringLiteral("toggle-state"), 0).toInt() == 1;
    entries << entry;
  }
  layout.endArray();
  layout.endStructure();
  return entries;
}

void Click(const QString& service, const QString& path, int id) {
  QDBusInterface menu(service, path, kMenuInterface, QDBusConnection::sessionBus());
  const QDBusMessage reply = menu.call(QStringLiteral("Event"), id, QStringLiteral("clicked"),
                                       QVariant::fromValue(QDBusVariant(QVariant(0))), 0u);
  if (reply.type() == QDBusMessage::ErrorMessage) Fail("menu click: " + reply.errorMessage());
}

// One line of stdin, while the event loop goes on; false at its end.
bool ReadCommand(QString& command) {
  static std::string pending;
  for (;;) {
    const size_t end = pending.find('\n');
    if (end != std::string::npos) {
      command = QString::fromStdString(pending.substr(0, end)).trimmed();
      pending.erase(0, end + 1);
      return true;
    }
    pollfd input{.fd = 0, .events = POLLIN, .revents = 0};
    if (poll(&input, 1, 0) > 0) {
      char buffer[256];
      const ssize_t got = read(0, buffer, sizeof buffer);
      if (got <= 0) return false;
      pending.append(buffer, static_cast<size_t>(got));
      continue;
    }
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    QThread::msleep(10);
  }
}

int RunCommands(const Item& item, QDBusConnection& bus) {
  const QString menuPath = item.Property(QStringLiteral("Menu")).value<QDBusObjectPath>().path();
  if (menuPath.isEmpty()) Fail("the item has no menu");
  QString command;
  for (int count = 1; ReadCommand(command); ++count) {
    const QString verb = command.section(' ', 0, 0);
    const QString argument = command.section(' ', 1);
    if (verb == "wheel") {
      item.Call(QStringLiteral("Scroll"),
                {argument.toInt() * kWheelNotch, QStringLiteral("vertical")});
    } else if (verb == "menu" || verb == "click") {
      // The program builds its menu anew when it is about to show, after the call has returned:
      // the entries' ids are those of the new menu once that is done.
      QDBusInterface(item.Service(), menuPath, kMenuInterface, bus)
          .call(QStringLiteral("AboutToShow"), 0);
      WaitFor(kMenuSettleMs, [] { return false; });
      const QList<MenuEntry> entries = ReadMenu(item.Service(), menuPath, false);
      if (verb == "menu") {
        QStringList labels;
        for (const MenuEntry& entry : entries)
          labels << (entry.separator ? "-" : (entry.checked ? "*" : "") + entry.label);
        Out() << "menu: " << labels.join(" | ") << Qt::endl;
      } else {
        const auto found = std::find_if(entries.begin(), entries.end(), [&](const MenuEntry& e) {
          return !e.separator && e.label.contains(argument);
        });
        if (found == entries.end()) Fail("no menu entry with " + argument);
        Click(item.Service(), menuPath, found->id);
      }
    } else if (verb == "exit") {
      const QList<MenuEntry> entries = ReadMenu(item.Service(), menuPath);
      const auto exit = std::find_if(entries.begin(), entries.end(),
                                     [](const MenuEntry& e) { return e.label == "Exit"; });
      if (exit == entries.end()) Fail("the menu has no Exit");
      Click(item.Service(), menuPath, exit->id);
      if (!WaitFor(kReactionWaitMs,
                   [&] { return !bus.interface()->isServiceRegistered(item.Service()).value(); })) {
        Fail("Exit did not end the program");
      }
    } else {
      Fail("unknown command " + command);
    }
    Out() << "done " << count << Qt::endl;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  const bool commands = argc == 3 && std::strcmp(argv[2], "--commands") == 0;
  if (argc != 2 && !commands) Fail("usage: sni_host OUTPUT_DIR [--commands]");
  const QDir output(QString::fromLocal8Bit(argv[1]));
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) Fail("no session bus");

  Watcher watcher;
  if (!bus.registerObject(
          QStringLiteral("/StatusNotifierWatcher"), &watcher,
          QDBusConnection::ExportScriptableContents | QDBusConnection::ExportAllProperties) ||
      !bus.registerService(QStringLiteral("org.kde.StatusNotifierWatcher"))) {
    Fail("cannot own org.kde.StatusNotifierWatcher: " + bus.lastError().message());
  }
  Out() << "watcher ready" << Qt::endl;

  if (!WaitFor(kRegistrationWaitMs, [&] { return !watcher.item.isEmpty(); })) {
    Fail("no status notifier item registered");
  }
  const int slash = watcher.item.indexOf('/');
  const Item item(watcher.item.left(slash), watcher.item.mid(slash));
  Pass("the program registered its status notifier item");
  if (commands) return RunCommands(item, bus);

  QImage shown;
  const auto iconChanges = [&](const QString& step, const QImage& from) {
    const bool changed = WaitFor(kReactionWaitMs, [&] {
      shown = item.Icon();
      return !shown.isNull() && shown != from;
    });
    shown.save(output.filePath(step + ".png"));
    return changed;
  };

  if (!iconChanges("start", QImage())) Fail("the item shows no icon");
  const QImage atStart = shown;
  Pass("the item shows the number");

  item.Call(QStringLiteral("Scroll"), {kWheelNotch, QStringLiteral("vertical")});
  if (!iconChanges("wheel", atStart)) Fail("a wheel notch over the item changed nothing");
  const QImage afterWheel = shown;
  Pass("a wheel notch changes the number");

  item.Call(QStringLiteral("Activate"), {0, 0});
  if (!iconChanges("dimmed", afterWheel)) Fail("a click on the item did not dim");
  Pass("a click dims the screen");
  const QImage dimmed = shown;  // a copy: iconChanges overwrites `shown` while it compares
  item.Call(QStringLiteral("Activate"), {0, 0});
  if (!iconChanges("restored", dimmed) || shown != afterWheel)
    Fail("a second click did not restore");
  Pass("a second click restores the number it had");

  const QString menuPath = item.Property(QStringLiteral("Menu")).value<QDBusObjectPath>().path();
  if (menuPath.isEmpty()) Fail("the item has no menu");
  QList<MenuEntry> entries;
  const auto menuHas = [&](const QString& label) {
    return std::any_of(entries.begin(), entries.end(),
                       [&](const MenuEntry& e) { return e.label == label; });
  };
  WaitFor(kReactionWaitMs, [&] {
    entries = ReadMenu(item.Service(), menuPath);
    return menuHas(QStringLiteral("Exit"));
  });
  QStringList labels;
  for (const MenuEntry& entry : entries)
    labels << (entry.separator ? "-" : entry.label);
  Out() << "menu: " << labels.join(" | ") << Qt::endl;
  if (!menuHas(QStringLiteral("Settings")) || !menuHas(QStringLiteral("Exit"))) {
    Fail("the menu lacks Settings or Exit");
  }
  // The screens come first, one entry each, the active one checked.
  QList<MenuEntry> screens;
  for (const MenuEntry& entry : entries) {
    if (entry.separator) break;
    screens << entry;
  }
  if (screens.size() < 2) Fail("the menu lists fewer than two screens");
  Pass("the menu lists the screens, Settings and Exit");

  const auto other = std::find_if(screens.begin(), screens.end(),
                                  [](const MenuEntry& e) { return !e.checked && e.enabled; });
  if (other == screens.end()) Fail("no other screen to pick");
  const QImage beforePick = shown;
  Click(item.Service(), menuPath, other->id);
  if (!iconChanges("picked", beforePick)) Fail("picking " + other->label + " changed nothing");
  Pass("picking another screen shows its number");

  // Picking a screen rebuilt the menu: its entries have new ids.
  entries = ReadMenu(item.Service(), menuPath);
  const auto exit = std::find_if(entries.begin(), entries.end(),
                                 [](const MenuEntry& e) { return e.label == "Exit"; });
  if (exit == entries.end()) Fail("the menu lost Exit");
  Click(item.Service(), menuPath, exit->id);
  if (!WaitFor(kReactionWaitMs,
               [&] { return !bus.interface()->isServiceRegistered(item.Service()).value(); })) {
    Fail("Exit did not end the program");
  }
  Pass("Exit ends the program");
  return 0;
}

#include "sni_host.moc"
