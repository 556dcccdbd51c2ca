#include "platform/linux/views/control_view.h"

#include <utility>

#include "platform/linux/views/callback_guard.h"

namespace dimwell::linux_platform::views {

ControlView::ControlView(ui::Control& model, QWidget* widget, DpiScale& scale)
    : model_(model), widget_(widget), scale_(scale) {
  widget_->setObjectName(QString::fromStdString(model_.Name()));
}

void ControlView::Follow() {
  model_.SetOnChanged([this] { OnModelChanged(); });
  Layout();
  MirrorNow();
}

void ControlView::OnModelChanged() {
  if (model_.Font() != appliedFont_) Layout();
  MirrorNow();
  if (onContentChange_) onContentChange_();
}

void ControlView::MirrorNow() {
  // A change may arrive while the view mirrors another one (a handler that the mirroring set off
  // changes the model again): the flag stays up until the outermost mirroring ends.
  struct RestoreOnExit {
    bool& flag;
    bool value;
    ~RestoreOnExit() { flag = value; }
  } restore{mirroring_, std::exchange(mirroring_, true)};
  Mirror();
}

void ControlView::FromUser(std::string_view what, const std::function<void()>& input) {
  if (mirroring_) return;
  GuardCallback(model_.Name() + " " + std::string(what), input);
}

void ControlView::Layout() {
  appliedFont_ = model_.Font();
  widget_->setFont(WidgetFont());
  if (!fillsParent_) widget_->setGeometry(Placement());
}

void ControlView::FillParent() {
  fillsParent_ = true;
}

QFont ControlView::WidgetFont() const {
  return scale_.Font(model_.Font());
}

QRect ControlView::Placement() const {
  return DesignPlacement();
}

QSize ControlView::Needed(QSize design) const {
  return design.expandedTo(widget_->sizeHint());
}

QRect ControlView::DesignPlacement() const {
  const QRect place = scale_.Scale(AbsoluteBounds(model_));
  if (model_.Parent() == nullptr) return place;
  // Scaled in the window's pixels and then made relative, so that rounding puts the control where
  // the Windows program, which places every control in the window itself, puts it.
  return place.translated(-scale_.Scale(AbsoluteBounds(*model_.Parent())).topLeft());
}

}  // namespace dimwell::linux_platform::views
