// How long Qt's event loop of the Linux program waits while the brightness loop brings three DDC/CI
// monitors to a burst of wheel notches under synchronisation, each libddcutil call taking 50 ms as
// on a real monitor. A probe timer in the loop asks to run every 5 ms; its longest delay is how
// long the loop did not answer: the desktop's clicks, the tray host's D-Bus calls and redraws wait
// as long. Real threads and real time: the program's Qt loop, its POSIX workers and its DDC/CI
// monitors, on a stand-in for libddcutil. `calls_on:0` runs the calls on the loop's own thread, as
// the program did before its workers.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "brightness/brightness_control.h"
#include "brightness/brightness_loop.h"
#include "brightness/target_value.h"
#include "devices/screen_workers.h"
#include "linux/ddc/fake_ddc_api.h"
#include "platform/linux/qt/qt_event_loop.h"
#include "platform/linux/screens/ddc_monitor.h"
#include "platform/posix/posix_workers.h"
#include "platform/sim/sim_platform.h"

namespace dimwell::bench {
namespace {

using linux_platform::DdcStatus;
using linux_platform::testing::FakeDdcApi;

// A DDC/CI request and its reply as a monitor answers them.
constexpr auto kCallTime = std::chrono::milliseconds(50);
constexpr int kMonitors = 3;
constexpr int kBurstNotches = 10;
constexpr int kNotchIntervalMs = 30;
constexpr int kNotchStep = 5;
constexpr int kProbeIntervalMs = 5;
// Long enough for the burst's last value to reach and be confirmed on every monitor.
constexpr int kSettleMs = 3000;

// libddcutil's reads and writes, each taking a monitor's time.
class SlowDdcApi final : public linux_platform::DdcApi {
 public:
  explicit SlowDdcApi(FakeDdcApi& api) : api_(api) {}
  DdcStatus Displays(std::vector<linux_platform::DdcDisplay>& out) override {
    return api_.Displays(out);
  }
  DdcStatus Redetect() override { return api_.Redetect(); }
  DdcStatus Open(linux_platform::DdcDisplayRef ref,
                 linux_platform::DdcDisplayHandle& handle) override {
    return api_.Open(ref, handle);
  }
  DdcStatus Close(linux_platform::DdcDisplayHandle handle) override { return api_.Close(handle); }
  DdcStatus GetFeature(linux_platform::DdcDisplayHandle handle, uint8_t code,
                       linux_platform::DdcFeatureValue& value) override {
    std::this_thread::sleep_for(kCallTime);
    return api_.GetFeature(handle, code, value);
  }
  DdcStatus SetFeature(linux_platform::DdcDisplayHandle handle, uint8_t code,
                       uint16_t value) override {
    std::this_thread::sleep_for(kCallTime);
    return api_.SetFeature(handle, code, value);
  }
  DdcStatus Capabilities(linux_platform::DdcDisplayHandle handle,
                         std::string& capabilities) override {
    return api_.Capabilities(handle, capabilities);
  }
  DdcStatus ProbeBus(int bus) override { return api_.ProbeBus(bus); }
  void SetSleepMultiplier(double multiplier) override { api_.SetSleepMultiplier(multiplier); }
  std::string TakeOutput() override { return api_.TakeOutput(); }

