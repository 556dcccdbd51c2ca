#include "platform/linux/system/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "platform/linux/unique_fd.h"

namespace dimwell::linux_platform {
namespace {

constexpr mode_t kUserOnly = 0600;
constexpr size_t kReadChunk = 4096;

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    bytes.remove_prefix(static_cast<size_t>(written));
  }
  return true;
}

bool CreateParent(const std::filesystem::path& path) {
  std::error_code error;
  std::filesystem::create_directories(path.parent_path(), error);
  return !error;
}

}  // namespace

FileRead ReadFileLimited(const std::filesystem::path& path, size_t limit) {
  FileRead result;
  UniqueFd fd(open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd) {
    result.status = errno == ENOENT ? FileRead::Status::Missing : FileRead::Status::Failed;
    return result;
  }
  char chunk[kReadChunk];
  while (result.bytes.size() <= limit) {
    const ssize_t got = read(fd.Get(), chunk, sizeof chunk);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return result;  // Failed
    if (got == 0) break;
    result.bytes.append(chunk, static_cast<size_t>(got));
  }
  if (result.bytes.size() > limit + 1) result.bytes.resize(limit + 1);
  result.status = FileRead::Status::Read;
  return result;
}

bool ReplaceFile(const std::filesystem::path& path, std::string_view bytes) {
  if (!CreateParent(path)) return false;
  std::string temporary = path.string() + ".XXXXXX";
  UniqueFd fd(mkostemp(temporary.data(), O_CLOEXEC));
  if (!fd) return false;
  const bool written = WriteAll(fd.Get(), bytes) && fsync(fd.Get()) == 0 && fd.Close() &&
                       rename(temporary.c_str(), path.c_str()) == 0;
  if (!written) unlink(temporary.c_str());
  return written;
}

bool EnsureWritableFile(const std::filesystem::path& path) {
  if (!CreateParent(path)) return false;
  // No O_TRUNC: a file another instance has just written keeps its values.
  UniqueFd fd(open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, kUserOnly));
  return static_cast<bool>(fd) && fd.Close();
}

}  // namespace dimwell::linux_platform
