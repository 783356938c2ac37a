// Pictures from the site (covers) and from files a user may replace, decoded from any
// bytes. Properties: a picture that decodes has a size, and every frame an animated
// one counts can be selected; a cover made safe to show is a PNG or nothing.

#include <algorithm>
#include <cstring>
#include <string>

#include "fuzz_target.h"
#include "platform/gfx/gdiplus.h"
#include "platform/gfx/global_memory.h"
#include "platform/gfx/picture_decoding.h"

namespace {

// A cover is a few hundred kilobytes; a much larger input only slows the fuzzer.
constexpr std::size_t kMaxPicture = 256 * 1024;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    size = std::min(size, kMaxPicture);
    gfx::HGLOBAL block = gfx::GlobalAlloc(gfx::GMEM_MOVEABLE, size);
    FUZZ_CHECK(block, "a block for the bytes");
    if (size > 0) std::memcpy(gfx::GlobalLock(block), data, size);
    gfx::GlobalUnlock(block);
    gfx::IStream* stream = nullptr;
    FUZZ_CHECK(gfx::CreateStreamOnHGlobal(block, 1, &stream) == gfx::S_OK,
               "a stream over the block");

    gfx::GpImage* image = nullptr;
    if (gfx::GdipLoadImageFromStream(stream, &image) == gfx::Status::Ok) {
        FUZZ_CHECK(image, "a decoded picture");
        gfx::UINT width = 0;
        gfx::UINT height = 0;
        gfx::GdipGetImageWidth(image, &width);
        gfx::GdipGetImageHeight(image, &height);
        FUZZ_CHECK(width > 0 && height > 0, "a decoded picture has a size");
        gfx::UINT frames = 0;
        gfx::GdipImageGetFrameCount(image, &gfx::FrameDimensionTime, &frames);
        for (gfx::UINT frame = 0; frame < frames; ++frame)
            FUZZ_CHECK(gfx::GdipImageSelectActiveFrame(image, &gfx::FrameDimensionTime, frame) ==
                           gfx::Status::Ok,
                       "every counted frame can be selected");
        gfx::GdipDisposeImage(image);
    }
    stream->Release();

    // A cover as the player shows it.
    const std::string cover = gfx::PictureForDisplay(fuzz::AsText(data, size), 72, 96);
    FUZZ_CHECK(cover.empty() || cover.starts_with("\x89PNG\r\n\x1A\n"),
               "a cover to show is a PNG or nothing");
    return 0;
}
