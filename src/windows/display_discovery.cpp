// Display discovery: the screens WMI identifies, with brightness data for those it can dim.
#include <algorithm>
#include <charconv>
#include <optional>
#include <set>
#include <string_view>

#include "core/str_utils.h"
#include "devices/device_table.h"
#include "windows/discovery.h"
#include "windows/wmi_access.h"

namespace dimwell {

namespace {

// VarArrayToStr takes character 0 as a stand-in for the bar, so the level list can be asked for
// without naming a delimiter; rows of two-dimensional values start with a carriage return.
constexpr char kBarStandIn = '\0';
constexpr char kBar = '|';
constexpr char kCarriageReturn = '\r';
// A panel that reports fewer levels than this is dimmed over the whole percent range.
constexpr size_t kMinLevelsForOwnRange = 3;
constexpr int32_t kPercentMin = 0;
constexpr int32_t kPercentMax = 100;

template <typename Visit>
void ForEachObject(platform::WmiSession& session, std::string_view query, Visit&& visit) {
  const std::unique_ptr<platform::WmiEnum> objects = session.ExecQuery(query);
  // Each object is released at the end of its turn, before the next one is fetched.
  while (const std::unique_ptr<platform::WmiObject> object = objects->Next())
    visit(*object);
}

// WMI delivers name fields as zero-padded arrays of character codes in the ANSI code page; each
// code is taken as one byte.
std::string DecodeNameField(const Context& ctx, const WindowsSeams& seams, const Variant& field) {
  std::string bytes;
  if (const VariantArray* codes = field.AsArray()) {
    for (const Variant& code : codes->items)
      bytes += static_cast<char>(code.ToInt64());
  }
  return ReplaceText(ctx.platform.system.AnsiToUtf8(bytes), std::string_view("\0", 1), "",
                     rfReplaceAll | rfIgnoreCase, seams.locale);
}

// "<manufacturer> <friendly name>", or the product code where the monitor has no friendly name.
std::string MonitorIdName(const Context& ctx, const WindowsSeams& seams,
                          platform::WmiObject& monitor) {
  const std::string manufacturer = DecodeNameField(ctx, seams, monitor.Get("ManufacturerName"));
  // A null length reads as 0.
  const bool hasFriendlyName = monitor.Get("UserFriendlyNameLength").ToInt() >= 1;
  const std::string model = DecodeNameField(
      ctx, seams, monitor.Get(hasFriendlyName ? "UserFriendlyName" : "ProductCodeID"));
  return manufacturer + " " + model;
}

void IdentificationPass(const Context& ctx, const WindowsSeams& seams,
                        platform::WmiSession& session) {
  Assoc& devices = ctx.state.Devices();
  ForEachObject(session, kQueryMonitorId, [&](platform::WmiObject& monitor) {
    const std::string pnp =
        GetPnpFromInstanceName(monitor.Get("InstanceName").ToString(), seams.locale);
    const std::string key = GetDeviceKey(seams.crypto, pnp);
    // WMI may list one screen more than once (instance names ending in _0 and _1): it is one
    // record, numbered and named by its first listing.
    if (devices.IsSet(key)) return;
    DeviceRecord record(devices[key]);
    record.SetIdentityPath(pnp);
    record.SetNumber(devices.Count());
    record.SetName(MonitorIdName(ctx, seams, monitor));
    record.SetErrors(0);
    record.SetKind(ScreenKind::ExternalMonitor);
    record.SetActive(false);
  });
}

// WMI's levels are percentages; a piece that is no whole number from 0 to 100 is no level.
std::optional<int32_t> PercentLevel(std::string_view piece) {
  int32_t level = 0;
  const char* end = piece.data() + piece.size();
  const auto [stop, error] = std::from_chars(piece.data(), end, level);
  if (error != std::errc() || stop != end || level < kPercentMin || level > kPercentMax) {
    return std::nullopt;
  }
  return level;
}

// A Level value as WMI reported it, and the supported levels it holds.
struct LevelList {
  std::string text;          // the reported levels joined by bars, stored as "levels"
  std::set<int32_t> levels;  // the valid ones, ascending, each once
  size_t validPieces = 0;    // counted as listed: a level listed twice still counts twice
  bool ignoredSome = false;  // pieces that are no percentage

