#include "platform/text/code_page.h"

#include <atomic>
#include <cerrno>
#include <cstring>

#include "platform/text/ansi_text.h"
#include "platform/text/conversion_step.h"

namespace text {
namespace {

// Each conversion walks its input once into a buffer sized once for the worst case.
// ASCII and well-formed UTF-8 / UTF-16 are converted in place; code page 936
// characters come from tables that the system's converter (conversion_step.h) fills
// as characters are first met; anything else (bytes it may reject, lone surrogates)
// is handed to it one character at a time, so the output is what glibc's iconv over
// the whole text gives, replacements included, on every platform.

// Room for any one character in any of the encodings here, twice over.
constexpr std::size_t kStepBytes = 8;

bool Known(CodePage codePage) {
    return codePage == CP_ACP || codePage == CP_OEMCP || codePage == CP_GBK || codePage == CP_UTF8;
}

std::string_view UpToZero(std::string_view bytes) {
    return bytes.substr(0, std::min(bytes.find('\0'), bytes.size()));
}

std::u16string_view UpToZero(std::u16string_view wide) {
    return wide.substr(0, std::min(wide.find(u'\0'), wide.size()));
}

bool IsHighSurrogate(char16_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}
bool IsLowSurrogate(char16_t unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}
bool IsContinuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

// Double-byte code page 936 characters as the converter decodes them, indexed by
// (lead - 0x80) * 256 + trail: 0 not yet asked, kNoCharacter when the converter rejects the
// pair. The values never change once set, so threads may fill them side by side.
constexpr char16_t kNotAsked = 0;
constexpr char16_t kNoCharacter = 0xFFFF;
std::atomic<char16_t> gbkPairs[0x80 * 0x100];

// UTF-16 units as the converter encodes them in code page 936: 0 not yet asked,
// kUnencodable, 0x100 | byte for a single byte, lead << 8 | trail for a pair.
constexpr std::uint16_t kUnencodable = 1;
std::atomic<std::uint16_t> gbkEncodings[0x10000];

// The pair's character, kNoCharacter, or kNotAsked when the converter reads it otherwise
// than as one two-byte character (it is then converted step by step each time).
char16_t DecodeGbkPair(unsigned char lead, unsigned char trail) {
    std::atomic<char16_t>& slot = gbkPairs[(lead - 0x80) * 0x100 + trail];
    char16_t unit = slot.load(std::memory_order_relaxed);
    if (unit != kNotAsked) return unit;
    const char pair[2] = {static_cast<char>(lead), static_cast<char>(trail)};
    char out[kStepBytes];
    std::size_t produced = 0;
    const std::size_t read = StepToWide(CP_GBK, pair, 2, out, sizeof out, produced);
    if (read == 2 && produced == 2) {
        unit = static_cast<char16_t>(static_cast<unsigned char>(out[0]) |
                                     (static_cast<unsigned char>(out[1]) << 8));
        if (unit == kNotAsked || unit == kNoCharacter) return kNotAsked;
    } else if (read == 0 && errno == EILSEQ) {
        unit = kNoCharacter;
    } else {
        return kNotAsked;
    }
    slot.store(unit, std::memory_order_relaxed);
    return unit;
}

std::uint16_t EncodeGbk(char16_t unit) {
    std::atomic<std::uint16_t>& slot = gbkEncodings[unit];
    std::uint16_t encoding = slot.load(std::memory_order_relaxed);
    if (encoding != 0) return encoding;
    const char in[2] = {static_cast<char>(unit & 0xFF), static_cast<char>(unit >> 8)};
    char out[kStepBytes];
    std::size_t produced = 0;
    const std::size_t read = StepFromWide(CP_GBK, in, 2, out, sizeof out, produced);
    const auto byte = [&](int i) { return static_cast<unsigned char>(out[i]); };
    if (read == 2 && produced == 1) {
        encoding = static_cast<std::uint16_t>(0x100 | byte(0));
    } else if (read == 2 && produced == 2 && byte(0) >= 0x81) {
        encoding = static_cast<std::uint16_t>(byte(0) << 8 | byte(1));
    } else if (read == 0 && errno == EILSEQ) {
        encoding = kUnencodable;
    } else {
        return 0;
    }
    slot.store(encoding, std::memory_order_relaxed);
    return encoding;
}

// One character (or a few) of `bytes` at `pos` through the converter; an invalid or cut-off
// sequence becomes the replacement: "?" for code page 936 over the whole character
// the text walk sees (a lead byte with its trail byte, so the trail cannot pair with
// the next byte and swallow a "|" or a letter), U+FFFD for one byte of UTF-8.
void DecodeStep(CodePage codePage, std::string_view bytes, std::size_t& pos, char16_t* out,
                std::size_t& count) {
    char converted[kStepBytes];
    std::size_t produced = 0;
    const std::size_t read = StepToWide(codePage, bytes.data() + pos, bytes.size() - pos,
                                                   converted, sizeof converted, produced);
    if (read == 0) {
        out[count++] = codePage == CP_UTF8 ? u'\xFFFD' : u'?';
        pos += codePage == CP_UTF8 ? 1 : CharLength(bytes, pos);
        return;
    }
    for (std::size_t i = 0; i + 1 < produced; i += 2)
        out[count++] = static_cast<char16_t>(static_cast<unsigned char>(converted[i]) |
                                             (static_cast<unsigned char>(converted[i + 1]) << 8));
    pos += read;
}

// The same for UTF-16 input; a character the code page cannot hold becomes one "?",
// a surrogate pair being one character.
void EncodeStep(CodePage codePage, std::u16string_view wide, std::size_t& pos, char* out,
                std::size_t& count) {
    // A window of a few units is enough for the character at `pos`; the converter stops at a
    // pair cut by the window's end after what it converted, and the next step sees it whole.
    char in[kStepBytes];
    const std::size_t units = std::min<std::size_t>(wide.size() - pos, sizeof in / 2);
    for (std::size_t i = 0; i < units; ++i) {
        in[2 * i] = static_cast<char>(wide[pos + i] & 0xFF);
        in[2 * i + 1] = static_cast<char>(wide[pos + i] >> 8);
    }
    char converted[kStepBytes];
    std::size_t produced = 0;
    const std::size_t read =
        StepFromWide(codePage, in, units * 2, converted, sizeof converted, produced);
    if (read == 0) {
        out[count++] = '?';
        const bool pair =
            pos + 1 < wide.size() && IsHighSurrogate(wide[pos]) && IsLowSurrogate(wide[pos + 1]);
        pos += pair ? 2 : 1;
        return;
    }
    std::memcpy(out + count, converted, produced);
    count += produced;
    pos += read / 2;
}

std::u16string GbkToWide(std::string_view bytes) {
    // Every byte gives at most one unit.
    std::u16string wide(bytes.size(), u'\0');
    char16_t* out = wide.data();
    std::size_t count = 0;
    for (std::size_t pos = 0; pos < bytes.size();) {
        const auto byte = static_cast<unsigned char>(bytes[pos]);
        if (byte < 0x80) {
            out[count++] = byte;
            ++pos;
            continue;
        }
        if (pos + 1 < bytes.size() && IsDBCSLeadByte(byte) &&
            IsDBCSTrailByte(static_cast<unsigned char>(bytes[pos + 1]))) {
            const char16_t unit = DecodeGbkPair(byte, static_cast<unsigned char>(bytes[pos + 1]));
            if (unit != kNotAsked) {
                out[count++] = unit == kNoCharacter ? u'?' : unit;
                pos += 2;
                continue;
            }
        }
        DecodeStep(CP_GBK, bytes, pos, out, count);
    }
    wide.resize(count);
    return wide;
}

std::u16string Utf8ToWideUnits(std::string_view bytes) {
    // A character of n bytes gives at most n units; a replacement one per byte.
    std::u16string wide(bytes.size(), u'\0');
    char16_t* out = wide.data();
    std::size_t count = 0;
    const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t size = bytes.size();
    for (std::size_t pos = 0; pos < size;) {
        const unsigned char b = in[pos];
        if (b < 0x80) {
            out[count++] = b;
            ++pos;
            continue;
        }
        // Well-formed sequences only (no overlong forms, surrogates or values beyond
        // U+10FFFF); the rest goes to the converter.
        const std::size_t left = size - pos;
        if (b >= 0xC2 && b <= 0xDF && left >= 2 && IsContinuation(in[pos + 1])) {
            out[count++] = static_cast<char16_t>((b & 0x1F) << 6 | (in[pos + 1] & 0x3F));
            pos += 2;
            continue;
        }
        if (b >= 0xE0 && b <= 0xEF && left >= 3 && IsContinuation(in[pos + 1]) &&
            IsContinuation(in[pos + 2])) {
            const char32_t c = (b & 0x0F) << 12 | (in[pos + 1] & 0x3F) << 6 | (in[pos + 2] & 0x3F);
            if (c >= 0x800 && (c < 0xD800 || c > 0xDFFF)) {
                out[count++] = static_cast<char16_t>(c);
                pos += 3;
                continue;
            }
        }
        if (b >= 0xF0 && b <= 0xF4 && left >= 4 && IsContinuation(in[pos + 1]) &&
            IsContinuation(in[pos + 2]) && IsContinuation(in[pos + 3])) {
            const char32_t c = (b & 0x07) << 18 | (in[pos + 1] & 0x3F) << 12 |
                               (in[pos + 2] & 0x3F) << 6 | (in[pos + 3] & 0x3F);
            if (c >= 0x10000 && c <= 0x10FFFF) {
                out[count++] = static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
                out[count++] = static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
                pos += 4;
                continue;
            }
        }
        DecodeStep(CP_UTF8, bytes, pos, out, count);
    }
    wide.resize(count);
    return wide;
}

std::string WideToGbk(std::u16string_view wide) {
    // At most two bytes per unit.
    std::string bytes(wide.size() * 2, '\0');
    char* out = bytes.data();
    std::size_t count = 0;
    for (std::size_t pos = 0; pos < wide.size();) {
        const char16_t unit = wide[pos];
        if (unit < 0x80) {
            out[count++] = static_cast<char>(unit);
            ++pos;
            continue;
        }
        if (!IsHighSurrogate(unit) && !IsLowSurrogate(unit)) {
            const std::uint16_t encoding = EncodeGbk(unit);
            if (encoding != 0) {
                if (encoding == kUnencodable) {
                    out[count++] = '?';
                } else if (encoding < 0x200) {
                    out[count++] = static_cast<char>(encoding & 0xFF);
                } else {
                    out[count++] = static_cast<char>(encoding >> 8);
                    out[count++] = static_cast<char>(encoding & 0xFF);
                }
                ++pos;
                continue;
            }
        }
        EncodeStep(CP_GBK, wide, pos, out, count);
    }
    bytes.resize(count);
    return bytes;
}

// UTF-8 straight to code page 936 while each character is ASCII or a well-formed one of
// the Basic Multilingual Plane that the tables encode: no text in between, and an output
// no longer than the input. From the first other character on, the rest goes through
// UTF-16 as a whole. Each character converts on its own in both ways, so the bytes are
// those of the two steps over the whole text.
std::string Utf8ToGbk(std::string_view utf8) {
    std::string bytes(utf8.size(), '\0');
    char* out = bytes.data();
    std::size_t count = 0;
    const auto* in = reinterpret_cast<const unsigned char*>(utf8.data());
    std::size_t pos = 0;
    while (pos < utf8.size()) {
        const unsigned char b = in[pos];
        if (b < 0x80) {
            out[count++] = static_cast<char>(b);
            ++pos;
            continue;
        }
        const std::size_t left = utf8.size() - pos;
        char16_t unit = 0;
        std::size_t length = 0;
        if (b >= 0xC2 && b <= 0xDF && left >= 2 && IsContinuation(in[pos + 1])) {
            unit = static_cast<char16_t>((b & 0x1F) << 6 | (in[pos + 1] & 0x3F));
            length = 2;
        } else if (b >= 0xE0 && b <= 0xEF && left >= 3 && IsContinuation(in[pos + 1]) &&
                   IsContinuation(in[pos + 2])) {
            const char32_t c = (b & 0x0F) << 12 | (in[pos + 1] & 0x3F) << 6 | (in[pos + 2] & 0x3F);
            if (c >= 0x800 && (c < 0xD800 || c > 0xDFFF)) {
                unit = static_cast<char16_t>(c);
                length = 3;
            }
        }
        const std::uint16_t encoding = length > 0 ? EncodeGbk(unit) : 0;
        if (encoding == 0) break;
        if (encoding == kUnencodable) {
            out[count++] = '?';
        } else if (encoding < 0x200) {
            out[count++] = static_cast<char>(encoding & 0xFF);
        } else {
            out[count++] = static_cast<char>(encoding >> 8);
            out[count++] = static_cast<char>(encoding & 0xFF);
        }
        pos += length;
    }
    bytes.resize(count);
    if (pos < utf8.size()) {
        const std::u16string rest = Utf8ToWideUnits(utf8.substr(pos));
        bytes += WideToGbk(UpToZero(std::u16string_view(rest)));
    }
    return bytes;
}

std::string WideToUtf8Bytes(std::u16string_view wide) {
    // At most three bytes per unit (a surrogate pair gives four for two).
    std::string bytes(wide.size() * 3, '\0');
    char* out = bytes.data();
    std::size_t count = 0;
    for (std::size_t pos = 0; pos < wide.size();) {
        const char16_t unit = wide[pos];
        if (unit < 0x80) {
            out[count++] = static_cast<char>(unit);
            ++pos;
        } else if (unit < 0x800) {
            out[count++] = static_cast<char>(0xC0 | unit >> 6);
            out[count++] = static_cast<char>(0x80 | (unit & 0x3F));
            ++pos;
        } else if (!IsHighSurrogate(unit) && !IsLowSurrogate(unit)) {
            out[count++] = static_cast<char>(0xE0 | unit >> 12);
            out[count++] = static_cast<char>(0x80 | (unit >> 6 & 0x3F));
            out[count++] = static_cast<char>(0x80 | (unit & 0x3F));
            ++pos;
        } else if (IsHighSurrogate(unit) && pos + 1 < wide.size() &&
                   IsLowSurrogate(wide[pos + 1])) {
            const char32_t c = 0x10000 + ((unit - 0xD800) << 10) + (wide[pos + 1] - 0xDC00);
            out[count++] = static_cast<char>(0xF0 | c >> 18);
            out[count++] = static_cast<char>(0x80 | (c >> 12 & 0x3F));
            out[count++] = static_cast<char>(0x80 | (c >> 6 & 0x3F));
            out[count++] = static_cast<char>(0x80 | (c & 0x3F));
            pos += 2;
        } else {
            EncodeStep(CP_UTF8, wide, pos, out, count);
        }
    }
    bytes.resize(count);
    return bytes;
}

}  // namespace

std::u16string MultiByteToWideChar(CodePage codePage, std::string_view bytes) {
    if (!Known(codePage) || !CanConvert(codePage)) return {};
    bytes = UpToZero(bytes);
    return codePage == CP_UTF8 ? Utf8ToWideUnits(bytes) : GbkToWide(bytes);
}

std::string WideCharToMultiByte(CodePage codePage, std::u16string_view wide) {
    if (!Known(codePage) || !CanConvert(codePage)) return {};
    wide = UpToZero(wide);
    return codePage == CP_UTF8 ? WideToUtf8Bytes(wide) : WideToGbk(wide);
}

std::string AnsiToUtf8Bytes(std::string_view ansi) {
    return WideToUtf8(AnsiToWide(ansi));
}

std::string Utf8BytesToAnsi(std::string_view utf8) {
    // As WideToAnsi(Utf8ToWide(utf8)), without the text in UTF-16 between them (a page
    // of a megabyte made two buffers of two).
    if (!CanConvert(CP_UTF8) || !CanConvert(CP_ACP)) return {};
    return Utf8ToGbk(UpToZero(utf8));
}

}  // namespace text
