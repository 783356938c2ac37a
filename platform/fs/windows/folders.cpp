#include "platform/fs/folders.h"

#include "platform/fs/files.h"
#include "platform/fs/system_files.h"
#include "platform/text/code_page.h"

// After every platform header: the Win32 macros must not reach them.
#include "platform/bridge/windows_api.h"

namespace fs {
namespace {

// A known folder of the user's (roaming or local application data), code page 936.
std::string KnownFolder(REFKNOWNFOLDERID id) {
    PWSTR path = nullptr;
    std::string folder;
    if (SUCCEEDED(::SHGetKnownFolderPath(id, KF_FLAG_DEFAULT, nullptr, &path)) && path)
        folder = text::WideToAnsi(std::u16string_view(reinterpret_cast<const char16_t*>(path)));
    ::CoTaskMemFree(path);
    return folder;
}

}  // namespace

bool CanWriteInFolder(std::string_view folder) {
    // Of the temporaries' naming, so that one left by a kill is cleared away at the
    // next start.
    const TemporaryFile probe = MakeTemporaryFile(folder);
    if (probe.fd < 0) return false;
    ::_close(probe.fd);
    ::DeleteFileW(NativePath(probe.path).c_str());
    return true;
}

std::string UserConfigFolder() {
    return KnownFolder(FOLDERID_RoamingAppData);
}

std::string UserCacheFolder() {
    return KnownFolder(FOLDERID_LocalAppData);
}

}  // namespace fs
