// A drop-down list without free text (COMBOBOX, CBS_DROPDOWNLIST). Only the user's choice reaches
// the model's change handler; a selection made by the program is only shown.
#pragma once

#include <string>
#include <vector>

#include "platform/win32/views/control_view.h"

namespace dimwell::win32::views {

class ComboBoxView final : public ControlView {
 public:
  ComboBoxView(ui::ComboBox& model, HWND parent, DpiContext& context);

 private:
  void Mirror() override;
  void OnCommand(WORD code) override;
  // The window of a drop-down list includes its opened list: the model's height is the closed
  // field's, and the list below it shows every entry (the lists are short).
  RECT Placement() const override;

  ui::ComboBox& model_;
  std::vector<std::string> shownItems_;
};

}  // namespace dimwell::win32::views
