#include "platform/gfx/picture_decoding.h"

#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/gfx/picture_checks.h"
#include "platform/gfx/windows/gdiplus_canvas.h"

namespace gfx {
namespace {

namespace gdip = Gdiplus::DllExports;

// PNG's encoder in GDI+, {557CF406-1A04-11D3-9A73-0000F81EF32E}.
const CLSID kPngEncoder = {0x557CF406, 0x1A04, 0x11D3, {0x9A, 0x73, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E}};
const ::GUID kTimeDimension = {0x6AEDBD6D, 0x3FB5, 0x418A, {0x83, 0xA6, 0x7F, 0x45, 0x22, 0x9D, 0xC8, 0x72}};

// A GDI+ picture decoded from bytes, with the stream it reads from: GDI+ may read the
// stream for as long as the picture lives.
class NativePicture {
public:
    explicit NativePicture(std::string_view bytes) {
        StartGdiplus();
        stream = ::SHCreateMemStream(reinterpret_cast<const ::BYTE*>(bytes.data()),
                                     static_cast<::UINT>(bytes.size()));
        if (stream && gdip::GdipCreateBitmapFromStream(stream, &bitmap) != Gdiplus::Ok) {
            bitmap = nullptr;
        }
    }
    ~NativePicture() {
        if (bitmap) gdip::GdipDisposeImage(bitmap);
        if (stream) stream->Release();
    }
    NativePicture(const NativePicture&) = delete;
    NativePicture& operator=(const NativePicture&) = delete;

