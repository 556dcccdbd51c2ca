/*
 * Claims a well-known name on the session bus and turns a refused claim into a call to the
 * instance that holds it. TryClaim registers the bus object, asks for the name, and then either
 * becomes the owner or withdraws the object and calls ShowSettings on the holder. In the owner
 * that call reaches the bus object, which replies and hands over to the private ShowSettings.
 * There the handler runs, or pending_ keeps the request until SetOnShowSettings supplies one.
 * owner_ decides whether Release has anything to undo.
 */
#include "platform/linux/qt/single_instance.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <utility>

#include "platform/linux/views/callback_guard.h"

namespace dimwell::linux_qt {
namespace {

using linux_platform::views::GuardCallback;

// Long enough for an owner busy with a device call; a hung owner does not hold the start up long.
constexpr int kAskTimeoutMs = 5000;

}  // namespace

// The object other starts call: ShowSettings and nothing else.
class SingleInstance::BusObject final : public QDBusVirtualObject {
 public:
  explicit BusObject(SingleInstance& owner) : owner_(owner) {}

  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
    // D-Bus lets a method call leave out its interface, so an empty one is accepted; false leaves
    // the message unhandled.
    if (message.type() != QDBusMessage::MethodCallMessage ||
        message.member() != QLatin1String(kShowSettingsMethod) ||
        (!message.interface().isEmpty() &&
         message.interface() != QLatin1String(kInstanceInterface))) {
      return false;
    }
    // The reply goes out before the handler runs, so the other start's wait of at most 5000 ms
    // does not include showing the window.
    connection.send(message.createReply());
    GuardCallback("Show settings from another start", [this] { owner_.ShowSettings(); });
    return true;
  }

  QString introspect(const QString& /*path*/) const override {
    return QStringLiteral("<interface name=\"%1\"><method name=\"%2\"/></interface>")
        .arg(QLatin1String(kInstanceInterface), QLatin1String(kShowSettingsMethod));
  }

 private:
  SingleInstance& owner_;
};

SingleInstance::SingleInstance() : object_(std::make_unique<BusObject>(*this)) {}

SingleInstance::~SingleInstance() {
  Release();
}

SingleInstance::Claim SingleInstance::TryClaim(std::string& said) {
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected() || bus.interface() == nullptr) return Claim::NoBus;
  // The object first, so that a start that finds the name owned can call it at once.
  bus.registerVirtualObject(QLatin1String(kInstanceObjectPath), object_.get());
  // DontQueueService makes a taken name an immediate refusal instead of a place in the queue, and
  // DontAllowReplacement keeps a later start from taking the name over.
  const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply =
      bus.interface()->registerService(QLatin1String(kInstanceBusName),
                                       QDBusConnectionInterface::DontQueueService,
                                       QDBusConnectionInterface::DontAllowReplacement);
  if (reply.isValid() && reply.value() == QDBusConnectionInterface::ServiceRegistered) {
    owner_ = true;
    return Claim::Owner;
  }
  // Both failure paths below leave this instance without the name, so its object must not stay on
  // the bus.
  bus.unregisterObject(QLatin1String(kInstanceObjectPath));
  if (!reply.isValid()) {
    // The bus refused to say: better two icons than none.
    said = "Dimwell could not claim its name on the session bus (" +
           reply.error().message().toStdString() + "); it runs anyway.";
    return Claim::NoBus;
  }
  const QDBusMessage answer =
      bus.call(QDBusMessage::createMethodCall(
                   QLatin1String(kInstanceBusName), QLatin1String(kInstanceObjectPath),
                   QLatin1String(kInstanceInterface), QLatin1String(kShowSettingsMethod)),
               QDBus::Block, kAskTimeoutMs);
  said = answer.type() == QDBusMessage::ReplyMessage
             ? "Dimwell runs already in this session; it shows its settings window, and this "
               "start ends."
             : "Dimwell runs already in this session but did not answer (" +
                   answer.errorMessage().toStdString() + "); this start ends.";
  return Claim::OwnedElsewhere;
}

void SingleInstance::SetOnShowSettings(std::function<void()> show) {
  show_ = std::move(show);
  // pending_ is a flag, not a count: three early requests lead to one call. An empty handler
  // leaves the request waiting.
  if (show_ && pending_) {
    pending_ = false;
    show_();
  }
}

void SingleInstance::ShowSettings() {
  if (show_) {
    show_();
  } else {
    pending_ = true;
  }
}

void SingleInstance::Release() {
  // Makes a second call harmless, as when the destructor follows an explicit Release.
  if (!owner_) return;
  owner_ = false;
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) return;
  bus.unregisterObject(QLatin1String(kInstanceObjectPath));
  if (bus.interface() != nullptr)
    bus.interface()->unregisterService(QLatin1String(kInstanceBusName));
}

}  // namespace dimwell::linux_qt
