#pragma once

// Between files.cpp, which every platform shares, and the platform's own file calls
// (linux/files.cpp, windows/files.cpp).

#include <string>

namespace fs {

// The separator the platform writes in paths it makes; "/" is read as one everywhere.
#ifdef _WIN32
inline constexpr char kSeparator = '\\';
#else
inline constexpr char kSeparator = '/';
#endif

// The folder of the running executable as the system gives it, code page 936.
std::string ExecutableDirectory();

// Counts one wait for the disk to take a file's bytes (DiskSyncCount).
void CountDiskSync();

}  // namespace fs
