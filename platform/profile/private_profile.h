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
#include <string>
#include <string_view>

namespace profile {

constexpr std::size_t kMaxProfileValue = 10239;

std::string GetPrivateProfileString(std::string_view section, std::string_view key,
                                    std::string_view defaultValue, std::string_view fileName);

// False when the file could not be written.
bool WritePrivateProfileString(std::string_view section, std::string_view key,
                               std::string_view value, std::string_view fileName);

}  // namespace profile
