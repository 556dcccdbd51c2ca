// The colour dialog of the simulated platform: a test scripts the user's answer.
#pragma once

#include <optional>
#include <vector>

#include "platform/color_dialog.h"

namespace dimwell::sim {

class SimColorDialog final : public platform::ColorDialog {
 public:
  std::optional<int32_t> Choose(int32_t initial) override {
    shownWith.push_back(initial);
    return answer;
  }

  std::optional<int32_t> answer;  // nullopt: the user cancels
  std::vector<int32_t> shownWith;
};

}  // namespace dimwell::sim
