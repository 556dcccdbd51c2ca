// What every subsystem of the controller works with: the shared state, the service log and the
// platform seams.
#pragma once

#include "core/app_state.h"
#include "core/service_log.h"
#include "platform/platform.h"

namespace dimwell {

struct Context {
  AppState& state;
  ServiceLog& log;
  const platform::Platform& platform;
};

}  // namespace dimwell
