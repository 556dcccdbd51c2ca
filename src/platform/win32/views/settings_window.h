// The settings window: the program's only window, the native view of the controller's form.
//
// It is created hidden and follows the model's visibility: the tray menu's settings item shows it
// and brings it to the front, its close button asks the model, which hides it while the program
// runs. Like any unowned top-level window it has a taskbar button only while it is visible. Every
// control of the form has a view of its own (control_view.h), laid out from the model's positions
// at 96 DPI scaled to the DPI of the monitor the window is on, again whenever it moves to a
// monitor with another DPI.
#pragma once

#include <windows.h>

#include <memory>
#include <vector>

#include "app/controller.h"
#include "platform/win32/views/control_view.h"
#include "platform/win32/views/dpi_context.h"
#include "platform/win32/views/native_window.h"
#include "platform/win32/win32_platform.h"
#include "platform/win32/window_base.h"

namespace dimwell::win32::views {

class SettingsWindow : private WindowBase {
 public:
  // Creates the window with its controls, hidden and centred on the screen, and makes it the
  // owner of the tray's popup menu and of the colour dialog. The program entry keeps the window
  // until the controller is gone: its views follow the controller's controls as long as those
  // exist, and its destructor touches none of them.
  SettingsWindow(AppController& controller, Win32Platform& platform);
  ~SettingsWindow();
  SettingsWindow(const SettingsWindow&) = delete;
  SettingsWindow& operator=(const SettingsWindow&) = delete;

  HWND Handle() const { return window_.Get(); }

 private:
  template <typename View, typename Model>
  ControlView& Add(Model& model) {
    views_.push_back(std::make_unique<View>(model, Handle(), context_));
    return *views_.back();
  }
  UniqueWindow CreateMainWindow();
  void HandleMessages();
  void CreateViews();
  void PlaceCentred();
  void FollowVisibility(bool visible);
  void OnDpiChanged(UINT dpi, const RECT& suggested);
  void RestoreFocus();

  AppController& controller_;
  Win32Platform& platform_;
  // In this order, so that the controls go before the fonts they use and before their parent.
  UniqueWindow window_;
  DpiContext context_;
  std::vector<std::unique_ptr<ControlView>> views_;
  // The control that had the focus when the window was last deactivated.
  HWND focus_ = nullptr;
};

}  // namespace dimwell::win32::views
