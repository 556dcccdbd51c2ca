#include "devices/device_record.h"

#include <algorithm>

namespace dimwell {

const Variant& DeviceRecord::Field(const char* name) const {
  static const Variant kUnset;
  const TAssoc* field = node_->Child(name);
  return field ? field->Val() : kUnset;
}

std::vector<int32_t> DeviceRecord::SupportedLevels() const {
  std::vector<int32_t> levels;
  const TAssoc* list = node_->Child(kLevel);
  if (!list || !list->All()) return levels;
  // Read on every wheel notch over a display: straight from the keys, sorted once.
  levels.reserve(list->All()->size());
  for (const TAssoc::Entry& entry : *list->All())
    levels.push_back(entry.key.ToInt());
  std::ranges::sort(levels);
  return levels;
}

DeviceRecord FindOrAddScreen(TAssoc& devices, const std::string& key, const std::string& name) {
  if (TAssoc* found = devices.Child(key)) return DeviceRecord(*found);
  DeviceRecord created(devices.ChildOrNew(key));
  created.SetNumber(devices.Count());
  created.SetErrors(0);
  created.SetName(name);
  return created;
}

std::optional<DeviceRecord> FindDevice(const AppState& state, const std::string& key) {
  if (key.empty() || !state.Store) return std::nullopt;
  const TAssoc* devices = state.Store->Child("devices");
  TAssoc* record = devices ? devices->Child(key) : nullptr;
  if (!record) return std::nullopt;
  return DeviceRecord(*record);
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
