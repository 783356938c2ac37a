#pragma once

// Private-profile INI files: one key of one section, read and written.
//  - Section and key names match ignoring letter case.
//  - A value is the text after the first "=", without surrounding spaces and tabs,
//    and without its quotes when it is wholly enclosed in them; the first of
//    duplicate keys wins.
//  - A value is read up to kMaxProfileValue bytes.
//  - A write replaces the key's line, or adds it at the end of its section, or adds
//    the section at the end of the file; the file and section are created when
//    missing. Every other byte of the file is kept. Written lines end in CR LF.
// The file holds code page 936 bytes; names and values are passed through as bytes.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/fs/files.h"

namespace profile {

constexpr std::size_t kMaxProfileValue = 10239;

// A file larger than this reads as missing (every key gives its default) and is not
// rewritten (a write returns false). A settings file holds a few hundred bytes; one
// grown huge would otherwise be read whole at every read and every write. So does,
// at once, something in the file's place that is no regular file (a FIFO, a folder).
constexpr std::uint64_t kMaxProfileFileBytes = 256 * 1024;

std::string GetPrivateProfileString(std::string_view section, std::string_view key,
                                    std::string_view defaultValue, std::string_view fileName);

// False when the file could not be written, or is too large or unreadable to be
// rewritten without losing what it holds.
// `sync` as for fs::ReplaceWholeFile: a cheap write leaves the old file or the new one
// but does not wait for the disk.
bool WritePrivateProfileString(std::string_view section, std::string_view key,
                               std::string_view value, std::string_view fileName,
                               fs::Sync sync = fs::Sync::Durable);

// The same two on the bytes of a file held in memory (empty for a missing file):
// the value, and the bytes with the value written.
std::string GetProfileString(std::string_view fileBytes, std::string_view section,
                             std::string_view key, std::string_view defaultValue);
std::string WithProfileString(std::string_view fileBytes, std::string_view section,
                              std::string_view key, std::string_view value);

}  // namespace profile