 private:
  FakeDdcApi& api_;
};

// Workers that run every job at once on the calling thread: the loop's, as before the workers.
class OnTheLoopsThread final : public platform::Workers {
 public:
  std::unique_ptr<platform::Worker> Start(std::string_view) override {
    struct Inline final : platform::Worker {
      void Run(std::function<void()> job) override { job(); }
    };
    return std::make_unique<Inline>();
  }
  void BeginStop() override {}
};

class NoIndicator final : public ValueIndicator {
 public:
  void ShowValue(int, int) override {}
  void ShowNoValue() override {}
};

// The longest delay of the probe timer over one burst, in ms.
double LongestProbeDelay(bool onWorkers) {
  sim::SimPlatform sim;  // the seams nothing here waits for: log time stamps, text, the tray
  linux_qt::QtEventLoop loop;
  posix::PosixWorkers threads;
  OnTheLoopsThread inline_;
  platform::Workers& workers = onWorkers ? static_cast<platform::Workers&>(threads) : inline_;
  const platform::Platform seams{loop,     sim.system,     sim.locale, sim.crypto,      sim.shell,
                                 sim.tray, &sim.mouseHook, sim.text,   sim.colorDialog, workers,
                                 nullptr};
  AppState state;
  state.store = std::make_unique<Assoc>();
  state.runState = kRunRunning;
  ServiceLog log(sim.system);
  const Context ctx{state, log, seams};

  FakeDdcApi fake;
  SlowDdcApi api(fake);
  auto library = std::make_shared<linux_platform::DdcLibrary>(api, [](std::string_view) {});
  ScreensByKey screens;
  for (int i = 0; i < kMonitors; ++i) {
    const int bus = 5 + i;
    fake.displays.push_back({.i2cBus = bus, .brightness = 50, .maximum = 100});
    const std::string key = "monitor-" + std::to_string(bus);
    linux_platform::DrmConnector connector;
    connector.name = "card1-DP-" + std::to_string(i + 1);
    connector.connected = true;
    connector.i2cBus = bus;
    auto monitor = std::make_unique<linux_platform::DdcMonitor>(library, connector, log);
    monitor->SetNumber(i + 1);
    screens.emplace(key, std::move(monitor));
    DeviceRecord record = FindOrAddScreen(state.Devices(), key, "Monitor " + key);
    record.SetKind(ScreenKind::ExternalMonitor);
    record.SetActive(true);
    record.SetErrors(0);
    record.SetMin(0);
    record.SetMax(100);
    record.SetBrightness(50);
  }
  state.activeKey = "monitor-5";
  state.activeTarget = 50;
  state.syncedValue = 50;
  state.followerCount = kMonitors - 1;

  ScreenWorkers screenWorkers(ctx, screens);
  BrightnessControl control(ctx, screenWorkers, [] { return true; });
  NoIndicator indicator;
  BrightnessLoop* brightnessLoop = nullptr;
  TargetValue target(ctx, indicator, [&] { brightnessLoop->Wake(); });
  TickGate gate(state.tickInProgress, log);
  ui::Timer timer(loop, kBrightnessTickMs);
  BrightnessLoop brightness(
      ctx, control, target, gate, timer, [] { return false; }, [] {}, [] {});
  brightnessLoop = &brightness;
  timer.SetOnTimer([&] { brightness.OnBrightnessTick(); });

  // The probe: how late each of its turns comes.
  QElapsedTimer clock;
  clock.start();
  qint64 expected = kProbeIntervalMs;
  qint64 longest = 0;
  QTimer probe;
  probe.setTimerType(Qt::PreciseTimer);
  probe.setInterval(kProbeIntervalMs);
  QObject::connect(&probe, &QTimer::timeout, [&] {
    const qint64 now = clock.elapsed();
    longest = std::max(longest, now - expected);
    expected = now + kProbeIntervalMs;
  });
  probe.start();
  for (int notch = 1; notch <= kBurstNotches; ++notch) {
    QTimer::singleShot(notch * kNotchIntervalMs, [&, notch] {
      const DeviceRecord active(state.Devices()[state.activeKey]);
      target.ProposeTarget(active, active.Range(), 50 + notch * kNotchStep);
    });
  }
  QTimer::singleShot(kBurstNotches * kNotchIntervalMs + kSettleMs,
                     [] { QCoreApplication::quit(); });
  QCoreApplication::exec();
  probe.stop();
  screenWorkers.Stop();
  const bool reached = std::ranges::all_of(fake.displays, [](const auto& display) {
    return display.brightness == 50 + kBurstNotches * kNotchStep;
  });
  return reached ? static_cast<double>(longest) : -1;
}

void BM_QtLoopDuringSyncBurst(benchmark::State& bs) {
  const bool onWorkers = bs.range(0) != 0;
  double longest = 0;
  for (auto _ : bs)
    longest = LongestProbeDelay(onWorkers);
  if (longest < 0) bs.SkipWithError("the burst's last value did not reach every monitor");
  bs.counters["probe_longest_delay_ms"] = longest;
}
BENCHMARK(BM_QtLoopDuringSyncBurst)
    ->ArgName("calls_on_workers")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace dimwell::bench

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
