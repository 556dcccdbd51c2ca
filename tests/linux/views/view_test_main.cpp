// The views need a QApplication; the tests run it on Qt's off-screen platform, so that they need
// no display and show nothing on the developer's.
#include <gtest/gtest.h>

#include <QApplication>

#if defined(__SANITIZE_ADDRESS__)
// Qt 5.15's off-screen platform never frees the screen it creates with the application. The leak
// checker is told so; it needs the whole stack of an allocation to see that it came from there, as
// Qt's libraries have no frame pointers.
extern "C" const char* __asan_default_options() {
  return "fast_unwind_on_malloc=0";
}
extern "C" const char* __lsan_default_suppressions() {
  return "leak:QGuiApplicationPrivate::createPlatformIntegration\n";
}
#endif

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
