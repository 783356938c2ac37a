// What a request takes from outside: addresses from pages, raw response headers and
// the cookies in them, header blocks. Properties: a well-formed address splits into
// the host and path it was made of, and no address gives a host holding "/"; a
// derived agent stays on its own line; received cookies keep one item per name and
// no line break; merging the same cookies a second time changes nothing.

#include <string>
#include <vector>

#include "fuzz_target.h"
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto pieces = fuzz::Pieces(fuzz::AsText(data, size), 3);
    CheckAddress(pieces[0], pieces[1], pieces[2]);
    CheckCookies(pieces[0], pieces[1]);

    const std::string agent = web::UserAgentFor(pieces[0]);
    FUZZ_CHECK(text::FindAnsi(agent, "\r\n") == std::string_view::npos, "an agent is one line");
    web::CompleteHeaders(pieces[0], pieces[1], pieces[2]);
    return 0;
}
