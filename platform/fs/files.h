#pragma once

// Whole-file access. Paths are code page 936 text, as the program holds them; they
// are converted to the file system's UTF-8 names here.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace fs {

// The folder of the running executable, without a trailing separator.
std::string RunDirectory();

// Replaces the run directory for the rest of the process; tests use it to give
// the program a folder of their own.
void OverrideRunDirectory(std::string_view directory);

// The whole file; nullopt when it cannot be read.
std::optional<std::string> ReadWholeFile(std::string_view path);

// Replaces the file with `bytes`. The bytes go to a temporary file in the same
// folder that is then renamed over the target, so a crash mid-write never leaves a
// half-written file. False when the folder is missing or not writable.
bool WriteWholeFile(std::string_view path, std::string_view bytes);

std::optional<std::uint64_t> FileSize(std::string_view path);
bool FileExists(std::string_view path);

}  // namespace fs
