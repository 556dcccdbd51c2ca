// DdcApi on libddcutil 1.4, which needs no initialisation call: the library sets itself up when it
// is loaded. What it prints then is held by library_start_output.h; what it prints during a call
// is captured with its own capture functions (per thread: the calling one).
#pragma once

#include <string>

#include "platform/linux/ddc/ddc_api.h"

namespace dimwell::linux_platform {

class LibDdcutilApi final : public DdcApi {
 public:
  DdcStatus Displays(std::vector<DdcDisplay>& displays) override;
  DdcStatus Redetect() override;
  DdcStatus Open(DdcDisplayRef display, DdcDisplayHandle& handle) override;
  DdcStatus Close(DdcDisplayHandle handle) override;
  DdcStatus GetFeature(DdcDisplayHandle handle, uint8_t code, DdcFeatureValue& value) override;
  DdcStatus SetFeature(DdcDisplayHandle handle, uint8_t code, uint16_t value) override;
  DdcStatus Capabilities(DdcDisplayHandle handle, std::string& capabilities) override;
  DdcStatus ProbeBus(int bus) override;
  std::string TakeOutput() override;
  // Per thread in libddcutil 1.4: the calling one.
  void SetSleepMultiplier(double multiplier) override;

 private:
  // Runs one call of the library with its output captured into output_.
  template <typename Call>
  DdcStatus Captured(Call call);

  std::string output_;
};

}  // namespace dimwell::linux_platform
