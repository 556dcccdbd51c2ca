/*
 * Reconciles the device table with a fresh discovery in two passes. The first walks the found
 * screens in discovery order and adds or refreshes their records; the second marks as absent the
 * records the discovery did not find.
 */
#include "devices/screen_roster.h"

#include <algorithm>
#include <cstdint>
#include <map>

#include "devices/device_record.h"

namespace dimwell {
namespace {

// Keys by number, for the lists of changes in the order the user counts the screens.
std::vector<std::string> InNumberOrder(Assoc& devices, const std::vector<std::string>& keys) {
  // A multimap, so that two records with an equal number both stay in the list.
  std::multimap<int32_t, std::string> byNumber;
  for (const std::string& key : keys)
    byNumber.emplace(DeviceRecord(devices[key]).Number(), key);
  std::vector<std::string> ordered;
  for (auto& [number, key] : byNumber)
    ordered.push_back(key);
  return ordered;
}

// Absent records count too, so their numbers are not given away. An empty table gives 0, which
// makes the first number 1.
int32_t HighestNumber(Assoc& devices) {
  int32_t highest = 0;
  for (const Variant& key : devices.Keys())
    highest = std::max(highest, DeviceRecord(devices[key]).Number());
  return highest;
}

}  // namespace

RosterChanges MergeFoundScreens(Assoc& devices, const Assoc& found) {
  RosterChanges changes;
  int32_t nextNumber = HighestNumber(devices) + 1;
  // Numbered in the discovery's own order, as at start-up.
  std::multimap<int32_t, const Assoc::Entry*> foundInOrder;
  if (found.All()) {
    for (const Assoc::Entry& entry : *found.All())
      foundInOrder.emplace(DeviceRecord(*entry.child).Number(), &entry);
  }
  for (const auto& [foundNumber, entry] : foundInOrder) {
    Assoc* known = devices.Child(entry->keyText);
    if (known == nullptr) {
      DeviceRecord added(devices[entry->key]);
      devices[entry->key].CopyFrom(*entry->child);
      // Set after the copy, which brings the discovery's own number: with 3 as the highest known,
      // a screen found as 1 becomes 4.
      added.SetNumber(nextNumber++);
      changes.arrived.push_back(entry->keyText);
      continue;
    }
    DeviceRecord record(*known);
    // These four are read before CopyFrom brings in the discovery's values.
    const bool wasAbsent = record.Absent();
    const bool wasDisabled = !wasAbsent && !record.Active();
    const int32_t number = record.Number();
    const std::string name = record.Name();
    known->CopyFrom(*entry->child);
    record.SetNumber(number);
    record.SetName(name);
    if (wasAbsent) {
      changes.returned.push_back(entry->keyText);
    } else if (wasDisabled && record.Active()) {
      changes.enabled.push_back(entry->keyText);
    }
  }
  for (const Variant& key : devices.Keys()) {
    DeviceRecord record(devices[key]);
    // A screen already absent is skipped, so it is listed as gone only once.
    if (record.Absent() || found.Child(key.ToString()) != nullptr) continue;
    record.SetAbsent(true);
    record.SetActive(false);
    changes.gone.push_back(key.ToString());
  }
  changes.gone = InNumberOrder(devices, changes.gone);
  return changes;
}

}  // namespace dimwell
