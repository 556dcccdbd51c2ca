// The smaller parts of the Linux platform: the mouse hook's life cycle and the colour values of
// the colour dialog.
#include <gtest/gtest.h>

#include <cerrno>
#include <vector>

#include "platform/linux/qt/linux_mouse_hook.h"
#include "platform/linux/qt/qt_color_dialog.h"

namespace dimwell::linux_qt {
namespace {

TEST(LinuxMouseHookTest, OneHookAtATimeAndSpentHandlesStaySpent) {
  LinuxMouseHook hook;
  std::vector<int> heard;
  const platform::HookHandle first = hook.Install([&](const platform::MouseEvent& event) {
    heard.push_back(event.notches);
    return platform::HookAnswer::Swallow;
  });
  ASSERT_NE(first, 0u);
  EXPECT_EQ(hook.Install([](const platform::MouseEvent&) { return platform::HookAnswer::Pass; }),
            0u);
  EXPECT_EQ(hook.Deliver({.kind = platform::MouseEvent::Kind::Wheel, .at = {}, .notches = 2}),
            platform::HookAnswer::Swallow);
  EXPECT_TRUE(hook.Remove(first));
  EXPECT_EQ(hook.Deliver({.kind = platform::MouseEvent::Kind::Wheel, .at = {}, .notches = 3}),
            std::nullopt);
  EXPECT_EQ(heard, std::vector<int>{2});

  EXPECT_FALSE(hook.Remove(first)) << "spent";
  EXPECT_EQ(hook.LastError(), static_cast<uint32_t>(EINVAL));
  const platform::HookHandle second =
      hook.Install([](const platform::MouseEvent&) { return platform::HookAnswer::Pass; });
  EXPECT_NE(second, first);
  EXPECT_FALSE(hook.Remove(first)) << "a stale handle must not remove the new hook";
  EXPECT_EQ(hook.Deliver({}), platform::HookAnswer::Pass);
}

TEST(LinuxMouseHookTest, ProcedureMayRemoveItsOwnHook) {
  LinuxMouseHook hook;
  platform::HookHandle handle = 0;
  handle = hook.Install([&](const platform::MouseEvent&) {
    hook.Remove(handle);
    return platform::HookAnswer::Swallow;
  });
  EXPECT_EQ(hook.Deliver({}), platform::HookAnswer::Swallow);
  EXPECT_EQ(hook.Deliver({}), std::nullopt);
}

TEST(ColorValueTest, ValuesAreBlueGreenRed) {
  struct Case {
    int32_t value;
    int red, green, blue;
  };
  for (const Case c :
       {Case{0x000000FF, 255, 0, 0}, Case{0x0000FF00, 0, 255, 0}, Case{0x00FF0000, 0, 0, 255},
        Case{0x00123456, 0x56, 0x34, 0x12}, Case{0x00FFFFFF, 255, 255, 255}}) {
    const QColor color = FromColorValue(c.value);
    EXPECT_EQ(color.red(), c.red) << std::hex << c.value;
    EXPECT_EQ(color.green(), c.green) << std::hex << c.value;
    EXPECT_EQ(color.blue(), c.blue) << std::hex << c.value;
    EXPECT_EQ(ToColorValue(color), c.value);
  }
}

TEST(ColorValueTest, InvalidValuesStartAtBlack) {
  for (const int32_t value : {-1, 0x01000000, 0x7FFFFFFF, -0x1000000})
    EXPECT_EQ(ToColorValue(FromColorValue(value)), 0) << value;
}

}  // namespace
}  // namespace dimwell::linux_qt
