// The tests' main: Qt's widgets, fonts and timers need the application object, made once for all
// tests, on the offscreen platform unless the environment names another.
#include <gtest/gtest.h>

#include <QApplication>

// Qt 5's offscreen platform plugin never frees the screen it makes; in the sanitized builds
// LeakSanitizer would fail every run on it, the listing of the tests at build time as well
// (offscreen.lsan.supp says the same for the program's own run).
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libqoffscreen.so\n";
}

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
