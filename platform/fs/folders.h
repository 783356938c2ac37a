#pragma once

// Folders: whether one can be written, making them, and the per-user folders of the
// desktop's base directory rules. Paths are code page 936 text, as in files.h.

#include <string>
#include <string_view>

namespace fs {

// Whether this process can create a file in `folder` now. Tried for real, with a
// private temporary that is removed again: permission bits do not tell it for root,
// on a read-only mount, or under access rules.
bool CanWriteInFolder(std::string_view folder);

// Makes `folder` and any missing parents; true when it is a folder afterwards.
bool MakeFolders(std::string_view folder);

// The per-user base folders: $XDG_CONFIG_HOME, or $HOME/.config; $XDG_CACHE_HOME, or
// $HOME/.cache. A relative XDG value does not count (the rules say to ignore it).
// Empty when neither gives an absolute folder. On Windows: %APPDATA% (roaming) and
// %LOCALAPPDATA% (local), as the system's known folders give them.
std::string UserConfigFolder();
std::string UserCacheFolder();

}  // namespace fs
