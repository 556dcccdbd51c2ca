#include "devices/device_record.h"

namespace dimwell {

const Variant& DeviceRecord::Field(const char* name) const {
  static const Variant kUnset;
  return node_->IsSet(name) ? (*node_)[name].Val() : kUnset;
}

std::vector<int32_t> DeviceRecord::SupportedLevels() const {
  std::vector<int32_t> levels;
  if (!HasSupportedLevels()) return levels;
  for (const Variant& key : (*node_)[kLevel].iAscKeys())
    levels.push_back(key.ToInt());
  return levels;
}

std::optional<DeviceRecord> FindDevice(const AppState& state, const std::string& key) {
  if (key.empty() || !state.HasDevices()) return std::nullopt;
  TAssoc& devices = (*state.Store)["devices"];
  if (!devices.IsSet(key)) return std::nullopt;
  return DeviceRecord(devices[key]);
}

std::optional<DeviceRecord> ActiveDevice(const AppState& state) {
  return FindDevice(state, state.ActMon);
}

std::optional<DeviceRecord> UsableActiveDevice(const AppState& state) {
  std::optional<DeviceRecord> device = ActiveDevice(state);
  if (device && !device->Active()) device.reset();
  return device;
}

}  // namespace dimwell
