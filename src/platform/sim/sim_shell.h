// Shell and private fonts of the simulated platform: records what the program asked for.
#pragma once

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "platform/shell.h"

namespace dimwell::sim {

class SimShell final : public platform::Shell {
 public:
  bool OpenFile(std::string_view path) override {
    opened.emplace_back(path);
    if (onOpen) onOpen(path);
    return openSucceeds;
  }
  platform::FontHandle AddPrivateFont(int resourceId) override {
    if (!fontResourcePresent || resourceId != kFontResourceId) return 0;
    const platform::FontHandle handle = nextFont_++;
    registeredFonts.insert(handle);
    return handle;
  }
  void RemovePrivateFont(platform::FontHandle handle) override { registeredFonts.erase(handle); }

  static constexpr int kFontResourceId = 1;

  std::vector<std::string> opened;
  std::function<void(std::string_view)> onOpen;  // lets a test look at the world at that moment
  bool openSucceeds = true;
  bool fontResourcePresent = true;
  std::set<platform::FontHandle> registeredFonts;

 private:
  platform::FontHandle nextFont_ = 0x100;
};

}  // namespace dimwell::sim
