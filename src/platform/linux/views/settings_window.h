// The settings window: the program's only window, the Qt view of the controller's form.
//
// It follows the model's visibility: the tray menu's settings item shows it and brings it to the
// front, its close button asks the model, which hides it while the program runs. Every control of
// the form has a view of its own (control_view.h), laid out from the model's positions at 96 DPI
// scaled to the logical DPI of the screen the window is on, again whenever that changes. Where a
// text needs more room in the desktop's fonts than the design gives, the controls it would run
// into move on and the window grows (fit_layout.h).
//
// The widgets are made when the window first shows (or Widget() asks for them), not before: a
// program that lives in the tray keeps no native window, style or document layout the user has
// not asked for. Once made, the window stays until the program ends; the views then mirror
// the model's current state.
#pragma once

#include <QMetaObject>
#include <QWidget>
#include <memory>
#include <vector>

#include "platform/linux/views/control_view.h"
#include "platform/linux/views/dpi_scale.h"
#include "settings/settings_form.h"

class QScreen;

namespace dimwell::linux_platform::views {

class SettingsWindow {
 public:
  // Follows the form's visibility; the window with its controls is made, centred on the primary
  // screen, the first time the form shows. The program entry passes its controller. The entry keeps
  // the window until the form is gone: its views follow the form's controls as long as those exist,
  // and its destructor touches none of them.
  explicit SettingsWindow(SettingsForm& form);
  ~SettingsWindow();
  SettingsWindow(const SettingsWindow&) = delete;
  SettingsWindow& operator=(const SettingsWindow&) = delete;

  // The top-level widget, for dialogs and menus that the window owns; made now if it does not
  // exist yet (hidden, unless the form is visible).
  QWidget& Widget();
  // Whether the widgets exist.
  bool Made() const { return frame_ != nullptr; }

 private:
  class Frame;

  template <typename View, typename Model>
  ControlView& Add(Model& model, QWidget* parent) {
    views_.push_back(std::make_unique<View>(model, parent, scale_));
    return *views_.back();
  }
  void Make();
  void CreateViews();
  void PlaceCentred();
  void FollowScreen(QScreen* screen);
  void Rescale(double dpi);
  // Fits the controls to their contents and the window to them.
  void Arrange();
  // Places the children of `container` (nullptr: the window) and answers the size it needs.
  QSize FitChildren(const ui::Control* container, QSize designSize);
  void FollowVisibility(bool visible);

  SettingsForm& form_;
  DpiScale scale_;
  // The receiver of the application's signals, which exists before the widgets do.
  QObject receiver_;
  // In this order, so that the views, and with them their connections, go before the widgets.
  std::unique_ptr<Frame> frame_;
  std::vector<std::unique_ptr<ControlView>> views_;
  QMetaObject::Connection dpiWatch_;
  bool arranging_ = false;
};

}  // namespace dimwell::linux_platform::views
