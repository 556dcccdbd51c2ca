#include "soak/stress_run.h"

#include <algorithm>
#include <optional>
#include <set>
#include <utility>

#include "brightness/brightness_loop.h"
#include "windows/settings_registry_store.h"

namespace dimwell::sim {
namespace {

enum class Kind { Tick, Wait, Wheel, PointerOff, LeftClick, Menu, Option, Fault, EndSession };

struct Weighted {
  Kind kind;
  uint32_t fuzz;
  uint32_t soak;
};

// A fuzzer gets every kind of step alike, with a few more ticks since most faults show only there.
// The soak is a day at a desk: the loop ticks on, the user turns the wheel now and then, a device
// fails or recovers now and then, and the program is seldom restarted.
constexpr Weighted kSteps[] = {
    {Kind::Tick, 3, 160},     {Kind::Wait, 1, 4},      {Kind::Wheel, 1, 12},
    {Kind::PointerOff, 1, 4}, {Kind::LeftClick, 1, 2}, {Kind::Menu, 1, 2},
    {Kind::Option, 1, 2},     {Kind::Fault, 1, 12},    {Kind::EndSession, 1, 0},
};
// Out of the soak's menu choices, this many in one end the program (Restart or Exit).
constexpr uint32_t kSoakEndingMenuOdds = 50;
// A disabled device comes back only with a restart: in the soak the user notices, after some
// while, that no screen answers any more, and restarts the program.
constexpr uint32_t kSoakNoticesNothingWorksOdds = 100;
// An idle stretch: up to a few seconds, so that latencies run out and trackings come round.
constexpr uint32_t kMaxWaitMs = 3000;
// After the end, long enough for the timer's last tick to find the program closing.
constexpr uint64_t kAfterEndMs = 1000;
// DDC/CI, the registry and the text rasteriser can be made to throw once.
constexpr uint32_t kUnexpectedFaultSeams = 3;
// A long run keeps the first broken invariants, which tell what went wrong, and counts the rest.
constexpr size_t kKeptViolations = 20;
// Tracking reads the active display on the tick that finds the counter at 1, or at the value that
// folds back to 1.
constexpr int kTrackingCounters[] = {1, kTrackCounterWrap};
// A panel has a level list of its own only with at least this many levels; fewer mean 0 to 100.
constexpr size_t kMinLevelList = 3;
constexpr int32_t kPercentMax = 100;
// A tick on the soak's desk ends within its devices' call times; one still under way after this
// never ends.
constexpr uint64_t kTickSettleLimitMs = 60000;

constexpr int kWheelNotches[] = {1, -1, 2, -2, 0};
constexpr const char* kColorTexts[] = {"FF8000", "00ff00", "", "GG", "1234567"};
constexpr int32_t kPickedColors[] = {0x000000, 0x0080FF, 0xFFFFFF};
constexpr uint32_t kDdcErrors[] = {kErrorGraphicsDdcciInvalidData,
                                   kErrorGraphicsInvalidPhysicalMonitor};

enum class OptionChange { Box, List, ColourText, ColourDialog, Window, Count };
enum class FaultTarget { Monitor, Panel, Machine, Count };
enum class MonitorTrouble {
  Unplug,
  ReadsFail,
  NextReadsFail,
  WritesFail,
  IgnoreWrites,
  Lag,
  Buttons,
  Count
};
// The service's troubles come first, a failing call last: the soak leaves that one out.
enum class MachineTrouble {
  ServiceStops,
  ConnectRefused,
  QueryFails,
  LocatorMissing,
  CallThrows,
  Count
};
enum class PanelTrouble { Unplug, RefuseWrites, MethodThrows, Lag, Keys, Count };

// One of an enumeration's values before its Count.
template <typename Enum>
Enum PickOf(Choices& choices) {
  return static_cast<Enum>(choices.Below(static_cast<uint32_t>(Enum::Count)));
}

Kind PickKind(Choices& choices, StepMix mix) {
  uint32_t total = 0;
  for (const Weighted& step : kSteps)
    total += mix == StepMix::Fuzz ? step.fuzz : step.soak;
  uint32_t pick = choices.Below(total);
  for (const Weighted& step : kSteps) {
    const uint32_t weight = mix == StepMix::Fuzz ? step.fuzz : step.soak;
    if (pick < weight) return step.kind;
    pick -= weight;
  }
  return Kind::Tick;
}

// The levels a panel supports: WMI reports percentages, so anything else in its list is no level.
// A list of at least kMinLevelList percentages, counted as listed, gives the panel a range of its
// own; fewer leave it at 0 to 100.
struct PanelLevels {
  std::set<int32_t> levels;
  size_t listed = 0;
};

PanelLevels PercentLevels(const SimPanel& panel) {
  PanelLevels percent;
  if (!panel.levels) return percent;
  for (int32_t level : *panel.levels) {
    if (level < 0 || level > kPercentMax) continue;
    percent.levels.insert(level);
    ++percent.listed;
  }
  return percent;
}

size_t HeapBytes(const std::vector<std::string>& lines) {
  // A block carries a header of two words; a short text lives inside the string itself.
  constexpr size_t kBlockOverhead = 2 * sizeof(void*);
  const std::string empty;
  size_t bytes = lines.capacity() * sizeof(std::string) + kBlockOverhead;
  for (const std::string& line : lines) {
    if (line.capacity() > empty.capacity()) bytes += line.capacity() + 1 + kBlockOverhead;
  }
  return bytes;
}

size_t CountNodes(const Assoc& node) {
  size_t count = 1;
  if (const Assoc::Dict* children = node.All()) {
    for (const Assoc::Entry& entry : *children)
      count += CountNodes(*entry.child);
  }
  return count;
}

template <typename T>
std::optional<T> Toggled(Choices& choices, const std::optional<T>& current, T on) {
  return current || choices.OneIn(2) ? std::nullopt : std::optional<T>(on);
}

}  // namespace

// One start of the program: what the program entry creates.
struct StressRun::Program {
  explicit Program(SimPlatform& sim)
      : application(sim.loop), settingsStore(sim.registry, sim.system) {}

