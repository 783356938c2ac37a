#include "platform/win/resources.h"

#include "platform/text/code_page.h"
#include "platform/bridge/windows_api.h"

namespace win {

std::optional<std::string> LoadResourceBytes(std::string_view name) {
    // The build names each resource by its path in capitals (resource names compare
    // without case, and capitals are how resource compilers store them).
    std::u16string wide = text::AnsiToWide(name);
    if (wide.empty()) return std::nullopt;
    for (char16_t& unit : wide) {
        if (unit >= u'a' && unit <= u'z') unit = static_cast<char16_t>(unit - u'a' + u'A');
    }
    const auto* resourceName = reinterpret_cast<const wchar_t*>(wide.c_str());
    ::HRSRC found = ::FindResourceW(nullptr, resourceName, RT_RCDATA);
    if (!found) return std::nullopt;
    ::HGLOBAL loaded = ::LoadResource(nullptr, found);
    const ::DWORD size = ::SizeofResource(nullptr, found);
    const void* bytes = loaded ? ::LockResource(loaded) : nullptr;
    if (!bytes) return std::nullopt;
    // Resources live as long as the program: no unlock or free.
    return std::string(static_cast<const char*>(bytes), size);
}

}  // namespace win