  // A panel with a level list of its own is dimmed between its lowest and highest level, and
  // only to those levels.
  bool OwnRange() const { return validPieces >= kMinLevelsForOwnRange; }
};

LevelList ReadLevels(const Variant& level) {
  LevelList list;
  list.text = VarArrayToStr(level, kBarStandIn, kCarriageReturn);
  // An empty array reports no level at all, not one bad level.
  if (list.text.empty()) return list;
  for (const std::string& piece : SplitText(list.text, std::string_view(&kBar, 1))) {
    if (const std::optional<int32_t> percent = PercentLevel(piece)) {
      list.levels.insert(*percent);
      ++list.validPieces;
    } else {
      list.ignoredSome = true;
    }
  }
  return list;
}

// The range is written before the brightness so that a current value outside it is caught: it
// is taken as the nearest end of the range.
void StoreBrightness(const Context& ctx, DeviceRecord record, const Variant& current,
                     const std::optional<LevelList>& levels) {
  const bool ownRange = levels && levels->OwnRange();
  record.SetMin(ownRange ? *levels->levels.begin() : kPercentMin);
  record.SetMax(ownRange ? *levels->levels.rbegin() : kPercentMax);
  if (levels) {
    record.SetLevels(levels->text);
    if (levels->ignoredSome) {
      ctx.log.Write(
          "] ERROR!  Device #", record.Number(),
          " reported brightness levels outside 0 to 100, which are ignored: ", levels->text);
    }
  }
  if (ownRange) {
    for (int32_t level : levels->levels)
      record.AddSupportedLevel(level);
  }
  const int64_t reported = current.ToInt64();
  if (!WithinRange(record, reported)) LogOutOfRange(ctx.log, record, reported);
  record.SetBrightness(
      static_cast<int32_t>(std::clamp<int64_t>(reported, record.Min(), record.Max())));
}

void BrightnessPass(const Context& ctx, const WindowsSeams& seams, platform::WmiSession& session) {
  Assoc& devices = ctx.state.Devices();
  std::set<std::string> listed;
  ForEachObject(session, kQueryBrightness, [&](platform::WmiObject& panel) {
    const std::string key = WmiInstanceKey(seams, panel.Get("InstanceName"));
    if (!devices.IsSet(key)) return;
    const DeviceRecord record(devices[key]);
    const Variant level = panel.Get("Level");
    const std::optional<LevelList> levels =
        level.IsNull() ? std::nullopt : std::optional<LevelList>(ReadLevels(level));
    // Of a screen listed more than once, the first listing with a level list wins, else the first
    // listing: a level list tells which values the panel accepts, a listing without one tells
    // nothing, so only the list keeps every value sent acceptable to every listing.
    const bool replacesEarlierListing =
        !record.HasSupportedLevels() && levels && levels->OwnRange();
    if (!listed.insert(key).second && !replacesEarlierListing) return;
    StoreBrightness(ctx, record, panel.Get("CurrentBrightness"), levels);
  });
}

// Only a display WMI can both report and set is controlled through WMI.
void MethodsPass(const Context& ctx, const WindowsSeams& seams, platform::WmiSession& session) {
  Assoc& devices = ctx.state.Devices();
  ForEachObject(session, kQueryBrightnessMethods, [&](platform::WmiObject& methods) {
    const std::string key = WmiInstanceKey(seams, methods.Get("InstanceName"));
    if (!devices.IsSet(key)) return;
    DeviceRecord record(devices[key]);
    if (record.HasBrightness()) record.SetKind(ScreenKind::BuiltInPanel);
  });
}

std::string JoinItems(const std::vector<Variant>& items, size_t first, size_t count,
                      char delimiter) {
  std::string text;
  for (size_t i = first; i < first + count; ++i) {
    if (i != first) text += delimiter;
    text += items[i].ToString();
  }
  return text;
}

size_t Extent(const std::pair<int32_t, int32_t>& bounds) {
  return bounds.second < bounds.first ? 0 : static_cast<size_t>(bounds.second - bounds.first) + 1;
}

}  // namespace

void Discovery::GetDevices() {
  if (!ServiceGet(seams_.wmi, kWmiService)) {
    ctx_.log.Write("] ERROR!  Service \"winmgmt\" (WMI) is down!");
    return;
  }
  try {
    const std::unique_ptr<platform::WmiSession> session =
        seams_.wmi.Connect(kWmiLocalServer, kWmiNamespace);
    IdentificationPass(ctx_, seams_, *session);
    BrightnessPass(ctx_, seams_, *session);
    MethodsPass(ctx_, seams_, *session);
  } catch (const platform::WmiScriptError& error) {
    // The records written so far stay: start-up goes on with what WMI told before the error.
    ctx_.log.Write("] WMI message: ", error.Description());
  }
}

std::string VarArrayToStr(const Variant& v, char delimiter, char lineDelimiter) {
  const VariantArray* array = v.AsArray();
  if (!array) return v.ToString();
  const char itemDelimiter = delimiter == kBarStandIn ? kBar : delimiter;
  const char rowDelimiter = lineDelimiter == kBarStandIn ? kBar : lineDelimiter;
  switch (array->DimCount()) {
    case 1:
      return JoinItems(array->items, 0, Extent(array->bounds[0]), itemDelimiter);
    case 2: {
      const size_t rows = Extent(array->bounds[0]);
      const size_t columns = Extent(array->bounds[1]);
      if (columns == 0) return std::string();
      std::string text;
      for (size_t row = 0; row < rows; ++row) {
        text += rowDelimiter;
        text += JoinItems(array->items, row * columns, columns, itemDelimiter);
      }
      return text;
    }
    default:
      return "Array Dim=" + std::to_string(array->DimCount());
  }
}

}  // namespace dimwell
