#pragma once

// Between files.cpp, which every platform shares, and the platform's own file calls
// (linux/files.cpp, windows/files.cpp).

#include <string>
#include <string_view>

namespace fs {

// The separator the platform writes in paths it makes; "/" is read as one everywhere.
#ifdef _WIN32
inline constexpr char kSeparator = '\\';
#else
inline constexpr char kSeparator = '/';
#endif

// A path as the system's calls take it: UTF-16 for the W functions on Windows (the A
// functions would read it in the machine's ANSI code page), UTF-8 bytes elsewhere. In
// the platform's own files.cpp.
#ifdef _WIN32
using NativeString = std::wstring;
#else
using NativeString = std::string;
#endif
NativeString NativePath(std::string_view path);

// The folder part of a path, without its last separator: "" for a bare name, the
// separator itself for a file at the root.
std::string_view FolderOf(std::string_view path);

// The folder of the running executable as the system gives it, code page 936.
std::string ExecutableDirectory();

// A descriptor of MakeTemporaryFile's: all of `bytes` written at its end; emptied;
// closed. And a file renamed over another of the same folder.
bool WriteToDescriptor(int fd, std::string_view bytes);
bool EmptyDescriptor(int fd);
void CloseDescriptor(int fd);
bool RenameOver(std::string_view from, std::string_view to);

// Counts one wait for the disk to take a file's bytes (DiskSyncCount).
void CountDiskSync();

}  // namespace fs
