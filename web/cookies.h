#pragma once

// Cookie texts: items name=value joined by "; ", without a trailing separator.

#include <string>
#include <string_view>

namespace web {

// `rawHeaders` with every "Set-Cookie", in any letter case, spelled "Set-Cookie".
std::string NormaliseSetCookie(std::string_view rawHeaders);

// The name=value items of the Set-Cookie lines of normalised response headers,
// without their attributes; a later cookie of a name replaces an earlier one.
std::string ReceivedCookies(std::string_view rawHeaders);

// Merges received cookies into a jar: new cookies replace old ones of the same
// name (the last received of a name wins), surviving old ones follow in their
// old order, a cookie set to "deleted"
// is dropped, repeated items are kept once. Both texts lose their spaces.
void MergeCookies(std::string& jar, std::string& received);

}  // namespace web
