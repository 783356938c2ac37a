// The anchors wine_program_bench measures the Windows program against, under Wine:
//
//   bare_session.exe play <address>   opens the address with the stream device (a Media
//                                     Session into the same output the program would use)
//                                     and plays it; each line on standard input asks for
//                                     the position in milliseconds (-1 when unknown); the
//                                     end of the input ends it ("mode" and "error" ask
//                                     for the device's mode and why it stopped). Between questions the main
//                                     thread sleeps in a read, so the session's own
//                                     threads are all that run.
//   bare_session.exe window           an empty 420 x 160 window, shown until ended.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/mci/mci.h"

// empty_window.cpp: the Win32 headers and the stream device's own names do not mix.
int EmptyWindow();

namespace {

int Play(const char* address) {
    // The address is an ASCII loopback URL, the same in code page 936.
    if (mci::mciSendString(std::string("open ") + address + " alias bare", nullptr, 0) != 0)
        return 1;
    if (mci::mciSendString("play bare", nullptr, 0) != 0) return 1;
    char line[64];
    while (std::fgets(line, sizeof line, stdin)) {
        char reply[256] = {};
        // "mode" and "error" say what the device is doing, for a run that does not play.
        const std::string asked(line, std::strcspn(line, "\r\n"));
        if (asked == "mode" || asked == "error") {
            mci::mciSendString("status bare " + asked, reply, sizeof reply);
            std::printf("%s\n", reply);
            std::fflush(stdout);
            continue;
        }
        long long position = -1;
        if (mci::mciSendString("status bare position", reply, sizeof reply) == 0 && reply[0])
            position = std::atoll(reply);
        std::printf("%lld\n", position);
        std::fflush(stdout);
    }
    mci::mciSendString("close bare", nullptr, 0);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "play") == 0) return Play(argv[2]);
    if (argc == 2 && std::strcmp(argv[1], "window") == 0) return EmptyWindow();
    std::fprintf(stderr, "usage: bare_session play <address> | bare_session window\n");
    return 2;
}
