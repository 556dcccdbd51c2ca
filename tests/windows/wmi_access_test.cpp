#include "windows/wmi_access.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/posix/glibc_locale.h"

namespace dimwell {
namespace {

TEST(GetPnpFromInstanceNameTest, DropsTheWmiIndexAfterTheLastUid) {
  struct Case {
    std::string instanceName, pnp;
  };
  const Case cases[] = {
      {"DISPLAY\\ABC1234\\4&1a2b3c&0&UID4353_0", "DISPLAY\\ABC1234\\4&1a2b3c&0&UID4353"},
      {"DISPLAY\\ABC1234\\4&1a2b3c&0&0_0", "DISPLAY\\ABC1234\\4&1a2b3c&0&0_0"},  // no UID
      {"DISPLAY\\ABC1234\\UID1_2_3", "DISPLAY\\ABC1234\\UID1_2_3"},              // three pieces
      {"DISPLAY\\ABC1234\\UID5_", "DISPLAY\\ABC1234\\UID5"},                 // trailing underscore
      {"DISPLAY\\ABC1234\\UID1_2\\UID9", "DISPLAY\\ABC1234\\UID1_2\\UID9"},  // last UID decides
      // Every occurrence goes, whatever its case, and becomes the upper-case form.
      {"DISPLAY\\uid7_1\\UID7_1", "DISPLAY\\UID7\\UID7"},
  };
  const posix::GlibcLocale locale;
  for (const Case& c : cases) {
    EXPECT_EQ(GetPnpFromInstanceName(c.instanceName, locale), c.pnp) << c.instanceName;
  }
}

}  // namespace
}  // namespace dimwell
