// Whole-file reads and replacements for the files the backend keeps under the user's
// configuration directory.
//
// Reading opens without blocking and takes only a regular file: a FIFO, a device or a directory in
// the file's place is refused at once, with the reason.
//
// A replacement is atomic: the new content goes to a temporary file next to the file it replaces,
// which is flushed and renamed over it, so a reader (another instance of the program) sees the old
// file or the new one, never a torn one, and of two writers the last one wins. A file that is a
// symbolic link stays one: its final target is replaced, in the target's own directory (people
// keep their configuration as links into a repository of their own). A link that leads nowhere, a
// directory or another non-regular file in the place, or a place that cannot be written is refused
// with the reason and the old content stays as it was. The temporary file is locked while it is
// written, so that one left behind by a writer that was killed can be told from one being written
// and removed.
//
// Every failure comes back as a short English text naming the cause (the system's error text where
// the system gave one); nullopt means success.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/linux/unique_fd.h"

namespace dimwell::linux_platform {

// Why an operation failed; nullopt when it did not.
using FileError = std::optional<std::string>;

struct OpenedFile {
  enum class Status { Opened, Missing, Failed };
  Status status = Status::Failed;
  std::unique_ptr<UniqueFd> fd;  // Opened: the file, open for reading
  std::string error;             // Failed: why
};

// Opens the regular file at `path` (links followed) for reading, never blocking.
OpenedFile OpenRegularFile(const std::filesystem::path& path);

// Reads `fd` from its current position to the end, handing the bytes to `consume` in pieces, until
// `consume` answers false.
FileError ReadChunks(int fd, const std::function<bool(std::string_view)>& consume);

struct FileRead {
  enum class Status { Read, Missing, Failed };
  Status status = Status::Failed;
  std::string bytes;  // at most the limit given, plus one byte when the file is longer
  std::string error;  // Failed: why
};

// Reads `path` up to `limit` bytes and one more, so that the caller can tell a longer file.
FileRead ReadFileLimited(const std::filesystem::path& path, size_t limit);

// Writes the new content to `fd`.
using ContentWriter = std::function<FileError(int fd)>;

// Replaces (or creates) `path` with what `write` writes, creating its directory; a symbolic link's
// final target is replaced instead. A new file is readable and writable by the user only, as the
// settings are nobody else's business; a replaced one keeps its permissions.
FileError ReplaceFile(const std::filesystem::path& path, const ContentWriter& write);
FileError ReplaceFile(const std::filesystem::path& path, std::string_view bytes);

FileError WriteAll(int fd, std::string_view bytes);
// Copies `length` bytes of `from` starting at `offset` (UINT64_MAX: all that follow) to `to`.
FileError CopyRange(int from, uint64_t offset, uint64_t length, int to);

// Creates `path` empty (and its directory) unless it exists; nullopt when it then is a regular file
// that a replacement can replace (links followed).
FileError EnsureWritableFile(const std::filesystem::path& path);

// Removes the temporary files that writers of `path` (its final target, links followed) left
// when they were killed; answers how many.
size_t RemoveStaleTemporaries(const std::filesystem::path& path);

}  // namespace dimwell::linux_platform
