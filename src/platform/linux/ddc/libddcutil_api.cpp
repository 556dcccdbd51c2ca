#include "platform/linux/ddc/libddcutil_api.h"

#include <ddcutil_c_api.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "platform/linux/ddc/library_start_output.h"
#include "platform/linux/unique_fd.h"

namespace dimwell::linux_platform {
namespace {

// Displays the monitor cannot talk to are listed too: a laptop panel is still matched to its
// connector, and an unusable monitor fails its calls with ddcutil's reason.
constexpr bool kIncludeInvalidDisplays = true;
// One thread makes every call, so an open display is never locked by another of ours; another
// process holding it is reported at once instead of blocking the program.
constexpr bool kWaitForLockedDisplay = false;
constexpr int kByteBits = 8;
constexpr unsigned kByteMask = 0xFF;

struct DisplayListDeleter {
  void operator()(DDCA_Display_Info_List* list) const { ddca_free_display_info_list(list); }
};
struct FreeDeleter {
  void operator()(char* text) const { std::free(text); }
};

uint16_t Word(uint8_t high, uint8_t low) {
  return static_cast<uint16_t>((unsigned{high} << kByteBits) | low);
}

}  // namespace

template <typename Call>
DdcStatus LibDdcutilApi::Captured(Call call) {
  ddca_start_capture(DDCA_CAPTURE_STDERR);
  const DdcStatus status = call();
  const std::unique_ptr<char, FreeDeleter> printed(ddca_end_capture());
  if (printed) output_ += printed.get();
  return status;
}

std::string LibDdcutilApi::TakeOutput() {
  std::string output = TakeLibraryStartOutput() + output_;
  output_.clear();
  return output;
}

void LibDdcutilApi::SetSleepMultiplier(double multiplier) {
  ddca_set_sleep_multiplier(multiplier);
}

DdcStatus LibDdcutilApi::Displays(std::vector<DdcDisplay>& displays) {
  DDCA_Display_Info_List* raw = nullptr;
  const DdcStatus status =
      Captured([&] { return ddca_get_display_info_list2(kIncludeInvalidDisplays, &raw); });
  const std::unique_ptr<DDCA_Display_Info_List, DisplayListDeleter> list(raw);
  if (status != kDdcOk) return status;
  displays.clear();
  for (int i = 0; i < list->ct; ++i) {
    const DDCA_Display_Info& info = list->info[i];
    DdcDisplay display{
        .ref = info.dref,
        .edid = std::vector<uint8_t>(std::begin(info.edid_bytes), std::end(info.edid_bytes)),
        .modelName = std::string(info.model_name, strnlen(info.model_name, sizeof info.model_name)),
        // ddcutil numbers the displays it can talk to from 1; the others have no number.
        .answersDdc = info.dispno > 0};
    if (info.path.io_mode == DDCA_IO_I2C) display.i2cBus = info.path.path.i2c_busno;
    displays.push_back(std::move(display));
  }
  return kDdcOk;
}

DdcStatus LibDdcutilApi::Redetect() {
  return Captured([] { return ddca_redetect_displays(); });
}

DdcStatus LibDdcutilApi::Open(DdcDisplayRef display, DdcDisplayHandle& handle) {
  DDCA_Display_Handle opened = nullptr;
  const DdcStatus status =
      Captured([&] { return ddca_open_display2(display, kWaitForLockedDisplay, &opened); });
  if (status == kDdcOk) handle = opened;
  return status;
}

DdcStatus LibDdcutilApi::Close(DdcDisplayHandle handle) {
  return Captured([&] { return ddca_close_display(handle); });
}

DdcStatus LibDdcutilApi::GetFeature(DdcDisplayHandle handle, uint8_t code, DdcFeatureValue& value) {
  DDCA_Non_Table_Vcp_Value reply{};
  const DdcStatus status =
      Captured([&] { return ddca_get_non_table_vcp_value(handle, code, &reply); });
  if (status == kDdcOk)
    value = {.current = Word(reply.sh, reply.sl), .maximum = Word(reply.mh, reply.ml)};
  return status;
}

DdcStatus LibDdcutilApi::SetFeature(DdcDisplayHandle handle, uint8_t code, uint16_t value) {
  // ddcutil reads every value back after setting it unless told otherwise, per thread. The
  // program reads back itself, when it wants to; ddcutil's check would double the bus traffic and
  // fail a set on a monitor that takes its time to apply it.
  ddca_enable_verify(false);
  return Captured([&] {
    return ddca_set_non_table_vcp_value(handle, code, static_cast<uint8_t>(value >> kByteBits),
                                        static_cast<uint8_t>(value & kByteMask));
  });
}

DdcStatus LibDdcutilApi::Capabilities(DdcDisplayHandle handle, std::string& capabilities) {
  char* raw = nullptr;
  const DdcStatus status = Captured([&] { return ddca_get_capabilities_string(handle, &raw); });
  const std::unique_ptr<char, FreeDeleter> text(raw);
  if (status == kDdcOk) capabilities = text ? text.get() : "";
  return status;
}

DdcStatus LibDdcutilApi::ProbeBus(int bus) {
  const std::string device = "/dev/i2c-" + std::to_string(bus);
  const UniqueFd fd(::open(device.c_str(), O_RDWR | O_CLOEXEC));
  return fd ? kDdcOk : -errno;
}

}  // namespace dimwell::linux_platform
