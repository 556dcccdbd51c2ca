#include "bench_program.h"

#include <string_view>

#include "settings/settings_store.h"

namespace dimwell::bench {
namespace {

// On/off settings are flags by presence: the value exists with an empty text.
void SetFlag(sim::SimRegistry& registry, std::string_view name, bool on) {
  if (on) registry.SetText(kSettingsKey, name, "");
}

}  // namespace

BenchProgram::BenchProgram(sim::SimMachine machine, ProgramOptions options)
    : sim(std::move(machine)) {
  SetFlag(sim.registry, "sync", options.sync);
  SetFlag(sim.registry, "track", options.track);
  SetFlag(sim.registry, "model", options.model);
  controller = std::make_unique<TController>(sim.Seams(), sim.detector, state, application);
  // The settings window's boxes are what the program reads while it acts.
  controller->CheckBox2.SetChecked(options.sync);
  controller->CheckBox3.SetChecked(options.track);
  controller->CheckBox4.SetChecked(options.model);
}

bool BenchProgram::TargetConfirmed() {
  if (!state.HasDevices() || state.ActMon.empty()) return false;
  const int recorded = state.Devices()[state.ActMon]["brightness"].Val().ToInt();
  const bool propagated = !controller->CheckBox2.Checked() || state.ActiveCount == 0 ||
                          state.AppliedValue == state.CurValue;
  return recorded == state.CurValue && propagated;
}

}  // namespace dimwell::bench
