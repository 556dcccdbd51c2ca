/*
 * Stores the option flags in the simulated registry, builds the controller over it, and later
 * judges from the shared state whether the target has arrived.
 */
#include "bench_program.h"

#include <string_view>

#include "windows/settings_registry_store.h"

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
  // Created in the body rather than the initialiser list, so the flags are already stored.
  controller =
      std::make_unique<AppController>(sim.Seams(), sim.detector, state, application, settingsStore);
}

bool BenchProgram::TargetConfirmed() {
  if (!state.HasDevices() || state.activeKey.empty()) return false;
  const int recorded = state.Devices()[state.activeKey]["brightness"].Val().ToInt();
  // Without synchronisation or followers, syncedValue is ignored. With two followers, target 60
  // and recorded 60 but syncedValue 55, the result is false.
  const bool propagated = !controller->CurrentSettings().sync || state.followerCount == 0 ||
                          state.syncedValue == state.activeTarget;
  return recorded == state.activeTarget && propagated;
}

}  // namespace dimwell::bench
