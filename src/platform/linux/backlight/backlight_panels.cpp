/*
 * Turns the entries of the backlight class into a list with one device per panel, and reads a
 * device's current raw value. ListBacklightPanels fetches the DRM connectors once, lets
 * ReadCandidate match each sysfs entry to one of them, then sorts the candidates and keeps the
 * first of each identity. The sort and the removal of duplicates belong together, because
 * duplicates are recognised only when they are neighbours. Nothing is kept between calls.
 */
#include "platform/linux/backlight/backlight_panels.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <system_error>
#include <tuple>

#include "platform/linux/identity/drm_connectors.h"
#include "platform/linux/identity/edid.h"

namespace dimwell::linux_platform {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kBacklightClass = "class/backlight";
constexpr std::string_view kDisplayPrefix = "DISPLAY\\";
constexpr char kBackslash = '\\';
constexpr size_t kManufacturerLength = 3;
// The kernel shows an attribute in one page at most; anything longer is no attribute of its.
constexpr std::streamsize kMaxAttributeBytes = 4096;

// One read of at most a page, cut to the bytes that arrived. A stream that never opened delivers
// none, so the result is then an empty text, not an error.
std::string ReadAttribute(std::ifstream& in) {
  std::string text(kMaxAttributeBytes, '\0');
  in.read(text.data(), kMaxAttributeBytes);
  text.resize(static_cast<size_t>(in.gcount()));
  return text;
}

std::string ReadAttribute(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return ReadAttribute(in);
}

// madeUp is set only when no connector was found at all. A connector without a usable EDID also
// gets kMadeUpModelCode, but it keeps its connector's name and sorts among the real ones.
struct Candidate {
  BacklightPanel panel;
  bool madeUp = false;
};

std::optional<Candidate> ReadCandidate(const fs::path& entry,
                                       const std::vector<DrmConnector>& connectors,
                                       const std::optional<DrmConnector>& builtIn) {
  const std::optional<BacklightType> type = ParseBacklightType(ReadAttribute(entry / "type"));
  const std::optional<uint32_t> max = ParseSysfsNumber(ReadAttribute(entry / "max_brightness"));
  // Without a range there is nothing to map percents onto.
  if (!type || !max || *max == 0) return std::nullopt;
  Candidate candidate;
  BacklightPanel& panel = candidate.panel;
  panel.name = entry.filename().string();
  panel.dir = entry;
  panel.type = *type;
  panel.maxBrightness = *max;
  // A connector that holds the device wins even when it is not the built-in one; builtIn only
  // fills in for devices outside every connector's directory.
  std::optional<DrmConnector> connector = ConnectorHolding(connectors, entry);
  if (!connector) connector = builtIn;
  if (connector) {
    const std::optional<std::string> edidModel = EdidModelCode(connector->edid);
    panel.modelCode = edidModel.value_or(std::string(kMadeUpModelCode));
    panel.modelFromEdid = edidModel.has_value();
    panel.instance = connector->name;
    panel.connector = connector->name;
  } else {
    panel.modelCode = kMadeUpModelCode;
    panel.instance = panel.name;
    candidate.madeUp = true;
  }
  return candidate;
}

}  // namespace

std::string BacklightPanel::InstanceName() const {
  return std::string(kDisplayPrefix) + modelCode + kBackslash + instance;
}

std::string BacklightPanel::Manufacturer() const {
  return modelCode.substr(0, kManufacturerLength);
}

std::string BacklightPanel::ProductCode() const {
  // substr throws when its start lies past the end, so the start is capped at the length.
  // "BOE0A1B" gives "0A1B"; a code of three letters or fewer gives an empty text.
  return modelCode.substr(std::min(kManufacturerLength, modelCode.size()));
}

std::vector<BacklightPanel> ListBacklightPanels(const fs::path& sysRoot) {
  const std::vector<DrmConnector> connectors = ListDrmConnectors(sysRoot);
  const auto builtIn =
      std::find_if(connectors.begin(), connectors.end(),
                   [](const DrmConnector& c) { return c.connected && c.BuiltIn(); });
  const std::optional<DrmConnector> firstBuiltIn =
      builtIn == connectors.end() ? std::nullopt : std::optional<DrmConnector>(*builtIn);

  std::vector<Candidate> candidates;
  std::error_code error;
  // With `error` passed, a class directory that cannot be opened gives an end iterator, so the
  // loop does not run and the list is empty.
  for (const fs::directory_entry& entry :
       fs::directory_iterator(sysRoot / kBacklightClass, error)) {
    if (std::optional<Candidate> candidate = ReadCandidate(entry.path(), connectors, firstBuiltIn))
      candidates.push_back(std::move(*candidate));
  }
  // Devices of one panel end up next to each other, the preferred one first.
  const auto order = [](const Candidate& c) {
    // Types compare by the value of their enumerators, so the order in which BacklightType
    // declares them is the preference between devices of one panel. With acpi_video0 (firmware)
    // and intel_backlight (raw) both on eDP-1, the firmware device comes first and is kept.
    return std::tie(c.madeUp, c.panel.instance, c.panel.type, c.panel.name);
  };
  std::sort(candidates.begin(), candidates.end(),
            [&](const Candidate& l, const Candidate& r) { return order(l) < order(r); });

  std::vector<BacklightPanel> panels;
  for (Candidate& candidate : candidates) {
    // Compares with the last kept panel only, which suffices because the sort has put equal
    // identities side by side.
    if (!panels.empty() && panels.back().InstanceName() == candidate.panel.InstanceName()) continue;
    panels.push_back(std::move(candidate.panel));
  }
  return panels;
}

std::optional<uint32_t> ReadRawBrightness(const BacklightPanel& panel, std::string* why) {
  std::error_code error;
  const fs::path actual = panel.dir / "actual_brightness";
  // Existence alone picks the file. Once actual_brightness is picked, a failure to open or parse
  // it is reported for that file, without a second try on the other.
  const fs::path file = fs::exists(actual, error) ? actual : panel.dir / "brightness";
  std::ifstream in(file, std::ios::binary);
  if (!in.is_open()) {
    // The open's own errno: nothing has run since that could change it.
    if (why != nullptr) *why = file.string() + ": " + std::strerror(errno);
    return std::nullopt;
  }
  const std::optional<uint32_t> raw = ParseSysfsNumber(ReadAttribute(in));
  if (!raw && why != nullptr) *why = file.string() + " holds no number";
  return raw;
}

}  // namespace dimwell::linux_platform
