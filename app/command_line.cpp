/*
 * Builds the help and version texts and answers those two options before any window exists.
 * AnswerCommandLine scans the arguments in order, and the first one that is --help, -h or
 * --version decides the text printed to the given stream and the exit status 0. Any other argument
 * is passed over; nullopt means none matched, and the caller goes on to start the player.
 */
#include "app/command_line.h"

#include <string_view>

#include "state/settings.h"
#include "state/storage.h"

namespace {

// Copies the char8_t code units byte for byte, since C++20 u8 literals cannot be joined with
// std::string directly.
std::string Utf8(std::u8string_view text) {
    return std::string(text.begin(), text.end());
}

}  // namespace

std::string UsageText() {
    const std::string folder(kUserFolderName);
    // Built from the same constants as the default, so the example in the help follows them.
    const std::string defaultSite =
        std::string(kDefaultSiteHost) + ":" + std::to_string(kDefaultSitePort);
    return Utf8(
               u8"Usage: velmorandis [--help | --version]\n"
               u8"\n"
               u8"A desktop player for serialised audiobooks from one web catalogue.\n"
               u8"Without options it opens the player window; a second start brings the\n"
               u8"running player forward.\n"
               u8"\n"
               u8"Options:\n"
               u8"  -h, --help     print this help and exit\n"
               u8"  --version      print the version and exit\n"
               u8"\n"
               u8"Settings and caches:\n"
               u8"  config.ini and caches/ beside the program when its folder can be written;\n"
               u8"  otherwise $XDG_CONFIG_HOME/") +
           folder + Utf8(u8"/config.ini and $XDG_CACHE_HOME/") + folder +
           Utf8(
               u8"/\n"
               u8"  (by default under ~/.config and ~/.cache). The cache folder holds the\n"
               u8"  cover, the last search, each book's chapter list (lists/) and the place\n"
               u8"  reached in each book (progress.txt).\n"
               u8"\n"
               u8"The catalogue:\n"
               u8"  the setting \"site\" in section [config] of config.ini names its host and\n"
               u8"  port, for example site=") +
           defaultSite +
           Utf8(
               u8" (the default: the demo catalogue,\n"
               u8"  velmorandis-demo-site).\n");
}

std::string VersionText() {
    return std::string("velmorandis ") + VELMORANDIS_VERSION + "\n";
}

std::optional<int> AnswerCommandLine(int argc, const char* const* argv, std::FILE* out) {
    for (int i = 1; i < argc; ++i) {
        // A null entry becomes an empty argument, which matches no option and is skipped.
        const std::string_view argument = argv[i] ? argv[i] : "";
        std::string text;
        if (argument == "--help" || argument == "-h") {
            text = UsageText();
        } else if (argument == "--version") {
            text = VersionText();
        } else {
            // Unknown arguments do not end the scan: "foo --version" still prints the version.
            continue;
        }
        std::fwrite(text.data(), 1, text.size(), out);
        // Flushed so the text has left the buffer before the caller returns the status.
        std::fflush(out);
        return 0;
    }
    return std::nullopt;
}
