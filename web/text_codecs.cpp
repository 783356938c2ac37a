#include "web/text_codecs.h"

#include "platform/script/unescape.h"
#include "platform/text/code_page.h"
#include "web/text_helpers.h"

namespace web {
namespace {

// Stand-ins while a text is unescaped: "{$}" for CR LF and the right single
// quotation mark for the apostrophe.
constexpr std::string_view kLineBreakStandIn = "{$}";
constexpr std::string_view kApostropheStandIn = "’";

bool IsUnreserved(unsigned char byte) {
    return byte == '-' || byte == '.' || (byte >= '0' && byte <= '9') ||
           (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z');
}

}  // namespace

std::string Utf8ToAnsi(std::string_view bytes) {
    if (bytes.empty()) return {};
    return text::Utf8BytesToAnsi(bytes);
}

std::string AnsiToUtf8(std::string_view text) {
    return text::AnsiToUtf8Bytes(text);
}

std::string UrlEncode(std::string_view text, const UrlEncodeOptions& options) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    if (text.empty()) return {};
    const std::string bytes = options.utf8 ? AnsiToUtf8(text) : std::string(text);
    std::string encoded;
    encoded.reserve(bytes.size() * 3);
    for (char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (options.keepUnreserved && IsUnreserved(byte)) {
            encoded += c;
        } else {
            encoded += '%';
            encoded += kHex[byte >> 4];
            encoded += kHex[byte & 0xF];
        }
    }
    return encoded;
}

std::string UnescapeText(std::string_view text) {
    // Prepare the text: line breaks and apostrophes stand aside, "\u"
    // escapes take the "%u" form.
    std::string prepared = text::ReplaceAllAnsi(text, "\r\n", kLineBreakStandIn);
    if (!prepared.empty() && prepared.front() == '\r') prepared.erase(0, 1);
    prepared = ReplaceEach(prepared, {{"\\u", "%u"}, {"'", kApostropheStandIn}});

    // Decode the escapes. The text is data: it is decoded directly and
    // never run as a script.
    const std::string decoded = text::WideToAnsi(script::Unescape(text::AnsiToWide(prepared)));

    // Put the stand-ins back.
    return ReplaceEach(decoded, {{kApostropheStandIn, "'"}, {kLineBreakStandIn, "\r\n"}});
}

std::string DecodeChapterName(std::string_view text) {
    // Character references become "%u" escapes.
    std::string name = ReplaceEach(text, {{"&#x", "%u"}, {";", ""}});
    name = UnescapeText(name);
    // Unrepresentable characters go; quote entities become curly quotes; the
    // separators of the chapter-list cache become "-".
    name = ReplaceEach(name, {{"?", ""}, {"&rdquo", "”"}, {"&ldquo", "“"}, {"*", "-"}, {"|", "-"}},
                       LetterCase::Ignore);
    // The two-digit references of round brackets, which unescape leaves alone.
    return ReplaceEach(name, {{"%u28", "("}, {"%u29", ")"}}, LetterCase::Ignore);
}

}  // namespace web
