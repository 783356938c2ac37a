// What a request takes from outside: addresses from pages, raw response headers and
// the cookies in them, header and trailer lines as they arrive, header blocks.
// Properties: a well-formed address splits into the host and path it was made of, and
// no address gives a host holding "/"; a derived agent stays on its own line; received
// cookies keep one item per name and no line break; merging the same cookies a second
// time changes nothing; arriving lines are refused from the one that passes a bound on,
// what is kept stays within the bounds and holds no trailer.

#include <string>
#include <vector>

#include "fuzz_target.h"
#include "platform/net/internet.h"
#include "platform/net/response_head.h"
#include "platform/text/ansi_text.h"
#include "web/cookies.h"
#include "web/request_parts.h"

namespace {

// A host name the property can build an address from.
std::string HostFrom(std::string_view raw) {
    std::string host;
    for (char c : raw) {
        if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '-') host += c;
    }
    return host.empty() ? "h" : host;
}

void CheckAddress(std::string_view url, std::string_view hostPiece, std::string_view pathPiece) {
    const web::Address any = web::SplitAddress(url);
    FUZZ_CHECK(text::FindAnsi(any.host, "/") == std::string_view::npos, "a host holds no \"/\"");
    FUZZ_CHECK(any.path.starts_with('/'), "a path starts with \"/\"");
    FUZZ_CHECK(any.port >= 0, "a port is never negative");

    // An address made of a host and a path (no "?" or "#", which are not the host's).
    std::string path = "/";
    for (char c : pathPiece)
        if (c > ' ' && c < 0x7F && c != '?' && c != '#') path += c;
    const std::string host = HostFrom(hostPiece);
    // The program's addresses always name their scheme.
    for (const char* scheme : {"http://", "https://"}) {
        const web::Address made = web::SplitAddress(scheme + host + path);
        FUZZ_CHECK(made.host == host, "the host of a made address");
        FUZZ_CHECK(made.path == path, "the path of a made address");
        FUZZ_CHECK(made.https == (std::string_view(scheme) == "https://"),
                   "the scheme of a made address");
    }
}

void CheckCookies(std::string_view rawHeaders, std::string_view jarText) {
    const std::string normalised = web::NormaliseSetCookie(rawHeaders);
    FUZZ_CHECK(web::NormaliseSetCookie(normalised) == normalised,
               "normalising twice changes nothing");
    const std::string received = web::ReceivedCookies(normalised);
    FUZZ_CHECK(text::FindAnsi(received, "\r\n") == std::string_view::npos,
               "a received cookie never holds a line break");

    std::string jar(jarText);
    std::string once = received;
    web::MergeCookies(jar, once);
    const std::string merged = jar;
    std::string again = received;
    web::MergeCookies(jar, again);
    FUZZ_CHECK(jar == merged, "merging the same cookies again changes nothing");
    std::string nothing;
    web::MergeCookies(jar, nothing);
    FUZZ_CHECK(jar == merged, "merging no cookies changes nothing");
}

// The lines of `arriving` (each with its line feed) as the client hands them over.
void CheckResponseHead(std::string_view arriving, std::size_t maxBytes, std::size_t maxLines) {
    net::detail::ResponseHead head(maxBytes, maxLines);
    std::size_t taken = 0;
    bool refused = false;
    while (!arriving.empty()) {
        const std::size_t feed = arriving.find('\n');
        const std::size_t length = feed == std::string_view::npos ? arriving.size() : feed + 1;
        const bool took = head.Take(arriving.substr(0, length));
        arriving.remove_prefix(length);
        FUZZ_CHECK(!(refused && took), "no line is taken after one was refused");
        FUZZ_CHECK(took != head.Overflowed(), "a refused line is an overflow");
        refused = refused || !took;
        if (took) ++taken;
    }
    FUZZ_CHECK(taken <= maxLines, "no more lines are taken than the bound");
    const std::string& raw = head.Raw();
    // A kept line may gain its CR LF.
    FUZZ_CHECK(raw.size() <= maxBytes + 2 * maxLines, "what is kept stays within the bound");
    const std::size_t end = raw.find("\r\n\r\n");
    FUZZ_CHECK(end == std::string::npos || end + 4 == raw.size(),
               "nothing follows the header block's empty line: no trailer is kept");
    CheckCookies(raw, {});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto pieces = fuzz::Pieces(fuzz::AsText(data, size), 3);
    CheckAddress(pieces[0], pieces[1], pieces[2]);
    CheckCookies(pieces[0], pieces[1]);

    const std::string agent = web::UserAgentFor(pieces[0]);
    FUZZ_CHECK(text::FindAnsi(agent, "\r\n") == std::string_view::npos, "an agent is one line");
    web::CompleteHeaders(pieces[0], pieces[1], pieces[2]);

    // The program's bounds, then small ones the input picks, which a short input can pass.
    CheckResponseHead(pieces[0], net::kMaxHeaderBytes, net::kMaxHeaderLines);
    const std::string_view pick = pieces[1];
    const std::size_t smallBytes = 1 + (pick.empty() ? 0 : static_cast<unsigned char>(pick[0]) * 8);
    const std::size_t smallLines =
        1 + (pick.size() < 2 ? 0 : static_cast<unsigned char>(pick[1]) % 32);
    CheckResponseHead(pieces[0], smallBytes, smallLines);
    return 0;
}
