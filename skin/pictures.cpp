// Element and background pictures: decoding encoded bytes into an element's picture or
// the window background, nine-slice margins, the frames of animated pictures, and the
// flags that change how a picture is rendered (colour key, pixelated, sliced).

#include <cmath>
#include <cstring>

#include "platform/gfx/picture_decoding.h"
#include "skin/element_access.h"
#include "skin/memory_stream.h"
#include "skin/skin_engine.h"

namespace {

// With alpha 0, a surface cleared to this colour is fully transparent before a picture is drawn
// onto it.
constexpr ArgbColor transparentClear = 0x00FFFFFF;
// Margins closer than this count as equal, so setting the same margins again changes nothing.
constexpr float sliceTolerance = 0.0000001f;
// Corner width and height used for a background sliced without given corners.
constexpr std::int32_t defaultBackgroundCorner = 10;
// The slices given to an element when slicing is switched on.
constexpr SliceMargins defaultSlices{0, 0, 10, 10};
// Parsed by CLSIDFromString into the frame-dimension GUID that GdipImageGetFrameCount is asked
// about.
constexpr char16_t frameDimensionTimeText[] = u"{6AEDBD6D-3FB5-418A-83A6-7F45229DC872}";

std::string CurrentBytes(const std::shared_ptr<MemoryStream>& stream) {
    // No stream yet reads as empty bytes, so setting empty bytes where no picture was ever set
    // returns at the comparison.
    return stream ? stream->GetBytes() : std::string();
}

bool SameSlices(const SliceMargins& stored, float offsetY, float offsetX, float cornerWidth,
                float cornerHeight) {
    return std::fabs(stored.offsetY - offsetY) <= sliceTolerance &&
           std::fabs(stored.offsetX - offsetX) <= sliceTolerance &&
           std::fabs(stored.cornerWidth - cornerWidth) <= sliceTolerance &&
           std::fabs(stored.cornerHeight - cornerHeight) <= sliceTolerance;
}

// A scaled element or one with a fixed size is re-rendered when its pixel flags change;
// at natural size the flags make no difference to the pixels.
bool IsResized(const SkinElement& element) {
    return element.scaleX != -1 || element.fixedWidth != -1;
}

// Loads `bytes` into `stream` and decodes them; nullptr when they are no picture. The
// stream keeps the bytes for as long as the picture lives.
gfx::GpImage* DecodeInto(MemoryStream& stream, const std::string& bytes) {
    gfx::IStream* source = stream.LoadBytes(bytes);
    gfx::GpImage* image = nullptr;
    // A failed load leaves image null; the bytes stay in the stream until its next Release.
    if (!source || gfx::GdipLoadImageFromStream(source, &image) != gfx::Status::Ok) return nullptr;
    return image;
}

}  // namespace

std::int32_t SkinEngine::SetElementImage(ElementId id, const std::string& bytes,
                                         std::int32_t pixelated, ArgbColor colorKey) {
    // The position found under the first lock is used again under the second, without another id
    // search.
    std::int32_t position;
    {
        std::lock_guard guard(elementsLock);
        position = IndexOfElement(id);
        // -1 only for a missing id; every other outcome returns 0, including bytes that do not
        // decode.
        if (position < 0) return -1;
        // The same picture again costs this comparison only.
        if (CurrentBytes(ElementAt(position)->imageStream) == bytes) return 0;
    }
    // No GIF animation may select frames of a picture that is about to go.
    StopElementAnimations(position);

    std::lock_guard guard(elementsLock);
    SkinElement* element = ElementAt(position);
    // Pixelated and colour key are stored even when the new bytes later fail to decode.
    element->pixelated = pixelated;
    element->colorKey = colorKey;
    // The picture goes before the bytes it may still read.
    if (element->image) {
        gfx::GdipDisposeImage(element->image);
        element->image = nullptr;
    }
    if (!element->imageStream) element->imageStream = std::make_shared<MemoryStream>();
    // Release frees the old bytes; the MemoryStream object itself is kept and refilled.
    element->imageStream->Release();

    if (bytes.empty()) {
        // Empty bytes clear both the natural and the drawn size.
        element->width = element->height = 0;
        element->drawnWidth = element->drawnHeight = 0;
    } else {
        element->image = DecodeInto(*element->imageStream, bytes);
        // Undecodable bytes leave no picture and the previous natural size.
        if (element->image) {
            gfx::UINT width = 0, height = 0;
            gfx::GdipGetImageWidth(element->image, &width);
            gfx::GdipGetImageHeight(element->image, &height);
            element->width = static_cast<std::int32_t>(width);
            element->height = static_cast<std::int32_t>(height);
            ApplyDrawnSize(*element);
        }
        // Runs even when decoding failed; with no picture it sets the frame count to 0.
        ReadGifFrames(position);
        element->gifFrame = 0;
    }
    // Both flags are set on every path past the early returns, including empty bytes.
    element->dirty = 1;
    needsRedraw = 1;
    return 0;
}

