// The program icon among the resources of a Windows program (the artwork's are in
// gfx_windows_test.cpp, where they are decoded).

#include <gtest/gtest.h>

#include <cstdint>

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

}  // namespace
