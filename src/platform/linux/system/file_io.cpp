#include "platform/linux/system/file_io.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <system_error>

namespace dimwell::linux_platform {
namespace {

namespace fs = std::filesystem;

constexpr mode_t kUserOnly = 0600;
constexpr mode_t kPermissionBits = 07777;
constexpr size_t kReadChunk = 64 * 1024;
// mkostemp's pattern: the file's name, a dot and six characters it picks.
constexpr std::string_view kTemporarySuffix = ".XXXXXX";

std::string SystemText(int error) {
  return std::system_category().message(error);
}

std::string Quoted(const fs::path& path) {
  return "\"" + path.string() + "\"";
}

// What stands at a place that should hold a regular file; nullopt for a regular file.
FileError NotARegularFile(const struct stat& info) {
  if (S_ISREG(info.st_mode)) return std::nullopt;
  if (S_ISDIR(info.st_mode)) return SystemText(EISDIR);
  if (S_ISFIFO(info.st_mode)) return "not a regular file but a FIFO";
  if (S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode)) return "not a regular file but a device";
  if (S_ISSOCK(info.st_mode)) return "not a regular file but a socket";
  return "not a regular file";
}

// The file a write of `path` replaces: `path` itself, or the final target when it is a symbolic
// link.
struct Target {
  fs::path path;
  bool exists = false;
  mode_t mode = kUserOnly;
  FileError error;
};

Target ResolveTarget(const fs::path& path) {
  Target target;
  target.path = path;
  struct stat info {};
  if (lstat(path.c_str(), &info) != 0) {
    if (errno != ENOENT) target.error = SystemText(errno);
    return target;
  }
  if (S_ISLNK(info.st_mode)) {
    std::error_code error;
    target.path = fs::canonical(path, error);
    if (error) {
      std::error_code linkError;
      const fs::path link = fs::read_symlink(path, linkError);
      target.error = "a symbolic link to " + Quoted(link) + ", which " +
                     (error == std::errc::no_such_file_or_directory ? std::string("leads nowhere")
                                                                    : "fails: " + error.message());
      return target;
    }
    if (stat(target.path.c_str(), &info) != 0) {
      target.error = SystemText(errno);
      return target;
    }
  }
  target.error = NotARegularFile(info);
  target.exists = true;
  target.mode = info.st_mode & kPermissionBits;
  return target;
}

FileError CreateParent(const fs::path& path) {
  std::error_code error;
  fs::create_directories(path.parent_path(), error);
  if (error) return error.message();
  return std::nullopt;
}

bool IsTemporaryName(const std::string& name, const std::string& prefix) {
  if (name.size() != prefix.size() + kTemporarySuffix.size() - 1 || !name.starts_with(prefix))
    return false;
  return std::all_of(
      name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
      });
}

void SyncDirectory(const fs::path& directory) {
  // Makes the rename itself last; a failure here loses nothing that the rename did not already do.
  UniqueFd fd(open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd) static_cast<void>(fsync(fd.Get()));
}

}  // namespace

OpenedFile OpenRegularFile(const fs::path& path) {
  OpenedFile opened;
  struct stat info {};
  // Refused before it is opened: opening a device can have effects of its own.
  if (stat(path.c_str(), &info) == 0) {
    if (FileError refused = NotARegularFile(info)) {
      opened.error = std::move(*refused);
      return opened;
    }
  }
  // Non-blocking: a FIFO that appeared since is opened at once (and refused below) rather than
  // waiting for a writer.
  auto fd =
      std::make_unique<UniqueFd>(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (!*fd) {
    const int error = errno;
    if (error == ENOENT) {
      const Target target = ResolveTarget(path);
      if (target.error) {
        opened.error = *target.error;  // a link that leads nowhere
      } else {
        opened.status = OpenedFile::Status::Missing;
      }
      return opened;
    }
    opened.error = SystemText(error);
    return opened;
  }
  if (fstat(fd->Get(), &info) != 0) {
    opened.error = SystemText(errno);
    return opened;
  }
  if (FileError refused = NotARegularFile(info)) {
    opened.error = std::move(*refused);
    return opened;
  }
  opened.status = OpenedFile::Status::Opened;
  opened.fd = std::move(fd);
  return opened;
}

FileError ReadChunks(int fd, const std::function<bool(std::string_view)>& consume) {
  std::array<char, kReadChunk> chunk{};
  for (;;) {
    const ssize_t got = read(fd, chunk.data(), chunk.size());
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return SystemText(errno);
    if (got == 0 || !consume(std::string_view(chunk.data(), static_cast<size_t>(got))))
      return std::nullopt;
  }
}

FileRead ReadFileLimited(const fs::path& path, size_t limit) {
  FileRead result;
  OpenedFile opened = OpenRegularFile(path);
  if (opened.status != OpenedFile::Status::Opened) {
    result.status = opened.status == OpenedFile::Status::Missing ? FileRead::Status::Missing
                                                                 : FileRead::Status::Failed;
    result.error = std::move(opened.error);
    return result;
  }
  const FileError error = ReadChunks(opened.fd->Get(), [&](std::string_view bytes) {
    result.bytes.append(bytes.substr(0, limit + 1 - result.bytes.size()));
    return result.bytes.size() <= limit;
  });
  if (error) {
    result.error = *error;
    return result;
  }
  result.status = FileRead::Status::Read;
  return result;
}

FileError WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) return SystemText(errno);
    if (written == 0) return SystemText(EIO);
    bytes.remove_prefix(static_cast<size_t>(written));
  }
  return std::nullopt;
}

