/*
 * Answers the program's WMI calls from the kernel's backlight class. Connect hands out a session,
 * whose ExecQuery parses the query, lists the panels and returns an enumerator; Next wraps each
 * panel in an object that answers Get and Invoke for the queried class. The panels are a snapshot
 * taken at the query, while the brightness is read anew at each Get. Writes go from Invoke back
 * through LinuxWmi::SetPercent, which holds the one logind client. Sessions, enumerators and
 * objects keep a plain reference to the LinuxWmi, so it must outlive them.
 */
#include "platform/linux/backlight/linux_wmi.h"

#include <algorithm>
#include <cctype>
#include <sstream>
#include <system_error>
#include <vector>

#include "platform/linux/backlight/percent_scale.h"

namespace dimwell::linux_platform {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kWmiServiceName = "winmgmt";
constexpr std::string_view kLocalServer = ".";
constexpr std::string_view kMonitorNamespace = "root\\WMI";
constexpr std::string_view kBacklightClass = "class/backlight";
constexpr std::string_view kSetBrightnessMethod = "WmiSetBrightness";
constexpr size_t kSetBrightnessArgCount = 2;  // timeout, brightness
// The timeout at index 0 is counted but not read.
constexpr size_t kBrightnessArg = 1;
// WmiMonitorID's name fields are fixed-size arrays, padded with zeros.
constexpr size_t kCodeFieldSize = 16;
constexpr size_t kFriendlyNameSize = 13;
// WMI declares Level as uint8[], which its scripting objects hand out as an array of bytes.
constexpr uint16_t kByteElement = 17;

// WMI's own texts for what it refuses.
constexpr std::string_view kInvalidClass = "Invalid class ";
constexpr std::string_view kInvalidQuery = "Invalid query ";
constexpr std::string_view kInvalidNamespace = "Invalid namespace ";
constexpr std::string_view kInvalidParameter = "Invalid parameter ";
constexpr std::string_view kNoServer = "The RPC server is unavailable. ";

// WQL's words, class, property and method names ignore case.
bool SameName(std::string_view l, std::string_view r) {
  // Ranges of different length are unequal, so "WmiMonitorBrightness" does not match
  // "WmiMonitorBrightnessMethods". The casts matter because tolower is undefined for negative char
  // values.
  return std::ranges::equal(l, r, [](char a, char b) {
    return std::tolower(static_cast<unsigned char>(a)) ==
           std::tolower(static_cast<unsigned char>(b));
  });
}

enum class MonitorClass { Id, Brightness, Methods };

struct ClassName {
  std::string_view name;
  MonitorClass kind;
};
// Has static lifetime: QueriedClass returns references into this table, and enumerators and
// objects store them.
constexpr ClassName kClasses[] = {
    {"WmiMonitorID", MonitorClass::Id},
    {"WmiMonitorBrightness", MonitorClass::Brightness},
    {"WmiMonitorBrightnessMethods", MonitorClass::Methods},
};

// "SELECT * FROM <class>" with "Where Active=True" or nothing after it: every panel is active, so
// both list the same.
const ClassName& QueriedClass(std::string_view wql) {
  // Splitting at whitespace makes the amount of it irrelevant, but the words must be cut as
  // expected: "Active=True" is one word, whereas "Active = True" is three and makes the query
  // invalid.
  std::istringstream in{std::string(wql)};
  std::vector<std::string> words;
  for (std::string word; in >> word;)
    words.push_back(word);
  constexpr size_t kClassWord = 3;
  constexpr size_t kWhereWord = kClassWord + 1;
  constexpr size_t kConditionWord = kWhereWord + 1;
  // Both conditions test the word count first, so that no index reaches past the end of `words`.
  const bool selectAll = words.size() > kClassWord && SameName(words[0], "SELECT") &&
                         words[1] == "*" && SameName(words[2], "FROM");
  const bool activeOnly = words.size() == kConditionWord + 1 &&
                          SameName(words[kWhereWord], "Where") &&
                          SameName(words[kConditionWord], "Active=True");
  // Accepted are exactly four words, or six that end in the active condition. The form is checked
  // before the class name, so a malformed query on an unknown class reports an invalid query.
  if (!selectAll || (words.size() != kWhereWord && !activeOnly)) {
    throw platform::WmiScriptError(std::string(kInvalidQuery));
  }
  const auto cls = std::ranges::find_if(
      kClasses, [&](const ClassName& c) { return SameName(c.name, words[kClassWord]); });
  if (cls == std::end(kClasses)) throw platform::WmiScriptError(std::string(kInvalidClass));
  return *cls;
}

// Gives one integer per byte, padded with zeros to `size`: "BOE" with size 16 becomes 66, 79, 69
// and thirteen zeros. Text longer than `size` is kept whole, since the resize never shrinks the
// list. The cast through unsigned char keeps bytes above 127 positive.
Variant CharCodes(std::string_view text, size_t size) {
  std::vector<Variant> items;
  for (char c : text)
    items.emplace_back(static_cast<int32_t>(static_cast<unsigned char>(c)));
  items.resize(std::max(size, items.size()), Variant(int32_t{0}));
  return Variant::Array(std::move(items), varInteger);
}

Variant Levels(uint32_t max) {
  std::vector<Variant> items;
  for (int32_t level : PercentLevels(max))
    items.emplace_back(level);
  return Variant::Array(std::move(items), kByteElement);
}

// One panel seen through one of the three classes; class_ decides which properties and methods
// exist beyond the two that all classes share.
class LinuxWmiObject : public platform::WmiObject {
 public:
  LinuxWmiObject(LinuxWmi& wmi, const ClassName& cls, BacklightPanel panel)
      : wmi_(wmi), class_(cls), panel_(std::move(panel)) {}

