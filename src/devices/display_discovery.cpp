// Display discovery: the screens WMI identifies, with brightness data for those it can dim.
#include <algorithm>

#include "core/str_utils.h"
#include "devices/device_table.h"
#include "devices/discovery.h"
#include "devices/wmi_access.h"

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
  const std::unique_ptr<platform::WmiEnum> objects =
      session.ExecQuery(query, kWqlLanguage, platform::kWbemFlagForwardOnly);
  // Each object is released at the end of its turn, before the next one is fetched.
  while (const std::unique_ptr<platform::WmiObject> object = objects->Next())
    visit(*object);
}

// WMI delivers name fields as zero-padded arrays of character codes in the ANSI code page; each
// code is taken as one byte.
std::string DecodeNameField(const Context& ctx, const Variant& field) {
  std::string bytes;
  if (const VariantArray* codes = field.AsArray()) {
    for (const Variant& code : codes->items)
      bytes += static_cast<char>(code.ToInt64());
  }
  return ReplaceText(ctx.platform.system.AnsiToUtf8(bytes), std::string_view("\0", 1), "",
                     rfReplaceAll | rfIgnoreCase, ctx.platform.locale);
}

// "<manufacturer> <friendly name>", or the product code where the monitor has no friendly name.
std::string MonitorIdName(const Context& ctx, platform::WmiObject& monitor) {
  const std::string manufacturer = DecodeNameField(ctx, monitor.Get("ManufacturerName"));
  // A null length reads as 0.
  const bool hasFriendlyName = monitor.Get("UserFriendlyNameLength").ToInt() >= 1;
  const std::string model =
      DecodeNameField(ctx, monitor.Get(hasFriendlyName ? "UserFriendlyName" : "ProductCodeID"));
  return manufacturer + " " + model;
}

void IdentificationPass(const Context& ctx, platform::WmiSession& session) {
  TAssoc& devices = ctx.state.Devices();
  ForEachObject(session, kQueryMonitorId, [&](platform::WmiObject& monitor) {
    const std::string pnp =
        GetPnpFromInstanceName(monitor.Get("InstanceName").ToString(), ctx.platform.locale);
    TAssoc& record = devices[GetDeviceKey(ctx.platform.crypto, pnp)];
    record["pnp"] = pnp;
    record["number"] = devices.Count();
    record["name"] = MonitorIdName(ctx, monitor);
    record["errors"] = 0;
    record["internal"] = false;
    record["active"] = false;
  });
}

// A panel with a level list of its own is dimmed between its lowest and highest level, and only to
// those levels.
void StoreLevels(TAssoc& record, const Variant& levels) {
  const std::string levelsText = VarArrayToStr(levels, kBarStandIn, kCarriageReturn);
  record["levels"] = levelsText;
  const std::vector<std::string> pieces = SplitText(levelsText, std::string_view(&kBar, 1));
  if (pieces.size() < kMinLevelsForOwnRange) return;
  int32_t lowest = Variant(pieces.front()).ToInt();
  int32_t highest = lowest;
  TAssoc& supported = record["level"];
  for (const std::string& piece : pieces) {
    const int32_t level = Variant(piece).ToInt();
    lowest = std::min(lowest, level);
    highest = std::max(highest, level);
    supported[level] = std::string();
  }
  record["min"] = lowest;
  record["max"] = highest;
}

void BrightnessPass(const Context& ctx, platform::WmiSession& session) {
  TAssoc& devices = ctx.state.Devices();
  ForEachObject(session, kQueryBrightness, [&](platform::WmiObject& panel) {
    const std::string key = WmiInstanceKey(ctx, panel.Get("InstanceName"));
    if (!devices.IsSet(key)) return;
    TAssoc& record = devices[key];
    record["brightness"] = panel.Get("CurrentBrightness").ToInt();
    record["min"] = kPercentMin;
    record["max"] = kPercentMax;
    const Variant levels = panel.Get("Level");
    if (!levels.IsNull()) StoreLevels(record, levels);
  });
}

// Only a display WMI can both report and set is controlled through WMI.
void MethodsPass(const Context& ctx, platform::WmiSession& session) {
  TAssoc& devices = ctx.state.Devices();
  ForEachObject(session, kQueryBrightnessMethods, [&](platform::WmiObject& methods) {
    const std::string key = WmiInstanceKey(ctx, methods.Get("InstanceName"));
    if (devices.IsSet(key) && devices[key].IsSet("brightness")) devices[key]["internal"] = true;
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
  if (!ServiceGet(ctx_.platform.wmi, kWmiService)) {
    ctx_.log.Write("] ERROR!  Service \"winmgmt\" (WMI) is down!");
    return;
  }
  try {
    const std::unique_ptr<platform::WmiSession> session =
        ctx_.platform.wmi.Connect(kWmiLocalServer, kWmiNamespace);
    IdentificationPass(ctx_, *session);
    BrightnessPass(ctx_, *session);
    MethodsPass(ctx_, *session);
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
