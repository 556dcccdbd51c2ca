/*
 * Every load reads the whole machine file into a string and parses it; every save formats the
 * machine and replaces the file. The paths are looked up in the environment on each call, so no
 * state is kept between calls. Failures to find, open, write or replace a file surface as
 * MachineUnavailable, and LoadMachine turns parse errors into the same type. RealClock passes time
 * and sleeping to Windows and throws on requests for timers, tasks or a loop.
 */
#include "wine/standin/machine_store.h"

#include <windows.h>

#include <stdexcept>
#include <vector>

#include "platform/win32/wide_text.h"
#include "wine/machine_file.h"

namespace dimwell::wine_test {

namespace {

constexpr wchar_t kMachineVariable[] = L"DIMWELL_WINE_MACHINE";
constexpr wchar_t kCallsVariable[] = L"DIMWELL_WINE_CALLS";
// Written next to the machine file and moved over it, so that a reader never sees half a file.
constexpr wchar_t kNewFileSuffix[] = L".new";

std::wstring Variable(const wchar_t* name) {
  const DWORD size = GetEnvironmentVariableW(name, nullptr, 0);
  if (size == 0) throw MachineUnavailable(win32::Narrow(name) + " is not set");
  // The first call counts the terminating null and the second does not: for a four-character value
  // they return 5 and 4, so the resize drops the null.
  std::wstring value(size, L'\0');
  value.resize(GetEnvironmentVariableW(name, value.data(), size));
  return value;
}

class File {
 public:
  File(const std::wstring& path, DWORD access, DWORD disposition)
      : handle_(CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            disposition, FILE_ATTRIBUTE_NORMAL, nullptr)) {
    // When this throws, the destructor does not run, so CloseHandle only ever gets a handle that
    // was opened.
    if (handle_ == INVALID_HANDLE_VALUE) {
      throw MachineUnavailable("cannot open " + win32::Narrow(path) + " (error " +
                               std::to_string(GetLastError()) + ")");
    }
  }
  ~File() { CloseHandle(handle_); }
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  std::string ReadAll() {
    std::string text;
    char chunk[4096];
    DWORD got = 0;
    while (ReadFile(handle_, chunk, sizeof(chunk), &got, nullptr) && got > 0)
      text.append(chunk, got);
    return text;
  }

  void Write(std::string_view text) {
    DWORD written = 0;
    if (!WriteFile(handle_, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) ||
        written != text.size()) {
      throw MachineUnavailable("cannot write (error " + std::to_string(GetLastError()) + ")");
    }
  }

 private:
  HANDLE handle_;
};

}  // namespace

sim::SimMachine LoadMachine() {
  const std::wstring path = Variable(kMachineVariable);
  File file(path, GENERIC_READ, OPEN_EXISTING);
  try {
    return ParseMachine(file.ReadAll());
  } catch (const MachineFileError& error) {
    throw MachineUnavailable(win32::Narrow(path) + ": " + error.what());
  }
}

void SaveMachine(const sim::SimMachine& machine) {
  const std::wstring path = Variable(kMachineVariable);
  const std::wstring newPath = path + kNewFileSuffix;
  {
    // The inner scope closes the handle before the move; the file is opened without delete
    // sharing, so moving it while open would fail.
    File file(newPath, GENERIC_WRITE, CREATE_ALWAYS);
    file.Write(FormatMachine(machine));
  }
  if (!MoveFileExW(newPath.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING)) {
    throw MachineUnavailable("cannot replace the machine file (error " +
                             std::to_string(GetLastError()) + ")");
  }
}

void LogCall(std::string_view line) {
  // Append access without general write access puts each write at the current end of the file, and
  // OPEN_ALWAYS creates the log on first use.
  File file(Variable(kCallsVariable), FILE_APPEND_DATA, OPEN_ALWAYS);
  file.Write(std::string(line) + "\n");
}

uint64_t RealClock::TickCount64() {
  return GetTickCount64();
}

// The leading :: picks the Windows function; without it the method would call itself.
void RealClock::Sleep(uint32_t ms) {
  ::Sleep(ms);
}

// The devices never ask for these; a call would be a fault of the stand-in.
platform::TimerId RealClock::SetTimer(uint32_t, std::function<void()>) {
  throw std::logic_error("the stand-ins run no timers");
}

void RealClock::Post(std::function<void()>) {
  throw std::logic_error("the stand-ins run no tasks");
}

void RealClock::PostFromAnyThread(std::function<void()>) {
  throw std::logic_error("the stand-ins run no tasks");
}

void RealClock::Run() {
  throw std::logic_error("the stand-ins run no loop");
}

}  // namespace dimwell::wine_test
