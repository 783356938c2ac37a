/*
 * Test helpers that make an encoded picture of one colour and check whether GDI+ can decode given
 * bytes. Both start GDI+ first, then work through an in-memory COM stream, releasing the stream
 * and bitmap before they return.
 */
#include "picture_encoding.h"

#include <string_view>
#include <vector>

#include "platform/bridge/gdiplus_api.h"

namespace test_pictures {
namespace {

namespace gdip = Gdiplus::DllExports;

void StartGdiplus() {
    // The lambda runs once per process; a failed start is ignored here and shows later as failing
    // GDI+ calls.
    static const bool started = [] {
        Gdiplus::GdiplusStartupInput input;
        ULONG_PTR token = 0;
        return Gdiplus::GdiplusStartup(&token, &input, nullptr) == Gdiplus::Ok;
    }();
    (void)started;
}

// GDI+'s built-in encoders.
CLSID Encoder(std::string_view format) {
    CLSID encoder = {0x557CF406, 0x1A04, 0x11D3, {0x9A, 0x73, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E}};
    // Any format other than "jpeg" or "bmp" keeps the first value.
    if (format == "jpeg") encoder.Data1 = 0x557CF401;
    if (format == "bmp") encoder.Data1 = 0x557CF400;
    return encoder;
}

}  // namespace

std::string EncodedFilled(int width, int height, std::uint32_t color, const char* format) {
    StartGdiplus();
    // Rows are width*4 bytes of 32-bit ARGB, e.g. 2x3 gives six pixels and an 8-byte stride.
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height, color);
    Gdiplus::GpBitmap* bitmap = nullptr;
    gdip::GdipCreateBitmapFromScan0(width, height, width * 4, PixelFormat32bppARGB,
                                    reinterpret_cast<BYTE*>(pixels.data()), &bitmap);
    IStream* stream = nullptr;
    ::CreateStreamOnHGlobal(nullptr, TRUE, &stream);
    const CLSID encoder = Encoder(format);
    std::string bytes;
    // Any failure leaves the result empty.
    if (bitmap && stream && gdip::GdipSaveImageToStream(bitmap, stream, &encoder, nullptr) == Gdiplus::Ok) {
        STATSTG stat{};
        stream->Stat(&stat, STATFLAG_NONAME);
        bytes.resize(static_cast<std::size_t>(stat.cbSize.QuadPart));
        LARGE_INTEGER start{};
        // Saving leaves the position at the end, so reading needs a rewind first.
        stream->Seek(start, STREAM_SEEK_SET, nullptr);
        ULONG read = 0;
        stream->Read(bytes.data(), static_cast<ULONG>(bytes.size()), &read);
        bytes.resize(read);
    }
    if (stream) stream->Release();
    if (bitmap) gdip::GdipDisposeImage(bitmap);
    return bytes;
}

bool PlatformDecodes(const std::string& bytes) {
    StartGdiplus();
    IStream* stream = ::SHCreateMemStream(reinterpret_cast<const BYTE*>(bytes.data()),
                                          static_cast<UINT>(bytes.size()));
    Gdiplus::GpBitmap* bitmap = nullptr;
    // Success means GDI+ built a bitmap from the bytes.
    const bool decodes = stream && gdip::GdipCreateBitmapFromStream(stream, &bitmap) == Gdiplus::Ok;
    if (bitmap) gdip::GdipDisposeImage(bitmap);
    if (stream) stream->Release();
    return decodes;
}

}  // namespace test_pictures
