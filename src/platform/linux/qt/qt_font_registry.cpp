/*
 * Maps the settings' Windows face names to installed families, and registers fonts built into the
 * executable under handles where 0 means failure. The two halves share no state: InstalledFace
 * reads a table resolved once, while Add and Remove go straight to QFontDatabase. The constructor
 * makes the built-in resource readable, which Add relies on when it opens the font's path.
 */
#include "platform/linux/qt/qt_font_registry.h"

#include <QFile>
#include <QFontDatabase>
#include <QStringList>
#include <array>
#include <map>
#include <string_view>
#include <vector>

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

struct FaceRow {
  const char* face;
  std::vector<const char*> candidates;
};

const std::vector<FaceRow>& FaceRows() {
  static const std::vector<FaceRow> rows = {
      {"Tahoma", {"Tahoma", "Verdana", "DejaVu Sans"}},
      {"Arial",
       {"Arial", "Liberation Sans", "Arimo", "Nimbus Sans", "FreeSans", "DejaVu Sans Condensed",
        "DejaVu Serif"}},
      {"Trebuchet MS",
       {"Trebuchet MS", "Fira Sans", "Noto Sans", "Cantarell", "Ubuntu", "DejaVu Sans Light",
        "DejaVu Sans Mono"}},
  };
  return rows;
}

// Rows choose in table order, so an earlier row can take a family that a later one also lists.
// With only DejaVu Serif and DejaVu Sans Mono installed, Tahoma gets no entry, Arial takes DejaVu
// Serif and Trebuchet MS takes DejaVu Sans Mono.
std::map<std::string, QString> ResolveFaces() {
  const QStringList installed = QFontDatabase().families();
  std::map<std::string, QString> resolved;
  QStringList taken;
  for (const FaceRow& row : FaceRows()) {
    for (const char* candidate : row.candidates) {
      const QString name = QString::fromUtf8(candidate);
      // The candidate's own spelling is stored, not the system's, so an exact comparison is enough
      // for taken.
      if (installed.contains(name, Qt::CaseInsensitive) && !taken.contains(name)) {
        resolved.emplace(row.face, name);
        taken.append(name);
        break;
      }
    }
  }
  return resolved;
}

}  // namespace

QString InstalledFace(const std::string& face) {
  static const std::map<std::string, QString> resolved = ResolveFaces();
  const auto found = resolved.find(face);
  return found != resolved.end() ? found->second : QString::fromStdString(face);
}

QtFontRegistry::QtFontRegistry() {
  InitIconFontResource();
}

platform::FontHandle QtFontRegistry::Add(int resourceId) {
  for (const BuiltInFont& font : kBuiltInFonts) {
    if (font.resourceId != resourceId) continue;
    QFile file(font.path);
    if (!file.open(QIODevice::ReadOnly)) return 0;
    const int id = QFontDatabase::addApplicationFontFromData(file.readAll());
    // Qt reports failure as -1; id 0 is a success and becomes handle 1.
    return id < 0 ? 0 : ToHandle(id);
  }
  return 0;
}

void QtFontRegistry::Remove(platform::FontHandle handle) {
  // Handle 0 would turn into id -1, which no registration has.
  if (handle == 0) return;
  QFontDatabase::removeApplicationFont(ToId(handle));
}

}  // namespace dimwell::linux_qt
