// The main window of the component model. Close() asks OnClose what to do: CloseAction::None
// keeps the window, any other action closes it and, as it is the main window, ends the
// application (OnClosed).
#pragma once

#include <functional>
#include <string>

namespace dimwell::ui {

enum class CloseAction { None, Hide, Free, Minimize };

class TForm {
 public:
  bool Visible() const { return visible_; }
  const std::string& Caption() const { return caption_; }
  void SetCaption(std::string caption) { caption_ = std::move(caption); }

  void Show() {
    visible_ = true;
    if (onVisibility_) onVisibility_(true);
  }
  // Shows the window and brings it to the front (native views activate it).
  void BringToFront() {
    Show();
    ++frontRequests_;
  }
  void Hide() {
    visible_ = false;
    if (onVisibility_) onVisibility_(false);
  }
  void Close() {
    CloseAction action = CloseAction::Hide;
    if (onClose_) onClose_(action);
    if (action == CloseAction::None) return;
    Hide();
    if (onClosed_) onClosed_();
  }

  void SetOnClose(std::function<void(CloseAction&)> onClose) { onClose_ = std::move(onClose); }
  void SetOnClosed(std::function<void()> onClosed) { onClosed_ = std::move(onClosed); }
  void SetOnVisibility(std::function<void(bool)> onVisibility) {
    onVisibility_ = std::move(onVisibility);
  }
  int FrontRequests() const { return frontRequests_; }

 private:
  bool visible_ = false;
  std::string caption_;
  int frontRequests_ = 0;
  std::function<void(CloseAction&)> onClose_;
  std::function<void()> onClosed_;
  std::function<void(bool)> onVisibility_;
};

}  // namespace dimwell::ui
