/*
 * Checks DeviceRecord, a typed view that reads and writes the fields of an Assoc node, and the
 * lookup of the active device in AppState. A record keeps no copy: what a setter writes is found
 * in the node, and what the node holds comes back through the getters. The tests therefore work on
 * both sides, calling the record and inspecting the tree. Indexing an Assoc can create the entry,
 * so counts and dumps are compared to prove that reading adds nothing.
 */
#include "devices/device_record.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "support/ordinal_locale.h"

namespace dimwell {
namespace {

using ::testing::ElementsAre;

// Needed for the dumps that are compared before and after a lookup.
const test::OrdinalLocale kOrdinal;

// Every getter, with the text of what it read.
const std::vector<std::pair<std::string, std::function<std::string(const DeviceRecord&)>>>
    kGetters = {
        {"number", [](const DeviceRecord& r) { return std::to_string(r.Number()); }},
        {"name", [](const DeviceRecord& r) { return r.Name(); }},
        {"internal",
         [](const DeviceRecord& r) {
           // The kind is turned into 1 or 0 so that it fits the common text form; a node without
           // the field must give 0, that is, not the built-in panel.
           return std::to_string(r.Kind() == ScreenKind::BuiltInPanel);
         }},
        {"active", [](const DeviceRecord& r) { return std::to_string(r.Active()); }},
        {"errors", [](const DeviceRecord& r) { return std::to_string(r.Errors()); }},
        {"brightness", [](const DeviceRecord& r) { return std::to_string(r.Brightness()); }},
        {"min", [](const DeviceRecord& r) { return std::to_string(r.Min()); }},
        {"max", [](const DeviceRecord& r) { return std::to_string(r.Max()); }},
        {"monid", [](const DeviceRecord& r) { return std::to_string(r.MonId()); }},
};

TEST(DeviceRecordTest, ReadingFieldsThatWereNeverWrittenGivesEmptyValuesAndCreatesNoField) {
  Assoc node;
  const DeviceRecord record(node);
  for (const auto& [field, get] : kGetters) {
    const std::string read = get(record);
    // Text getters give an empty string, numbers and flags give 0, and either passes.
    EXPECT_TRUE(read.empty() || read == "0") << field << " read " << read;
  }
  // Brightness() gives 0 for an unwritten field, so this is the way to tell it from a stored 0.
  EXPECT_FALSE(record.HasBrightness());
  EXPECT_FALSE(record.HasSupportedLevels());
  EXPECT_TRUE(record.SupportedLevels().empty());
  // The dump of the device table shows only what discovery wrote.
  EXPECT_EQ(node.Count(), 0);
}

TEST(DeviceRecordTest, EachFieldIsStoredUnderItsNameWithTheTypeTheDumpShows) {
  struct Case {
    std::string field;
    std::function<void(DeviceRecord&)> set;
    uint16_t type;
    std::string text;
  };
  // The type is listed beside the text because the text alone cannot tell the integer 3 from the
  // string "3". For monid, 0xFFFF0101 is 4294902017; held as a signed integer it would show as
  // -65279.
  const Case cases[] = {
      {"pnp", [](DeviceRecord& r) { r.SetIdentityPath("DISPLAY\\ABC\\UID1"); }, varUString,
       "DISPLAY\\ABC\\UID1"},
      {"number", [](DeviceRecord& r) { r.SetNumber(3); }, varInteger, "3"},
      {"name", [](DeviceRecord& r) { r.SetName("SDC 4141"); }, varUString, "SDC 4141"},
      {"internal", [](DeviceRecord& r) { r.SetKind(ScreenKind::BuiltInPanel); }, varBoolean,
       "True"},
      {"internal", [](DeviceRecord& r) { r.SetKind(ScreenKind::ExternalMonitor); }, varBoolean,
       "False"},
      {"active", [](DeviceRecord& r) { r.SetActive(false); }, varBoolean, "False"},
      {"errors", [](DeviceRecord& r) { r.SetErrors(16); }, varInteger, "16"},
      {"brightness", [](DeviceRecord& r) { r.SetBrightness(70); }, varInteger, "70"},
      {"min", [](DeviceRecord& r) { r.SetMin(5); }, varInteger, "5"},
      {"max", [](DeviceRecord& r) { r.SetMax(65535); }, varInteger, "65535"},
      {"levels", [](DeviceRecord& r) { r.SetLevels("0|50|100"); }, varUString, "0|50|100"},
      // A 32-bit handle: above the signed range it must not turn negative.
      {"monid", [](DeviceRecord& r) { r.SetMonId(0xFFFF0101u); }, varLongWord, "4294902017"},
      {"vcp", [](DeviceRecord& r) { r.SetVcp("(model(X))"); }, varUString, "(model(X))"},
  };
  for (const Case& c : cases) {
    // A fresh node per row, so that a count of 1 proves the setter wrote its own field and no
    // other.
    Assoc node;
    DeviceRecord record(node);
    c.set(record);
    ASSERT_EQ(node.Count(), 1) << c.field;
    // This has to come before the indexing below, which could otherwise create the field it is
    // meant to check.
    ASSERT_TRUE(node.IsSet(c.field)) << c.field;
    EXPECT_EQ(node[c.field].Val().Type(), c.type) << c.field;
    EXPECT_EQ(node[c.field].Val().ToString(), c.text) << c.field;
  }
}

TEST(DeviceRecordTest, ReadsBackWhatTheTreeHolds) {
  // The fields are written straight into the node, without setters, so a wrong field name shared
  // by a setter and its getter would show up here.
  Assoc node;
  node["number"] = int32_t{2};
  node["internal"] = true;
  node["brightness"] = int32_t{40};
  node["monid"] = uint32_t{0x80000001u};
  const DeviceRecord record(node);
  EXPECT_EQ(record.Number(), 2);
  EXPECT_EQ(record.Kind(), ScreenKind::BuiltInPanel);
  EXPECT_TRUE(record.HasBrightness());
  EXPECT_EQ(record.Brightness(), 40);
  EXPECT_EQ(record.MonId(), 0x80000001u);
  EXPECT_FALSE(record.Active());
  // Active() was read without being stored, and the count is still the four fields written above.
  EXPECT_EQ(node.Count(), 4);
}

TEST(DeviceRecordTest, SupportedLevelsAreKeyedByLevelAndComeBackInNumericOrder) {
  Assoc node;
  DeviceRecord record(node);
  // 5 is added twice and must end up as one entry, leaving three levels.
  for (int32_t level : {100, 5, 40, 5})
    record.AddSupportedLevel(level);

  ASSERT_TRUE(record.HasSupportedLevels());
  // In text order 100 would come before 40 and 5.
  EXPECT_THAT(record.SupportedLevels(), ElementsAre(5, 40, 100));
  // This is the child node "level", separate from the text field "levels" that SetLevels writes.
  Assoc& level = node["level"];
  EXPECT_EQ(level.Count(), 3);
  // The level lives in the key and its value is empty text. The type check matters because an
  // unset value would give empty text as well.
  EXPECT_EQ(level[int32_t{40}].Val().Type(), varUString);
  EXPECT_EQ(level[int32_t{40}].Val().ToString(), "");
}

TEST(ActiveDeviceTest, FindsTheChosenRecordAndNeverCreatesOne) {
  struct Case {
    const char* description;
    bool withDevices;
    std::string actMon;
    bool found, usable;
  };
  // Found means that a record exists under the chosen key; usable also requires it to be active.
  // The k-off row is the one where the two differ.
  const Case cases[] = {
      {"no device table", false, "k-on", false, false},
      {"nothing chosen", true, "", false, false},
      {"a key of no record", true, "k-gone", false, false},
      {"an inactive device", true, "k-off", true, false},
      {"an active device", true, "k-on", true, true},
  };
  for (const Case& c : cases) {
    AppState state;
    state.store = std::make_unique<Assoc>();
    if (c.withDevices) {
      // The temporary record writes through to the node in the store, so the flag outlives it.
      DeviceRecord(state.Devices()["k-on"]).SetActive(true);
      DeviceRecord(state.Devices()["k-off"]).SetActive(false);
    }
    state.activeKey = c.actMon;
    // A lookup that created a device table or a record for k-gone would change this dump.
    const std::string before = state.store->Dump(kOrdinal, true);

    const std::optional<DeviceRecord> active = ActiveDevice(state);
    const std::optional<DeviceRecord> usable = UsableActiveDevice(state);

    EXPECT_EQ(active.has_value(), c.found) << c.description;
    EXPECT_EQ(usable.has_value(), c.usable) << c.description;
    // An empty optional must not be dereferenced, so the flag is read just for rows with a record.
    // There the usable column equals the active flag.
    if (c.found) {
      EXPECT_EQ(active->Active(), c.usable) << c.description;
    }
    EXPECT_EQ(state.store->Dump(kOrdinal, true), before) << c.description;
  }
}

TEST(ActiveDeviceTest, FindsNothingWithoutAStore) {
  AppState state;
  // With a key chosen, the absent store is the one reason left for finding nothing, and both
  // lookups must return empty instead of reaching into it.
  state.activeKey = "k-on";
  EXPECT_FALSE(ActiveDevice(state));
  EXPECT_FALSE(UsableActiveDevice(state));
}

}  // namespace
}  // namespace dimwell
