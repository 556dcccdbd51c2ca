// The main window of the component model. Close() asks OnClose what to do: CloseAction::None
// keeps the window, any other action closes it and, as it is the main window, ends the
// application (OnClosed). QueryEndSession asks OnQueryEndSession whether the session may end.
#pragma once

#include <functional>
#include <string>

namespace dimwell::ui {

enum class CloseAction { None, Hide, Free, Minimize };

class Form {
 public:
  bool Visible() const { return visible_; }
  const std::string& Caption() const { return caption_; }
  void SetCaption(std::string caption) { caption_ = std::move(caption); }

  void Show() {
    visible_ = true;
    if (onVisibility_) onVisibility_(true);
  }
  // Shows the window; a native view activates the window it shows, which brings it to the front.
  void BringToFront() { Show(); }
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

  // The system asks whether the session may end; true unless the handler says otherwise.
  bool QueryEndSession() {
    bool mayEnd = true;
    if (onQueryEndSession_) onQueryEndSession_(mayEnd);
    return mayEnd;
  }

  void SetOnClose(std::function<void(CloseAction&)> onClose) { onClose_ = std::move(onClose); }
  void SetOnClosed(std::function<void()> onClosed) { onClosed_ = std::move(onClosed); }
  void SetOnVisibility(std::function<void(bool)> onVisibility) {
    onVisibility_ = std::move(onVisibility);
  }
  void SetOnQueryEndSession(std::function<void(bool& mayEnd)> onQueryEndSession) {
    onQueryEndSession_ = std::move(onQueryEndSession);
  }

 private:
  bool visible_ = false;
  std::string caption_;
  std::function<void(CloseAction&)> onClose_;
  std::function<void()> onClosed_;
  std::function<void(bool)> onVisibility_;
  std::function<void(bool&)> onQueryEndSession_;
};

}  // namespace dimwell::ui
