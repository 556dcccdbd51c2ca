/*
 * Answers WMI connections, queries, property reads and method calls from the panels of the
 * simulated machine. A session's query yields an enumeration of panel indices, and each object
 * made from it looks its panel up again on every access, so it shows the machine as it is now.
 * Brightness writes wait in the shared SimWmi until they are due and are applied when a brightness
 * is read or set. Sessions, enumerations and objects hold references to the SimWmi, which must
 * outlive them.
 */
#include "platform/sim/sim_wmi.h"

#include <algorithm>
#include <cctype>

namespace dimwell::sim {

namespace {

constexpr std::string_view kLocalServer = ".";
constexpr std::string_view kMonitorNamespace = "root\\WMI";
constexpr std::string_view kWmiServiceName = "winmgmt";
constexpr std::string_view kSetBrightnessMethod = "WmiSetBrightness";
constexpr size_t kSetBrightnessArgCount = 2;  // timeout, brightness

// WMI compares class, property and method names without regard to case.
bool SameName(std::string_view l, std::string_view r) {
  // Names of different length are unequal. The casts matter because std::tolower is undefined for
  // negative char values.
  return std::ranges::equal(l, r, [](char a, char b) {
    return std::tolower(static_cast<unsigned char>(a)) ==
           std::tolower(static_cast<unsigned char>(b));
  });
}

enum class MonitorClass { Id, Brightness, Methods };

// One class a query can name. `name` is also the key for its query error and appears in failure
// texts; `lists` tells whether a panel has an instance of the class.
struct ClassInfo {
  std::string_view name;
  MonitorClass kind;
  bool (*lists)(const SimPanel&);
};

// Enumerations and objects keep references to these rows, which stay valid because the array lives
// as long as the program. A new row also needs its properties or methods handled in SimWmiObject.
constexpr ClassInfo kClasses[] = {
    {"WmiMonitorID", MonitorClass::Id, [](const SimPanel&) { return true; }},
    {"WmiMonitorBrightness", MonitorClass::Brightness,
     [](const SimPanel& panel) { return panel.brightnessClass; }},
    {"WmiMonitorBrightnessMethods", MonitorClass::Methods,
     [](const SimPanel& panel) { return panel.methodsClass; }},
};

// The word after FROM in a WQL text; "" when there is none.
std::string QueriedClass(std::string_view wql) {
  // Splits at white space and takes the word after FROM in any case: "select * from WmiMonitorID
  // where Active = true" gives "WmiMonitorID". An empty answer matches no class, so ExecQuery
  // reports an invalid class.
  std::vector<std::string> words;
  std::string word;
  for (char c : wql) {
    if (std::isspace(static_cast<unsigned char>(c))) {
      if (!word.empty()) words.push_back(std::move(word));
      // A moved-from string has an unspecified value, so it is cleared before the next word
      // starts.
      word.clear();
    } else {
      word += c;
    }
  }
  // The last word has no white space after it; in a query without a WHERE clause it is the class
  // name.
  if (!word.empty()) words.push_back(std::move(word));
  const auto from = std::ranges::find_if(words, [](const auto& w) { return SameName(w, "FROM"); });
  return from != words.end() && from + 1 != words.end() ? *(from + 1) : std::string();
}

// WMI delivers the name fields of WmiMonitorID as arrays of integer character codes.
Variant CharCodes(const std::vector<uint16_t>& codes) {
  std::vector<Variant> items;
  for (uint16_t code : codes)
    items.emplace_back(static_cast<int32_t>(code));
  return Variant::Array(std::move(items), varInteger);
}

Variant Levels(const std::optional<std::vector<int32_t>>& levels) {
  // Null says that the panel gives no list of levels, which differs from an empty array for a list
  // without entries.
  if (!levels) return Variant::Null();
  std::vector<Variant> items(levels->begin(), levels->end());
  return Variant::Array(std::move(items), varInteger);
}

}  // namespace

// One instance of a WMI class, for one panel. It keeps the panel's index rather than a pointer, as
// the vector may change while the program holds the object.
class SimWmiObject : public platform::WmiObject {
 public:
  SimWmiObject(SimWmi& wmi, const ClassInfo& cls, size_t panel)
      : wmi_(wmi), class_(cls), panel_(panel) {}

