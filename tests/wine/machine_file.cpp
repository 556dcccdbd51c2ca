/*
 * Converts a simulated machine to text and back. Each section has a table of Field entries that
 * bind a setting's name to a parse and a format function, so reading and writing share names and
 * members; display devices are handled beside the tables. ParseMachine cuts the text into lines
 * for a Reader, which remembers the open section and passes each setting through Apply to the
 * element added last. FormatMachine walks the same tables through Write, in the nesting the Reader
 * needs to put each element back. Errors start in Refuse and gain their line number in
 * ParseMachine.
 */
#include "wine/machine_file.h"

#include <charconv>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <vector>

namespace dimwell::wine_test {

namespace {

using sim::SimDesktopMonitor;
using sim::SimMachine;
using sim::SimPanel;
using sim::SimPhysicalMonitor;

// WmiMonitorID's name fields are fixed-size arrays, zero padded to these lengths.
constexpr size_t kManufacturerNameSize = 16;
constexpr size_t kUserFriendlyNameSize = 13;
constexpr size_t kProductCodeIdSize = 16;
// Writing uses this form for an absent value, so a set-result read as "none" is written as "null"
// and still parses to the same empty optional.
constexpr std::string_view kNullValue = "null";
constexpr std::string_view kNoValue = "none";

[[noreturn]] void Refuse(std::string_view what, std::string_view value) {
  throw MachineFileError(std::string(what) + ": \"" + std::string(value) + "\"");
}

// The range comes from Number itself: 4294967296 overflows a 32-bit unsigned type, and from_chars
// takes a minus sign only for signed types. The prefix is removed by hand because from_chars does
// not accept "0x" in base 16.
template <typename Number>
Number ParseNumber(std::string_view text) {
  int base = 10;
  std::string_view digits = text;
  if (digits.starts_with("0x") || digits.starts_with("0X")) {
    base = 16;
    digits.remove_prefix(2);
  }
  Number value{};
  const auto [end, error] =
      std::from_chars(digits.data(), digits.data() + digits.size(), value, base);
  // from_chars succeeds on a leading number and stops there, so without the comparison of `end`
  // the text "4O" would pass as 4.
  if (digits.empty() || error != std::errc() || end != digits.data() + digits.size()) {
    Refuse("not a number of its range", text);
  }
  return value;
}

// Runs of blanks count as one separator, and blanks at either end give no word. The results are
// views into `text` and last no longer than its characters.
std::vector<std::string_view> Words(std::string_view text) {
  std::vector<std::string_view> words;
  while (!text.empty()) {
    const size_t start = text.find_first_not_of(' ');
    if (start == std::string_view::npos) break;
    text.remove_prefix(start);
    const size_t end = text.find(' ');
    words.push_back(text.substr(0, end));
    // The last word has no blank after it, and substr(npos) would throw std::out_of_range.
    text = end == std::string_view::npos ? std::string_view() : text.substr(end);
  }
  return words;
}

// How one type of setting is read and written; Format gives nullopt for a value left out.
template <typename T>
struct Codec;

template <>
struct Codec<std::string> {
  static std::string Parse(std::string_view text) { return std::string(text); }
  static std::optional<std::string> Format(const std::string& value) { return value; }
};

template <>
struct Codec<bool> {
  static bool Parse(std::string_view text) {
    if (text != "0" && text != "1") Refuse("not 0 or 1", text);
    return text == "1";
  }
  static std::optional<std::string> Format(bool value) { return value ? "1" : "0"; }
};

// std::numeric_limits calls bool an integer too, but the full specialization above takes
// precedence for it. Output is decimal, so a handle read as 0x10001 is written as 65537.
template <typename Integer>
requires std::numeric_limits<Integer>::is_integer struct Codec<Integer> {
  static Integer Parse(std::string_view text) { return ParseNumber<Integer>(text); }
  static std::optional<std::string> Format(Integer value) { return std::to_string(value); }
};

// An optional number: "null" for a null property, "none" for a method result with no value.
template <>
struct Codec<std::optional<int32_t>> {
  static std::optional<int32_t> Parse(std::string_view text) {
    if (text == kNullValue || text == kNoValue) return std::nullopt;
    return ParseNumber<int32_t>(text);
  }
  static std::optional<std::string> Format(const std::optional<int32_t>& value) {
    return value ? std::to_string(*value) : std::string(kNullValue);
  }
};

// Null and empty differ: "null" gives no vector, while an empty value gives a vector without
// levels, which Format turns back into an empty text.
template <>
struct Codec<std::optional<std::vector<int32_t>>> {
  static std::optional<std::vector<int32_t>> Parse(std::string_view text) {
    if (text == kNullValue) return std::nullopt;
    std::vector<int32_t> levels;
    for (std::string_view word : Words(text))
      levels.push_back(ParseNumber<int32_t>(word));
    return levels;
  }
  static std::optional<std::string> Format(const std::optional<std::vector<int32_t>>& levels) {
    if (!levels) return std::string(kNullValue);
    std::string text;
    for (int32_t level : *levels)
      text += (text.empty() ? "" : " ") + std::to_string(level);
    return text;
  }
};

// A text of single-byte characters as WMI's zero-padded array of character codes.
template <size_t Size>
struct CharCodes {
  static std::vector<uint16_t> Parse(std::string_view text) {
    // This must come before resize, which would silently cut a long text. A text of exactly Size
    // characters fits and leaves no terminating zero; Format then stops at the end of the array.
    if (text.size() > Size) Refuse("longer than its field", text);
    std::vector<uint16_t> codes(text.begin(), text.end());
    codes.resize(Size, 0);
    return codes;
  }
  static std::optional<std::string> Format(const std::vector<uint16_t>& codes) {
    std::string text;
    for (uint16_t code : codes) {
      if (code == 0) break;
      text += static_cast<char>(code);
    }
    return text;
  }
};

// The std::function members hide the member's type, so that settings of different types can share
// one table.
template <typename Object>
struct Field {
  std::string_view name;
  std::function<void(Object&, std::string_view)> parse;
  std::function<std::optional<std::string>(const Object&)> format;
};

// Member is a template argument, so the lambdas capture nothing. The codec follows from the
// member's type unless the caller names one, as the name arrays do to fix their length. `name` is
// only a view and must outlive the table; string literals do.
template <typename Object, auto Member,
          typename Coder = Codec<std::remove_cvref_t<decltype(std::declval<Object&>().*Member)>>>
Field<Object> Setting(std::string_view name) {
  return {name, [](Object& object, std::string_view text) { object.*Member = Coder::Parse(text); },
          [](const Object& object) { return Coder::Format(object.*Member); }};
}

// The table is built on the first call and then shared. Its order is the order of the written
// lines; reading takes settings in any order, and a repeated one overwrites the earlier value.
const std::vector<Field<SimPanel>>& PanelFields() {
  static const std::vector<Field<SimPanel>> fields = {
      Setting<SimPanel, &SimPanel::instanceName>("instance-name"),
      Setting<SimPanel, &SimPanel::manufacturerName, CharCodes<kManufacturerNameSize>>(
          "manufacturer-name"),
      Setting<SimPanel, &SimPanel::userFriendlyName, CharCodes<kUserFriendlyNameSize>>(
          "user-friendly-name"),
      Setting<SimPanel, &SimPanel::userFriendlyNameLength>("user-friendly-name-length"),
      Setting<SimPanel, &SimPanel::productCodeId, CharCodes<kProductCodeIdSize>>("product-code-id"),
      Setting<SimPanel, &SimPanel::brightnessClass>("brightness-class"),
      Setting<SimPanel, &SimPanel::methodsClass>("methods-class"),
      Setting<SimPanel, &SimPanel::brightness>("brightness"),
      Setting<SimPanel, &SimPanel::levels>("levels"),
      Setting<SimPanel, &SimPanel::setResult>("set-result"),
  };
  return fields;
}

const std::vector<Field<SimDesktopMonitor>>& MonitorFields() {
  static const std::vector<Field<SimDesktopMonitor>> fields = {
      Setting<SimDesktopMonitor, &SimDesktopMonitor::handle>("handle"),
      Setting<SimDesktopMonitor, &SimDesktopMonitor::adapterDevice>("adapter-device"),
      Setting<SimDesktopMonitor, &SimDesktopMonitor::countError>("count-error"),
      Setting<SimDesktopMonitor, &SimDesktopMonitor::physicalError>("physical-error"),
      Setting<SimDesktopMonitor, &SimDesktopMonitor::infoError>("info-error"),
  };
  return fields;
}

const std::vector<Field<SimPhysicalMonitor>>& PhysicalFields() {
  using P = SimPhysicalMonitor;
  static const std::vector<Field<P>> fields = {
      Setting<P, &P::handle>("handle"),
      Setting<P, &P::minimum>("minimum"),
      Setting<P, &P::current>("current"),
      Setting<P, &P::maximum>("maximum"),
      Setting<P, &P::capabilities>("capabilities"),
      Setting<P, &P::unplugged>("unplugged"),
      Setting<P, &P::getBrightnessError>("get-brightness-error"),
      Setting<P, &P::setBrightnessError>("set-brightness-error"),
      Setting<P, &P::capabilitiesLengthError>("capabilities-length-error"),
      Setting<P, &P::capabilitiesError>("capabilities-error"),
      Setting<P, &P::ignoreSet>("ignore-set"),
  };
  return fields;
}

// Only lines before the first section header reach this table, because no header leads back to the
// machine's own settings. FormatMachine therefore writes them first.
const std::vector<Field<SimMachine>>& MachineFields() {
  static const std::vector<Field<SimMachine>> fields = {
      Setting<SimMachine, &SimMachine::wmiServiceRunning>("wmi-service-running"),
  };
  return fields;
}

// Display devices repeat within a monitor, so they are a setting of their own.
constexpr std::string_view kDisplayDevice = "display-device";

// Only the table of the open section is searched, so a name that is valid elsewhere, such as
// "current" under "[panel]", is refused.
template <typename Object>
void Apply(const std::vector<Field<Object>>& fields, Object& object, std::string_view name,
           std::string_view value) {
  for (const Field<Object>& field : fields) {
    if (field.name == name) {
      field.parse(object, value);
      return;
    }
  }
  Refuse("no such setting here", name);
}

// An empty value still gets its line, the name and one blank, and is read back as empty instead of
// falling back to the default.
template <typename Object>
void Write(const std::vector<Field<Object>>& fields, const Object& object, std::string& text) {
  for (const Field<Object>& field : fields) {
    if (const auto value = field.format(object)) {
      text += std::string(field.name) + " " + *value + "\n";
    }
  }
}

// The file keeps a display device's state as EnumDisplayDevicesW gives it, so that a real
// machine's listing can be copied in as it is; the flags the simulation models are these.
constexpr uint32_t kDisplayDeviceActive = 0x1;
constexpr uint32_t kDisplayDeviceMirroringDriver = 0x8;

// "FLAGS ID": a display device as EnumDisplayDevicesW lists it.
sim::SimDisplayDevice ParseDisplayDevice(std::string_view value) {
  // Only the first blank separates, so the identifier may contain blanks itself.
  const size_t blank = value.find(' ');
  if (blank == std::string_view::npos) Refuse("a display device is FLAGS ID", value);
  // Flags 9 are 0x1 and 0x8 together: active and mirroring. Other bits are accepted but not kept.
  const auto flags = ParseNumber<uint32_t>(value.substr(0, blank));
  return {.deviceId = std::string(value.substr(blank + 1)),
          .active = (flags & kDisplayDeviceActive) != 0,
          .mirroring = (flags & kDisplayDeviceMirroringDriver) != 0};
}

// Rebuilds only the two modelled bits, so a device listed with flags 3 is written back with 1.
uint32_t StateFlags(const sim::SimDisplayDevice& device) {
  return (device.active ? kDisplayDeviceActive : 0) |
         (device.mirroring ? kDisplayDeviceMirroringDriver : 0);
}

// The section lines read so far write into.
class Reader {
 public:
  void Line(std::string_view line) {
    if (line == "[panel]") {
      machine_.panels.emplace_back();
      section_ = Section::Panel;
    } else if (line == "[monitor]") {
      machine_.desktop.emplace_back();
      section_ = Section::Monitor;
    } else if (line == "[physical]") {
      // Checked before back(), which is undefined on an empty vector. A "[panel]" in between does
      // no harm, since the physical monitor still joins the last desktop monitor.
      if (machine_.desktop.empty()) Refuse("a physical monitor needs a monitor before it", line);
      machine_.desktop.back().physical.emplace_back();
      section_ = Section::Physical;
    } else {
      // The value starts after the first blank and keeps later ones, as in "user-friendly-name
      // DELL U2415". A name alone has an empty value, which a text setting accepts and a number
      // refuses.
      const size_t blank = line.find(' ');
      Setting(line.substr(0, blank),
              blank == std::string_view::npos ? std::string_view() : line.substr(blank + 1));
    }
  }

