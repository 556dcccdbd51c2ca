// The application object: title, run state and the end of the message loop.
#pragma once

#include <string>

#include "platform/event_loop.h"

namespace dimwell {

inline constexpr const char* kApplicationTitle = "Dimwell";
inline constexpr const char* kDefaultFontName = "Segoe UI";

class Application {
 public:
  explicit Application(platform::EventLoop& loop) : loop_(loop) {}

  const std::string& Title() const { return title_; }
  void SetTitle(std::string title) { title_ = std::move(title); }
  const std::string& DefaultFontName() const { return defaultFontName_; }
  void SetDefaultFontName(std::string name) { defaultFontName_ = std::move(name); }

  // Ends the message loop; the process ends when Run returns.
  void Terminate() {
    terminated_ = true;
    loop_.Quit();
  }
  bool Terminated() const { return terminated_; }
  void Run() { loop_.Run(); }

 private:
  platform::EventLoop& loop_;
  std::string title_;
  std::string defaultFontName_;
  bool terminated_ = false;
};

}  // namespace dimwell
