/*
 * Turns standard shape numbers, icon and cursor resource bytes, and .ico or .cur files into heap
 * CursorObject records that wrap a Qt cursor. It also tracks the cursor shown now and the cursor
 * each window shows over its client area. Resource and file images both pass through
 * DecodeIconImage, which hands PNG data straight to Qt and wraps a bare DIB in a one-image icon
 * file for the ICO decoder; MakeCursor then records the size and hot spot. Standard shapes are
 * made once and shared, and DestroyCursor refuses them. SetCursor and ShowClassCursor put a
 * record's cursor on a Qt widget, and a null cursor shows as blank.
 */
#include "platform/win/cursors.h"

#include <QApplication>
#include <QCursor>
#include <QImage>
#include <QPixmap>
#include <QWidget>
#include <array>
#include <cstring>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>

#include "platform/fs/files.h"
#include "platform/win/input.h"
#include "platform/win/window_widget.h"

namespace win {

struct CursorObject {
    QCursor cursor;
    bool shared = false;  // a standard shape; never destroyed
    // The picture's size in pixels as made; for standard shapes it is a nominal 32 by 32, since
    // their Qt picture is never examined.
    QSize size;
    QPoint hotSpot;
    // True when made as an icon rather than a cursor; GetIconInfo reports it as fIcon.
    bool icon = false;
};

namespace {

constexpr DWORD iconFormatVersion = 0x30000;
constexpr int pngSignatureSize = 8;
constexpr BYTE pngSignature[pngSignatureSize] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr int bitmapInfoHeaderSize = 40;
// Sizes of an icon file's header and of each directory entry, so an image placed right after a
// single entry starts at 6 + 16 = 22.
constexpr int iconDirectorySize = 6;
constexpr int iconEntrySize = 16;
// Icon files store a side in one byte, with 0 meaning 256, so 256 is the largest side accepted and
// the one written back as 0.
constexpr int maximumIconSide = 256;

struct StandardShape {
    int name;
    Qt::CursorShape shape;
};
// LoadCursor caches each shape by its position in this table.
constexpr StandardShape standardShapes[] = {
    {IDC_ARROW, Qt::ArrowCursor},        {IDC_IBEAM, Qt::IBeamCursor},
    {IDC_WAIT, Qt::WaitCursor},          {IDC_CROSS, Qt::CrossCursor},
    {IDC_UPARROW, Qt::UpArrowCursor},    {IDC_SIZENWSE, Qt::SizeFDiagCursor},
    {IDC_SIZENESW, Qt::SizeBDiagCursor}, {IDC_SIZEWE, Qt::SizeHorCursor},
    {IDC_SIZENS, Qt::SizeVerCursor},     {IDC_SIZEALL, Qt::SizeAllCursor},
    {IDC_NO, Qt::ForbiddenCursor},       {IDC_HAND, Qt::PointingHandCursor},
    {IDC_APPSTARTING, Qt::BusyCursor},   {IDC_HELP, Qt::WhatsThisCursor},
};
constexpr std::size_t standardShapeCount = std::size(standardShapes);

// The shown cursor and the class cursors. User-interface thread.
HCURSOR currentCursor = nullptr;
// A window with no entry shows the arrow, while an entry set to nullptr because its cursor was
// destroyed shows none.
std::map<HWND, HCURSOR> classCursors;

// Reads `bytes` bytes least significant first; for example 0x20 0x01 gives 0x0120 = 288.
std::uint32_t ReadLittleEndian(const BYTE* p, int bytes) {
    std::uint32_t value = 0;
    for (int i = bytes - 1; i >= 0; --i) value = (value << 8) | p[i];
    return value;
}

void WriteLittleEndian(QByteArray& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.append(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// One icon image (PNG, or a DIB with its mask) as a picture.
QImage DecodeIconImage(const BYTE* bytes, DWORD size) {
    // PNG data goes to Qt as is; anything else must be a DIB whose header-size field is at least
    // the 40-byte info header.
    if (size >= pngSignatureSize && std::memcmp(bytes, pngSignature, pngSignatureSize) == 0) {
        return QImage::fromData(bytes, static_cast<int>(size), "PNG");
    }
    if (size < bitmapInfoHeaderSize || ReadLittleEndian(bytes, 4) < bitmapInfoHeaderSize) {
        return {};
    }
    const auto width = static_cast<std::int32_t>(ReadLittleEndian(bytes + 4, 4));
    // An icon's DIB counts colour rows and mask rows together, so a 32 by 32 image stores 64 here
    // and height comes out 32.
    const auto doubledHeight = static_cast<std::int32_t>(ReadLittleEndian(bytes + 8, 4));
    const int height = doubledHeight / 2;
    if (width < 1 || width > maximumIconSide || height < 1 || height > maximumIconSide) return {};
    // The picture decoder reads icon files; give it a file of this one image.
    QByteArray file;
    // The directory is reserved 0, type 1 and one image, then one entry with width, height, colour
    // count 0, reserved 0, planes, the DIB's bits per pixel from its offset 14, byte size, and
    // offset 22 where the DIB follows.
    WriteLittleEndian(file, 0, 2);
    WriteLittleEndian(file, 1, 2);  // icon
    WriteLittleEndian(file, 1, 2);  // one image
    file.append(static_cast<char>(width == maximumIconSide ? 0 : width));
    file.append(static_cast<char>(height == maximumIconSide ? 0 : height));
    file.append(char{0});
    file.append(char{0});
    WriteLittleEndian(file, 1, 2);                                 // planes
    WriteLittleEndian(file, ReadLittleEndian(bytes + 14, 2), 2);  // bits per pixel
    WriteLittleEndian(file, size, 4);
    WriteLittleEndian(file, iconDirectorySize + iconEntrySize, 4);
    file.append(reinterpret_cast<const char*>(bytes), static_cast<qsizetype>(size));
    return QImage::fromData(file, "ICO");
}

HCURSOR MakeCursor(const QImage& image, QPoint hotSpot, bool icon) {
    // A failed decode yields no cursor; otherwise the new record belongs to the caller until
    // DestroyCursor.
    if (image.isNull()) return nullptr;
    auto* made = new CursorObject;
    made->size = image.size();
    made->hotSpot = hotSpot;
    made->icon = icon;
    made->cursor = QCursor(QPixmap::fromImage(image), hotSpot.x(), hotSpot.y());
    return made;
}

QWidget* CursorWidget() {
    // While a window holds the mouse capture the cursor goes on it, since the pointer may be
    // outside it; otherwise it goes on the top-level window under the pointer, or nowhere.
    if (HWND captured = GetCapture()) {
        if (QWidget* widget = WidgetFromHandle(captured)) return widget;
    }
    QWidget* under = QApplication::widgetAt(QCursor::pos());
    return under ? under->window() : nullptr;
}

}  // namespace

HCURSOR LoadCursor(HINSTANCE instance, int name) {
    // Only the built-in shapes are known, so any instance handle fails.
    if (instance) return nullptr;
    // Filled lazily and kept for the program's life, so repeated calls for one shape return the
    // same handle.
    static std::array<CursorObject*, standardShapeCount> loaded{};
    for (std::size_t i = 0; i < standardShapeCount; ++i) {
        if (standardShapes[i].name != name) continue;
        if (!loaded[i]) {
            auto* made = new CursorObject;
            made->cursor = QCursor(standardShapes[i].shape);
            made->shared = true;
            made->size = QSize(32, 32);
            loaded[i] = made;
        }
        return loaded[i];
    }
    return nullptr;
}

HCURSOR CreateIconFromResource(const BYTE* bytes, DWORD size, BOOL icon, DWORD version) {
    if (!bytes || version != iconFormatVersion) return nullptr;
    QPoint hotSpot;
    // A cursor resource starts with its hot spot, x then y in 16 bits each, which is stripped
    // before decoding; fewer than 4 bytes cannot hold it.
    if (!icon) {
        if (size < 4) return nullptr;
        hotSpot = QPoint(static_cast<int>(ReadLittleEndian(bytes, 2)),
                         static_cast<int>(ReadLittleEndian(bytes + 2, 2)));
        bytes += 4;
        size -= 4;
    }
    const QImage image = DecodeIconImage(bytes, size);
    if (image.isNull()) return nullptr;
    // An icon's hot spot is its centre, for example (16, 16) for a 32 by 32 image.
    if (icon) hotSpot = QPoint(image.width() / 2, image.height() / 2);
    return MakeCursor(image, hotSpot, icon);
}

HCURSOR LoadCursorFromFile(const std::string& path) {
    // The path is code page 936 text, like every path the program holds.
    const std::optional<std::string> data = fs::ReadWholeFile(path);
    if (!data) return nullptr;
    const auto* bytes = reinterpret_cast<const BYTE*>(data->data());
    const std::size_t size = data->size();
    if (size < iconDirectorySize) return nullptr;
    // Type 1 is an icon file and 2 a cursor file; the whole directory of `count` entries must fit
    // inside the data.
    const std::uint32_t type = ReadLittleEndian(bytes + 2, 2);
    const std::uint32_t count = ReadLittleEndian(bytes + 4, 2);
    if ((type != 1 && type != 2) || count == 0 ||
        iconDirectorySize + std::size_t{count} * iconEntrySize > size) {
        return nullptr;
    }
    // The image nearest the usual cursor size.
    const BYTE* best = nullptr;
    int bestDistance = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        const BYTE* entry = bytes + iconDirectorySize + i * iconEntrySize;
        const int width = entry[0] == 0 ? maximumIconSide : entry[0];
        const int distance = std::abs(width - 32);
        // The strict comparison keeps the first of equally near images: entries 16, 48 and 32 wide
        // give distances 16, 16 and 0, so the 32 wins; with only 16 and 48, the 16 wins.
        if (!best || distance < bestDistance) {
            best = entry;
            bestDistance = distance;
        }
    }
    const std::uint32_t imageSize = ReadLittleEndian(best + 8, 4);
    const std::uint32_t offset = ReadLittleEndian(best + 12, 4);
    // Testing the offset first lets size - offset not wrap, so offset plus imageSize is never
    // computed and cannot overflow.
    if (offset > size || imageSize > size - offset) return nullptr;
    const QImage image = DecodeIconImage(bytes + offset, imageSize);
    if (image.isNull()) return nullptr;
    // Cursor-file entries hold the hot spot at bytes 4 and 6; icon files use the image centre.
    const QPoint hotSpot = type == 2 ? QPoint(static_cast<int>(ReadLittleEndian(best + 4, 2)),
                                              static_cast<int>(ReadLittleEndian(best + 6, 2)))
                                     : QPoint(image.width() / 2, image.height() / 2);
    return MakeCursor(image, hotSpot, type == 1);
}

BOOL DestroyCursor(HCURSOR cursor) {
    if (!cursor || cursor->shared) return 0;
    // Clearing these first keeps GetCursor and the class cursors from handing out the freed
    // record.
    if (currentCursor == cursor) currentCursor = nullptr;
    for (auto& [window, classCursor] : classCursors) {
        if (classCursor == cursor) classCursor = nullptr;
    }
    delete cursor;
    return 1;
}

HCURSOR SetCursor(HCURSOR cursor) {
    const HCURSOR previous = currentCursor;
    currentCursor = cursor;
    // When no widget is found, only the remembered cursor changes.
    if (QWidget* widget = CursorWidget()) {
        widget->setCursor(cursor ? cursor->cursor : QCursor(Qt::BlankCursor));
    }
    return previous;
}

HCURSOR GetCursor() { return currentCursor; }

BOOL GetIconInfo(HCURSOR cursor, ICONINFO* info) {
    if (!cursor || !info) return 0;
    info->fIcon = cursor->icon;
    info->xHotspot = static_cast<DWORD>(cursor->hotSpot.x());
    info->yHotspot = static_cast<DWORD>(cursor->hotSpot.y());
    return 1;
}

SIZE GetCursorImageSize(HCURSOR cursor) {
    if (!cursor) return {};
    return {cursor->size.width(), cursor->size.height()};
}

std::uintptr_t GetClassLongPtr(HWND hwnd, int index) {
    // Only the cursor index is kept, so any other index reads as 0.
    if (index != GCL_HCURSOR || !IsWindow(hwnd)) return 0;
    const auto found = classCursors.find(hwnd);
    // A window never given a class cursor reports the shared arrow.
    const HCURSOR cursor = found != classCursors.end() ? found->second : LoadCursor(nullptr, IDC_ARROW);
    return reinterpret_cast<std::uintptr_t>(cursor);
}

std::uintptr_t SetClassLongPtr(HWND hwnd, int index, std::uintptr_t value) {
    if (index != GCL_HCURSOR || !IsWindow(hwnd)) return 0;
    // Read before the map changes, so a window with no entry reports the arrow as its previous
    // value.
    const std::uintptr_t previous = GetClassLongPtr(hwnd, index);
    // Drops entries of windows that no longer exist, so the map holds only live handles.
    std::erase_if(classCursors, [](const auto& entry) { return !IsWindow(entry.first); });
    classCursors[hwnd] = reinterpret_cast<HCURSOR>(value);
    return previous;
}

void ShowClassCursor(HWND hwnd) {
    QWidget* widget = WidgetFromHandle(hwnd);
    if (!widget) return;
    const auto cursor = reinterpret_cast<HCURSOR>(GetClassLongPtr(hwnd, GCL_HCURSOR));
    // Unlike SetCursor, this targets the given window directly and does not look for one with the
    // capture.
    currentCursor = cursor;
    widget->setCursor(cursor ? cursor->cursor : QCursor(Qt::BlankCursor));
}

}  // namespace win