  Variant Get(std::string_view property) override {
    if (SameName(property, "InstanceName")) return Variant(panel_.InstanceName());
    if (SameName(property, "Active")) return Variant(true);
    if (class_.kind == MonitorClass::Id) {
      if (SameName(property, "ManufacturerName"))
        return CharCodes(panel_.Manufacturer(), kCodeFieldSize);
      if (SameName(property, "ProductCodeID"))
        return CharCodes(panel_.ProductCode(), kCodeFieldSize);
      if (SameName(property, "UserFriendlyName")) return CharCodes("", kFriendlyNameSize);
      if (SameName(property, "UserFriendlyNameLength")) return Variant(int32_t{0});
    }
    if (class_.kind == MonitorClass::Brightness) {
      if (SameName(property, "CurrentBrightness")) return CurrentPercent();
      if (SameName(property, "Level")) return Levels(panel_.maxBrightness);
    }
    // Also reached by a property that belongs to another of the classes, such as Level on
    // WmiMonitorID.
    throw platform::WmiFailure(std::string(class_.name) + " has no property " +
                               std::string(property));
  }

  Variant Invoke(std::string_view method, const std::vector<Variant>& args) override {
    if (class_.kind != MonitorClass::Methods || !SameName(method, kSetBrightnessMethod)) {
      throw platform::WmiFailure(std::string(class_.name) + " has no method " +
                                 std::string(method));
    }
    if (args.size() != kSetBrightnessArgCount) {
      throw platform::WmiFailure("WmiSetBrightness takes a timeout and a brightness");
    }
    const int64_t percent = args[kBrightnessArg].ToInt64();
    // The range is checked on the 64-bit value, before the cast: 4294967346 would otherwise narrow
    // to 50 and be written as a valid percent.
    if (percent < kPercentMin || percent > kPercentMax)
      throw platform::WmiScriptError(std::string(kInvalidParameter));
    wmi_.SetPercent(panel_, static_cast<int32_t>(percent));
    return Variant();
  }

 private:
  // A failed read becomes a WmiScriptError, unlike an unknown property, because the device can
  // stop answering after the query listed it.
  Variant CurrentPercent() const {
    const std::optional<uint32_t> raw = ReadRawBrightness(panel_);
    if (!raw) {
      throw platform::WmiScriptError("Could not read the brightness of " + panel_.name);
    }
    return Variant(PercentFromRaw(*raw, panel_.maxBrightness));
  }

  LinuxWmi& wmi_;
  const ClassName& class_;
  // A copy, so the object stays usable after the enumerator that made it is gone.
  const BacklightPanel panel_;
};

class LinuxWmiEnum : public platform::WmiEnum {
 public:
  LinuxWmiEnum(LinuxWmi& wmi, const ClassName& cls, std::vector<BacklightPanel> panels)
      : wmi_(wmi), class_(cls), panels_(std::move(panels)) {}

  std::unique_ptr<platform::WmiObject> Next() override {
    // The end is stable: next_ stays put, so further calls keep returning null.
    if (next_ == panels_.size()) return nullptr;
    return std::make_unique<LinuxWmiObject>(wmi_, class_, panels_[next_++]);
  }

 private:
  LinuxWmi& wmi_;
  const ClassName& class_;
  std::vector<BacklightPanel> panels_;
  size_t next_ = 0;
};

class LinuxWmiSession : public platform::WmiSession {
 public:
  explicit LinuxWmiSession(LinuxWmi& wmi) : wmi_(wmi) {}

  std::unique_ptr<platform::WmiEnum> ExecQuery(std::string_view wql) override {
    // Parsed before the panels are listed, so a refused query throws without touching sysfs. Each
    // accepted query lists them afresh.
    const ClassName& cls = QueriedClass(wql);
    return std::make_unique<LinuxWmiEnum>(wmi_, cls, ListBacklightPanels(wmi_.SysRoot()));
  }

 private:
  LinuxWmi& wmi_;
};

}  // namespace

// login1_ is built from options_, not from the parameter, which has been moved from by then. This
// relies on options_ being declared before login1_ in the class.
LinuxWmi::LinuxWmi(LinuxWmiOptions options)
    : options_(std::move(options)), login1_(options_.busAddress) {}

std::optional<platform::ServiceState> LinuxWmi::QueryServiceState(std::string_view service) {
  if (!SameName(service, kWmiServiceName)) return std::nullopt;
  std::error_code error;
  // Opened only to learn whether it can be; the entries are not looked at, so an empty class still
  // counts as running.
  const fs::directory_iterator listing(options_.sysRoot / kBacklightClass, error);
  return error ? platform::ServiceState::NotRunning : platform::ServiceState::Running;
}

std::unique_ptr<platform::WmiSession> LinuxWmi::Connect(std::string_view server,
                                                        std::string_view nameSpace) {
  // The server must match exactly, while the namespace ignores case. No D-Bus connection is made
  // here; the logind client opens its own when a write first needs it.
  if (server != kLocalServer) throw platform::WmiScriptError(std::string(kNoServer));
  if (!SameName(nameSpace, kMonitorNamespace))
    throw platform::WmiScriptError(std::string(kInvalidNamespace));
  return std::make_unique<LinuxWmiSession>(*this);
}

// Does not check the range itself: Invoke has done so, and a direct caller must pass 0..100. The
// percent is scaled to the panel's own maximum, which ReadCandidate guarantees to be above 0 for
// listed panels.
void LinuxWmi::SetPercent(const BacklightPanel& panel, int32_t percent) {
  WriteRawBrightness(panel, RawFromPercent(percent, panel.maxBrightness), login1_,
                     options_.writePath);
}

}  // namespace dimwell::linux_platform
