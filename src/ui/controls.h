// The settings window's controls as a portable component model.
//
// The model keeps the window framework's event rules, which the program relies on:
//  - setting a check box's state from code fires its click handler when the state changes;
//  - changing an edit field's text from code fires its change handler when the text changes;
//  - selecting a list entry from code fires nothing (only the user's choice does).
// Native views mirror a control and feed the user's input back through the same setters.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace dimwell::ui {

struct Bounds {
  int left = 0, top = 0, width = 0, height = 0;
};

class TControl {
 public:
  explicit TControl(std::string name, Bounds bounds = {})
      : name_(std::move(name)), bounds_(bounds) {}
  virtual ~TControl() = default;
  const std::string& Name() const { return name_; }
  const Bounds& GetBounds() const { return bounds_; }
  const std::string& Caption() const { return caption_; }
  void SetCaption(std::string caption) {
    caption_ = std::move(caption);
    Changed();
  }
  // Called by the model after any change a native view must mirror.
  void SetOnChanged(std::function<void()> onChanged) { onChanged_ = std::move(onChanged); }

 protected:
  void Changed() {
    if (onChanged_) onChanged_();
  }

 private:
  std::string name_;
  Bounds bounds_;
  std::string caption_;
  std::function<void()> onChanged_;
};

class TCheckBox : public TControl {
 public:
  using TControl::TControl;
  bool Checked() const { return checked_; }
  // Fires OnClick when the state changes, from code as from the user.
  void SetChecked(bool checked) {
    if (checked == checked_) return;
    checked_ = checked;
    Changed();
    if (onClick_) onClick_();
  }
  void SetOnClick(std::function<void()> onClick) { onClick_ = std::move(onClick); }

 private:
  bool checked_ = false;
  std::function<void()> onClick_;
};

// A read-only multi-line text (the service log view).
class TMemo : public TControl {
 public:
  using TControl::TControl;
  const std::vector<std::string>& Lines() const { return lines_; }
  void Append(std::string line) {
    lines_.push_back(std::move(line));
    Changed();
  }

 private:
  std::vector<std::string> lines_;
};

}  // namespace dimwell::ui
