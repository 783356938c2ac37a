#include "platform/win/program_entry.h"

#include <cstdio>
#include <string>
#include <vector>

#include "platform/text/code_page.h"
// After the platform headers: its macros (CP_ACP...) would rename their constants.
#include "platform/bridge/windows_api.h"

// A window program (no console of its own) started with -municode: the C runtime
// hands over the command line as UTF-16, which becomes code page 936 here, whatever
// the machine's ANSI code page is (a Western Windows would give its own otherwise).
int wmain(int argc, wchar_t** argv) {
    std::vector<std::string> arguments;
    arguments.reserve(static_cast<std::size_t>(argc));
    for (int i = 0; i < argc; ++i) {
        const std::u16string_view wide(reinterpret_cast<const char16_t*>(argv[i]));
        arguments.push_back(text::WideCharToMultiByte(text::CP_GBK, wide));
    }
    std::vector<char*> pointers;
    for (std::string& argument : arguments) pointers.push_back(argument.data());
    pointers.push_back(nullptr);
    // --help and --version print: started from a console, they go to that console
    // (a window program has no standard output of its own there).
    if (argc > 1 && ::GetStdHandle(STD_OUTPUT_HANDLE) == nullptr &&
        ::AttachConsole(ATTACH_PARENT_PROCESS)) {
        std::freopen("CONOUT$", "w", stdout);
    }
    return ProgramMain(argc, pointers.data());
}
