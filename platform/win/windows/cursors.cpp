// Mouse cursors over Win32's: the standard shapes, cursors made from icon and cursor
// images by CreateIconFromResourceEx after the same checks the Linux backend makes,
// and a class cursor per window shown on WM_SETCURSOR.

#include "platform/win/cursors.h"

#include <array>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/fs/files.h"
#include "platform/win/input.h"
#include "platform/win/windows/window_state.h"

namespace win {
namespace {

// Taken before the Win32 headers make these names resource-name macros; the numbers
// are Win32's own (MAKEINTRESOURCE of each).
constexpr int standardShapes[] = {IDC_ARROW,  IDC_IBEAM,    IDC_WAIT,     IDC_CROSS,
                                  IDC_UPARROW, IDC_SIZENWSE, IDC_SIZENESW, IDC_SIZEWE,
                                  IDC_SIZENS, IDC_SIZEALL,  IDC_NO,       IDC_HAND,
                                  IDC_APPSTARTING, IDC_HELP};
// Taken here for GetClassLongPtr's default, while IDC_ARROW is still a plain number.
constexpr int arrowShape = IDC_ARROW;

}  // namespace
}  // namespace win

// After every platform header: the Win32 macros must not reach them.
#include "platform/bridge/windows_api.h"

namespace win {

// The program's HCURSOR points at one of these. Size, hot spot and kind are recorded at creation,
// so GetIconInfo and GetCursorImageSize answer without asking Win32.
struct CursorObject {
    ::HCURSOR native = nullptr;
    bool shared = false;  // a standard shape; never destroyed
    // 32 by 32 for standard shapes; the measured image size for made cursors.
    SIZE size;
    POINT hotSpot;
    bool icon = false;
};

namespace {

// Passed to Win32 and required of every caller of CreateIconFromResource.
constexpr DWORD iconFormatVersion = 0x30000;
constexpr int pngSignatureSize = 8;
constexpr BYTE pngSignature[pngSignatureSize] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
// The signature, the header chunk's length and type, then its width and height.
constexpr int pngHeaderEnd = 24;
// The size of a BITMAPINFOHEADER. The image's first field must be at least this.
constexpr int bitmapInfoHeaderSize = 40;
// The icon directory header: reserved, type and count, two bytes each. Each 16-byte entry follows
// it.
constexpr int iconDirectorySize = 6;
constexpr int iconEntrySize = 16;
// The largest side of an icon or cursor image, in pixels; larger ones are refused
// before Win32 decodes them.
constexpr int maximumIconSide = 256;
constexpr int standardCursorSide = 32;

constexpr std::size_t standardShapeCount = std::size(standardShapes);

// The shown cursor and the class cursors. User-interface thread.
HCURSOR currentCursor = nullptr;
// Kept per window. Entries for windows no longer alive are pruned on the next SetClassLongPtr.
std::map<HWND, HCURSOR> classCursors;

std::uint32_t ReadLittleEndian(const BYTE* p, int bytes) {
    std::uint32_t value = 0;
    // Reads from the last byte down, so bytes 0x20, 0x01 give 0x0120, 288.
    for (int i = bytes - 1; i >= 0; --i) value = (value << 8) | p[i];
    return value;
}

std::uint32_t ReadBigEndian(const BYTE* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
           p[3];
}

// The size of one icon image (PNG, or a DIB with its mask), when it is one we take.
std::optional<SIZE> IconImageSize(const BYTE* bytes, DWORD size) {
    LONG width = 0, height = 0;
    // For PNG, bytes 12 to 15 must name the IHDR chunk, with width and height at 16 and 20. They
    // are clamped to the LONG range before the check, so a huge value is refused rather than
    // wrapping negative.
    if (size >= pngSignatureSize && std::memcmp(bytes, pngSignature, pngSignatureSize) == 0) {
        if (size < pngHeaderEnd || std::memcmp(bytes + 12, "IHDR", 4) != 0) return std::nullopt;
        width = static_cast<LONG>(std::min<std::uint32_t>(ReadBigEndian(bytes + 16), 0x7FFFFFFF));
        height = static_cast<LONG>(std::min<std::uint32_t>(ReadBigEndian(bytes + 20), 0x7FFFFFFF));
    } else {
        if (size < bitmapInfoHeaderSize || ReadLittleEndian(bytes, 4) < bitmapInfoHeaderSize) {
            return std::nullopt;
        }
        width = static_cast<std::int32_t>(ReadLittleEndian(bytes + 4, 4));
        // A DIB in an icon holds the image and its mask stacked, so the stored height is halved:
        // 64 gives 32. Negative sizes fail the check below.
        height = static_cast<std::int32_t>(ReadLittleEndian(bytes + 8, 4)) / 2;
    }
    if (width < 1 || width > maximumIconSide || height < 1 || height > maximumIconSide) {
        return std::nullopt;
    }
    return SIZE{width, height};
}

// `resource` as CreateIconFromResourceEx reads it: for a cursor, the hot spot first.
HCURSOR MakeCursor(const std::vector<BYTE>& resource, SIZE size, POINT hotSpot, bool icon) {
    const ::HICON native = ::CreateIconFromResourceEx(
        const_cast<BYTE*>(resource.data()), static_cast<::DWORD>(resource.size()), icon ? TRUE : FALSE,
        iconFormatVersion, 0, 0, LR_DEFAULTCOLOR);
    // Null when Win32 refuses the bytes; no object is allocated then.
    if (!native) return nullptr;
    auto* made = new CursorObject;
    made->native = native;
    made->size = size;
    made->hotSpot = hotSpot;
    made->icon = icon;
    return made;
}

// A null cursor hides the pointer.
void ShowNative(HCURSOR cursor) { ::SetCursor(cursor ? cursor->native : nullptr); }

}  // namespace

HCURSOR LoadCursor(HINSTANCE instance, int name) {
    // Only system shapes are served; any module handle gives null, as does a name not in the list.
    if (instance) return nullptr;
    static std::array<CursorObject*, standardShapeCount> loaded{};
    for (std::size_t i = 0; i < standardShapeCount; ++i) {
        if (standardShapes[i] != name) continue;
        // Each shape is loaded once and kept for the process. It is marked shared so DestroyCursor
        // refuses it, and the hot spot is read once, with the bitmaps GetIconInfo returns deleted
        // straight away.
        if (!loaded[i]) {
            const ::HCURSOR native = ::LoadCursorW(nullptr, MAKEINTRESOURCEW(name));
            if (!native) return nullptr;
            auto* made = new CursorObject;
            made->native = native;
            made->shared = true;
            made->size = {standardCursorSide, standardCursorSide};
            ::ICONINFO info{};
            if (::GetIconInfo(native, &info)) {
                made->hotSpot = {static_cast<LONG>(info.xHotspot), static_cast<LONG>(info.yHotspot)};
                if (info.hbmMask) ::DeleteObject(info.hbmMask);
                if (info.hbmColor) ::DeleteObject(info.hbmColor);
            }
            loaded[i] = made;
        }
        return loaded[i];
    }
    return nullptr;
}

HCURSOR CreateIconFromResource(const BYTE* bytes, DWORD size, BOOL icon, DWORD version) {
    if (!bytes || version != iconFormatVersion) return nullptr;
    POINT hotSpot;
    const BYTE* image = bytes;
    DWORD imageSize = size;
    // A cursor's first four bytes are its hot spot x and y, little-endian, and the image follows.
    // The whole buffer, hot spot included, still goes to Win32.
    if (!icon) {
        if (size < 4) return nullptr;
        hotSpot = {static_cast<LONG>(ReadLittleEndian(bytes, 2)),
                   static_cast<LONG>(ReadLittleEndian(bytes + 2, 2))};
        image += 4;
        imageSize -= 4;
    }
    const std::optional<SIZE> imageSide = IconImageSize(image, imageSize);
    if (!imageSide) return nullptr;
    // An icon's hot spot is its centre: 48 by 48 gives (24, 24).
    if (icon) hotSpot = {imageSide->cx / 2, imageSide->cy / 2};
    return MakeCursor(std::vector<BYTE>(bytes, bytes + size), *imageSide, hotSpot, icon != 0);
}

HCURSOR LoadCursorFromFile(const std::string& path) {
    // The path is code page 936 text, like every path the program holds.
    const std::optional<std::string> data = fs::ReadWholeFile(path);
    if (!data) return nullptr;
    const auto* bytes = reinterpret_cast<const BYTE*>(data->data());
    const std::size_t size = data->size();
    if (size < iconDirectorySize) return nullptr;
    const std::uint32_t type = ReadLittleEndian(bytes + 2, 2);
    const std::uint32_t count = ReadLittleEndian(bytes + 4, 2);
    // Type 1 is an icon, 2 a cursor. Every directory entry must lie inside the file before any is
    // read.
    if ((type != 1 && type != 2) || count == 0 ||
        iconDirectorySize + std::size_t{count} * iconEntrySize > size) {
        return nullptr;
    }
    // The image nearest the usual cursor size.
    const BYTE* best = nullptr;
    int bestDistance = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        const BYTE* entry = bytes + iconDirectorySize + i * iconEntrySize;
        // A width byte of 0 means 256. Ties keep the first entry: with widths 16, 48 and 32, the
        // 32 is chosen; with 16 and 48 only, the 16.
        const int width = entry[0] == 0 ? maximumIconSide : entry[0];
        const int distance = std::abs(width - standardCursorSide);
        if (!best || distance < bestDistance) {
            best = entry;
            bestDistance = distance;
        }
    }
    const std::uint32_t imageSize = ReadLittleEndian(best + 8, 4);
    const std::uint32_t offset = ReadLittleEndian(best + 12, 4);
    // Compared by subtraction, so offset plus size cannot overflow.
    if (offset > size || imageSize > size - offset) return nullptr;
    const std::optional<SIZE> imageSide = IconImageSize(bytes + offset, imageSize);
    if (!imageSide) return nullptr;
    const bool icon = type == 1;
    const POINT hotSpot = icon ? POINT{imageSide->cx / 2, imageSide->cy / 2}
                               : POINT{static_cast<LONG>(ReadLittleEndian(best + 4, 2)),
                                       static_cast<LONG>(ReadLittleEndian(best + 6, 2))};
    std::vector<BYTE> resource;
    if (!icon) {
        // The hot spot is put back in front of the image, two little-endian bytes each, as
        // CreateIconFromResourceEx reads a cursor resource.
        for (LONG value : {hotSpot.x, hotSpot.y}) {
            resource.push_back(static_cast<BYTE>(value & 0xFF));
            resource.push_back(static_cast<BYTE>((value >> 8) & 0xFF));
        }
    }
    resource.insert(resource.end(), bytes + offset, bytes + offset + imageSize);
    return MakeCursor(resource, *imageSide, hotSpot, icon);
}

