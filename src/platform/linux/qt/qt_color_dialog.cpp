#include "platform/linux/qt/qt_color_dialog.h"

#include <QColorDialog>

namespace dimwell::linux_qt {
namespace {

constexpr int32_t kLargestColor = 0xFFFFFF;
constexpr int kGreenShift = 8;
constexpr int kBlueShift = 16;
constexpr int32_t kChannel = 0xFF;

}  // namespace

QColor FromColorValue(int32_t value) {
  if (value < 0 || value > kLargestColor) return QColor(Qt::black);
  return QColor(value & kChannel, (value >> kGreenShift) & kChannel,
                (value >> kBlueShift) & kChannel);
}

int32_t ToColorValue(const QColor& color) {
  return color.red() | (color.green() << kGreenShift) | (color.blue() << kBlueShift);
}

std::optional<int32_t> QtColorDialog::Choose(int32_t initial) {
  QColorDialog dialog(FromColorValue(initial));
  // Qt's own dialog, which shows all of itself at once; a desktop's native one need not.
  dialog.setOption(QColorDialog::DontUseNativeDialog);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return ToColorValue(dialog.selectedColor());
}

}  // namespace dimwell::linux_qt