std::int32_t SkinEngine::ReadGifFrames(std::int32_t position) {
    SkinElement* element = ElementAt(position);
    if (!element) return 0;
    gfx::GUID timeDimension;
    // The GUID is parsed again on each call.
    gfx::CLSIDFromString(frameDimensionTimeText, &timeDimension);
    gfx::UINT count = 0;
    // A missing picture and a failed count both give 0 frames.
    if (!element->image ||
        gfx::GdipImageGetFrameCount(element->image, &timeDimension, &count) != gfx::Status::Ok) {
        count = 0;
    }
    element->gifFrameCount = static_cast<std::int32_t>(count);
    if (count != 0) {
        // Delays are cleared only when frames were found; with a count of 0 the previous list
        // stays as it was.
        element->gifDelays.clear();
        ImagePropertyRecord record;
        if (ReadImageProperty(element->image, static_cast<std::int32_t>(gfx::PropertyTagFrameDelay),
                              record)) {
            // Each delay takes 4 bytes; the count is the smaller of what the property length
            // claims and what its value buffer holds. For example, length 12 with a 12-byte value
            // gives 3 delays.
            const std::size_t entries = static_cast<std::size_t>(record.length) / 4;
            element->gifDelays.resize(std::min(entries, record.value.size() / 4));
            std::memcpy(element->gifDelays.data(), record.value.data(),
                        element->gifDelays.size() * 4);
        }
    }
    // 0 for a position with no element.
    return element->gifFrameCount;
}

void SkinEngine::SetElementSlices(ElementId id, std::int32_t offsetY, std::int32_t offsetX,
                                  std::int32_t cornerWidth, std::int32_t cornerHeight) {
    std::lock_guard guard(elementsLock);
    SkinElement* element = ElementAt(IndexOfElement(id));
    if (!element) return;
    // Any negative margin makes the call do nothing.
    if (offsetY < 0 || offsetX < 0 || cornerWidth < 0 || cornerHeight < 0) return;
    // A corner of 0 by 0 is ignored, so (0,0,0,0) is dropped but (0,0,0,5) is accepted.
    if (cornerWidth == 0 && cornerHeight == 0) return;
    const auto y = static_cast<float>(offsetY), x = static_cast<float>(offsetX);
    const auto w = static_cast<float>(cornerWidth), h = static_cast<float>(cornerHeight);
    // Setting margins also switches slicing on; only an already sliced element with the same
    // margins skips the redraw.
    if (element->sliced == 1 && SameSlices(element->slices, y, x, w, h)) return;
    element->sliced = 1;
    element->slices = {y, x, w, h};
    element->dirty = 1;
    needsRedraw = 1;
}

void SkinEngine::SetBackgroundImage(const std::string& bytes, OptionalInt alpha,
                                    std::int32_t sliced) {
    // Without a window nothing is stored.
    if (!window) return;
    if (CurrentBytes(backgroundStream) == bytes) return;
    // While a picture exists its surface is reused; otherwise a new window-sized surface replaces
    // any old one.
    if (!backgroundImage) {
        // A surface left by bytes that did not decode is not needed twice.
        ReleaseDrawSurface(backgroundSurface);
        backgroundSurface = CreateDrawSurface(windowWidth, windowHeight);
    }
    // Empty bytes leave no surface; the picture and bytes are released below.
    if (bytes.empty()) ReleaseDrawSurface(backgroundSurface);
    if (backgroundImage) {
        gfx::GdipDisposeImage(backgroundImage);
        backgroundImage = nullptr;
    }
    if (!backgroundStream) backgroundStream = std::make_shared<MemoryStream>();
    backgroundStream->Release();

    if (!bytes.empty()) {
        backgroundImage = DecodeInto(*backgroundStream, bytes);
        // Cleared first, so transparent parts of the new picture do not show the previous one.
        gfx::GdipGraphicsClear(backgroundSurface.graphics, transparentClear);
        if (sliced != 0) {
            // Switching slicing on from off starts with no offsets and 10-pixel corners; margins
            // already in use are kept.
            if (backgroundSliced == 0) {
                backgroundSlices = {0, 0, defaultBackgroundCorner, defaultBackgroundCorner};
                backgroundSliced = 1;
            }
            DrawNineSlice(backgroundImage, backgroundSurface.graphics,
                          static_cast<float>(windowWidth), static_cast<float>(windowHeight),
                          backgroundSlices, nullptr);
        } else {
            // An unsliced background is stretched over the whole window.
            backgroundSliced = 0;
            gfx::GdipDrawImageRect(backgroundSurface.graphics, backgroundImage, 0, 0,
                                   static_cast<float>(windowWidth),
                                   static_cast<float>(windowHeight));
        }
        // The alpha changes only with non-empty bytes; when omitted, the previous alpha stays.
        if (alpha) backgroundAlpha = *alpha;
    }
    // Runs on every call that gets this far, including the one that clears the picture.
    RedrawWholeFrame();
}

