// DdcApi standing in for libddcutil and the monitors on its buses: each display answers from its
// own fields and counts what was asked of it. As in libddcutil, a redetection closes every display
// and voids every reference and handle given before it; the fake counts each use of one instead of
// crashing, as the library may. As in libddcutil 1.4, an open display is locked by the thread that
// opened it: a close or a redetection on another thread leaves it locked, and it opens no more.
#pragma once

#include <ddcutil_status_codes.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/linux/ddc/ddc_api.h"

namespace dimwell::linux_platform::testing {

struct FakeDdcDisplay {
  std::optional<int> i2cBus{};
  std::vector<uint8_t> edid{};
  std::string modelName{};
  // Detection found it answering DDC/CI. libddcutil lists a display that does not (DDC/CI off, a
  // panel) all the same; it opens, and its calls fail with ENXIO.
  bool answersDdc = true;
  // Plugged in: detection lists it. One unplugged is left off the next list; calls on an open
  // handle of it fail as calls on a bus with nothing on it.
  bool connected = true;
  // A slow monitor: its replies come after libddcutil has read too early (every response is the
  // null message) unless the sleep multiplier is at least this.
  double neededMultiplier = 1.0;
  double lastMultiplier = 0;  // at its last feature or capabilities call
  DdcStatus openStatus = kDdcOk;
  DdcStatus featureStatus = kDdcOk;  // for reads and writes alike
  DdcStatus capabilitiesStatus = kDdcOk;
  uint16_t brightness = 0;
  uint16_t maximum = 100;
  std::string capabilities{};

  bool open = false;
  std::thread::id openedBy{};  // whose lock it is while open
  int opens = 0;
  int calls = 0;  // feature and capabilities calls on an open handle
};

class FakeDdcApi final : public DdcApi {
 public:
  // What detection finds, in ddcutil's order; a deque, so references stay put.
  std::deque<FakeDdcDisplay> displays;
  DdcStatus detectStatus = kDdcOk;
  int detections = 0;
  DdcStatus redetectStatus = kDdcOk;
  int redetections = 0;
  // Calls given a reference or a handle of before the last redetection.
  int staleUses = 0;
  // Displays left locked by a close or a redetection on another thread than the one that opened
  // them.
  int foreignCloses = 0;
  // ProbeBus answers per bus; a bus not named here opens.
  std::map<int, DdcStatus> busAccess;
  std::vector<int> probedBuses;
  // What the library printed, handed out once by TakeOutput.
  std::string output;
  // libddcutil's sleep multiplier is the calling thread's own; a thread starts at 1.
  std::map<std::thread::id, double> sleepMultipliers;
  double SleepMultiplier() const {
    const auto found = sleepMultipliers.find(std::this_thread::get_id());
    return found == sleepMultipliers.end() ? 1.0 : found->second;
  }

  DdcStatus Displays(std::vector<DdcDisplay>& out) override {
    ++detections;
    if (detectStatus != kDdcOk) return detectStatus;
    out.clear();
    for (FakeDdcDisplay& display : displays) {
      if (!display.connected) continue;
      out.push_back({.ref = MarkOf(refMarks_, display),
                     .i2cBus = display.i2cBus,
                     .edid = display.edid,
                     .modelName = display.modelName,
                     .answersDdc = display.answersDdc});
    }
    return kDdcOk;
  }

  DdcStatus Redetect() override {
    ++redetections;
    for (FakeDdcDisplay& display : displays) {
      if (display.open && !Owns(display)) {
        ++foreignCloses;
      } else {
        display.open = false;
      }
    }
    return redetectStatus;
  }

  DdcStatus Open(DdcDisplayRef ref, DdcDisplayHandle& handle) override {
    FakeDdcDisplay* display = ByMark(refMarks_, ref);
    if (display == nullptr) return DDCRC_ARG;
    if (display->open) return Owns(*display) ? DDCRC_ALREADY_OPEN : DDCRC_LOCKED;
    if (display->openStatus != kDdcOk) return display->openStatus;
    display->open = true;
    display->openedBy = std::this_thread::get_id();
    ++display->opens;
    handle = MarkOf(handleMarks_, *display);
    return kDdcOk;
  }

