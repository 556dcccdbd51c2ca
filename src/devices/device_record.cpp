/*
 * Finds records in the device tree and reads their fields. UsableActiveDevice filters
 * ActiveDevice, which looks up the state's active key through FindDevice; these answer nullopt on
 * a miss, while FindOrAddScreen creates the record.
 */
#include "devices/device_record.h"

#include <algorithm>

namespace dimwell {

const Variant& DeviceRecord::Field(const char* name) const {
  // Static, so the reference returned for a missing field stays valid after the call.
  static const Variant kUnset;
  const Assoc* field = node_->Child(name);
  return field ? field->Val() : kUnset;
}

std::vector<int32_t> DeviceRecord::SupportedLevels() const {
  std::vector<int32_t> levels;
  const Assoc* list = node_->Child(kLevel);
  if (!list || !list->All()) return levels;
  // Read on every wheel notch over a display: straight from the keys, sorted once.
  levels.reserve(list->All()->size());
  // The levels are the entries' keys; their values are not read.
  for (const Assoc::Entry& entry : *list->All())
    levels.push_back(entry.key.ToInt());
  std::ranges::sort(levels);
  return levels;
}

DeviceRecord FindOrAddScreen(Assoc& devices, const std::string& key, const std::string& name) {
  // A known key keeps its number, error count and name; `name` is then ignored.
  if (Assoc* found = devices.Child(key)) return DeviceRecord(*found);
  DeviceRecord created(devices.ChildOrNew(key));
  created.SetNumber(devices.Count());
  created.SetErrors(0);
  created.SetName(name);
  return created;
}

std::optional<DeviceRecord> FindDevice(const AppState& state, const std::string& key) {
  if (key.empty() || !state.store) return std::nullopt;
  const Assoc* devices = state.store->Child("devices");
  Assoc* record = devices ? devices->Child(key) : nullptr;
  if (!record) return std::nullopt;
  return DeviceRecord(*record);
}

std::optional<DeviceRecord> ActiveDevice(const AppState& state) {
  return FindDevice(state, state.activeKey);
}

std::optional<DeviceRecord> UsableActiveDevice(const AppState& state) {
  std::optional<DeviceRecord> device = ActiveDevice(state);
  // An inactive device is answered like a missing one.
  if (device && !device->Active()) device.reset();
  return device;
}

}  // namespace dimwell
