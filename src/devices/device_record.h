// A typed view of one device record of the device table.
//
// The record stays a node of the tree: the view reads and writes its fields there, so the dump of
// The store shows exactly the fields the program wrote, with the variant types it wrote them with.
// Reading a field that was never written gives the empty value (0, false, the empty text) and,
// unlike the tree's own indexer, does not create it: a misspelt or missing field must not turn up
// in the dump as an empty node. "pnp", "levels", "vcp" and the platform's own facts are written for
// the dump alone: nothing reads them, so they have no getter.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/app_state.h"
#include "core/assoc.h"
#include "devices/screen.h"

namespace dimwell {

// A screen's range of brightness values, in its own unit.
struct ValueRange {
  int32_t min = 0;
  int32_t max = 0;
};

class DeviceRecord {
 public:
  explicit DeviceRecord(Assoc& node) : node_(&node) {}

  // The path that identifies the screen on its platform.
  void SetIdentityPath(const std::string& path) { Set("pnp", path); }
  // Position in discovery order, shown as the menu item number and in "Device #" log lines.
  int32_t Number() const { return Field("number").ToInt(); }
  void SetNumber(int32_t number) { Set("number", number); }
  std::string Name() const { return Field("name").ToString(); }
  void SetName(const std::string& name) { Set("name", name); }
  // Stored as "internal": true for a built-in panel.
  ScreenKind Kind() const {
    return Field("internal").ToBool() ? ScreenKind::BuiltInPanel : ScreenKind::ExternalMonitor;
  }
  void SetKind(ScreenKind kind) { Set("internal", kind == ScreenKind::BuiltInPanel); }
  // The device can be controlled.
  bool Active() const { return Field("active").ToBool(); }
  void SetActive(bool active) { Set("active", active); }
  // The screen was not found again by the last discovery: unplugged, switched off, undocked. Only
  // such a record carries the field, so that the records of the screens at hand read as before.
  bool Absent() const { return Field(kAbsent).ToBool(); }
  void SetAbsent(bool absent) {
    if (absent) {
      Set(kAbsent, true);
    } else {
      node_->Remove(kAbsent);
    }
  }
  // Failed set attempts since the last success.
  int32_t Errors() const { return Field("errors").ToInt(); }
  void SetErrors(int32_t errors) { Set("errors", errors); }
  // Last known brightness, in the device's own unit.
  bool HasBrightness() const { return node_->Child("brightness") != nullptr; }
  int32_t Brightness() const { return Field("brightness").ToInt(); }
  void SetBrightness(int32_t brightness) { Set("brightness", brightness); }
  int32_t Min() const { return Field("min").ToInt(); }
  void SetMin(int32_t minimum) { Set("min", minimum); }
  int32_t Max() const { return Field("max").ToInt(); }
  void SetMax(int32_t maximum) { Set("max", maximum); }
  // "min" and "max" together, for the paths that would read both more than once.
  ValueRange Range() const { return {Min(), Max()}; }
  // The level list as the panel reported it, joined by bars.
  void SetLevels(const std::string& levels) { Set("levels", levels); }
  // The supported levels of a panel with a level list of its own (the subtree "level").
  bool HasSupportedLevels() const { return node_->Child(kLevel) != nullptr; }
  std::vector<int32_t> SupportedLevels() const;  // ascending; empty without a level list
  void AddSupportedLevel(int32_t level) { (*node_)[kLevel][level] = std::string(); }
  // Physical monitor handle of a monitor.
  uint32_t MonId() const { return Field("monid").ToUInt32(); }
  void SetMonId(uint32_t monId) { Set("monid", monId); }
  // Raw capabilities string of a monitor.
  void SetVcp(const std::string& vcp) { Set("vcp", vcp); }
  // A fact of the platform's own about where the screen is and how it is reached (a connector, a
  // bus), written for the dump alone under a name the platform chooses, which none of the fields
  // above may use.
  void SetPlatformFact(const char* name, const Variant& value) { Set(name, value); }

 private:
  static constexpr const char* kLevel = "level";
  static constexpr const char* kAbsent = "absent";

  const Variant& Field(const char* name) const;
  // The brightness loop writes a field that exists on every tick: found by its text, it needs no
  // key variant built and converted back to text as the indexer does.
  void Set(const char* name, const Variant& value) { node_->ChildOrNew(name) = value; }

  Assoc* node_;  // a view: the device table owns the record
};

// The record of the screen `key`. A screen found for the first time gets the next number, no errors
// and `name`; a record an earlier step made keeps its number, error count and name.
DeviceRecord FindOrAddScreen(Assoc& devices, const std::string& key, const std::string& name);
// The record under this key; empty when the key is empty or names no record. Never creates one.
std::optional<DeviceRecord> FindDevice(const AppState& state, const std::string& key);
// The record of the active device (activeKey), as FindDevice.
std::optional<DeviceRecord> ActiveDevice(const AppState& state);
// The active device only while it can be controlled: chosen, existing and "active".
std::optional<DeviceRecord> UsableActiveDevice(const AppState& state);

}  // namespace dimwell
