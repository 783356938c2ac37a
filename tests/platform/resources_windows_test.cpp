// The program icon among the resources of a Windows program (the artwork's are in
// gfx_windows_test.cpp, where they are decoded).

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/bridge/windows_api.h"

namespace {

// The program icon is the first icon group, the hicolor pictures up to 256 pixels,
// and loads at the sizes the taskbar and the title bar ask for.
TEST(ResourcesWindows, ProgramIconIsCompiledIn) {
    ::HRSRC group = ::FindResourceW(nullptr, MAKEINTRESOURCEW(1), RT_GROUP_ICON);
    ASSERT_NE(group, nullptr);
    const auto* header = static_cast<const std::uint16_t*>(::LockResource(::LoadResource(nullptr, group)));
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header[1], 1);   // icons, not cursors
    EXPECT_GE(header[2], 6);   // pictures in the group
    for (int side : {16, 32, 48, 256}) {
        ::HANDLE icon = ::LoadImageW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(1), IMAGE_ICON,
                                     side, side, LR_DEFAULTCOLOR);
        EXPECT_NE(icon, nullptr) << side;
        if (icon) ::DestroyIcon(static_cast<::HICON>(icon));
    }
}

// The version block: the fixed numbers and the product version string are the project's.
TEST(ResourcesWindows, ProgramVersionIsCompiledIn) {
    ::HRSRC found = ::FindResourceW(nullptr, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(16));
    ASSERT_NE(found, nullptr);
    const auto* bytes = static_cast<const char*>(::LockResource(::LoadResource(nullptr, found)));
    const std::string_view block(bytes, ::SizeofResource(nullptr, found));

    unsigned major = 0, minor = 0, patch = 0;
    ASSERT_EQ(std::sscanf(VELMORANDIS_TEST_VERSION, "%u.%u.%u", &major, &minor, &patch), 3);
    const std::uint32_t signature = 0xFEEF04BD;
    const std::size_t fixed = block.find(std::string_view(reinterpret_cast<const char*>(&signature), 4));
    ASSERT_NE(fixed, std::string_view::npos);
    std::uint32_t numbers[4] = {};  // signature, structure version, file version MS, LS
    ASSERT_LE(fixed + sizeof numbers, block.size());
    std::memcpy(numbers, block.data() + fixed, sizeof numbers);
    EXPECT_EQ(numbers[2], (major << 16) | minor);
    EXPECT_EQ(numbers[3], patch << 16);

    // Strings are UTF-16: the value follows its key.
    auto wide = [](std::string_view text) {
        std::string out;
        for (char c : text) out += {c, '\0'};
        return out;
    };
    const std::size_t key = block.find(wide("ProductVersion"));
    ASSERT_NE(key, std::string_view::npos);
    EXPECT_NE(block.find(wide(VELMORANDIS_TEST_VERSION), key), std::string_view::npos);
}

}  // namespace
