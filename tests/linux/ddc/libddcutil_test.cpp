// The real library, only where asking it touches no monitor.
#include <gtest/gtest.h>

#include <cerrno>

#include "platform/linux/ddc/ddc_error_text.h"
#include "platform/linux/ddc/libddcutil_api.h"

namespace dimwell::linux_platform {
namespace {

TEST(DdcErrorTextTest, DescribesDdcutilsOwnCodesOnly) {
  constexpr uint32_t kRetries = 3007;
  constexpr uint32_t kInvalidDisplay = 3020;
  for (const uint32_t code : {kRetries, kInvalidDisplay}) {
    const std::optional<std::string> text = DdcErrorText(code);
    ASSERT_TRUE(text) << code;
    EXPECT_FALSE(text->empty()) << code;
  }
  EXPECT_NE(DdcErrorText(kRetries), DdcErrorText(kInvalidDisplay));
  // errno values are the system's to describe; codes ddcutil does not know have no text.
  for (const uint32_t code : {0u, uint32_t{EACCES}, 3000u, 3999u, 4000u, 0xFFFFFFFFu}) {
    EXPECT_EQ(DdcErrorText(code), std::nullopt) << code;
  }
}

TEST(LibDdcutilApiTest, ProbingABusThatDoesNotExistGivesItsErrno) {
  // Far above any bus a machine has.
  constexpr int kAbsentBus = 999999;
  LibDdcutilApi api;
  EXPECT_EQ(api.ProbeBus(kAbsentBus), -ENOENT);
}

}  // namespace
}  // namespace dimwell::linux_platform
