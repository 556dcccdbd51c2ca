// A fault a test arms on a simulated seam: the seam's next call throws it, once, as a platform
// call may fail in a way the program does not expect (out of resources, a broken system
// component). The program's error policy has to meet it.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

namespace dimwell::sim {

class SimFault {
 public:
  // The next call that checks this fault throws a std::runtime_error with `what`.
  void ThrowOnNextCall(std::string what) { what_ = std::move(what); }
  bool Armed() const { return what_.has_value(); }

  // Called by the seam at the start of a call.
  void Check() {
    if (!what_) return;
    const std::string what = std::move(*what_);
    what_.reset();
    throw std::runtime_error(what);
  }

 private:
  std::optional<std::string> what_;
};

}  // namespace dimwell::sim
