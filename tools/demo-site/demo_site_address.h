#pragma once

// Where the demo catalogue listens unless told otherwise: the host the player uses as
// its catalogue when config.ini has no "site" setting.

#include "state/settings.h"

namespace demo_site {

inline constexpr const char* kDefaultHost = kDefaultSiteHost.data();
inline constexpr int kDefaultPort = kDefaultSitePort;

}  // namespace demo_site