void SkinEngine::SetBackgroundSlices(std::int32_t offsetY, std::int32_t offsetX,
                                     OptionalInt cornerWidth, OptionalInt cornerHeight) {
    if (!window) return;
    // Omitted corners default to 10, so offsets (2, 3) alone give margins 2, 3, 10, 10.
    const std::int32_t w = cornerWidth.value_or(defaultBackgroundCorner);
    const std::int32_t h = cornerHeight.value_or(defaultBackgroundCorner);
    if (offsetY < 0 || offsetX < 0 || w < 0 || h < 0) return;
    // Set before the comparison, so equal margins still switch slicing on, though without a
    // redraw.
    backgroundSliced = 1;
    const SliceMargins slices{static_cast<float>(offsetY), static_cast<float>(offsetX),
                              static_cast<float>(w), static_cast<float>(h)};
    if (SameSlices(backgroundSlices, slices.offsetY, slices.offsetX, slices.cornerWidth,
                   slices.cornerHeight)) {
        return;
    }
    backgroundSlices = slices;
    // Without a picture the margins are only stored, for the next SetBackgroundImage.
    if (!backgroundImage) return;
    gfx::GdipGraphicsClear(backgroundSurface.graphics, transparentClear);
    DrawNineSlice(backgroundImage, backgroundSurface.graphics, static_cast<float>(windowWidth),
                  static_cast<float>(windowHeight), backgroundSlices, nullptr);
    RedrawWholeFrame();
}

// ---- Rendering flags, picture bytes and background alpha ----

void SkinEngine::SetElementColorKey(ElementId id, ArgbColor color) {
    std::lock_guard guard(elementsLock);
    SkinElement* element = FindElement(id);
    if (!element || element->colorKey == color) return;
    element->colorKey = color;
    element->dirty = 1;
    needsRedraw = 1;
}

ArgbColor SkinEngine::GetElementColorKey(ElementId id) {
    // 0 for a missing id, the same as a stored colour key of 0.
    return ReadElement(id, ArgbColor{0}, [](const SkinElement& e) { return e.colorKey; });
}

void SkinEngine::SetElementPixelated(ElementId id, std::int32_t value) {
    std::lock_guard guard(elementsLock);
    SkinElement* element = FindElement(id);
    if (!element || element->pixelated == value) return;
    element->pixelated = value;
    // The flag is stored in every case; only a resized element is marked for rendering again.
    if (IsResized(*element)) {
        element->dirty = 1;
        needsRedraw = 1;
    }
}

void SkinEngine::SetElementSliced(ElementId id, std::int32_t value) {
    // Values of 2 and above are ignored.
    if (value >= 2) return;
    std::lock_guard guard(elementsLock);
    SkinElement* element = FindElement(id);
    if (!element || element->sliced == value) return;
    // The margins follow the old state: switching on from 0 gives defaultSlices, and any other
    // change gives all-zero margins, so going from 1 to 0 clears them.
    element->slices = element->sliced == 0 ? defaultSlices : SliceMargins{};
    element->sliced = value;
    if (IsResized(*element)) {
        element->dirty = 1;
        needsRedraw = 1;
    }
}

std::int32_t SkinEngine::GetElementSliced(ElementId id) {
    return ReadElement(id, -1, [](const SkinElement& e) { return e.sliced; });
}

std::int32_t SkinEngine::GetElementPixelated(ElementId id) {
    return ReadElement(id, -1, [](const SkinElement& e) { return e.pixelated; });
}

std::string SkinEngine::GetElementImageBytes(ElementId id) {
    std::lock_guard guard(elementsLock);
    const SkinElement* element = FindElement(id);
    // Empty when the element never had a picture stream or its bytes were released.
    return element && element->imageStream ? element->imageStream->GetBytes() : std::string();
}

std::string SkinEngine::GetBackgroundImageBytes() {
    // Read without taking elementsLock.
    return backgroundStream ? backgroundStream->GetBytes() : std::string();
}

void SkinEngine::SetBackgroundAlpha(std::int32_t alpha) {
    if (!window) return;
    // Stored without comparison; only a picture is drawn with it.
    backgroundAlpha = alpha;
    // The whole frame is drawn at once, but only when a background picture exists.
    if (backgroundImage) RedrawWholeFrame();
}

// -1 while no window is attached.
std::int32_t SkinEngine::GetBackgroundAlpha() { return window ? backgroundAlpha : -1; }
