// A drop-down list without free text. Only the user's choice reaches the model's change handler; a
// selection made by the program is only shown.
#pragma once

#include <QComboBox>
#include <string>
#include <vector>

#include "platform/linux/views/control_view.h"

namespace dimwell::linux_platform::views {

class ComboBoxView final : public ControlView {
 public:
  ComboBoxView(ui::ComboBox& model, QWidget* parent, DpiScale& scale);

 private:
  void Mirror() override;
  void OnActivated(int index);

  ui::ComboBox& model_;
  QComboBox* combo_;
  std::vector<std::string> shownItems_;
};

}  // namespace dimwell::linux_platform::views
