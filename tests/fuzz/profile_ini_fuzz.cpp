// INI files a user may edit: any file bytes, then one key read and one written.
// Property: a written value reads back as written (CR and LF taken out first, as the
// settings layer does), and every other byte of the file is kept: the new file is the
// old one with one key line replaced or added (after a line ending the old last line
// lacked, and under a new section header when the section was missing).

#include <unistd.h>

#include <cstdlib>
#include <string>

#include "fuzz_target.h"
#include "platform/fs/files.h"
#include "platform/profile/private_profile.h"

namespace {

// Section and key names the property can hold to: ASCII name characters only (a
// name may not hold "=", "]", a line break or edge spaces, and matches ignoring case).
std::string NameFrom(std::string_view raw, const char* fallback) {
    std::string name;
    for (char c : raw) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
            c == '_' || c == '.' || c == '-')
            name += c;
    }
    return name.empty() ? fallback : name;
}

// Whether `before` up to `replacedEnd` is `head` followed by at most one line,
// allowing the one line ending `head` may have given the old last line.
bool ReplacesAtMostOneLine(std::string_view before, std::string_view head,
                           std::size_t replacedEnd) {
    std::size_t keptEnd = head.size();
    if (!before.starts_with(head)) {
        const bool endedLastLine = (head.ends_with("\r\n") && before.size() + 2 == head.size()) ||
                                   (head.ends_with("\n") && before.size() + 1 == head.size());
        if (!endedLastLine || !head.starts_with(before)) return false;
        keptEnd = before.size();
    }
    if (keptEnd > replacedEnd) return false;
    const std::string_view replaced = before.substr(keptEnd, replacedEnd - keptEnd);
    const std::size_t newline = replaced.find('\n');
    return newline == std::string_view::npos ? replaced.empty() || replacedEnd == before.size()
                                             : newline + 1 == replaced.size();
}

// Whether `now` is `before` with one line (or nothing) replaced by `keyLine` at a
// line start, allowing the one ending added to the old last line and the new header.
bool KeepsOtherBytes(std::string_view before, std::string_view now, const std::string& keyLine,
                     const std::string& header) {
    for (std::size_t at = now.find(keyLine); at != std::string::npos;
         at = now.find(keyLine, at + 1)) {
        if (at > 0 && now[at - 1] != '\n') continue;
        const std::string_view tail = now.substr(at + keyLine.size());
        if (!before.ends_with(tail)) continue;
        const std::size_t replacedEnd = before.size() - tail.size();
        const std::string_view head = now.substr(0, at);
        if (ReplacesAtMostOneLine(before, head, replacedEnd)) return true;
        // A new section: its header follows the whole old file.
        if (tail.empty() && head.ends_with(header)) {
            const std::string_view file = head.substr(0, head.size() - header.size());
            if (file.size() >= before.size() && ReplacesAtMostOneLine(before, file, before.size()))
                return true;
        }
    }
    return false;
}

std::string scratchFile;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    char folder[] = "/tmp/velmorandis-fuzz-ini-XXXXXX";
    if (!mkdtemp(folder)) std::abort();
    scratchFile = std::string(folder) + "/config.ini";
    std::atexit([] {
        std::remove(scratchFile.c_str());
        rmdir(scratchFile.substr(0, scratchFile.rfind('/')).c_str());
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto pieces = fuzz::Pieces(fuzz::AsText(data, size), 4);
    const std::string before(pieces[3]);
    FUZZ_CHECK(fs::WriteWholeFile(scratchFile, before), "scratch file written");

    // Reading any name from any file: only the sanitizers judge it.
    const std::string read =
        profile::GetPrivateProfileString(pieces[0], pieces[1], "", scratchFile);
    FUZZ_CHECK(read.size() <= profile::kMaxProfileValue, "a value is read up to its limit");

    const std::string section = NameFrom(pieces[0], "config");
    const std::string key = NameFrom(pieces[1], "key");
    std::string value(pieces[2]);
    std::erase_if(value, [](char c) { return c == '\r' || c == '\n'; });
    FUZZ_CHECK(profile::WritePrivateProfileString(section, key, value, scratchFile), "written");
    const std::string now = fs::ReadWholeFile(scratchFile).value_or("");

    // A value reads back as it stands unless reading trims or unquotes it.
    const bool edgeSpace = !value.empty() && (value.front() == ' ' || value.front() == '\t' ||
                                              value.back() == ' ' || value.back() == '\t');
    const bool quoted = value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
                        value.back() == value.front();
    if (!edgeSpace && !quoted && value.size() <= profile::kMaxProfileValue) {
        FUZZ_CHECK(profile::GetPrivateProfileString(section, key, "<none>", scratchFile) == value,
                   "a written value reads back");
    }
    FUZZ_CHECK(KeepsOtherBytes(before, now, key + "=" + value + "\r\n", "[" + section + "]\r\n"),
               "every other byte of the file is kept");
    return 0;
}