FileError CopyRange(int from, uint64_t offset, uint64_t length, int to) {
  std::array<char, kReadChunk> chunk{};
  while (length > 0) {
    const size_t want = static_cast<size_t>(std::min<uint64_t>(length, chunk.size()));
    const ssize_t got = pread(from, chunk.data(), want, static_cast<off_t>(offset));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return SystemText(errno);
    if (got == 0) {
      // The old file ends before the range does: only the rest up to its end was asked for.
      if (length == UINT64_MAX) return std::nullopt;
      return "the file became shorter while it was rewritten";
    }
    if (FileError error = WriteAll(to, std::string_view(chunk.data(), static_cast<size_t>(got))))
      return error;
    offset += static_cast<uint64_t>(got);
    if (length != UINT64_MAX) length -= static_cast<uint64_t>(got);
  }
  return std::nullopt;
}

FileError ReplaceFile(const fs::path& path, const ContentWriter& write) {
  const Target target = ResolveTarget(path);
  if (target.error) return target.error;
  if (!target.exists) {
    if (FileError error = CreateParent(target.path)) return error;
  }
  std::string temporary = target.path.string() + std::string(kTemporarySuffix);
  UniqueFd fd(mkostemp(temporary.data(), O_CLOEXEC));
  if (!fd) return SystemText(errno);
  // Held until the rename: a temporary file nobody holds was left by a writer that died.
  static_cast<void>(flock(fd.Get(), LOCK_EX));
  FileError error;
  if (target.exists && fchmod(fd.Get(), target.mode) != 0) error = SystemText(errno);
  if (!error) error = write(fd.Get());
  if (!error && fsync(fd.Get()) != 0) error = SystemText(errno);
  if (!error && rename(temporary.c_str(), target.path.c_str()) != 0) error = SystemText(errno);
  if (error) {
    unlink(temporary.c_str());
    return error;
  }
  if (!fd.Close()) return SystemText(errno);
  SyncDirectory(target.path.parent_path());
  return std::nullopt;
}

FileError ReplaceFile(const fs::path& path, std::string_view bytes) {
  return ReplaceFile(path, [&](int fd) { return WriteAll(fd, bytes); });
}

FileError EnsureWritableFile(const fs::path& path) {
  const Target target = ResolveTarget(path);
  if (target.error) return target.error;
  if (!target.exists) {
    if (FileError error = CreateParent(target.path)) return error;
    // No O_TRUNC, and O_EXCL: a file another instance has just made keeps its values.
    UniqueFd fd(
        open(target.path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NONBLOCK | O_CLOEXEC, kUserOnly));
    if (!fd && errno != EEXIST) return SystemText(errno);
  }
  // The replacement goes to a new file in the target's directory and renames it there.
  if (access(target.path.parent_path().c_str(), W_OK) != 0) return SystemText(errno);
  return std::nullopt;
}

size_t RemoveStaleTemporaries(const fs::path& path) {
  const Target target = ResolveTarget(path);
  if (target.error) return 0;
  const std::string prefix = target.path.filename().string() + ".";
  size_t removed = 0;
  std::error_code error;
  for (const fs::directory_entry& entry :
       fs::directory_iterator(target.path.parent_path(), error)) {
    if (!IsTemporaryName(entry.path().filename().string(), prefix)) continue;
    std::error_code typeError;
    if (!entry.is_regular_file(typeError) || entry.is_symlink(typeError)) continue;
    UniqueFd fd(open(entry.path().c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC));
    // A writer that is alive holds its lock until it renames the file.
    if (fd && flock(fd.Get(), LOCK_EX | LOCK_NB) == 0 && unlink(entry.path().c_str()) == 0)
      ++removed;
  }
  return removed;
}

}  // namespace dimwell::linux_platform
