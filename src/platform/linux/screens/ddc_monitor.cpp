#include "platform/linux/screens/ddc_monitor.h"

#include <ddcutil_status_codes.h>

#include <algorithm>
#include <cerrno>
#include <utility>

namespace dimwell::linux_platform {
namespace {

constexpr uint8_t kBrightnessFeature = 0x10;
// DDC/CI carries a feature value in 16 bits.
constexpr int64_t kMaxFeatureValue = 0xFFFF;

// A slow monitor's waits go up to this factor on the protocol's, 400 ms between a request and its
// reply: beyond that a monitor is taken as one that does not answer.
constexpr double kMaxSleepMultiplier = 8.0;
constexpr double kSleepMultiplierStep = 2.0;

// Starts each line libddcutil printed, in the service log.
constexpr std::string_view kLibraryLinePrefix = "libddcutil: ";

// Failures below ddcutil's own codes are errno values of the system calls on the bus.
bool IsErrno(DdcStatus status) {
  return status < 0 && status > -RCRANGE_DDC_START;
}

}  // namespace

DdcStatus DdcLibrary::Detect() {
  if (redetect_) {
    const DdcStatus redetected = api_.Redetect();
    // Whatever its outcome, libddcutil has let go of the displays and references of before.
    displays_.reset();
    VoidHolds();
    if (redetected != kDdcOk) {
      ForwardLibraryOutput();
      return redetected;
    }
    redetect_ = false;
  }
  if (displays_) return kDdcOk;
  std::vector<DdcDisplay> detected;
  const DdcStatus status = api_.Displays(detected);
  ForwardLibraryOutput();
  if (status == kDdcOk) displays_ = std::move(detected);
  return status;
}

void DdcLibrary::ForgetDisplays() {
  // A library that never detected has nothing of before to forget.
  if (displays_) redetect_ = true;
}

DdcStatus DdcLibrary::Open(DdcDisplayRef display, DdcHold& hold) {
  const auto held = std::ranges::find(open_, display, &OpenDisplay::display);
  if (held != open_.end()) {
    ++held->holders;
    hold = {held->handle, detection_};
    return kDdcOk;
  }
  DdcDisplayHandle handle = nullptr;
  const DdcStatus opened = api_.Open(display, handle);
  ForwardLibraryOutput();
  if (opened == kDdcOk) {
    open_.push_back({display, handle, 1});
    hold = {handle, detection_};
  }
  return opened;
}

bool DdcLibrary::Holds(const DdcHold& hold) const {
  return hold.handle != nullptr && hold.detection == detection_;
}

void DdcLibrary::Release(DdcHold& hold) {
  const DdcHold released = std::exchange(hold, DdcHold{});
  if (!Holds(released)) return;
  const auto held = std::ranges::find(open_, released.handle, &OpenDisplay::handle);
  if (held == open_.end()) return;
  if (--held->holders > 0) return;
  open_.erase(held);
  // A display that fails to close has nothing left to be told.
  api_.Close(released.handle);
}

void DdcLibrary::CloseOpenDisplays() {
  // With nothing open no hold leads anywhere: Release empties a hold whose display it closes.
  if (open_.empty()) return;
  for (const OpenDisplay& open : open_)
    api_.Close(open.handle);
  VoidHolds();
}

void DdcLibrary::VoidHolds() {
  open_.clear();
  ++detection_;
}

const DdcDisplay* DdcLibrary::DisplayOf(std::optional<int> i2cBus,
                                        const std::vector<uint8_t>& edid) const {
  auto found = std::find_if(displays_->begin(), displays_->end(), [&](const DdcDisplay& display) {
    return i2cBus && display.i2cBus == i2cBus;
  });
  // A display ddcutil reaches otherwise than over the connector's bus (USB) shows the same EDID.
  if (found == displays_->end()) {
    found = std::find_if(displays_->begin(), displays_->end(), [&](const DdcDisplay& display) {
      return !display.edid.empty() && edid.size() >= display.edid.size() &&
             std::equal(display.edid.begin(), display.edid.end(), edid.begin());
    });
  }
  return found == displays_->end() ? nullptr : &*found;
}

void DdcLibrary::ForwardLibraryOutput() {
  const std::string output = api_.TakeOutput();
  std::string_view rest = output;
  while (!rest.empty()) {
    const size_t end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    while (!line.empty() && (line.back() == '\r' || line.back() == ' '))
      line.remove_suffix(1);
    if (!line.empty()) logger_(std::string(kLibraryLinePrefix) + std::string(line));
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
  }
}

void DdcLibrary::UseSleepMultiplier(double multiplier) {
  const std::thread::id thread = std::this_thread::get_id();
  if (thread == sleepMultiplierThread_ && multiplier == sleepMultiplier_) return;
  // Another thread holds the library's default, or whatever it was last given there.
  api_.SetSleepMultiplier(multiplier);
  sleepMultiplier_ = multiplier;
  sleepMultiplierThread_ = thread;
}

DdcMonitor::DdcMonitor(std::shared_ptr<DdcLibrary> library, const DrmConnector& connector,
                       ServiceLog& log)
    : library_(std::move(library)),
      connector_(connector.name),
      builtIn_(connector.BuiltIn()),
      i2cBus_(connector.i2cBus),
      edid_(connector.edid),
      log_(log) {}

DdcMonitor::~DdcMonitor() {
  library_->Release(open_);
}

bool DdcMonitor::Write(int32_t value) {
  const DdcStatus status = WriteBrightness(value);
  if (status == kDdcOk) return true;
  log_.Write("] ERROR!  Device #", number_,
             " failed to set monitor brightness: ", ErrorText(status));
  return false;
}

bool DdcMonitor::Read(const Judge& judge) {
  DdcFeatureValue value;
  if (const DdcStatus status = ReadBrightness(value); status != kDdcOk) {
    log_.Write("] ERROR!  Could not read brightness from device #", number_, ": ",
               ErrorText(status));
    return false;
  }
  FixedReading reading(value.current);
  return judge(reading);
}

DdcStatus DdcMonitor::ReadBrightness(DdcFeatureValue& value) {
  if (const DdcStatus reached = Reach(); reached != kDdcOk) return reached;
  return Track(library_->Api().GetFeature(open_.handle, kBrightnessFeature, value));
}

DdcStatus DdcMonitor::WriteBrightness(int64_t value) {
  if (const DdcStatus reached = Reach(); reached != kDdcOk) return reached;
  if (value < 0 || value > kMaxFeatureValue) return DDCRC_ARG;
  return Track(
      library_->Api().SetFeature(open_.handle, kBrightnessFeature, static_cast<uint16_t>(value)));
}

DdcStatus DdcMonitor::ReadCapabilities(std::string& capabilities) {
  if (const DdcStatus reached = Reach(); reached != kDdcOk) return reached;
  return Track(library_->Api().Capabilities(open_.handle, capabilities));
}

DdcStatus DdcMonitor::Open() {
  if (const DdcStatus detected = library_->Detect(); detected != kDdcOk) return detected;
  if (const DdcDisplay* display = library_->DisplayOf(i2cBus_, edid_)) {
    // Every call would fail on the bus; ddcutil has tried already.
    silent_ = !display->answersDdc;
    if (silent_) return DDCRC_INVALID_DISPLAY;
    return library_->Open(display->ref, open_);
  }
  // ddcutil leaves out a bus it cannot open, so the bus itself tells why no display is there.
  if (i2cBus_) {
    if (const DdcStatus probed = library_->Api().ProbeBus(*i2cBus_); probed != kDdcOk)
      return probed;
  }
  return DDCRC_INVALID_DISPLAY;
}

DdcStatus DdcMonitor::Reach() {
  // A hold from before libddcutil's last detection leads nowhere: the display is opened anew.
  if (!library_->Holds(open_)) {
    // A laptop panel speaks no DDC/CI; the backlight dims it.
    const DdcStatus status = builtIn_ ? DDCRC_INVALID_DISPLAY : Open();
    if (status != kDdcOk) {
      ReportBusProblem(status);
      return status;
    }
  }
  library_->UseSleepMultiplier(sleepMultiplier_);
  return kDdcOk;
}

void DdcMonitor::ReportBusProblem(DdcStatus status) {
  if (busReported_ || !i2cBus_) return;
  const std::string device = "/dev/i2c-" + std::to_string(*i2cBus_);
  const std::string monitor = " for DDC/CI with the monitor on " + connector_;
  if (silent_) {
    library_->Log("No DDC/CI answer on " + device + " from the monitor on " + connector_ +
                  ": DDC/CI may be switched off in the monitor's own menu");
  } else if (status == -EACCES) {
    library_->Log("No access to " + device + monitor +
                  ": the udev rule installed with Dimwell, or membership of group i2c, grants it");
  } else if (status == -ENOENT) {
    library_->Log("No " + device + monitor +
                  ": it appears when the kernel module i2c-dev is loaded, which Dimwell's package "
                  "does at boot");
  } else {
    return;
  }
  busReported_ = true;
}

DdcStatus DdcMonitor::Track(DdcStatus status) {
  library_->ForwardLibraryOutput();
  if (status == kDdcOk) return status;
  if (status == DDCRC_ALL_RESPONSES_NULL && sleepMultiplier_ < kMaxSleepMultiplier) {
    sleepMultiplier_ *= kSleepMultiplierStep;
    library_->Log(
        "The monitor on " + connector_ + " answers later than DDC/CI's timing: libddcutil waits " +
        std::to_string(static_cast<int>(sleepMultiplier_)) + " times as long for it from now on");
  }
  if (IsErrno(status)) {
    // The display is opened afresh at the next call; the call's own failure is what counts here.
    library_->Release(open_);
  }
  return status;
}

std::string DdcMonitor::ErrorText(DdcStatus status) const {
  return log_.SystemErrorText(static_cast<uint32_t>(-status));
}

}  // namespace dimwell::linux_platform
