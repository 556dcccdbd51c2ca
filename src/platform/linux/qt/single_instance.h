// One program per user session, through the session bus. The first instance owns the well-known
// name "org.dimwell.Dimwell" and answers the method ShowSettings (interface "org.dimwell.Dimwell",
// object "/org/dimwell/Dimwell"); a later one finds the name owned, asks the owner to show its
// settings window and ends. A restart releases the name before it starts the successor, so that
// the successor owns it in turn. Without a session bus nobody can be asked, and every instance
// runs.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace dimwell::linux_qt {

inline constexpr const char* kInstanceBusName = "org.dimwell.Dimwell";
inline constexpr const char* kInstanceObjectPath = "/org/dimwell/Dimwell";
inline constexpr const char* kInstanceInterface = "org.dimwell.Dimwell";
inline constexpr const char* kShowSettingsMethod = "ShowSettings";

class SingleInstance {
 public:
  enum class Claim {
    Owner,           // this instance is the session's program
    OwnedElsewhere,  // another one is; it was asked to show its settings window
    NoBus,           // no session bus: nobody to ask
  };

  SingleInstance();
  ~SingleInstance();
  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;

  // Claims the name. With OwnedElsewhere, `said` is the line to log: whether the owner answered.
  Claim TryClaim(std::string& said);
  // What an owner does when another start asks for the settings window; a request that came
  // before there was a handler is served when it is set.
  void SetOnShowSettings(std::function<void()> show);
  // Gives the name up (before a restart); nothing is answered any more.
  void Release();

 private:
  class BusObject;
  void ShowSettings();

  std::unique_ptr<BusObject> object_;
  std::function<void()> show_;
  bool pending_ = false;
  bool owner_ = false;
};

}  // namespace dimwell::linux_qt
