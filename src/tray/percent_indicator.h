// The tray number in percent: the brightness target arrives in the active screen's own units
// (0..255 or 0..65535 for some monitors) and the user reads it as a percent of that screen's range,
// as the step setting counts it.
#pragma once

#include "brightness/value_indicator.h"
#include "core/context.h"

namespace dimwell {

class PercentIndicator final : public ValueIndicator {
 public:
  PercentIndicator(const Context& ctx, ValueIndicator& shown) : ctx_(ctx), shown_(shown) {}

  // A screen of range 0..100 shows `value` as it is, with `height`; any other shows its percent,
  // limited to 0..100, with the height for that number.
  void ShowValue(int value, int height) override;
  void ShowNoValue() override { shown_.ShowNoValue(); }

 private:
  const Context& ctx_;
  ValueIndicator& shown_;
};

}  // namespace dimwell