    Gdiplus::GpBitmap* Get() const { return bitmap; }
    std::optional<pictures::PictureSize> Size() const {
        ::UINT width = 0, height = 0;
        if (!bitmap || gdip::GdipGetImageWidth(bitmap, &width) != Gdiplus::Ok ||
            gdip::GdipGetImageHeight(bitmap, &height) != Gdiplus::Ok || width < 1 || height < 1 ||
            width > 0x7FFFFFFF || height > 0x7FFFFFFF) {
            return std::nullopt;
        }
        return pictures::PictureSize{static_cast<int>(width), static_cast<int>(height)};
    }

private:
    ::IStream* stream = nullptr;
    Gdiplus::GpBitmap* bitmap = nullptr;
};

// The picture GDI+ decodes from `bytes`. Wine's GIF decoder refuses a whole GIF cut
// off inside a later picture, where Linux keeps the pictures before the cut (as a
// download cut short should show what came): those are tried alone, with a trailer.
std::unique_ptr<NativePicture> Decoded(std::string_view bytes, pictures::Format format) {
    auto picture = std::make_unique<NativePicture>(bytes);
    if (picture->Get() || format != pictures::Format::Gif) return picture;
    const std::size_t whole = pictures::ScanGif(bytes).wholePicturesEnd;
    if (whole == 0 || whole >= bytes.size()) return picture;
    return std::make_unique<NativePicture>(std::string(bytes.substr(0, whole)) + '\x3B');
}

// The active frame of `bitmap` as premultiplied rows of `canvas` size, the frame at
// its top left; false when GDI+ cannot decode it (a picture cut off before it is
// whole) or it is larger than the canvas. Windows' GDI+ gives every GIF frame at the
// logical screen's size; Wine's gives a frame its own size (and no offset).
bool CopyFrame(Gdiplus::GpBitmap* bitmap, pictures::PictureSize canvas, ImageFrame& frame) {
    ::UINT width = 0, height = 0;
    if (gdip::GdipGetImageWidth(bitmap, &width) != Gdiplus::Ok ||
        gdip::GdipGetImageHeight(bitmap, &height) != Gdiplus::Ok || width < 1 || height < 1 ||
        width > static_cast<::UINT>(canvas.width) || height > static_cast<::UINT>(canvas.height)) {
        return false;
    }
    frame.width = canvas.width;
    frame.height = canvas.height;
    frame.pixels.assign(static_cast<std::size_t>(canvas.width) * canvas.height, 0);
    Gdiplus::BitmapData data{};
    data.Width = width;
    data.Height = height;
    // Straight into our rows (ImageLockModeUserInputBuf), a canvas row apart.
    data.Stride = canvas.width * 4;
    data.PixelFormat = PixelFormat32bppPARGB;
    data.Scan0 = frame.pixels.data();
    const Gdiplus::GpRect all(0, 0, static_cast<INT>(width), static_cast<INT>(height));
    if (gdip::GdipBitmapLockBits(bitmap, &all,
                                 Gdiplus::ImageLockModeRead | Gdiplus::ImageLockModeUserInputBuf,
                                 PixelFormat32bppPARGB, &data) != Gdiplus::Ok) {
        return false;
    }
    gdip::GdipBitmapUnlockBits(bitmap, &data);
    return true;
}

// The size GDI+ decodes at, once our own reading of the header has allowed it. Both
// must agree on a still picture; a GIF's canvas may grow past its logical screen in
// our reading, never the other way round.
std::optional<pictures::PictureSize> AgreedSize(const NativePicture& picture,
                                                pictures::PictureSize stated,
                                                pictures::Format format,
                                                const PictureLimits& limits) {
    const auto size = picture.Size();
    if (!size) return std::nullopt;
    const bool agrees = format == pictures::Format::Gif
                            ? size->width <= stated.width && size->height <= stated.height
                            : size->width == stated.width && size->height == stated.height;
    if (!agrees || !pictures::WithinLimits(*size, limits)) return std::nullopt;
    return size;
}

}  // namespace

Status GdipLoadImageFromStream(IStream* stream, GpImage** image) {
    if (!stream || !image) return Status::InvalidParameter;
    const std::string bytes = pictures::ReadWholeStream(stream, kPictureLimits.maxEncodedBytes);
    if (bytes.empty()) return Status::UnknownImageFormat;
    const auto format = pictures::AcceptedFormat(bytes);
    if (!format) return Status::UnknownImageFormat;
    if (bytes.size() > kPictureLimits.maxEncodedBytes) return Status::OutOfMemory;
    const auto stated = pictures::StatedSize(bytes, *format);
    if (!stated) return Status::UnknownImageFormat;
    if (!pictures::WithinLimits(*stated, kPictureLimits)) return Status::OutOfMemory;

    const auto native = Decoded(bytes, *format);
    const NativePicture& picture = *native;
    if (!picture.Get()) return Status::UnknownImageFormat;
    if (!AgreedSize(picture, *stated, *format, kPictureLimits)) return Status::UnknownImageFormat;
    // Frames are decoded at the stated size (a GIF's canvas), as on Linux.
    const pictures::PictureSize* const size = &*stated;
    const bool animated = *format == pictures::Format::Gif;
    ::UINT count = 1;
    if (animated && (gdip::GdipImageGetFrameCount(picture.Get(), &kTimeDimension, &count) != Gdiplus::Ok ||
                     count < 1)) {
        count = 1;
    }

    // Every frame has the same size, so the bounds are known before each decode.
    const std::int64_t frameBytes = std::int64_t{size->width} * size->height * pictures::kBytesPerPixel;
    std::vector<ImageFrame> frames;
    std::int64_t decodedBytes = 0;
    for (::UINT index = 0; index < count && static_cast<int>(frames.size()) < kPictureLimits.maxFrames &&
                           decodedBytes + frameBytes <= kPictureLimits.maxDecodedBytes;
         ++index) {
        if (animated && gdip::GdipImageSelectActiveFrame(picture.Get(), &kTimeDimension, index) != Gdiplus::Ok) {
            break;
        }
        ImageFrame frame;
        if (!CopyFrame(picture.Get(), *size, frame)) break;
        frames.push_back(std::move(frame));
        decodedBytes += frameBytes;
    }
    if (frames.empty()) return Status::UnknownImageFormat;

    auto* decoded = new GpImage;
    decoded->frames = std::move(frames);
    decoded->animated = animated;
    if (animated) {
        // Delays from our own walk of the blocks, as on Linux.
        if (auto delays = pictures::ScanGif(bytes).delays) {
            ImagePropertyData property;
            property.id = PropertyTagFrameDelay;
            property.type = PropertyTagTypeLong;
            property.value = pictures::DelayBytes(std::move(*delays), decoded->frames.size());
            decoded->properties.push_back(std::move(property));
        }
    }
    *image = decoded;
    return Status::Ok;
}

std::string PictureForDisplay(std::string_view bytes, int width, int height) {
    const PictureLimits& limits = kNetworkPictureLimits;
    const auto format = pictures::AcceptedFormat(bytes);
    if (!format || bytes.size() > limits.maxEncodedBytes) return {};
    const bool scaled = width > 0 && height > 0;
    if (scaled && std::int64_t{width} * height > limits.maxPixels) return {};
    const auto stated = pictures::StatedSize(bytes, *format);
    if (!stated || !pictures::WithinLimits(*stated, limits)) return {};

    const auto native = Decoded(bytes, *format);
    const NativePicture& picture = *native;
    if (!picture.Get()) return {};
    if (!AgreedSize(picture, *stated, *format, limits)) return {};
    // The first frame decoded whole, into our own rows: a picture cut off is refused.
    ImageFrame first;
    if (!CopyFrame(picture.Get(), *stated, first)) return {};
    ImageFrame shown;
    if (scaled) {
        shown = {width, height, std::vector<std::uint32_t>(static_cast<std::size_t>(width) * height, 0)};
        GpGraphics state;
        state.interpolation = InterpolationModeHighQualityBicubic;
        state.pixelOffset = PixelOffsetModeHalf;
        Canvas canvas(shown.View(), state);
        NativeBitmap source(first.View());
        if (!canvas || !source) return {};
        if (gdip::GdipDrawImageRectRectI(canvas.Graphics(), source.Get(), 0, 0, width, height, 0, 0,
                                         first.width, first.height, Gdiplus::UnitPixel, nullptr,
                                         nullptr, nullptr) != Gdiplus::Ok) {
            return {};
        }
    } else {
        shown = std::move(first);
    }

    NativeBitmap encoded(shown.View());
    ::IStream* out = nullptr;
    if (!encoded || ::CreateStreamOnHGlobal(nullptr, TRUE, &out) != S_OK) return {};
    std::string png;
    if (gdip::GdipSaveImageToStream(encoded.Get(), out, &kPngEncoder, nullptr) == Gdiplus::Ok) {
        ::HGLOBAL block = nullptr;
        if (::GetHGlobalFromStream(out, &block) == S_OK) {
            ::STATSTG stat{};
            out->Stat(&stat, STATFLAG_NONAME);
            const void* data = ::GlobalLock(block);
            if (data) {
                png.assign(static_cast<const char*>(data), static_cast<std::size_t>(stat.cbSize.QuadPart));
                ::GlobalUnlock(block);
            }
        }
    }
    out->Release();
    return png;
}

}  // namespace gfx