  DdcStatus Close(DdcDisplayHandle handle) override {
    FakeDdcDisplay* display = ByMark(handleMarks_, handle);
    if (display == nullptr) return DDCRC_ARG;
    if (!Owns(*display)) {
      ++foreignCloses;
      return DDCRC_LOCKED;
    }
    display->open = false;
    return kDdcOk;
  }

  DdcStatus GetFeature(DdcDisplayHandle handle, uint8_t code, DdcFeatureValue& value) override {
    FakeDdcDisplay* display = Called(handle, code);
    if (display == nullptr) return DDCRC_ARG;
    if (!display->answersDdc || !display->connected) return -ENXIO;
    if (SleepMultiplier() < display->neededMultiplier) return DDCRC_ALL_RESPONSES_NULL;
    if (display->featureStatus != kDdcOk) return display->featureStatus;
    value = {.current = display->brightness, .maximum = display->maximum};
    return kDdcOk;
  }

  DdcStatus SetFeature(DdcDisplayHandle handle, uint8_t code, uint16_t value) override {
    FakeDdcDisplay* display = Called(handle, code);
    if (display == nullptr) return DDCRC_ARG;
    if (!display->answersDdc || !display->connected) return -ENXIO;
    if (display->featureStatus != kDdcOk) return display->featureStatus;
    display->brightness = value;
    return kDdcOk;
  }

  DdcStatus Capabilities(DdcDisplayHandle handle, std::string& capabilities) override {
    FakeDdcDisplay* display = ByMark(handleMarks_, handle);
    if (display == nullptr || !display->open) return DDCRC_ARG;
    ++display->calls;
    display->lastMultiplier = SleepMultiplier();
    if (!display->answersDdc || !display->connected) return -ENXIO;
    if (SleepMultiplier() < display->neededMultiplier) return DDCRC_ALL_RESPONSES_NULL;
    if (display->capabilitiesStatus != kDdcOk) return display->capabilitiesStatus;
    capabilities = display->capabilities;
    return kDdcOk;
  }

  DdcStatus ProbeBus(int bus) override {
    probedBuses.push_back(bus);
    const auto access = busAccess.find(bus);
    return access == busAccess.end() ? kDdcOk : access->second;
  }

  void SetSleepMultiplier(double multiplier) override {
    sleepMultipliers[std::this_thread::get_id()] = multiplier;
  }

  std::string TakeOutput() override { return std::exchange(output, std::string()); }

  int OpenDisplays() const {
    return static_cast<int>(std::count_if(displays.begin(), displays.end(),
                                          [](const FakeDdcDisplay& d) { return d.open; }));
  }

 private:
  static constexpr uint8_t kBrightnessCode = 0x10;

  static bool Owns(const FakeDdcDisplay& display) {
    return display.openedBy == std::this_thread::get_id();
  }

  // A reference or a handle: a display as of one detection. A deque, so addresses stay put.
  struct Mark {
    FakeDdcDisplay* display;
    int detection;
  };

  // The display's mark of this detection, the same at every call as libddcutil's.
  Mark* MarkOf(std::deque<Mark>& marks, FakeDdcDisplay& display) {
    for (Mark& mark : marks) {
      if (mark.display == &display && mark.detection == redetections) return &mark;
    }
    return &marks.emplace_back(Mark{&display, redetections});
  }
  // The display behind a mark of this detection; null, counted, for one of before.
  FakeDdcDisplay* ByMark(std::deque<Mark>& marks, void* given) {
    for (Mark& mark : marks) {
      if (&mark != given) continue;
      if (mark.detection != redetections) {
        ++staleUses;
        return nullptr;
      }
      return mark.display;
    }
    return nullptr;
  }
  // The open display behind a handle asked about brightness, the only feature the monitors know.
  FakeDdcDisplay* Called(DdcDisplayHandle handle, uint8_t code) {
    FakeDdcDisplay* display = ByMark(handleMarks_, handle);
    if (display == nullptr || !display->open || code != kBrightnessCode) return nullptr;
    ++display->calls;
    display->lastMultiplier = SleepMultiplier();
    return display;
  }

  std::deque<Mark> refMarks_;
  std::deque<Mark> handleMarks_;
};

}  // namespace dimwell::linux_platform::testing
