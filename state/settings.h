#pragma once

// The settings file config.ini and the cache folder: beside the program, or in the
// per-user folders when the program's folder cannot be written (state/storage.h).

#include <functional>
#include <string>
#include <string_view>

#include "state/chapter_list.h"

inline constexpr std::string_view kSettingsSection = "config";

// Defaults of the keys that have one; every other key reads as empty when missing.
inline constexpr std::string_view kDefaultAlbum = "暂无，请点击搜索！";
inline constexpr std::string_view kDefaultEpisode = "暂无，请点击播放！";
inline constexpr std::string_view kDefaultVoice = "600";

// The catalogue's host when the setting "site" is missing: the demo catalogue, which
// listens there on this machine unless told otherwise.
inline constexpr std::string_view kDefaultSiteHost = "127.0.0.1";
inline constexpr int kDefaultSitePort = 8765;

// Cache files, relative to the run directory.
inline constexpr std::string_view kCoverCache = "/caches/cover.jpg";
inline constexpr std::string_view kSearchCache = "/caches/search.txt";
std::string ChapterListCache(std::string_view albumId);  // "/caches/lists/<albumid>.txt"

// Whether a book id can name its chapter list cache file: not empty, and holding no
// "/", "\\" or "..", so the file stays inside caches/lists. The id comes from the
// site's pages; a book with any other id is simply not cached.
bool IsSafeAlbumId(std::string_view albumId);

std::string SettingsPath();
// `path` is a cache path as above ("/caches/..."), mapped into the storage's cache folder.
std::string CachePath(std::string_view path);

// The value of `key` in section "config", or `defaultValue` when the key or the
// file is missing.
std::string ReadSetting(std::string_view key, std::string_view defaultValue);

// The same, with the key's own default ("album", "episode", "voice"; empty for the rest).
std::string ReadSetting(std::string_view key);

// A numeric setting ("episodeid", "voice", "searchid"), 0 when it holds no number.
// "episodeid" and "voice" are read as C's atoi reads them, sign included (a volume
// below 0 is its user's to clamp); "searchid" by its leading decimal digits.
int ReadSettingNumber(std::string_view key);

// Writes `value` under `key`. CR and LF are removed first: a title from the site can
// hold them, and written as they stand they would start a line of their own. A value
// longer than kMaxStoredTextBytes is cut there (at a character boundary): the keys the
// program writes then stay far below profile::kMaxProfileFileBytes together, so no
// title the site sends can make config.ini unreadable at the next start. The value
// is kept in memory, where the next read sees it at once, and the file is rewritten
// behind it, within profile::kWriteBehindDelay (a knob drag writes at every step): the
// file is always the old one or the new one. FlushSettings has it written at once.
void WriteSetting(std::string_view key, std::string_view value);

// What the listener is told, once, when a settings write is refused because the
// settings file is read-only (the file is then left as its owner made it).
inline constexpr std::string_view kSettingsReadOnlyNotice = "config.ini 是只读的：设置不会保存";
// Receives that notice the first time a write is refused after the handler was set;
// the player window sets one that shows it.
void SetSettingsNoticeHandler(std::function<void(std::string_view notice)> handler);

// Has what was written so far put in the file at once and then on the disk, by a
// thread of its own so that the caller does not wait. Called where losing the last
// writes would matter: the end of a knob drag, a chapter start, a book opened, a pause,
// the exit.
void FlushSettings();

// The same, and waits, within a bound, until it is done: at exit.
void FinishSettingsFlush();

// Start-up read of the current book's chapter list cache into `chapterList`; when the
// file does not exist, or "albumid" cannot name one, it stays as it was.
void ReadChapterListCache(ChapterList& chapterList);
