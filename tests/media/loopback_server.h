#pragma once

// A loopback HTTP server for playback tests, on a port chosen at run time. It serves
// the committed MP3 under several addresses, each showing one kind of stream:
//   /chapter.mp3          the whole file
//   /a b wait alias X.mp3 the same file under a name with spaces and MCI keywords
//   /dies.mp3             the first half of the file, slowly, then the connection
//                         breaks, and every later request breaks at once
//   /slow.mp3             the whole file, answered after 1.5 s
//   /page.mp3             an HTML page, not MP3
// and a 404 for every other path.

#include <memory>
#include <mutex>
#include <string>
#include <vector>

class LoopbackServer {
public:
    LoopbackServer();
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    // "http://127.0.0.1:<port>" + path, path written as is (not escaped).
    std::string Address(const std::string& path) const;
    // Paths of the requests received so far, decoded.
    std::vector<std::string> RequestedPaths() const;

private:
    struct State;
    std::unique_ptr<State> state;
};

// The committed fixture's bytes.
const std::string& FixtureBytes();
