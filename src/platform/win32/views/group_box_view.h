// A group box (BUTTON, BS_GROUPBOX): a frame with a caption. The controls it frames are siblings
// drawn above it (see SettingsWindow).
#pragma once

#include "platform/win32/views/control_view.h"

namespace dimwell::win32::views {

class GroupBoxView final : public ControlView {
 public:
  GroupBoxView(ui::GroupBox& model, HWND parent, DpiContext& context);

 private:
  void Mirror() override;

  ui::GroupBox& model_;
};

}  // namespace dimwell::win32::views
