#pragma once

// The loopback server of the playback tests. It serves the committed MP3 under several
// addresses, each showing one kind of stream:
//   /chapter.mp3          the whole file
//   /a b wait alias X.mp3 the same file under a name with spaces and MCI keywords
//   /dies.mp3             the first half of the file, slowly, then the connection
//                         breaks
//   /slow.mp3             the whole file, answered after 1.5 s
//   /page.mp3             an HTML page, not MP3
// and a 404 for every other path.

#include <string>

#include "loopback_server.h"
#include "silent_server.h"

class ChapterStreams : public support::LoopbackServer {
  public:
    ChapterStreams();
};

// The committed fixture's bytes.
const std::string& FixtureBytes();

// A port that takes connections and never answers them.
using support::SilentServer;
