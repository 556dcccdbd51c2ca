// Whole-file reads and replacements for the files the backend keeps under the user's
// configuration directory. A replacement is atomic: the new content goes to a temporary file in
// the same directory, which is flushed and renamed over the old one, so a reader (another
// instance of the program) sees the old file or the new one, never a torn one, and of two writers
// the last one wins.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace dimwell::linux_platform {

struct FileRead {
  enum class Status { Read, Missing, Failed };
  Status status = Status::Failed;
  std::string bytes;  // at most the limit given, plus one byte when the file is longer
};

// Reads `path` up to `limit` bytes and one more, so that the caller can tell a longer file.
FileRead ReadFileLimited(const std::filesystem::path& path, size_t limit);

// Replaces (or creates) `path` with `bytes`, creating its directory. The file is readable and
// writable by the user only, as the settings are nobody else's business.
bool ReplaceFile(const std::filesystem::path& path, std::string_view bytes);

// Creates `path` empty (and its directory) unless it exists; true when it exists afterwards and
// can be written.
bool EnsureWritableFile(const std::filesystem::path& path);

}  // namespace dimwell::linux_platform
