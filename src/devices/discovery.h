// Device discovery at start-up: displays through WMI, then monitors over DDC/CI.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "core/context.h"
#include "core/option_getter.h"
#include "platform/monitor_config.h"
#include "platform/variant.h"

namespace dimwell {

class Discovery {
 public:
  // `modelOption` is the "identify monitor model" option, read when monitors are discovered.
  Discovery(const Context& ctx, OptionGetter modelOption)
      : ctx_(ctx), modelOption_(std::move(modelOption)) {}

  // Creates a record for every screen WMI identifies, with brightness data for those it can dim.
  void GetDevices();
  // Walks the desktop's physical monitors: marks internal displays active, reads the others over
  // DDC/CI and creates or completes their records.
  void GetExternalMonitors();

  // PNP path ("DISPLAY\<model>\<instance>") and model code of physical monitor `i` of `hmon`;
  // "" when nothing suitable is found.
  std::string GetMonitorName(platform::MonitorHandle hmon, uint32_t i);
  std::string GetMonitorRezName(platform::MonitorHandle hmon, uint32_t i);

 private:
  const Context& ctx_;
  OptionGetter modelOption_;
};

// Text form of a WMI value: arrays joined by `delimiter` (rows of 2-D arrays each preceded by
// `lineDelimiter`); a character 0 stands for "|".
std::string VarArrayToStr(const Variant& v, char delimiter, char lineDelimiter);

// The model name from a DDC/CI capabilities string by the strict grammar: the value of the
// "model" group among the groups inside the enclosing parentheses; "" when it has none.
std::string ParseModelName(std::string_view vcpCodes, const platform::LocaleRules& locale);

// The model name as monitor discovery takes it: the strict reading, else a tolerant reading of
// the forms real monitors send (no enclosing parentheses, blanks around group names, a model
// group never closed, "model NAME" without parentheses, a name glued in front of the next group),
// without leading and trailing blanks; "" when neither finds a name.
std::string ReadModelName(std::string_view vcpCodes, const platform::LocaleRules& locale);

}  // namespace dimwell
