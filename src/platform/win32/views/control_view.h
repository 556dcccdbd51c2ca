// The native view of one control of the component model: a child window of the settings window
// that mirrors its model control and feeds the user's input back into it.
//
// All controls are children of the main window itself, also those that the model places in the
// group box or on a tab page: a group box and a tab control pass no notifications on to their
// parent, so controls inside them would talk to no one. The model's positions relative to the
// parent are therefore added up.
//
// Echo: a view writes the model only from the user's input, and the model's change notification
// writes the native control only when it differs. Notifications that the native control sends
// while the view mirrors the model (an edit field reports its own SetWindowText as a change) are
// dropped, so that a change never bounces back into the model.
#pragma once

#include <windows.h>
// After windows.h, which it needs.
#include <commctrl.h>

#include <optional>

#include "platform/text_rasteriser.h"
#include "platform/win32/views/dpi_context.h"
#include "platform/win32/views/native_window.h"
#include "ui/controls.h"

namespace dimwell::win32::views {

// The control's place in its window's client area, at 96 DPI.
ui::Bounds AbsoluteBounds(const ui::Control& control);

class ControlView : private ControlTarget {
 public:
  virtual ~ControlView() = default;
  ControlView(const ControlView&) = delete;
  ControlView& operator=(const ControlView&) = delete;

  HWND Handle() const { return window_.Get(); }

  // Gives the control its font and place at the context's DPI: after creation and whenever the
  // DPI changes.
  virtual void Layout();
  // Fills `area` (client pixels of the main window) rather than the model's bounds: the contents
  // of a tab page fill the page.
  void LayoutIn(const RECT& area);

 protected:
  ControlView(ui::Control& model, DpiContext& context);

  // Takes the control's window, whose notifications the main window passes on to this view from
  // here on; called once the view is complete enough to answer them.
  void Attach(UniqueWindow window);
  // Mirrors the model now and after each of its changes; called once the view is complete.
  void Follow();
  // Copies the model's state into the native control.
  virtual void Mirror() = 0;
  virtual void OnCommand(WORD /*code*/) {}
  virtual void OnNotify(const NMHDR& /*header*/) {}
  // Where the control goes, in client pixels of the main window.
  virtual RECT Placement() const;
  virtual void ApplyFont();

  DpiContext& Context() const { return context_; }

 private:
  // The control's notifications, dropped while the view mirrors the model.
  void HandleCommand(WORD code) override;
  void HandleNotify(const NMHDR& header) override;
  // The system's colours, unless a view has its own.
  HBRUSH ControlColor(HDC /*dc*/) override { return nullptr; }
  void OnModelChanged();

  ui::Control& model_;
  UniqueWindow window_;
  // After the window: the control loses its target before it is destroyed.
  ControlTargetBinding target_;
  DpiContext& context_;
  platform::FontSpec appliedFont_;
  std::optional<RECT> area_;
  bool mirroring_ = false;
};

}  // namespace dimwell::win32::views
