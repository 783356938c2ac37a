// MCI command strings: the program builds them, but their device part is a chapter
// address from the site. Properties: parsing never fails halfway silently (0 or an
// MCI error number), and a parsed "open" of a quoted address gives that address back
// whatever it holds.

#include <string>

#include "fuzz_target.h"
#include "platform/mci/command_parser.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto pieces = fuzz::Pieces(fuzz::AsText(data, size), 2);
    mci::Command command;
    const int result = mci::ParseCommand(pieces[0], command);
    FUZZ_CHECK(result >= 0, "an MCI error number is never negative");

    // An address as the media layer quotes it; a quote would end it early.
    std::string address;
    for (char c : pieces[1])
        if (c != '"' && c != '\0') address += c;
    if (address.empty()) return 0;
    mci::Command open;
    const int opened = mci::ParseCommand("open \"" + address + "\" alias MM", open);
    FUZZ_CHECK(opened == 0, "an open of a quoted address parses");
    FUZZ_CHECK(open.verb == mci::Verb::Open && open.device == address && open.deviceQuoted &&
                   open.alias == "MM",
               "a quoted address is one device, whatever it holds");
    return 0;
}
