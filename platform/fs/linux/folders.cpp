#include "platform/fs/folders.h"

#include <unistd.h>

#include <cstdlib>

#include "platform/fs/files.h"
#include "platform/fs/system_files.h"
#include "platform/text/code_page.h"

namespace fs {
namespace {

// The base folder from `variable`, else `homeRelative` under $HOME; absolute or empty.
std::string UserFolder(const char* variable, const char* homeRelative) {
    const char* value = std::getenv(variable);
    if (value && value[0] == '/') return text::Utf8BytesToAnsi(value);
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/')
        return text::Utf8BytesToAnsi(std::string(home) + "/" + homeRelative);
    return {};
}

}  // namespace

bool CanWriteInFolder(std::string_view folder) {
    // Of the temporaries' naming, so that one left by a kill is cleared away at the
    // next start.
    const TemporaryFile probe = MakeTemporaryFile(folder);
    if (probe.fd < 0) return false;
    ::close(probe.fd);
    ::unlink(NativePath(probe.path).c_str());
    return true;
}

std::string UserConfigFolder() {
    return UserFolder("XDG_CONFIG_HOME", ".config");
}

std::string UserCacheFolder() {
    return UserFolder("XDG_CACHE_HOME", ".cache");
}

}  // namespace fs
