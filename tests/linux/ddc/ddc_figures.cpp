// Figures, not a test: what the program's calls into libddcutil cost on one monitor, measured on
// the wall clock through the same wrapper the program uses (LibDdcutilApi). Run it on the emulated
// I2C bus with scripts/linux-ddc-figures.sh, which sets up the bus and the monitor.
//
//   ddc_figures BUS [ROUNDS [--failing]]
//
// Prints one line per operation: detection of every display (once), opening the display (once),
// a brightness read and a brightness write (ROUNDS times each, default 10; median, minimum and
// maximum), and the capabilities string (once, with libddcutil's capabilities cache empty). With
// --failing the monitor is expected to have stopped answering after its detection: the read and
// the write are timed as they fail.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "platform/linux/ddc/libddcutil_api.h"

namespace {

using dimwell::linux_platform::DdcDisplay;
using dimwell::linux_platform::DdcDisplayHandle;
using dimwell::linux_platform::DdcFeatureValue;
using dimwell::linux_platform::DdcStatus;
using dimwell::linux_platform::kDdcOk;
using dimwell::linux_platform::LibDdcutilApi;

constexpr uint8_t kBrightness = 0x10;
constexpr int kDefaultRounds = 10;

bool expectFailure = false;

double Millis(const std::function<DdcStatus()>& call, const char* what) {
  const auto start = std::chrono::steady_clock::now();
  const DdcStatus status = call();
  const auto end = std::chrono::steady_clock::now();
  if ((status != kDdcOk) != expectFailure) {
    std::fprintf(stderr, "%s: unexpected status %d\n", what, status);
    std::exit(1);
  }
  return std::chrono::duration<double, std::milli>(end - start).count();
}

void Report(const char* what, std::vector<double> samples) {
  std::sort(samples.begin(), samples.end());
  if (samples.size() == 1) {
    std::printf("%-22s %8.1f ms\n", what, samples.front());
    return;
  }
  std::printf("%-22s %8.1f ms median, %.1f-%.1f ms over %zu calls\n", what,
              samples[samples.size() / 2], samples.front(), samples.back(), samples.size());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 4 || (argc == 4 && std::string(argv[3]) != "--failing")) {
    std::fprintf(stderr, "usage: ddc_figures BUS [ROUNDS [--failing]]\n");
    return 2;
  }
  const int bus = std::atoi(argv[1]);
  const int rounds = argc >= 3 ? std::max(1, std::atoi(argv[2])) : kDefaultRounds;
  const bool failing = argc == 4;
  LibDdcutilApi api;

  std::vector<DdcDisplay> displays;
  Report("detection", {Millis([&] { return api.Displays(displays); }, "detection")});
  const auto display = std::find_if(displays.begin(), displays.end(),
                                    [&](const DdcDisplay& d) { return d.i2cBus == bus; });
  if (display == displays.end()) {
    std::fprintf(stderr, "libddcutil lists no display on bus %d\n", bus);
    return 1;
  }
  DdcDisplayHandle handle = nullptr;
  Report("open", {Millis([&] { return api.Open(display->ref, handle); }, "open")});

  expectFailure = failing;
  std::vector<double> reads;
  std::vector<double> writes;
  DdcFeatureValue value;
  for (int i = 0; i < rounds; ++i) {
    reads.push_back(Millis([&] { return api.GetFeature(handle, kBrightness, value); }, "read"));
    const auto next = static_cast<uint16_t>(i % 2 == 0 ? value.current / 2 : value.maximum);
    writes.push_back(Millis([&] { return api.SetFeature(handle, kBrightness, next); }, "write"));
  }
  Report(failing ? "failed brightness read" : "brightness read", reads);
  Report(failing ? "failed brightness write" : "brightness write", writes);
  if (failing) return 0;

  std::string capabilities;
  Report("capabilities read",
         {Millis([&] { return api.Capabilities(handle, capabilities); }, "capabilities")});
  std::printf("capabilities: %zu bytes\n", capabilities.size());
  api.Close(handle);
  return 0;
}
