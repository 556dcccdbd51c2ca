/*
 * Keeps a private X connection open to notice a system tray manager starting on the default
 * screen. The constructor resolves the two atoms, subscribes to the root window and hangs a socket
 * notifier on the connection, which then drives ReadEvents. Any setup failure ends in Close, and a
 * null connection_ is the one mark of a watch that is off.
 */
#include "platform/linux/qt/x11_tray_watch.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <string>

#include "platform/linux/views/callback_guard.h"

namespace dimwell::linux_qt {
namespace {

// Passing 0 for only-if-exists creates a missing atom, so the names resolve even before any tray
// has run. The reply is malloc'ed by xcb and freed here.
uint32_t InternAtom(xcb_connection_t* connection, const std::string& name) {
  const xcb_intern_atom_cookie_t cookie =
      xcb_intern_atom(connection, 0, static_cast<uint16_t>(name.size()), name.c_str());
  xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
  if (reply == nullptr) return XCB_ATOM_NONE;
  const uint32_t atom = reply->atom;
  std::free(reply);
  return atom;
}

}  // namespace

X11TrayWatch::X11TrayWatch(std::function<void()> onTrayStarted)
    : onTrayStarted_(std::move(onTrayStarted)) {
  if (std::getenv("DISPLAY") == nullptr) return;
  int screenNumber = 0;
  connection_ = xcb_connect(nullptr, &screenNumber);
  if (xcb_connection_has_error(connection_) != 0) {
    Close();
    return;
  }
  xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection_));
  // With DISPLAY ":0.1" screenNumber is 1: one step reaches that root, and the selection becomes
  // _NET_SYSTEM_TRAY_S1.
  for (int i = 0; i < screenNumber && screens.rem > 0; ++i)
    xcb_screen_next(&screens);
  if (screens.rem == 0) {
    Close();
    return;
  }
  const xcb_window_t root = screens.data->root;
  selection_ = InternAtom(connection_, "_NET_SYSTEM_TRAY_S" + std::to_string(screenNumber));
  manager_ = InternAtom(connection_, "MANAGER");
  if (selection_ == XCB_ATOM_NONE || manager_ == XCB_ATOM_NONE) {
    Close();
    return;
  }
  // The manager's announcement goes to the root window's structure-notify listeners.
  const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
  xcb_change_window_attributes(connection_, root, XCB_CW_EVENT_MASK, &mask);
  // xcb buffers requests; unflushed, the event mask might never reach the server while the
  // notifier waits.
  xcb_flush(connection_);
  notifier_ = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(connection_),
                                                QSocketNotifier::Read);
  QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] {
    linux_platform::views::GuardCallback("System tray watch", [this] { ReadEvents(); });
  });
}

X11TrayWatch::~X11TrayWatch() {
  Close();
}

// The notifier goes first, because disconnecting closes the descriptor it watches. Repeated calls
// are harmless.
void X11TrayWatch::Close() {
  notifier_.reset();
  if (connection_ != nullptr) xcb_disconnect(connection_);
  connection_ = nullptr;
}

bool X11TrayWatch::TrayPresent() const {
  if (connection_ == nullptr) return false;
  xcb_get_selection_owner_reply_t* reply = xcb_get_selection_owner_reply(
      connection_, xcb_get_selection_owner(connection_, selection_), nullptr);
  if (reply == nullptr) return false;
  const bool owned = reply->owner != XCB_WINDOW_NONE;
  std::free(reply);
  return owned;
}

void X11TrayWatch::ReadEvents() {
  bool started = false;
  while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
    // The top bit marks events sent by a client: 161 & 0x7f gives 33, XCB_CLIENT_MESSAGE.
    if ((event->response_type & 0x7f) == XCB_CLIENT_MESSAGE) {
      const auto* message = reinterpret_cast<const xcb_client_message_event_t*>(event);
      // data32[1] names the selection the new manager took.
      if (message->type == manager_ && message->format == 32 &&
          message->data.data32[1] == selection_) {
        started = true;
      }
    }
    std::free(event);
  }
  if (xcb_connection_has_error(connection_) != 0) {
    // The X server went away; nothing more to hear.
    Close();
  }
  // Called once the queue is drained, so several announcements in one batch give a single call.
  if (started) onTrayStarted_();
}

}  // namespace dimwell::linux_qt
