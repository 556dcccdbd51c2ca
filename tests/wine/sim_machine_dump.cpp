// Starts the program on the simulated platform with the machine of a machine file and prints the
// dump of its device table as start-up writes it to the service log, for comparison with the
// dump the Windows program writes on the same machine under Wine.
//
//   sim-machine-dump MACHINE_FILE [OPTION...]
//
// Each OPTION names a settings flag ("model", "track", "sync", ...) that is set before start-up.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "app/controller.h"
#include "platform/sim/sim_platform.h"
#include "windows/settings_registry_store.h"
#include "wine/machine_file.h"

namespace {

constexpr std::string_view kDumpEntry = "] Dump:";
// A flag is set by its presence; the program writes "1".
constexpr std::string_view kFlagValue = "1";

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s MACHINE_FILE [OPTION...]\n", argv[0]);
    return 2;
  }
  std::ifstream file(argv[1], std::ios::binary);
  if (!file) {
    std::fprintf(stderr, "cannot read %s\n", argv[1]);
    return 1;
  }
  std::ostringstream text;
  text << file.rdbuf();
  try {
    dimwell::sim::SimPlatform sim(dimwell::wine_test::ParseMachine(text.str()));
    for (int i = 2; i < argc; ++i)
      sim.registry.SetText(dimwell::kSettingsKey, argv[i], kFlagValue);
    dimwell::AppState state;
    dimwell::Application application{sim.loop};
    dimwell::RegistrySettingsStore settingsStore(sim.registry, sim.system);
    dimwell::AppController controller(sim.Seams(), sim.detector, state, application, settingsStore);
    controller.Startup();
    for (const std::string& entry : controller.ServiceLogger().Entries()) {
      if (const size_t dump = entry.find(kDumpEntry); dump != std::string::npos) {
        std::printf("%s\n", entry.c_str());
        return 0;
      }
    }
    std::fprintf(stderr, "start-up wrote no dump\n");
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s\n", error.what());
  }
  return 1;
}
