/*
 * Walks the DRM class directory below the given sysfs root and turns its connector entries into a
 * name-sorted list. Each record is filled from the connector's resolved directory: its status
 * line, raw EDID bytes and I2C bus number. The resolved path kept there is what ConnectorHolding
 * later compares a device's own resolved path with, so both sides must be canonical. No state is
 * kept between calls, so a list is a snapshot.
 */
#include "platform/linux/identity/drm_connectors.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <iterator>
#include <limits>
#include <system_error>

namespace dimwell::linux_platform {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kDrmClass = "class/drm";
// A connector's directory is named card<N>-<type>-<index>; the cards themselves have no dash.
constexpr char kConnectorDash = '-';
constexpr std::string_view kConnected = "connected";
constexpr std::string_view kI2cPrefix = "i2c-";
// The dashes on both sides make the whole type match: "card1-eDP-1" contains "-eDP-", while
// "card1-DP-1" matches none of these.
constexpr std::string_view kBuiltInTypes[] = {"-eDP-", "-LVDS-", "-DSI-"};
// An EDID is at most 256 blocks of 128 bytes; anything longer is no EDID file.
constexpr std::streamsize kMaxEdidBytes = 256 * 128;

// An unreadable file gives an empty line. getline drops the newline, so the status can be compared
// exactly.
std::string FirstLine(const fs::path& file) {
  std::ifstream in(file);
  std::string line;
  std::getline(in, line);
  return line;
}

std::vector<uint8_t> ReadBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::vector<uint8_t> bytes;
  char buffer[4096];
  // The limit itself still passes, so a file of exactly 32768 bytes gets a ninth read that adds
  // nothing, while a longer one goes over and is cleared below.
  while (in && static_cast<std::streamsize>(bytes.size()) <= kMaxEdidBytes) {
    in.read(buffer, sizeof buffer);
    bytes.insert(bytes.end(), buffer, buffer + in.gcount());
  }
  if (static_cast<std::streamsize>(bytes.size()) > kMaxEdidBytes) bytes.clear();
  return bytes;
}

// The DDC channel: the "ddc" link to the I2C adapter where the driver makes one; DisplayPort
// drivers instead hold the AUX channel's adapter as an i2c-N directory of the connector.
std::optional<int> DdcBus(const fs::path& connector) {
  std::error_code error;
  const fs::path ddc = fs::read_symlink(connector / "ddc", error);
  // Only the link target's last component counts. A target not named i2c-N gives no bus, without
  // trying the scan below.
  if (!error) return I2cBusNumber(ddc.filename().string());
  std::optional<int> bus;
  for (const fs::directory_entry& entry : fs::directory_iterator(connector, error)) {
    const std::optional<int> number = I2cBusNumber(entry.path().filename().string());
    // Directory order is unspecified, so the lowest number wins to keep the result stable.
    if (number && (!bus || *number < *bus)) bus = number;
  }
  return bus;
}

}  // namespace

std::optional<int> I2cBusNumber(std::string_view name) {
  if (!name.starts_with(kI2cPrefix)) return std::nullopt;
  name.remove_prefix(kI2cPrefix.size());
  // Decimal digits only: from_chars into a signed type would take "-0" as bus 0.
  if (name.empty() || name.front() < '0' || name.front() > '9') return std::nullopt;
  unsigned bus = 0;
  const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), bus);
  // The end check rejects trailing characters, as in "i2c-4x".
  if (error != std::errc() || end != name.data() + name.size() ||
      bus > static_cast<unsigned>(std::numeric_limits<int>::max()))
    return std::nullopt;
  return static_cast<int>(bus);
}

bool DrmConnector::BuiltIn() const {
  return std::any_of(std::begin(kBuiltInTypes), std::end(kBuiltInTypes),
                     [&](std::string_view type) { return name.find(type) != std::string::npos; });
}

std::vector<DrmConnector> ListDrmConnectors(const fs::path& sysRoot) {
  std::vector<DrmConnector> connectors;
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator(sysRoot / kDrmClass, error)) {
    const std::string name = entry.path().filename().string();
    if (name.find(kConnectorDash) == std::string::npos) continue;
    std::error_code resolveError;
    const fs::path path = fs::canonical(entry.path(), resolveError);
    if (resolveError) continue;
    // Disconnected connectors are listed too.
    connectors.push_back({.name = name,
                          .path = path,
                          .connected = FirstLine(path / "status") == kConnected,
                          .edid = ReadBytes(path / "edid"),
                          .i2cBus = DdcBus(path)});
  }
  // The order is by characters: "card1-DP-10" comes before "card1-DP-2".
  std::sort(connectors.begin(), connectors.end(),
            [](const DrmConnector& l, const DrmConnector& r) { return l.name < r.name; });
  return connectors;
}

std::optional<DrmConnector> ConnectorHolding(const std::vector<DrmConnector>& connectors,
                                             const fs::path& device) {
  std::error_code error;
  const fs::path resolved = fs::canonical(device, error);
  if (error) return std::nullopt;
  for (const DrmConnector& connector : connectors) {
    // Compares whole path components, so ".../card1-DP-1" does not hold ".../card1-DP-10/x". The
    // connector's own directory does not count as held either.
    const auto [end, rest] = std::mismatch(connector.path.begin(), connector.path.end(),
                                           resolved.begin(), resolved.end());
    if (end == connector.path.end() && rest != resolved.end()) return connector;
  }
  return std::nullopt;
}

}  // namespace dimwell::linux_platform
