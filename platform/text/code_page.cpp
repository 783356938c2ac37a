#include "platform/text/code_page.h"

#include <iconv.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include "platform/text/ansi_text.h"

namespace text {
namespace {

// An iconv descriptor, opened once per thread and direction: descriptors carry
// shift state and may not be shared between threads.
class Converter {
public:
    Converter(const char* to, const char* from) : handle(iconv_open(to, from)) {}
    ~Converter() {
        if (Valid()) iconv_close(handle);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    bool Valid() const { return handle != reinterpret_cast<iconv_t>(-1); }

    enum class Result { Done, Invalid, Incomplete };

    // Converts as much of [in, in+inLeft) as it can, appending to `out`.
    Result Convert(const char*& in, std::size_t& inLeft, std::string& out) {
        iconv(handle, nullptr, nullptr, nullptr, nullptr);
        char buffer[1024];
        while (inLeft > 0) {
            char* outPtr = buffer;
            std::size_t outLeft = sizeof buffer;
            std::size_t rc = iconv(handle, const_cast<char**>(&in), &inLeft, &outPtr, &outLeft);
            out.append(buffer, outPtr);
            if (rc != static_cast<std::size_t>(-1)) continue;
            if (errno == E2BIG) continue;
            return errno == EINVAL ? Result::Incomplete : Result::Invalid;
        }
        return Result::Done;
    }

private:
    iconv_t handle;
};

const char* IconvName(CodePage codePage) {
    switch (codePage) {
        case CP_ACP:
        case CP_OEMCP:
        case CP_GBK:
            return "CP936";
        case CP_UTF8:
            return "UTF-8";
        default:
            return nullptr;
    }
}

Converter& ToWide(CodePage codePage) {
    thread_local Converter fromGbk("UTF-16LE", "CP936");
    thread_local Converter fromUtf8("UTF-16LE", "UTF-8");
    return codePage == CP_UTF8 ? fromUtf8 : fromGbk;
}

Converter& FromWide(CodePage codePage) {
    thread_local Converter toGbk("CP936", "UTF-16LE");
    thread_local Converter toUtf8("UTF-8", "UTF-16LE");
    return codePage == CP_UTF8 ? toUtf8 : toGbk;
}

std::string_view UpToZero(std::string_view bytes) {
    return bytes.substr(0, std::min(bytes.find('\0'), bytes.size()));
}

std::u16string_view UpToZero(std::u16string_view wide) {
    return wide.substr(0, std::min(wide.find(u'\0'), wide.size()));
}

std::u16string FromUtf16LeBytes(const std::string& bytes) {
    std::u16string wide(bytes.size() / 2, u'\0');
    for (std::size_t i = 0; i < wide.size(); ++i) {
        wide[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                        (static_cast<unsigned char>(bytes[2 * i + 1]) << 8));
    }
    return wide;
}

std::string ToUtf16LeBytes(std::u16string_view wide) {
    std::string bytes(wide.size() * 2, '\0');
    for (std::size_t i = 0; i < wide.size(); ++i) {
        bytes[2 * i] = static_cast<char>(wide[i] & 0xFF);
        bytes[2 * i + 1] = static_cast<char>(wide[i] >> 8);
    }
    return bytes;
}

void AppendUtf16(std::string& utf16le, char16_t unit) {
    utf16le.push_back(static_cast<char>(unit & 0xFF));
    utf16le.push_back(static_cast<char>(unit >> 8));
}

}  // namespace

std::u16string MultiByteToWideChar(CodePage codePage, std::string_view bytes) {
    if (!IconvName(codePage)) return {};
    bytes = UpToZero(bytes);
    Converter& converter = ToWide(codePage);
    if (!converter.Valid()) return {};
    // Undecodable bytes become "?" for code page 936 and U+FFFD for UTF-8.
    const char16_t replacement = codePage == CP_UTF8 ? u'\xFFFD' : u'?';
    std::string utf16le;
    const char* in = bytes.data();
    std::size_t inLeft = bytes.size();
    while (inLeft > 0) {
        if (converter.Convert(in, inLeft, utf16le) == Converter::Result::Done) break;
        AppendUtf16(utf16le, replacement);
        // A code page 936 character the table lacks (a lead byte with its trail byte)
        // is one "?": stepping over its lead byte alone would pair its trail byte with
        // the next byte and could swallow a "|" or a letter into a character.
        const std::size_t skipped =
            codePage == CP_UTF8 ? 1 : CharLength(std::string_view(in, inLeft), 0);
        in += skipped;
        inLeft -= skipped;
    }
    return FromUtf16LeBytes(utf16le);
}

std::string WideCharToMultiByte(CodePage codePage, std::u16string_view wide) {
    if (!IconvName(codePage)) return {};
    wide = UpToZero(wide);
    Converter& converter = FromWide(codePage);
    if (!converter.Valid()) return {};
    const std::string utf16le = ToUtf16LeBytes(wide);
    std::string out;
    const char* in = utf16le.data();
    std::size_t inLeft = utf16le.size();
    while (inLeft > 0) {
        if (converter.Convert(in, inLeft, out) == Converter::Result::Done) break;
        // A character the code page cannot hold becomes one "?"; a surrogate pair is
        // one character.
        out.push_back('?');
        const std::size_t unitIndex = (utf16le.size() - inLeft) / 2;
        const bool pair = unitIndex + 1 < wide.size() && wide[unitIndex] >= 0xD800 &&
                          wide[unitIndex] <= 0xDBFF && wide[unitIndex + 1] >= 0xDC00 &&
                          wide[unitIndex + 1] <= 0xDFFF;
        const std::size_t skip = pair ? 4 : 2;
        in += std::min(skip, inLeft);
        inLeft -= std::min(skip, inLeft);
    }
    return out;
}

std::string AnsiToUtf8Bytes(std::string_view ansi) { return WideToUtf8(AnsiToWide(ansi)); }

std::string Utf8BytesToAnsi(std::string_view utf8) { return WideToAnsi(Utf8ToWide(utf8)); }

}  // namespace text
