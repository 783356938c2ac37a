#pragma once

// The GDI+ subset of the skin engine, as flat calls over opaque objects: graphics on a
// DC or an image, images and bitmaps (32-bit premultiplied ARGB, frames along the time
// dimension, property items), brushes, image attributes (colour key, 5 x 5 colour
// matrix), matrices and regions. Every call returns a Status; out-values are written
// only on Ok. Decoding pictures and text live in their own headers of this folder.

#include <cstdint>

#include "platform/gfx/gdi.h"

namespace gfx {

using ARGB = std::uint32_t;
using UINT = std::uint32_t;
using REAL = float;
using PixelFormat = std::int32_t;

enum class Status : int {
    Ok = 0,
    GenericError = 1,
    InvalidParameter = 2,
    OutOfMemory = 3,
    ObjectBusy = 4,
    InsufficientBuffer = 5,
    NotImplemented = 6,
    Win32Error = 7,
    WrongState = 8,
    Aborted = 9,
    FileNotFound = 10,
    ValueOverflow = 11,
    AccessDenied = 12,
    UnknownImageFormat = 13,
    FontFamilyNotFound = 14,
    FontStyleNotFound = 15,
    NotTrueTypeFont = 16,
    UnsupportedGdiplusVersion = 17,
    GdiplusNotInitialized = 18,
    PropertyNotFound = 19,
    PropertyNotSupported = 20,
};

// Opaque objects. A bitmap is an image whose pixels can be drawn into.
struct GpGraphics;
struct GpImage;
using GpBitmap = GpImage;
struct GpBrush;
using GpSolidFill = GpBrush;
struct GpImageAttributes;
struct GpMatrix;
struct GpRegion;

struct GpRectF {
    REAL X = 0, Y = 0, Width = 0, Height = 0;
};

struct GUID {
    std::uint32_t Data1 = 0;
    std::uint16_t Data2 = 0;
    std::uint16_t Data3 = 0;
    std::uint8_t Data4[8] = {};
    friend bool operator==(const GUID&, const GUID&) = default;
};

// Reads "{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}" from UTF-16 text (up to its first
// zero); false for anything else.
bool CLSIDFromString(const char16_t* text, GUID* guid);

// The time dimension of animated pictures, {6AEDBD6D-3FB5-418A-83A6-7F45229DC872}.
extern const GUID FrameDimensionTime;

constexpr PixelFormat PixelFormat32bppARGB = 0x26200A;
constexpr PixelFormat PixelFormat32bppPARGB = 0xE200B;

enum Unit { UnitWorld = 0, UnitDisplay = 1, UnitPixel = 2 };
enum MatrixOrder { MatrixOrderPrepend = 0, MatrixOrderAppend = 1 };
enum InterpolationMode {
    InterpolationModeDefault = 0,
    InterpolationModeLowQuality = 1,
    InterpolationModeHighQuality = 2,
    InterpolationModeBilinear = 3,
    InterpolationModeBicubic = 4,
    InterpolationModeNearestNeighbor = 5,
    InterpolationModeHighQualityBilinear = 6,
    InterpolationModeHighQualityBicubic = 7,
};
enum PixelOffsetMode {
    PixelOffsetModeDefault = 0,
    PixelOffsetModeHighSpeed = 1,
    PixelOffsetModeHighQuality = 2,
    PixelOffsetModeNone = 3,
    PixelOffsetModeHalf = 4,
};
enum SmoothingMode {
    SmoothingModeDefault = 0,
    SmoothingModeHighSpeed = 1,
    SmoothingModeHighQuality = 2,
    SmoothingModeNone = 3,
    SmoothingModeAntiAlias = 4,
};
enum RotateFlipType {
    RotateNoneFlipNone = 0,
    Rotate90FlipNone = 1,
    Rotate180FlipNone = 2,
    Rotate270FlipNone = 3,
    RotateNoneFlipX = 4,
    Rotate90FlipX = 5,
    RotateNoneFlipY = 6,
    Rotate270FlipX = 7,
};
enum ColorAdjustType {
    ColorAdjustTypeDefault = 0,
    ColorAdjustTypeBitmap = 1,
    ColorAdjustTypeBrush = 2,
    ColorAdjustTypePen = 3,
    ColorAdjustTypeText = 4,
};
enum ColorMatrixFlags {
    ColorMatrixFlagsDefault = 0,
    ColorMatrixFlagsSkipGrays = 1,
    ColorMatrixFlagsAltGray = 2,
};
enum CombineMode {
    CombineModeReplace = 0,
    CombineModeIntersect = 1,
    CombineModeUnion = 2,
    CombineModeXor = 3,
    CombineModeExclude = 4,
    CombineModeComplement = 5,
};

// Row vectors (r, g, b, a, 1) times m; values in 0..1.
struct ColorMatrix {
    REAL m[5][5] = {};
};

// One property item: identifier, length of `value` in bytes, type, value bytes.
struct PropertyItem {
    std::uint32_t id = 0;
    std::uint32_t length = 0;
    std::uint16_t type = 0;
    void* value = nullptr;
};
constexpr std::uint16_t PropertyTagTypeLong = 4;
constexpr std::uint32_t PropertyTagFrameDelay = 0x5100;

// Graphics.
Status GdipCreateFromHDC(HDC dc, GpGraphics** graphics);
Status GdipGetImageGraphicsContext(GpImage* image, GpGraphics** graphics);
Status GdipDeleteGraphics(GpGraphics* graphics);
Status GdipGraphicsClear(GpGraphics* graphics, ARGB color);
Status GdipSetInterpolationMode(GpGraphics* graphics, InterpolationMode mode);
Status GdipSetPixelOffsetMode(GpGraphics* graphics, PixelOffsetMode mode);
Status GdipSetSmoothingMode(GpGraphics* graphics, SmoothingMode mode);
Status GdipSetWorldTransform(GpGraphics* graphics, GpMatrix* matrix);
Status GdipResetWorldTransform(GpGraphics* graphics);
// The clip of a graphics, in device pixels: clearing, filling and drawing change
// nothing outside it. Only CombineModeReplace and CombineModeIntersect.
Status GdipSetClipRectI(GpGraphics* graphics, int x, int y, int width, int height, CombineMode mode);
Status GdipResetClip(GpGraphics* graphics);

// Brushes and filling.
Status GdipCreateSolidFill(ARGB color, GpSolidFill** brush);
Status GdipDeleteBrush(GpBrush* brush);
Status GdipFillRectangle(GpGraphics* graphics, GpBrush* brush, REAL x, REAL y, REAL width,
                         REAL height);

// Drawing a picture: the source rectangle of the active frame into the destination
// rectangle, through the world transform, with the optional attributes. The callback
// arguments of the platform call are not offered.
Status GdipDrawImageRectRect(GpGraphics* graphics, GpImage* image, REAL x, REAL y, REAL width,
                             REAL height, REAL sourceX, REAL sourceY, REAL sourceWidth,
                             REAL sourceHeight, Unit sourceUnit,
                             const GpImageAttributes* attributes);
Status GdipDrawImageRect(GpGraphics* graphics, GpImage* image, REAL x, REAL y, REAL width,
                         REAL height);

// Images and bitmaps. A bitmap made with no pixels (`scan0` null) is transparent.
Status GdipCreateBitmapFromScan0(int width, int height, int stride, PixelFormat format,
                                 BYTE* scan0, GpBitmap** bitmap);
Status GdipDisposeImage(GpImage* image);
Status GdipGetImageWidth(GpImage* image, UINT* width);
Status GdipGetImageHeight(GpImage* image, UINT* height);
Status GdipImageGetFrameCount(GpImage* image, const GUID* dimension, UINT* count);
Status GdipImageSelectActiveFrame(GpImage* image, const GUID* dimension, UINT index);
Status GdipImageRotateFlip(GpImage* image, RotateFlipType type);
// Pixels are read as unpremultiplied ARGB, as the platform hands them out.
Status GdipBitmapGetPixel(GpBitmap* bitmap, int x, int y, ARGB* color);
Status GdipBitmapSetPixel(GpBitmap* bitmap, int x, int y, ARGB color);
// A 32-bit DIB holding the active frame composed over `background`.
Status GdipCreateHBITMAPFromBitmap(GpBitmap* bitmap, HBITMAP* hbitmap, ARGB background);
Status GdipGetPropertyItemSize(GpImage* image, std::uint32_t id, UINT* size);
// Fills `buffer` (of GdipGetPropertyItemSize bytes): the item, its value right after.
Status GdipGetPropertyItem(GpImage* image, std::uint32_t id, UINT size, PropertyItem* buffer);
Status GdipSetPropertyItem(GpImage* image, const PropertyItem* item);

// Image attributes.
Status GdipCreateImageAttributes(GpImageAttributes** attributes);
Status GdipDisposeImageAttributes(GpImageAttributes* attributes);
// Pixels whose red, green and blue each lie between those of `low` and `high` become
// transparent while enabled.
Status GdipSetImageAttributesColorKeys(GpImageAttributes* attributes, ColorAdjustType type,
                                       BOOL enable, ARGB low, ARGB high);
Status GdipSetImageAttributesColorMatrix(GpImageAttributes* attributes, ColorAdjustType type,
                                         BOOL enable, const ColorMatrix* matrix,
                                         const ColorMatrix* grayMatrix, ColorMatrixFlags flags);

// Matrices.
Status GdipCreateMatrix(GpMatrix** matrix);
Status GdipDeleteMatrix(GpMatrix* matrix);
Status GdipTranslateMatrix(GpMatrix* matrix, REAL dx, REAL dy, MatrixOrder order);
Status GdipRotateMatrix(GpMatrix* matrix, REAL degrees, MatrixOrder order);

// Regions (rectangles only).
Status GdipCreateRegionRect(const GpRectF* rect, GpRegion** region);
Status GdipCombineRegionRect(GpRegion* region, const GpRectF* rect, CombineMode mode);
Status GdipGetRegionBounds(GpRegion* region, GpGraphics* graphics, GpRectF* bounds);
Status GdipDeleteRegion(GpRegion* region);

}  // namespace gfx
