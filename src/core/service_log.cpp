/*
 * Sends each entry either to the calling thread's innermost capture, whichever log it was written
 * to, or to the stored list and then the listeners.
 */
#include "core/service_log.h"

namespace dimwell {
namespace {

thread_local std::vector<std::string>* capturedEntries = nullptr;

}  // namespace

ServiceLog::Capture::Capture(std::vector<std::string>& into) : outer_(capturedEntries) {
  capturedEntries = &into;
}

ServiceLog::Capture::~Capture() {
  // Restoring the outer buffer lets captures nest, provided they end in reverse order on their own
  // thread.
  capturedEntries = outer_;
}

void ServiceLog::AppendEntry(std::string_view str) {
  const std::string_view cut = str.substr(0, str.find('\0'));
  if (capturedEntries != nullptr) {
    capturedEntries->emplace_back(cut);
    return;
  }
  entries_.emplace_back(cut);
  for (const auto& listener : listeners_)
    listener(entries_.back());
}

std::string ServiceLog::SystemErrorText(uint32_t code) const {
  std::string text = system_.ErrorMessage(code);
  while (!text.empty()) {
    // Unsigned, so UTF-8 bytes from 0x80 up count as text and end the trimming; "Denied.\r\n"
    // becomes "Denied".
    const unsigned char last = static_cast<unsigned char>(text.back());
    if (last > ' ' && last != '.' && last != 0x7F) break;
    text.pop_back();
  }
  return text;
}

}  // namespace dimwell