BOOL DestroyCursor(HCURSOR cursor) {
    // Standard shapes and null are refused with 0.
    if (!cursor || cursor->shared) return 0;
    if (currentCursor == cursor) {
        currentCursor = nullptr;
        ::SetCursor(nullptr);
    }
    // Class entries are cleared, not erased, so those windows then get a null cursor rather than
    // the arrow.
    for (auto& [window, classCursor] : classCursors) {
        if (classCursor == cursor) classCursor = nullptr;
    }
    ::DestroyIcon(cursor->native);
    delete cursor;
    return 1;
}

HCURSOR SetCursor(HCURSOR cursor) {
    // Only the program's own record of the shown cursor is kept; it is returned as the previous
    // one.
    const HCURSOR previous = currentCursor;
    currentCursor = cursor;
    ShowNative(cursor);
    return previous;
}

HCURSOR GetCursor() { return currentCursor; }

BOOL GetIconInfo(HCURSOR cursor, ICONINFO* info) {
    if (!cursor || !info) return 0;
    // Only the kind and hot spot are filled. No bitmaps are made, so the caller has none to
    // delete.
    info->fIcon = cursor->icon ? 1 : 0;
    info->xHotspot = static_cast<DWORD>(cursor->hotSpot.x);
    info->yHotspot = static_cast<DWORD>(cursor->hotSpot.y);
    return 1;
}