  // Moves the machine out, so this is the reader's last call.
  SimMachine Take() { return std::move(machine_); }

 private:
  enum class Section { Machine, Panel, Monitor, Physical };

  // back() has an element in every case, because Line adds one before it changes section_.
  void Setting(std::string_view name, std::string_view value) {
    switch (section_) {
      case Section::Machine:
        Apply(MachineFields(), machine_, name, value);
        break;
      case Section::Panel:
        Apply(PanelFields(), machine_.panels.back(), name, value);
        break;
      case Section::Monitor:
        if (name == kDisplayDevice) {
          machine_.desktop.back().displayDevices.push_back(ParseDisplayDevice(value));
        } else {
          Apply(MonitorFields(), machine_.desktop.back(), name, value);
        }
        break;
      case Section::Physical:
        Apply(PhysicalFields(), machine_.desktop.back().physical.back(), name, value);
        break;
    }
  }

  SimMachine machine_;
  Section section_ = Section::Machine;
};

}  // namespace

// Lines are counted before blank ones and comments are skipped, so the number in an error matches
// the file. The last line needs no line end.
SimMachine ParseMachine(std::string_view text) {
  Reader reader;
  size_t number = 0;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    ++number;
    // The carriage return goes before the empty test, so that a blank line with a Windows line end
    // is skipped too. "#" counts only at the start of a line, as device identifiers contain it.
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (line.empty() || line.starts_with('#')) continue;
    try {
      reader.Line(line);
    } catch (const MachineFileError& error) {
      throw MachineFileError("line " + std::to_string(number) + ": " + error.what());
    }
  }
  return reader.Take();
}

// The result is a normal form: comments, blank lines and hexadecimal notation of a parsed file are
// not kept, and settings it left out appear with their defaults.
std::string FormatMachine(const SimMachine& machine) {
  std::string text;
  Write(MachineFields(), machine, text);
  for (const SimPanel& panel : machine.panels) {
    text += "[panel]\n";
    Write(PanelFields(), panel, text);
  }
  for (const SimDesktopMonitor& monitor : machine.desktop) {
    text += "[monitor]\n";
    Write(MonitorFields(), monitor, text);
    // Display devices must precede the physical monitors: after "[physical]" the Reader looks
    // names up among the physical settings and would refuse "display-device".
    for (const sim::SimDisplayDevice& device : monitor.displayDevices)
      text += std::string(kDisplayDevice) + " " + std::to_string(StateFlags(device)) + " " +
              device.deviceId + "\n";
    // Written inside the loop over monitors, because "[physical]" attaches to the monitor opened
    // last.
    for (const SimPhysicalMonitor& physical : monitor.physical) {
      text += "[physical]\n";
      Write(PhysicalFields(), physical, text);
    }
  }
  return text;
}

}  // namespace dimwell::wine_test
