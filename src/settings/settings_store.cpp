#include "settings/settings_store.h"

#include "core/utils.h"

namespace dimwell {

uint32_t RegistryReadAccess(platform::SystemInfo& system) {
  return platform::kKeyRead | (IsWin64(system) ? platform::kKeyWow64_64Key : 0);
}

uint32_t RegistryWriteAccess(platform::SystemInfo& system) {
  return platform::kKeyWrite | (IsWin64(system) ? platform::kKeyWow64_64Key : 0);
}

void SaveActMon(const Context& ctx) {
  if (ctx.state.RunState <= 0 || !ctx.state.Store) return;
  auto key =
      ctx.platform.registry.OpenKey(kSettingsKey, RegistryWriteAccess(ctx.platform.system), true);
  if (!key || !key->WriteText("actmon", ctx.state.ActMon)) {
    ctx.log.Write("] ERROR! Writing the actmon value to the registry failed.");
  }
}

}  // namespace dimwell
