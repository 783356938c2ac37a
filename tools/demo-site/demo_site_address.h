#pragma once

// Where the demo catalogue listens unless told otherwise. The player uses this address
// as its catalogue host when config.ini has no "site" setting.

namespace demo_site {

inline constexpr const char* kDefaultHost = "127.0.0.1";
inline constexpr int kDefaultPort = 8765;
// Host and port as one text, the form the "site" setting takes.
inline constexpr const char* kDefaultAddress = "127.0.0.1:8765";

}  // namespace demo_site
