#pragma once

// Converting and escaping text at the HTTP boundary: bodies arrive as UTF-8,
// keywords go out percent-encoded, chapter names arrive escaped several ways.

#include <string>
#include <string_view>

namespace web {

// A UTF-8 body as code page 936 text; characters the code page cannot hold
// become "?", and the text ends at the first zero byte.
std::string Utf8ToAnsi(std::string_view bytes);

// The UTF-8 bytes of a code page 936 text, up to its first zero.
std::string AnsiToUtf8(std::string_view text);

struct UrlEncodeOptions {
    // "-", ".", digits and ASCII letters stay as they are.
    bool keepUnreserved = false;
    // The UTF-8 bytes of the text are encoded instead of its own.
    bool utf8 = false;
};

// Every byte as "%" and two upper-case hexadecimal digits, but for those kept.
std::string UrlEncode(std::string_view text, const UrlEncodeOptions& options = {});

// Decodes "%uXXXX", "%XX" and "\uXXXX" escapes; CR LF pairs and apostrophes come
// through unchanged.
std::string UnescapeText(std::string_view text);

// A chapter name as the site escapes it, decoded for the chapter list: character
// references, "\u" escapes and curly-quote entities decoded; never "*", "|" or
// "?" in the result.
std::string DecodeChapterName(std::string_view text);

}  // namespace web
