#pragma once

// What both stream devices make of an element's address before opening it.

#include <string>
#include <string_view>

namespace mci {

// The scheme an element names ("http" of "http://host/a.mp3"); empty when it names
// none (a path).
std::string_view SchemeOf(std::string_view element);

// Escapes what an address cannot hold: blanks and controls, bytes beyond ASCII and the
// delimiters that are never literal in an address. A "%" stays as written: the
// catalogue's addresses come escaped already.
std::string EscapeForUri(std::string_view utf8);

}  // namespace mci
