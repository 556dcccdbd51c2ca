#include "platform/linux/qt/qt_font_registry.h"

#include <QFile>
#include <QFontDatabase>
#include <array>
#include <string_view>

// The resource's initialiser lives in this static library, which a program would otherwise leave
// out: nothing refers to it by name. Q_INIT_RESOURCE must be used outside any namespace, the
// unnamed one included.
static void InitIconFontResource() {
  Q_INIT_RESOURCE(icon_font);
}

namespace dimwell::linux_qt {
namespace {

struct BuiltInFont {
  int resourceId;
  const char* path;
};

constexpr std::array kBuiltInFonts = {BuiltInFont{1, ":/dimwell/icon-font.ttf"}};

// QFontDatabase's ids start at 0, which is no handle: handles are ids + 1.
platform::FontHandle ToHandle(int id) {
  return static_cast<platform::FontHandle>(id) + 1;
}
int ToId(platform::FontHandle handle) {
  return static_cast<int>(handle - 1);
}

}  // namespace

QtFontRegistry::QtFontRegistry() {
  InitIconFontResource();
}

platform::FontHandle QtFontRegistry::Add(int resourceId) {
  for (const BuiltInFont& font : kBuiltInFonts) {
    if (font.resourceId != resourceId) continue;
    QFile file(font.path);
    if (!file.open(QIODevice::ReadOnly)) return 0;
    const int id = QFontDatabase::addApplicationFontFromData(file.readAll());
    return id < 0 ? 0 : ToHandle(id);
  }
  return 0;
}

void QtFontRegistry::Remove(platform::FontHandle handle) {
  if (handle == 0) return;
  QFontDatabase::removeApplicationFont(ToId(handle));
}

}  // namespace dimwell::linux_qt
