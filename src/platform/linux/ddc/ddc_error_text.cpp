#include "platform/linux/ddc/ddc_error_text.h"

#include <ddcutil_c_api.h>
#include <ddcutil_status_codes.h>

namespace dimwell::linux_platform {
namespace {

// ddcutil numbers its own codes in a block of a thousand above this base and leaves the room below
// it to errno.
constexpr uint32_t kDdcCodeBlock = 1000;
constexpr uint32_t kFirstDdcCode = RCRANGE_DDC_START + 1;
constexpr uint32_t kLastDdcCode = RCRANGE_DDC_START + kDdcCodeBlock - 1;

}  // namespace

std::optional<std::string> DdcErrorText(uint32_t code) {
  if (code < kFirstDdcCode || code > kLastDdcCode) return std::nullopt;
  const DDCA_Status status = -static_cast<DDCA_Status>(code);
  // ddcutil names every code it knows; its description of an unknown one is a placeholder.
  if (ddca_rc_name(status) == nullptr) return std::nullopt;
  return std::string(ddca_rc_desc(status));
}

}  // namespace dimwell::linux_platform
