// Checks of the fuzz targets: a broken invariant prints what was expected and aborts, so libFuzzer
// records the input as a crash.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace dimwell::fuzz {

[[noreturn]] inline void Fail(std::string_view what, const char* file, int line) {
  std::fprintf(stderr, "%s:%d: invariant broken: %.*s\n", file, line, static_cast<int>(what.size()),
               what.data());
  std::abort();
}

}  // namespace dimwell::fuzz

#define FUZZ_CHECK(condition) \
  ((condition) ? static_cast<void>(0) : ::dimwell::fuzz::Fail(#condition, __FILE__, __LINE__))
