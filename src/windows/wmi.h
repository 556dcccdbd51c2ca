// WMI seam: the service state and the WMI scripting interface on the local machine.
//
// Contract:
//  - QueryServiceState tells whether the named service of the local machine is running; nullopt
//    when its state cannot be learned (no such service, no right to ask).
//  - Connect begins one WMI operation on the calling thread (COM initialised) and connects to the
//    namespace, e.g. "root\WMI". The operation ends (COM released) when the session is destroyed,
//    also after an exception.
//  - ExecQuery takes the query text only (WQL, e.g. "SELECT * FROM WmiMonitorID"). Its result is
//    walked once, from the first object to the last, and cannot be walked again.
//  - Errors that the scripting objects report (they carry a description) are thrown as
//    WmiScriptError from Connect, ExecQuery, Next, Get and Invoke. Other failures throw
//    WmiFailure.
//  - A call may let queued messages of the thread run while it waits, as COM does.
//  - Objects are enumerated one at a time; each is released when its pointer is destroyed.
#pragma once

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/variant.h"

namespace dimwell::platform {

enum class ServiceState { Running, NotRunning };

// An error reported by a WMI scripting object, with its description text.
class WmiScriptError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
  const char* Description() const { return what(); }
};

// Any other WMI or COM failure (e.g. the locator cannot be created).
class WmiFailure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class WmiObject {
 public:
  virtual ~WmiObject() = default;
  virtual Variant Get(std::string_view property) = 0;
  // Invokes a method of the object; the result may be empty (methods that return nothing).
  virtual Variant Invoke(std::string_view method, const std::vector<Variant>& args) = 0;
};

class WmiEnum {
 public:
  virtual ~WmiEnum() = default;
  // The next object, or null when the enumeration is done.
  virtual std::unique_ptr<WmiObject> Next() = 0;
};

class WmiSession {
 public:
  virtual ~WmiSession() = default;
  virtual std::unique_ptr<WmiEnum> ExecQuery(std::string_view query) = 0;
};

class Wmi {
 public:
  virtual ~Wmi() = default;
  virtual std::optional<ServiceState> QueryServiceState(std::string_view service) = 0;
  virtual std::unique_ptr<WmiSession> Connect(std::string_view server,
                                              std::string_view nameSpace) = 0;
};

}  // namespace dimwell::platform
