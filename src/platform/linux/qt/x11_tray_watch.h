// Tells when an X11 system tray starts: a tray manager that takes the selection
// _NET_SYSTEM_TRAY_S<screen> announces itself with a MANAGER client message to the root window
// (the freedesktop.org system tray protocol), which this watch hears on a connection of its own.
// KStatusNotifierItem looks for the tray only when it is made, so an icon made before the tray
// started never appears in it unless it is made again then.
//
// Without an X server (Wayland alone, Qt's offscreen platform without DISPLAY) it watches nothing.
#pragma once

#include <QSocketNotifier>
#include <cstdint>
#include <functional>
#include <memory>

struct xcb_connection_t;

namespace dimwell::linux_qt {

class X11TrayWatch {
 public:
  explicit X11TrayWatch(std::function<void()> onTrayStarted);
  ~X11TrayWatch();
  X11TrayWatch(const X11TrayWatch&) = delete;
  X11TrayWatch& operator=(const X11TrayWatch&) = delete;

  bool Watching() const { return connection_ != nullptr; }
  // A tray manager owns the selection now.
  bool TrayPresent() const;

 private:
  void ReadEvents();
  void Close();

  std::function<void()> onTrayStarted_;
  xcb_connection_t* connection_ = nullptr;
  uint32_t selection_ = 0;
  uint32_t manager_ = 0;
  std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace dimwell::linux_qt