  AppState state;
  Application application;
  RegistrySettingsStore settingsStore;
  std::unique_ptr<AppController> controller;
};

StressRun::StressRun(Choices& choices, MachineShape shape, StepMix mix)
    : choices_(choices), mix_(mix) {
  RandomPc pc = RandomMachine(choices_, shape);
  sim_ = std::make_unique<SimPlatform>(pc.machine);
  RandomSettings(choices_, pc, sim_->registry, sim_->crypto, sim_->system);
  step_ = "start-up";
  Launch();
  CheckRunning();
}

// Program is complete only here; the program goes before the platform it runs on (member order).
StressRun::~StressRun() = default;

AppState& StressRun::State() {
  return program_->state;
}

void StressRun::Launch() {
  program_ = std::make_unique<Program>(*sim_);
  program_->state.runState = kRunStarting;
  program_->controller =
      std::make_unique<AppController>(sim_->Seams(), sim_->detector, program_->state,
                                      program_->application, program_->settingsStore);
  program_->controller->brightnessTimer.SetOnTimer([this] { ObservedTick(); });
  program_->controller->Startup();
  ++starts_;
}

void StressRun::Relaunch() {
  program_.reset();
  // A call failure still armed belonged to the process that ended; the new one starts clean.
  for (size_t i = 0; SimFault* fault = UnexpectedFaults(i); ++i)
    *fault = SimFault();
  Launch();
}

void StressRun::Step() {
  ++steps_;
  switch (PickKind(choices_, mix_)) {
    case Kind::Tick:
      step_ = "time to the next tick";
      NextTick();
      break;
    case Kind::Wait: {
      const uint32_t ms = choices_.Between(0, kMaxWaitMs);
      step_ = "wait " + std::to_string(ms) + " ms";
      sim_->loop.Advance(ms);
      break;
    }
    case Kind::Wheel:
      Wheel();
      break;
    case Kind::PointerOff:
      step_ = "pointer off the icon";
      sim_->pointer.MoveTo(0, 0);
      break;
    case Kind::LeftClick:
      LeftClick();
      break;
    case Kind::Menu:
      MenuChoice();
      break;
    case Kind::Option:
      ChangeOption();
      break;
    case Kind::Fault:
      // At a desk, trouble comes and goes: half the time whatever went wrong is over.
      if (mix_ == StepMix::Soak && choices_.OneIn(2)) {
        HealEverything();
      } else {
        SwitchFault();
      }
      break;
    case Kind::EndSession:
      EndSession();
      break;
  }
  if (mix_ == StepMix::Soak) RestartWhenNothingWorks();
  // A tick or a device choice that waits for a device when the program is told to end has the
  // workers' bound to let go; the program must have ended by then.
  for (uint64_t ms = 0; program_->state.runState <= 0 && !program_->application.Terminated() &&
                        ms <= platform::kWorkerStopWaitMs;
       ++ms) {
    sim_->loop.Advance(1);
  }
  if (program_->application.Terminated()) {
    CheckCleanEnd(!sim_->shell.opened.empty());
    Relaunch();
  }
  CheckRunning();
}

void StressRun::NextTick() {
  const uint64_t due = sim_->loop.NextTimerDue();
  const uint64_t now = sim_->loop.TickCount64();
  sim_->loop.Advance(due > now ? due - now : 0);
}

void StressRun::PointerToIcon() {
  const platform::ScreenRect icon =
      sim_->tray.iconRect.value_or(SimNotificationArea::kDefaultIconRect);
  sim_->pointer.MoveTo(icon.left + icon.Width() / 2, icon.top + icon.Height() / 2);
}

void StressRun::Wheel() {
  const int notches = choices_.Pick(kWheelNotches);
  step_ = "wheel " + std::to_string(notches) + " over the icon";
  PointerToIcon();
  sim_->pointer.Wheel(notches);
}

void StressRun::LeftClick() {
  step_ = "left click on the icon";
  PointerToIcon();
  sim_->pointer.ButtonUp(platform::MouseButton::Left);
}

void StressRun::MenuChoice() {
  // The entries end with Settings, Restart and Exit.
  constexpr size_t kEndingEntries = 2;
  step_ = "tray menu";
  sim_->tray.menuChooser = [this](const std::vector<platform::MenuEntry>& entries) {
    const auto count = static_cast<uint32_t>(entries.size());
    uint32_t pick = choices_.Below(count + 1);  // count: the menu is dismissed
    if (mix_ == StepMix::Soak && pick + kEndingEntries >= count && pick < count &&
        !choices_.OneIn(kSoakEndingMenuOdds)) {
      pick = count;
    }
    step_ = pick < count ? "tray menu: " + entries[pick].caption : "tray menu dismissed";
    return std::optional<size_t>(pick);
  };
  PointerToIcon();
  sim_->pointer.ButtonUp(platform::MouseButton::Right);
  sim_->tray.menuChooser = nullptr;
}

void StressRun::RestartWhenNothingWorks() {
  // The entries end with Restart and Exit.
  constexpr size_t kRestartFromEnd = 2;
  if (program_->application.Terminated() || !program_->state.activeKey.empty() ||
      !choices_.OneIn(kSoakNoticesNothingWorksOdds)) {
    return;
  }
  step_ = "tray menu: Restart, as no screen answers";
  sim_->tray.menuChooser = [](const std::vector<platform::MenuEntry>& entries) {
    return std::optional<size_t>(entries.size() - kRestartFromEnd);
  };
  PointerToIcon();
  sim_->pointer.ButtonUp(platform::MouseButton::Right);
  sim_->tray.menuChooser = nullptr;
}

void StressRun::ChangeOption() {
  AppController& controller = *program_->controller;
  ui::CheckBox* boxes[] = {&controller.autostartBox, &controller.syncBox, &controller.trackBox,
                           &controller.modelNamesBox, &controller.hideInactiveBox};
  ui::ComboBox* lists[] = {&controller.stepList, &controller.languageList, &controller.fontList};
  switch (PickOf<OptionChange>(choices_)) {
    case OptionChange::Box: {
      ui::CheckBox* box = choices_.Pick(boxes);
      step_ = "toggle " + box->Name();
      box->UserToggle();
      break;
    }
    case OptionChange::List: {
      ui::ComboBox* list = choices_.Pick(lists);
      const auto index =
          static_cast<int>(choices_.Below(static_cast<uint32_t>(list->Items().size())));
      step_ = "select " + std::to_string(index) + " in " + list->Name();
      list->UserSelect(index);
      break;
    }
    case OptionChange::ColourText: {
      const char* text = choices_.Pick(kColorTexts);
      step_ = std::string("type colour \"") + text + "\"";
      controller.colorEdit.SetText(text);
      break;
    }
    case OptionChange::ColourDialog:
      step_ = "colour dialog";
      sim_->colorDialog.answer =
          choices_.OneIn(2) ? std::nullopt : std::optional<int32_t>(choices_.Pick(kPickedColors));
      controller.colorButton.UserClick();
      break;
    case OptionChange::Window:
    case OptionChange::Count:
      step_ = "settings window shown and closed";
      controller.OnSettingsChosen();
      controller.window.Close();
      break;
  }
}

void StressRun::SwitchFault() {
  std::vector<SimPhysicalMonitor*> monitors;
  for (SimDesktopMonitor& desktop : sim_->machine.desktop) {
    for (SimPhysicalMonitor& physical : desktop.physical)
      monitors.push_back(&physical);
  }
  switch (PickOf<FaultTarget>(choices_)) {
    case FaultTarget::Monitor:
      if (!monitors.empty()) {
        MonitorFault(*monitors[choices_.Below(static_cast<uint32_t>(monitors.size()))]);
        return;
      }
      break;
    case FaultTarget::Panel:
      if (!sim_->machine.panels.empty()) {
        PanelFault(sim_->machine
                       .panels[choices_.Below(static_cast<uint32_t>(sim_->machine.panels.size()))]);
        return;
      }
      break;
    case FaultTarget::Machine:
    case FaultTarget::Count:
      break;
  }
  MachineFault();
}

void StressRun::HealEverything() {
  step_ = "every device works again";
  for (SimDesktopMonitor& desktop : sim_->machine.desktop) {
    for (SimPhysicalMonitor& monitor : desktop.physical) {
      monitor.unplugged = monitor.ignoreSet = false;
      monitor.setBrightnessError = 0;
      // A panel's own desktop entry, without a range, never answers DDC/CI reads.
      if (monitor.maximum != 0) monitor.getBrightnessError = 0;
      monitor.getBrightnessFailures = 0;
    }
  }
  for (SimPanel& panel : sim_->machine.panels) {
    panel.unplugged = false;
    panel.setResult.reset();
    panel.invokeError.reset();
  }
  SimMachine& machine = sim_->machine;
  machine.wmiServiceRunning = true;
  machine.connectError.reset();
  machine.connectFailure.reset();
  machine.queryErrors.clear();
}

void StressRun::MonitorFault(SimPhysicalMonitor& monitor) {
  constexpr uint32_t kMaxLatencyMs = 300;
  constexpr uint32_t kMaxCallMs = 120;
  constexpr uint32_t kMaxFailingReads = 20;
  step_ = "monitor " + std::to_string(monitor.handle) + ": ";
  switch (PickOf<MonitorTrouble>(choices_)) {
    case MonitorTrouble::Unplug:
      monitor.unplugged = !monitor.unplugged;
      step_ += monitor.unplugged ? "unplugged" : "plugged in";
      break;
    case MonitorTrouble::ReadsFail:
      monitor.getBrightnessFailures = 0;
      monitor.getBrightnessError = monitor.getBrightnessError ? 0 : choices_.Pick(kDdcErrors);
      step_ += "reads fail: " + std::to_string(monitor.getBrightnessError);
      break;
    case MonitorTrouble::NextReadsFail:
      monitor.getBrightnessError = 0;
      monitor.getBrightnessFailures = choices_.Between(1, kMaxFailingReads);
      step_ += "next reads fail: " + std::to_string(monitor.getBrightnessFailures);
      break;
    case MonitorTrouble::WritesFail:
      monitor.setBrightnessError = monitor.setBrightnessError ? 0 : choices_.Pick(kDdcErrors);
      step_ += "writes fail: " + std::to_string(monitor.setBrightnessError);
      break;
    case MonitorTrouble::IgnoreWrites:
      monitor.ignoreSet = !monitor.ignoreSet;
      step_ += monitor.ignoreSet ? "ignores writes" : "takes writes";
      break;
    case MonitorTrouble::Lag:
      monitor.latencyMs = choices_.Between(0, kMaxLatencyMs);
      monitor.callMs = {choices_.Between(0, kMaxCallMs), choices_.Between(0, kMaxCallMs)};
      step_ += "lags " + std::to_string(monitor.latencyMs) + " ms";
      break;
    case MonitorTrouble::Buttons:
    case MonitorTrouble::Count:
      // The monitor's own buttons.
      if (monitor.minimum <= monitor.maximum) {
        monitor.current = choices_.Between(monitor.minimum, monitor.maximum);
        step_ += "buttons set " + std::to_string(monitor.current);
      }
      break;
  }
}

void StressRun::PanelFault(SimPanel& panel) {
  constexpr uint32_t kMaxLatencyMs = 300;
  constexpr uint32_t kMaxCallMs = 150;
  constexpr int32_t kRefused = 1;
  step_ = "panel " + panel.instanceName + ": ";
  switch (PickOf<PanelTrouble>(choices_)) {
    case PanelTrouble::Unplug:
      panel.unplugged = !panel.unplugged;
      step_ += panel.unplugged ? "gone from WMI" : "back in WMI";
      break;
    case PanelTrouble::RefuseWrites:
      panel.setResult = Toggled(choices_, panel.setResult, kRefused);
      step_ += panel.setResult ? "refuses writes" : "takes writes";
      break;
    case PanelTrouble::MethodThrows:
      panel.invokeError = Toggled(choices_, panel.invokeError, std::string("Generic failure "));
      step_ += panel.invokeError ? "method throws" : "method works";
      break;
    case PanelTrouble::Lag:
      panel.latencyMs = choices_.Between(0, kMaxLatencyMs);
      panel.callMs = {choices_.Between(0, kMaxCallMs), choices_.Between(0, kMaxCallMs)};
      step_ += "lags " + std::to_string(panel.latencyMs) + " ms";
      break;
    case PanelTrouble::Keys:
    case PanelTrouble::Count:
      // The laptop's brightness keys.
      panel.brightness =
          panel.levels && !panel.levels->empty()
              ? (*panel.levels)[choices_.Below(static_cast<uint32_t>(panel.levels->size()))]
              : static_cast<int32_t>(choices_.Between(0, kPercentMax));
      step_ += "keys set " + std::to_string(panel.brightness);
      break;
  }
}

SimFault* StressRun::UnexpectedFaults(size_t index) {
  SimFault* faults[] = {&sim_->monitors.fault, &sim_->registry.fault, &sim_->text.fault};
  return index < std::size(faults) ? faults[index] : nullptr;
}

bool StressRun::UnexpectedFaultArmed() {
  for (size_t i = 0; SimFault* fault = UnexpectedFaults(i); ++i) {
    if (fault->Armed()) return true;
  }
  return false;
}

void StressRun::MachineFault() {
  SimMachine& machine = sim_->machine;
  // Faults of the WMI service; and, only when a fuzzer asks for it, a system call that fails in a
  // way no caller expects (out of resources, a broken component). The soak's desk has the faults
  // of devices.
  const auto kinds = static_cast<uint32_t>(mix_ == StepMix::Fuzz ? MachineTrouble::Count
                                                                 : MachineTrouble::CallThrows);
  switch (static_cast<MachineTrouble>(choices_.Below(kinds))) {
    case MachineTrouble::ServiceStops:
      machine.wmiServiceRunning = !machine.wmiServiceRunning;
      step_ = machine.wmiServiceRunning ? "WMI service started" : "WMI service stopped";
      break;
    case MachineTrouble::ConnectRefused:
      machine.connectError = Toggled(choices_, machine.connectError, std::string("Access denied "));
      step_ = machine.connectError ? "WMI refuses connections" : "WMI connects";
      break;
    case MachineTrouble::QueryFails:
      if (machine.queryErrors.erase("WmiMonitorBrightness") == 0)
        machine.queryErrors["WmiMonitorBrightness"] = "Quota violation ";
      step_ = "WMI brightness queries fail: " +
              std::to_string(machine.queryErrors.contains("WmiMonitorBrightness"));
      break;
    case MachineTrouble::LocatorMissing:
      machine.connectFailure =
          Toggled(choices_, machine.connectFailure, std::string("Class not registered"));
      step_ = machine.connectFailure ? "WMI locator missing" : "WMI locator back";
      break;
    case MachineTrouble::CallThrows:
    case MachineTrouble::Count: {
      const uint32_t which = choices_.Below(kUnexpectedFaultSeams);
      UnexpectedFaults(which)->ThrowOnNextCall("unexpected failure");
      step_ = "the next call of seam " + std::to_string(which) + " throws";
      break;
    }
  }
}

void StressRun::EndSession() {
  step_ = "end of the session";
  program_->controller->OnSessionEnding();
  program_->controller->window.Close();
}

void StressRun::ObservedTick() {
  const TickBefore before = BeforeTick();
  BrightnessLoop& loop = program_->controller->Loop();
  loop.OnBrightnessTick();
  // The tick goes on as its device calls end; it is judged once it has ended.
  for (uint64_t ms = 0; loop.Ticking() && ms < kTickSettleLimitMs; ++ms)
    sim_->loop.Advance(1);
  ++ticks_;
  if (before.works) CheckTick(before);
}

StressRun::TickBefore StressRun::BeforeTick() {
  AppState& state = program_->state;
  TickBefore before;
  before.works = state.runState > kRunStarting && state.HasDevices() && !state.activeKey.empty() &&
                 state.Devices()[state.activeKey]["active"].Val().ToBool();
  if (!before.works) return before;
  before.mayTrack =
      program_->controller->trackBox.Checked() &&
      state.Devices()[state.activeKey]["internal"].Val().ToBool() &&
      std::ranges::find(kTrackingCounters, state.trackCounter) != std::end(kTrackingCounters);
  before.mayEscape = sim_->machine.connectFailure.has_value() || UnexpectedFaultArmed();
  Assoc& devices = state.Devices();
  for (const Variant& key : devices.Keys()) {
    Assoc& device = devices[key];
    before.devices[key.ToString()] = {device["number"].Val().ToInt(),
                                      device["active"].Val().ToBool(),
                                      device["errors"].Val().ToInt()};
  }
  return before;
}

void StressRun::CheckTick(const TickBefore& before) {
  ++workingTicks_;
  AppState& state = program_->state;
  if (!state.store) {
    Violation("the tree is gone after a tick");
    return;
  }
  const bool failed = !program_->controller->Loop().LastTickConfirmed();
  Assoc& devices = state.Devices();
  for (const auto& [key, was] : before.devices) {
    if (!was.active) continue;
    Assoc& device = devices[key];
    const bool active = device["active"].Val().ToBool();
    const int errors = device["errors"].Val().ToInt();
    const std::string name = "device #" + std::to_string(was.number);
    if (errors != 0 && errors != was.errors && errors != was.errors + 1) {
      Violation(name + " went from " + std::to_string(was.errors) + " to " +
                std::to_string(errors) + " errors in one tick");
    }
    if (errors == was.errors + 1 && !failed && !before.mayTrack)
      Violation(name + " counted a failure in a tick that succeeded");
    if (!active && (!failed || errors <= kMaxDeviceErrors)) {
      Violation(name + " was disabled after " + std::to_string(errors) + " failed attempts" +
                (failed ? "" : " by a tick that succeeded"));
    }
    if (active && failed && !before.mayEscape && errors > kMaxDeviceErrors)
      Violation(name + " is still active after " + std::to_string(errors) + " failed attempts");
  }
}

void StressRun::CheckRunning() {
  CheckWrites();
  AppState& state = program_->state;
  AppController& controller = *program_->controller;
  if (state.runState <= 0) {
    Violation("the program is closing but did not end");
  } else {
    // The loop sleeps only when nothing is left to send or confirm.
    if (!controller.brightnessTimer.Enabled() && !controller.Loop().Ticking() &&
        controller.Loop().HasWork()) {
      Violation("the brightness loop sleeps with work left");
    }
    // A device choice mutes the program while it reads the chosen device.
    if (state.runState <= kRunStarting && !controller.Menu().Choosing())
      Violation("the program is stuck at starting");
  }
  // Between messages a tick or a device choice may wait for a device; nothing else keeps the mark.
  if (state.tickInProgress && !controller.Loop().Ticking() && !controller.Menu().Choosing())
    Violation("a tick is still marked busy with nothing waiting for a device");
  if (!state.activeKey.empty() && !(state.HasDevices() && state.Devices().IsSet(state.activeKey) &&
                                    state.Devices()[state.activeKey]["active"].Val().ToBool())) {
    Violation("the active device is not an active device");
  }
  if (state.mouseHook != 0 && !sim_->mouseHook.IsInstalled(state.mouseHook))
    Violation("the program holds a mouse hook the system does not have");
  if (sim_->mouseHook.InstalledCount() > 1) Violation("more than one mouse hook is installed");
  ForgetRecords();
}

void StressRun::CheckWrites() {
  for (const DdcSetCall& call : sim_->monitors.SetCalls()) {
    for (const SimDesktopMonitor& desktop : sim_->machine.desktop) {
      for (const SimPhysicalMonitor& physical : desktop.physical) {
        if (physical.handle == call.handle &&
            (call.brightness < physical.minimum || call.brightness > physical.maximum)) {
          Violation("monitor " + std::to_string(call.handle) + " was sent " +
                    std::to_string(call.brightness) + " outside " +
                    std::to_string(physical.minimum) + " to " + std::to_string(physical.maximum));
        }
      }
    }
  }
  for (const WmiSetCall& call : sim_->wmi.SetCalls()) {
    for (const SimPanel& panel : sim_->machine.panels) {
      if (panel.instanceName != call.instanceName) continue;
      const PanelLevels percent = PercentLevels(panel);
      const bool listed = percent.listed >= kMinLevelList;
      const bool fits = listed ? percent.levels.contains(call.brightness)
                               : call.brightness >= 0 && call.brightness <= kPercentMax;
      if (!fits) {
        Violation("panel " + panel.instanceName + " was sent " + std::to_string(call.brightness) +
                  (listed ? ", none of its levels" : ", outside 0 to 100"));
      }
    }
  }
}

void StressRun::CheckCleanEnd(bool restarted) {
  AppState& state = program_->state;
  const std::string how = restarted ? "after Restart: " : "after the end: ";
  if (restarted && sim_->shell.opened.back() != sim_->system.ExecutablePath())
    Violation(how + "the new instance was not started from the program's own file");
  if (state.store) Violation(how + "the tree was not freed");
  if (sim_->tray.IconShown()) Violation(how + "the tray icon is still shown");
  if (!sim_->shell.registeredFonts.empty()) Violation(how + "the icon font is still registered");
  if (state.mouseHook != 0 || sim_->mouseHook.InstalledCount() != 0)
    Violation(how + "a mouse hook is still installed");
  CheckWrites();
  ForgetRecords();
  sim_->loop.Advance(kAfterEndMs);
  if (!sim_->monitors.SetCalls().empty() || !sim_->wmi.Queries().empty())
    Violation(how + "devices were used after the program ended");
  if (sim_->loop.PendingTimers() != 0) Violation(how + "a timer is still armed");
}

void StressRun::Violation(std::string_view what) {
  ++violationCount_;
  if (violations_.size() < kKeptViolations) {
    violations_.push_back("step " + std::to_string(steps_) + " (" + step_ +
                          "): " + std::string(what));
  }
}

void StressRun::ForgetRecords() {
  sim_->monitors.ClearCalls();
  sim_->wmi.ClearCalls();
  sim_->tray.ClearCalls();
  sim_->mouseHook.ClearPassedOn();
  sim_->registry.ClearAccesses();
  sim_->colorDialog.shownWith.clear();
  sim_->shell.opened.clear();
}

Footprint StressRun::Measure() const {
  const AppState& state = program_->state;
  const ServiceLog& log = program_->controller->ServiceLogger();
  Footprint footprint;
  footprint.storeNodes = state.store ? CountNodes(*state.store) : 0;
  footprint.menuItems = program_->controller->trayMenu.Items().size();
  footprint.pendingTimers = sim_->loop.PendingTimers();
  footprint.logEntries = log.Entries().size();
  footprint.logHeapBytes =
      HeapBytes(log.Entries()) + HeapBytes(program_->controller->serviceLog.Lines());
  return footprint;
}

}  // namespace dimwell::sim
