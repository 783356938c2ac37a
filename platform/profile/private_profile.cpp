#include "platform/profile/private_profile.h"

#include <optional>
#include <vector>

#include "platform/fs/files.h"
#include "platform/text/ansi_text.h"

namespace profile {
namespace {

constexpr std::string_view kLineEnd = "\r\n";

// Ends the file's last line before anything is appended to it. A line that ends in
// a bare CR only lacks its LF; adding a whole CR LF there would leave the CR inside
// the line, so the appended text would become part of that line's value.
void EndLastLine(std::string& out) {
    if (out.empty() || out.back() == '\n') return;
    out += out.back() == '\r' ? "\n" : kLineEnd;
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

enum class LineKind { Other, Section, Key };

// One line of the file: content is [begin, contentEnd), the line ending
// [contentEnd, end).
struct Line {
    std::size_t begin = 0;
    std::size_t contentEnd = 0;
    std::size_t end = 0;
    LineKind kind = LineKind::Other;
    std::string_view name;   // section or key name
    std::string_view value;  // raw text after the first "=", trimmed
};

std::vector<Line> ParseLines(std::string_view file) {
    std::vector<Line> lines;
    std::size_t begin = 0;
    while (begin < file.size()) {
        Line line;
        line.begin = begin;
        const std::size_t newline = file.find('\n', begin);
        line.end = newline == std::string_view::npos ? file.size() : newline + 1;
        line.contentEnd = newline == std::string_view::npos ? file.size() : newline;
        if (line.contentEnd > begin && file[line.contentEnd - 1] == '\r') --line.contentEnd;

        const std::string_view content = Trim(file.substr(begin, line.contentEnd - begin));
        if (!content.empty() && content.front() == '[') {
            const std::size_t close = text::FindAnsi(content, "]", 1);
            line.kind = LineKind::Section;
            line.name =
                Trim(content.substr(1, close == std::string_view::npos ? content.npos : close - 1));
        } else if (const std::size_t equals = content.find('='); equals != std::string_view::npos) {
            // "=" is below every trail byte, so the first one is never inside a character.
            line.kind = LineKind::Key;
            line.name = Trim(content.substr(0, equals));
            line.value = Trim(content.substr(equals + 1));
        }
        lines.push_back(line);
        begin = line.end;
    }
    return lines;
}

std::optional<std::size_t> FindSection(const std::vector<Line>& lines, std::string_view section) {
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].kind == LineKind::Section &&
            text::EqualsIgnoreCaseAnsi(lines[i].name, section))
            return i;
    }
    return std::nullopt;
}

// The first line of `key` inside the section that starts at `sectionLine`.
std::optional<std::size_t> FindKey(const std::vector<Line>& lines, std::size_t sectionLine,
                                   std::string_view key) {
    for (std::size_t i = sectionLine + 1; i < lines.size() && lines[i].kind != LineKind::Section;
         ++i) {
        if (lines[i].kind == LineKind::Key && text::EqualsIgnoreCaseAnsi(lines[i].name, key))
            return i;
    }
    return std::nullopt;
}

std::string_view Unquote(std::string_view value) {
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front())
        return value.substr(1, value.size() - 2);
    return value;
}

std::string_view LimitValue(std::string_view value) {
    if (value.size() <= kMaxProfileValue) return value;
    // Never cut a double-byte character in half.
    std::size_t pos = 0;
    while (pos < value.size()) {
        const std::size_t next = pos + text::CharLength(value, pos);
        if (next > kMaxProfileValue) break;
        pos = next;
    }
    return value.substr(0, pos);
}

}  // namespace

std::string GetProfileString(std::string_view fileBytes, std::string_view section,
                             std::string_view key, std::string_view defaultValue) {
    const std::vector<Line> lines = ParseLines(fileBytes);
    const std::optional<std::size_t> sectionLine = FindSection(lines, section);
    if (!sectionLine) return std::string(LimitValue(defaultValue));
    const std::optional<std::size_t> keyLine = FindKey(lines, *sectionLine, key);
    if (!keyLine) return std::string(LimitValue(defaultValue));
    return std::string(LimitValue(Unquote(lines[*keyLine].value)));
}

std::string WithProfileString(std::string_view file, std::string_view section, std::string_view key,
                              std::string_view value) {
    const std::vector<Line> lines = ParseLines(file);
    const std::string keyLine = std::string(key) + "=" + std::string(value) + std::string(kLineEnd);

    std::string out;
    const std::optional<std::size_t> sectionLine = FindSection(lines, section);
    if (!sectionLine) {
        out = file;
        EndLastLine(out);
        out += "[" + std::string(section) + "]" + std::string(kLineEnd) + keyLine;
    } else if (const std::optional<std::size_t> existing = FindKey(lines, *sectionLine, key)) {
        const Line& line = lines[*existing];
        out =
            std::string(file.substr(0, line.begin)) + keyLine + std::string(file.substr(line.end));
    } else {
        // After the last non-blank line of the section.
        std::size_t last = *sectionLine;
        for (std::size_t i = *sectionLine + 1;
             i < lines.size() && lines[i].kind != LineKind::Section; ++i) {
            if (!Trim(file.substr(lines[i].begin, lines[i].contentEnd - lines[i].begin)).empty())
                last = i;
        }
        const Line& line = lines[last];
        out = file.substr(0, line.end);
        EndLastLine(out);  // only the file's last line can lack its LF
        out += keyLine + std::string(file.substr(line.end));
    }
    return out;
}

std::string GetPrivateProfileString(std::string_view section, std::string_view key,
                                    std::string_view defaultValue, std::string_view fileName) {
    const std::optional<std::string> file = fs::ReadWholeFile(fileName, kMaxProfileFileBytes);
    if (!file) return std::string(LimitValue(defaultValue));
    return GetProfileString(*file, section, key, defaultValue);
}

bool WritePrivateProfileString(std::string_view section, std::string_view key,
                               std::string_view value, std::string_view fileName, fs::Sync sync) {
    std::string file;
    // Only a missing file starts empty: a FIFO or a folder in its place is kept.
    if (fs::EntryExists(fileName)) {
        std::optional<std::string> bytes = fs::ReadWholeFile(fileName, kMaxProfileFileBytes);
        if (!bytes) return false;
        file = std::move(*bytes);
    }
    return fs::WriteWholeFile(fileName, WithProfileString(file, section, key, value), sync);
}

}  // namespace profile
