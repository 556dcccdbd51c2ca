// A screen's EDID as the kernel or a monitor hands it over. Any bytes: a model code, when one comes
// out, is three characters of the maker id's alphabet ('@' to '_', never a backslash, which would
// split a PNP path) and four upper-case hexadecimal digits, and writing that code's maker and
// product back into the same bytes gives the same code.
#include <cctype>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/linux/identity/edid.h"
#include "support/fuzz_check.h"

namespace dimwell::fuzz {
namespace {

bool IsModelCode(const std::string& code) {
  if (code.size() != 7) return false;
  for (size_t i = 0; i < 3; ++i) {
    if (code[i] < '@' || code[i] > '_' || code[i] == '\\') return false;
  }
  for (size_t i = 3; i < 7; ++i) {
    if (!std::isxdigit(static_cast<unsigned char>(code[i])) ||
        std::islower(static_cast<unsigned char>(code[i]))) {
      return false;
    }
  }
  return true;
}

std::vector<uint8_t> Rewritten(std::vector<uint8_t> edid, const std::string& code) {
  const unsigned maker =
      (unsigned(code[0] - '@') << 10) | (unsigned(code[1] - '@') << 5) | unsigned(code[2] - '@');
  const unsigned product = std::stoul(code.substr(3), nullptr, 16);
  edid[8] = static_cast<uint8_t>(maker >> 8);
  edid[9] = static_cast<uint8_t>(maker);
  edid[10] = static_cast<uint8_t>(product);
  edid[11] = static_cast<uint8_t>(product >> 8);
  return edid;
}

}  // namespace
}  // namespace dimwell::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace dimwell;
  const std::vector<uint8_t> edid(data, data + size);
  const std::optional<std::string> code = linux_platform::EdidModelCode(edid);
  if (!code) return 0;
  FUZZ_CHECK(fuzz::IsModelCode(*code));
  FUZZ_CHECK(linux_platform::EdidModelCode(fuzz::Rewritten(edid, *code)) == code);
  return 0;
}
