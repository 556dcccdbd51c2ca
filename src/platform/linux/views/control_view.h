// The Qt view of one control of the component model: a widget of the settings window that mirrors
// its model control and feeds the user's input back into it.
//
// A control's widget is the child of its model parent's widget (the group box holds its controls),
// placed at the model's bounds scaled to the window's DPI; a tab page's single control fills the
// page instead.
//
// Echo: a view writes the model only from the user's input, and the model's change notification
// writes the widget. Qt reports some of the view's own writes as changes (a tab control's
// currentChanged): what a widget reports while the view mirrors the model is dropped, so that a
// change never bounces back into the model.
#pragma once

#include <QObject>
#include <QRect>
#include <QWidget>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/linux/views/dpi_scale.h"
#include "ui/controls.h"

namespace dimwell::linux_platform::views {

class ControlView {
 public:
  virtual ~ControlView() = default;
  ControlView(const ControlView&) = delete;
  ControlView& operator=(const ControlView&) = delete;

  // Owned by its Qt parent, which outlives the view.
  QWidget* Widget() const { return widget_; }
  // Gives the widget its font and place at the scale's DPI: after creation and whenever the DPI
  // changes.
  virtual void Layout();
  // From now on the parent's layout places the widget (the content of a tab page).
  void FillParent();
  bool FillsParent() const { return fillsParent_; }

  // For the window's fitting of the controls to their texts (fit_layout.h):
  const ui::Control& Model() const { return model_; }
  // The model's place at the scale's DPI, relative to the parent widget.
  QRect DesignPlacement() const;
  // The size the widget's content needs at least, given the designed size (a width or height of 0
  // where the control sizes to its content): by default the widget's size hint where it is larger.
  virtual QSize Needed(QSize design) const;
  // Puts the widget at `place`, in pixels of its parent widget.
  void Place(const QRect& place) { widget_->setGeometry(place); }
  // Called after the model changed what the widget shows (a caption, a font), so that the window
  // fits its controls again.
  void SetOnContentChange(std::function<void()> onContentChange) {
    onContentChange_ = std::move(onContentChange);
  }

 protected:
  // `widget` has its parent; it is named after the model control.
  ControlView(ui::Control& model, QWidget* widget, DpiScale& scale);

  // Mirrors the model now and after each of its changes; called once the view is complete.
  void Follow();
  // Copies the model's state into the widget.
  virtual void Mirror() = 0;
  // Mirrors the model now, for a view that has more to show than at its last change.
  void MirrorNow();
  // Where the widget goes, in pixels of its parent widget.
  virtual QRect Placement() const;
  // The widget's font at the scale's DPI: the model control's own.
  virtual QFont WidgetFont() const;

  // Runs the user's input `input` into the model under the error policy, unless the widget reported
  // the view's own mirroring. Qt changes a check box or a tab itself before it reports the click;
  // the model's change, which every input makes, sets the widget to the model's state after it.
  void FromUser(std::string_view what, const std::function<void()>& input);
  // Connects a widget's signal to `slot`, for as long as the view lives.
  template <typename Sender, typename Signal, typename Slot>
  void Connect(Sender* sender, Signal signal, Slot slot) {
    QObject::connect(sender, signal, &connections_, std::move(slot));
  }

  const DpiScale& Scale() const { return scale_; }

 private:
  void OnModelChanged();

  ui::Control& model_;
  QWidget* widget_;
  DpiScale& scale_;
  // The receiver of the widget's signals: they end with the view, while the widget lives on until
  // its window goes.
  QObject connections_;
  std::function<void()> onContentChange_;
  platform::FontSpec appliedFont_;
  bool fillsParent_ = false;
  bool mirroring_ = false;
};

}  // namespace dimwell::linux_platform::views