SIZE GetCursorImageSize(HCURSOR cursor) {
    if (!cursor) return {};
    return cursor->size;
}

std::uintptr_t GetClassLongPtr(HWND hwnd, int index) {
    // Only GCL_HCURSOR of a live window is served. A window never given a cursor reports the
    // shared arrow.
    if (index != GCL_HCURSOR || !IsWindow(hwnd)) return 0;
    const auto found = classCursors.find(hwnd);
    const HCURSOR cursor =
        found != classCursors.end() ? found->second : LoadCursor(nullptr, arrowShape);
    return reinterpret_cast<std::uintptr_t>(cursor);
}

std::uintptr_t SetClassLongPtr(HWND hwnd, int index, std::uintptr_t value) {
    if (index != GCL_HCURSOR || !IsWindow(hwnd)) return 0;
    // Read before pruning and storing. The stored value is taken as given, without checking it is
    // a cursor.
    const std::uintptr_t previous = GetClassLongPtr(hwnd, index);
    std::erase_if(classCursors, [](const auto& entry) { return !IsWindow(entry.first); });
    classCursors[hwnd] = reinterpret_cast<HCURSOR>(value);
    return previous;
}

void ShowClassCursor(HWND hwnd) {
    if (!IsWindow(hwnd)) return;
    // Makes the class cursor current as well as shown, so GetCursor reports it.
    const auto cursor = reinterpret_cast<HCURSOR>(GetClassLongPtr(hwnd, GCL_HCURSOR));
    currentCursor = cursor;
    ShowNative(cursor);
}

}  // namespace win