  Variant Get(std::string_view property) override {
    // Fetched first, so a vanished panel fails every property, even "Active", which needs no panel
    // data.
    const SimPanel& panel = Panel();
    if (SameName(property, "InstanceName")) return Variant(panel.instanceName);
    if (SameName(property, "Active")) return Variant(true);
    // Properties belong to their class: CurrentBrightness asked of a WmiMonitorID object passes
    // both blocks and ends in the failure below.
    if (class_.kind == MonitorClass::Id) {
      if (SameName(property, "ManufacturerName")) return CharCodes(panel.manufacturerName);
      if (SameName(property, "UserFriendlyName")) return CharCodes(panel.userFriendlyName);
      if (SameName(property, "ProductCodeID")) return CharCodes(panel.productCodeId);
      if (SameName(property, "UserFriendlyNameLength")) {
        return panel.userFriendlyNameLength ? Variant(*panel.userFriendlyNameLength)
                                            : Variant::Null();
      }
    }
    if (class_.kind == MonitorClass::Brightness) {
      if (SameName(property, "CurrentBrightness")) {
        // The call's time is spent before settling, so a change that comes due during the read is
        // already in the answer. With a read of 50 ms, a change due 30 ms after its start is seen.
        SpendCallTime(wmi_.loop_, panel.callMs.readMs);
        wmi_.Settle();
        return Variant(panel.brightness);
      }
      if (SameName(property, "Level")) return Levels(panel.levels);
    }
    throw platform::WmiFailure(std::string(class_.name) + " has no property " +
                               std::string(property));
  }

  Variant Invoke(std::string_view method, const std::vector<Variant>& args) override {
    // The method is checked first, then the number of arguments, then the instance. The first two
    // raise WmiFailure, a vanished instance WmiScriptError.
    if (class_.kind != MonitorClass::Methods || !SameName(method, kSetBrightnessMethod)) {
      throw platform::WmiFailure(std::string(class_.name) + " has no method " +
                                 std::string(method));
    }
    if (args.size() != kSetBrightnessArgCount) {
      throw platform::WmiFailure("WmiSetBrightness takes a timeout and a brightness");
    }
    Panel();  // a vanished instance refuses the call before anything is sent
    return wmi_.SetBrightness(panel_, args[0].ToInt(), args[1].ToInt());
  }

 private:
  const SimPanel& Panel() const {
    // Holds when the machine has fewer panels than at the time of the query.
    if (panel_ >= wmi_.machine_.panels.size()) throw platform::WmiScriptError("Not found ");
    return wmi_.machine_.panels[panel_];
  }

  SimWmi& wmi_;
  const ClassInfo& class_;
  size_t panel_;
};

class SimWmiEnum : public platform::WmiEnum {
 public:
  SimWmiEnum(SimWmi& wmi, const ClassInfo& cls, std::vector<size_t> panels)
      : wmi_(wmi), class_(cls), panels_(std::move(panels)) {}

  std::unique_ptr<platform::WmiObject> Next() override {
    // Further calls at the end keep answering null, since next_ no longer moves.
    if (next_ == panels_.size()) return nullptr;
    // The list was fixed by the query: a panel added later does not turn up, and one whose index
    // is gone still yields an object, which fails on access.
    return std::make_unique<SimWmiObject>(wmi_, class_, panels_[next_++]);
  }

 private:
  SimWmi& wmi_;
  const ClassInfo& class_;
  std::vector<size_t> panels_;
  size_t next_ = 0;
};

// Stands for one COM operation: initialised when made, released when destroyed.
class SimWmiSession : public platform::WmiSession {
 public:
  explicit SimWmiSession(SimWmi& wmi) : wmi_(wmi) {
    // The open count falls again in the destructor while the total only grows, so a test can tell
    // a leaked session from a finished one.
    ++wmi_.openSessions_;
    ++wmi_.totalSessions_;
  }
  ~SimWmiSession() override { --wmi_.openSessions_; }

