// The settings window's controls as a portable component model.
//
// The model keeps the window framework's event rules, which the program relies on:
//  - setting a check box's state from code fires its click handler when the state changes;
//  - changing an edit field's text from code fires its change handler when the text changes;
//  - selecting a list entry from code fires nothing (only the user's choice does).
// Native views mirror a control (OnChanged tells them to) and feed the user's input back through
// the User* entry points, which fire the handlers as the framework would.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/text_rasteriser.h"

namespace dimwell::ui {

// Position and size in pixels at 96 DPI, relative to the parent control (or the window's client
// area); native views scale them to the window's DPI.
struct Bounds {
  int left = 0, top = 0, width = 0, height = 0;
};

class Control {
 public:
  explicit Control(std::string name, Bounds bounds = {}, const Control* parent = nullptr)
      : name_(std::move(name)), bounds_(bounds), parent_(parent) {}
  virtual ~Control() = default;
  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;

  const std::string& Name() const { return name_; }
  const Bounds& GetBounds() const { return bounds_; }
  const Control* Parent() const { return parent_; }
  const std::string& Caption() const { return caption_; }
  void SetCaption(std::string caption) {
    caption_ = std::move(caption);
    Changed();
  }
  // A font of its own; an empty face means the window's font.
  const platform::FontSpec& Font() const { return font_; }
  void SetFont(platform::FontSpec font) {
    font_ = std::move(font);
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
  const Control* parent_;
  std::string caption_;
  platform::FontSpec font_;
  std::function<void()> onChanged_;
};

// A static text; word-wrapped labels keep their size, the others size to their text.
class Label : public Control {
 public:
  Label(std::string name, Bounds bounds, const Control* parent = nullptr, bool wordWrap = false)
      : Control(std::move(name), bounds, parent), wordWrap_(wordWrap) {}
  bool WordWrap() const { return wordWrap_; }

 private:
  bool wordWrap_;
};

class GroupBox : public Control {
 public:
  using Control::Control;
};

class CheckBox : public Control {
 public:
  using Control::Control;
  bool Checked() const { return checked_; }
  // The state as the logic reads it: asked at each use, so it follows later changes of the box.
  std::function<bool()> CheckedGetter() const {
    return [this] { return checked_; };
  }
  // Fires OnClick when the state changes, from code as from the user.
  void SetChecked(bool checked) {
    if (checked == checked_) return;
    checked_ = checked;
    Changed();
    if (onClick_) onClick_();
  }
  void UserToggle() { SetChecked(!checked_); }
  void SetOnClick(std::function<void()> onClick) { onClick_ = std::move(onClick); }

 private:
  bool checked_ = false;
  std::function<void()> onClick_;
};

// A one-line text field. Fires OnChange whenever the text changes, from code as from the user
// (each keystroke is a change).
class Edit : public Control {
 public:
  Edit(std::string name, Bounds bounds, const Control* parent, std::string text)
      : Control(std::move(name), bounds, parent), text_(std::move(text)) {}
  const std::string& Text() const { return text_; }
  void SetText(std::string text) {
    if (text == text_) return;
    text_ = std::move(text);
    Changed();
    if (onChange_) onChange_();
  }
  void SetOnChange(std::function<void()> onChange) { onChange_ = std::move(onChange); }

 private:
  std::string text_;
  std::function<void()> onChange_;
};

class Button : public Control {
 public:
  using Control::Control;
  void UserClick() {
    if (onClick_) onClick_();
  }
  void SetOnClick(std::function<void()> onClick) { onClick_ = std::move(onClick); }

 private:
  std::function<void()> onClick_;
};

// A drop-down list without free text. Selecting from code fires nothing; the user's choice
// (UserSelect) fires OnChange.
class ComboBox : public Control {
 public:
  ComboBox(std::string name, Bounds bounds, const Control* parent, std::vector<std::string> items,
           int itemIndex)
      : Control(std::move(name), bounds, parent), items_(std::move(items)), itemIndex_(itemIndex) {}

  const std::vector<std::string>& Items() const { return items_; }
  int ItemIndex() const { return itemIndex_; }
  // The selected entry's text; "" without a selection.
  std::string Text() const {
    return itemIndex_ >= 0 && itemIndex_ < static_cast<int>(items_.size()) ? items_[itemIndex_]
                                                                           : "";
  }
  void SetItemIndex(int index) {
    itemIndex_ = index >= 0 && index < static_cast<int>(items_.size()) ? index : -1;
    Changed();
  }
  void UserSelect(int index) {
    SetItemIndex(index);
    if (onChange_) onChange_();
  }
  void SetOnChange(std::function<void()> onChange) { onChange_ = std::move(onChange); }

 private:
  std::vector<std::string> items_;
  int itemIndex_;
  std::function<void()> onChange_;
};

// A read-only multi-line text (the service log view).
class Memo : public Control {
 public:
  using Control::Control;
  const std::vector<std::string>& Lines() const { return lines_; }
  void Append(std::string line) {
    lines_.push_back(std::move(line));
    Changed();
  }

 private:
  std::vector<std::string> lines_;
};

// One page of a tab control; its caption is the tab's text.
class TabSheet : public Control {
 public:
  using Control::Control;
};

class PageControl : public Control {
 public:
  using Control::Control;
  int ActivePageIndex() const { return activePage_; }
  void SetActivePageIndex(int index) {
    activePage_ = index;
    Changed();
  }

 private:
  int activePage_ = 0;
};

// The documentation viewer: shows an HTML document given as a string, read-only, in a default
// font.
class HtmlViewer : public Control {
 public:
  using Control::Control;
  const std::string& DefFontName() const { return defFontName_; }
  int DefFontSize() const { return defFontSize_; }
  void SetDefFont(std::string name, int sizeInPoints) {
    defFontName_ = std::move(name);
    defFontSize_ = sizeInPoints;
    Changed();
  }
  const std::string& Document() const { return document_; }
  void LoadFromString(std::string html) {
    document_ = std::move(html);
    Changed();
  }

 private:
  std::string defFontName_;
  int defFontSize_ = 0;
  std::string document_;
};

}  // namespace dimwell::ui
