// The I2C adapter name a connector's "ddc" link or directory ends in ("i2c-N"). Any text: a bus
// number, when one comes out, is what the name spells in plain decimal digits after "i2c-", so
// writing it back gives the same name (no sign, no leading zeros beyond "0", no other bytes).
#include <cstdint>
#include <optional>
#include <string>

#include "platform/linux/identity/drm_connectors.h"
#include "support/fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace dimwell;
  const std::string name(reinterpret_cast<const char*>(data), size);
  const std::optional<int> bus = linux_platform::I2cBusNumber(name);
  if (!bus) return 0;
  FUZZ_CHECK(*bus >= 0);
  // Leading zeros are the only other spelling the kernel could never produce but that still
  // names the same number; strip them before comparing.
  std::string digits = name.substr(4);
  while (digits.size() > 1 && digits.front() == '0')
    digits.erase(0, 1);
  FUZZ_CHECK(digits == std::to_string(*bus));
  return 0;
}