  std::unique_ptr<platform::WmiEnum> ExecQuery(std::string_view wql) override {
    // Recorded before any check, so refused queries are in the list too.
    wmi_.queries_.push_back({std::string(wql)});
    const std::string queried = QueriedClass(wql);
    const auto cls = std::ranges::find_if(
        kClasses, [&](const ClassInfo& c) { return SameName(c.name, queried); });
    if (cls == std::end(kClasses)) throw platform::WmiScriptError("Invalid class ");
    // Looked up by the table's spelling of the class, whatever case the query used.
    if (const auto error = wmi_.machine_.queryErrors.find(std::string(cls->name));
        error != wmi_.machine_.queryErrors.end()) {
      throw platform::WmiScriptError(error->second);
    }
    std::vector<size_t> listed;
    for (size_t i = 0; i < wmi_.machine_.panels.size(); ++i) {
      const SimPanel& panel = wmi_.machine_.panels[i];
      // An unplugged panel is passed over but keeps its place, so the indices of the others still
      // fit the machine's vector. If no panel is listed, the query succeeds with an enumeration
      // that ends at once.
      if (!panel.unplugged && cls->lists(panel)) listed.push_back(i);
    }
    return std::make_unique<SimWmiEnum>(wmi_, *cls, std::move(listed));
  }

 private:
  SimWmi& wmi_;
};

std::optional<platform::ServiceState> SimWmi::QueryServiceState(std::string_view service) {
  if (!SameName(service, kWmiServiceName)) return std::nullopt;
  return machine_.wmiServiceRunning ? platform::ServiceState::Running
                                    : platform::ServiceState::NotRunning;
}

std::unique_ptr<platform::WmiSession> SimWmi::Connect(std::string_view server,
                                                      std::string_view nameSpace) {
  // Made first so that a failing connection still ends its COM operation.
  auto session = std::make_unique<SimWmiSession>(*this);
  // The scripted failures come before the checks of server and namespace, and connectFailure wins
  // when both are set.
  if (machine_.connectFailure) throw platform::WmiFailure(*machine_.connectFailure);
  if (machine_.connectError) throw platform::WmiScriptError(*machine_.connectError);
  if (server != kLocalServer) throw platform::WmiScriptError("The RPC server is unavailable. ");
  if (!SameName(nameSpace, kMonitorNamespace)) throw platform::WmiScriptError("Invalid namespace ");
  return session;
}

void SimWmi::Settle() {
  pendingBrightness_.ApplyDue(loop_.TickCount64(), [this](size_t panel, int32_t brightness) {
    // The panel may have vanished between the write and its due time; its change is then dropped.
    if (panel < machine_.panels.size()) machine_.panels[panel].brightness = brightness;
  });
}

Variant SimWmi::SetBrightness(size_t panel, int32_t timeout, int32_t brightness) {
  // The index is not checked here: Invoke has done so through Panel() just before.
  const SimPanel& target = machine_.panels[panel];
  // Logged before time passes or an error is raised, so the tick is the start of the call and
  // failed calls are in the log. The timeout is recorded but delays nothing.
  setCalls_.push_back({loop_.TickCount64(), target.instanceName, timeout, brightness});
  SpendCallTime(loop_, target.callMs.writeMs);
  // Read after the call's time is spent, so the latency runs from the end of the call: started at
  // 1000 with a write of 50 ms and a latency of 200 ms, the change is due at 1250.
  const uint64_t now = loop_.TickCount64();
  // Raised after the time is spent, so a failing call takes as long as a successful one.
  if (target.invokeError) throw platform::WmiScriptError(*target.invokeError);
  // A result other than 0 is a refusal handed back as a value: nothing is scheduled and the
  // brightness stays. An unset result counts as 0.
  if (target.setResult.value_or(0) != 0) return Variant(*target.setResult);
  pendingBrightness_.Schedule(panel, brightness, now + target.latencyMs);
  // Applies what is due by now without waiting for the next read.
  Settle();
  // A result set to 0 is returned as 0, while an unset one gives a default Variant, so a test can
  // choose either form of success.
  return target.setResult ? Variant(*target.setResult) : Variant();
}

}  // namespace dimwell::sim
