// The settings window: the program's only window, the Qt view of the controller's form.
//
// It is created hidden and follows the model's visibility: the tray menu's settings item shows it
// and brings it to the front, its close button asks the model, which hides it while the program
// runs. Every control of the form has a view of its own (control_view.h), laid out from the
// model's positions at 96 DPI scaled to the logical DPI of the screen the window is on, again
// whenever that changes.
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
  // Creates the window with its controls, hidden and centred on the primary screen; the program
  // entry passes its controller. The entry keeps the window until the form is gone: its views
  // follow the form's controls as long as those exist, and its destructor touches none of them.
  explicit SettingsWindow(SettingsForm& form);
  ~SettingsWindow();
  SettingsWindow(const SettingsWindow&) = delete;
  SettingsWindow& operator=(const SettingsWindow&) = delete;

  // The top-level widget, for dialogs and menus that the window owns.
  QWidget& Widget() const;

 private:
  class Frame;

  template <typename View, typename Model>
  ControlView& Add(Model& model, QWidget* parent) {
    views_.push_back(std::make_unique<View>(model, parent, scale_));
    return *views_.back();
  }
  void CreateViews();
  void PlaceCentred();
  void FollowScreen(QScreen* screen);
  void Rescale(double dpi);
  void FollowVisibility(bool visible);

  SettingsForm& form_;
  DpiScale scale_;
  // In this order, so that the views, and with them their connections, go before the widgets.
  std::unique_ptr<Frame> frame_;
  std::vector<std::unique_ptr<ControlView>> views_;
  QMetaObject::Connection dpiWatch_;
};

}  // namespace dimwell::linux_platform::views
