// Composing a frame: background, then every visible element from its cached rendering.

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/gfx/object_holder.h"
#include "platform/text/code_page.h"
#include "skin/skin_engine.h"

namespace {

// DrawArea clears to this colour only when neither an opaque background colour nor a covering
// copied background replaces the clear.
constexpr gfx::ARGB clearColor = 0x00FFFFFF;  // fully transparent
constexpr float zeroTolerance = 1e-7f;

// Values within 1e-7 of zero count as zero. This is used for clip sizes, clipped bounds,
// brightness and slice margins.
bool NonZero(float value) { return std::fabs(value) > zeroTolerance; }

// The bounds of the element rectangle cut by its clip; empty when they do not overlap.
gfx::GpRectF ClippedBounds(gfx::GpGraphics* graphics, const gfx::GpRectF& box, const RectF& clip) {
    // If the region cannot be created, the default-constructed bounds are returned, and PlaceBlend
    // then tests that result with NonZero.
    gfx::RegionHolder region;
    gfx::GpRectF bounds;
    if (gfx::GdipCreateRegionRect(&box, region.Receive()) != gfx::Status::Ok) return bounds;
    const gfx::GpRectF clipRect{clip.x, clip.y, clip.width, clip.height};
    // Intersecting the box region with the clip leaves only the overlap, so the region's bounds
    // are the visible part.
    gfx::GdipCombineRegionRect(region.Get(), &clipRect, gfx::CombineModeIntersect);
    gfx::GdipGetRegionBounds(region.Get(), graphics, &bounds);
    return bounds;
}

// The shared image attributes an element's rebuild needs (its colour key, its
// brightness), set on `shared`; null when it needs none, and then none is set.
struct CacheAttributes {
    // Points at `shared` once a key or a matrix has been set, and is null otherwise, so the
    // rebuild can pass it straight to the draw calls.
    const gfx::GpImageAttributes* attributes = nullptr;
    // These two flags record what was enabled, so ResetCacheAttributes disables exactly that and
    // nothing more.
    bool keyed = false;
    bool brightened = false;
};

CacheAttributes SetCacheAttributes(gfx::GpImageAttributes* shared, const SkinElement& element) {
    CacheAttributes set;
    // Attributes are only set for a dirty element, because only the rebuild draws through them. A
    // colour key of 0 means no key.
    set.keyed = element.colorKey != 0 && element.dirty;
    set.brightened = NonZero(element.brightness) && element.dirty;
    if (set.keyed) {
        // The third argument enables the key. With equal low and high keys, one exact colour
        // becomes transparent.
        gfx::GdipSetImageAttributesColorKeys(shared, gfx::ColorAdjustTypeDefault, 1,
                                             element.colorKey, element.colorKey);
        set.attributes = shared;
    }
    if (set.brightened) {
        gfx::ColorMatrix matrix;
        // Starts from the identity, then row 4, the translation row, adds the brightness to R, G
        // and B. For example, brightness 0.5 turns a channel of 0.2 into 0.7, and a channel of 0.8
        // is clamped at 1.
        for (int i = 0; i < 5; ++i) matrix.m[i][i] = 1;
        matrix.m[4][0] = matrix.m[4][1] = matrix.m[4][2] = element.brightness;
        gfx::GdipSetImageAttributesColorMatrix(shared, gfx::ColorAdjustTypeDefault, 1, &matrix,
                                               nullptr, gfx::ColorMatrixFlagsDefault);
        set.attributes = shared;
    }
    return set;
}

// Passing 0 as the enable flag turns the key or matrix off again, so the shared attributes carry
// nothing into the next element's rebuild.
void ResetCacheAttributes(gfx::GpImageAttributes* shared, const CacheAttributes& set) {
    if (set.keyed) {
        gfx::GdipSetImageAttributesColorKeys(shared, gfx::ColorAdjustTypeDefault, 0, 0, 0);
    }
    if (set.brightened) {
        gfx::GdipSetImageAttributesColorMatrix(shared, gfx::ColorAdjustTypeDefault, 0, nullptr,
                                               nullptr, gfx::ColorMatrixFlagsDefault);
    }
}

// The natural size from the picture, then the drawn box (scaled, fixed, turned) and its
// place; returns the size before turning.
UnturnedSize MeasureElement(SkinElement& element) {
    // If a size query fails, that dimension stays 0. The natural size is re-read on every prepare
    // and overwrites width and height.
    gfx::UINT naturalWidth = 0, naturalHeight = 0;
    gfx::GdipGetImageWidth(element.image, &naturalWidth);
    gfx::GdipGetImageHeight(element.image, &naturalHeight);
    element.width = static_cast<std::int32_t>(naturalWidth);
    element.height = static_cast<std::int32_t>(naturalHeight);
    return ApplyDrawnBox(element);
}

// Where the element's cache goes on the frame, cut by its clip; no box when it has no
// cache or its clip leaves nothing.
SkinEngine::ElementBlend PlaceBlend(gfx::GpGraphics* frame, const SkinElement& element) {
    // The blend copies the cache handle and the alpha. `rebuilt` is taken from `dirty` before
    // PrepareElements clears it.
    SkinEngine::ElementBlend blend;
    blend.id = element.id;
    blend.bitmap = element.cacheHbitmap;
    blend.alpha = element.alpha;
    blend.rebuilt = element.dirty != 0;
    // Without a cache, the blend keeps a null bitmap and its default box, and DrawArea skips it.
    if (!element.cacheHbitmap) return blend;
    // A clip with zero width or height means no clip, so the whole drawn box is used.
    if (NonZero(element.clip.width) && NonZero(element.clip.height)) {
        const gfx::GpRectF box{
            static_cast<float>(element.drawnLeft), static_cast<float>(element.drawnTop),
            static_cast<float>(element.drawnWidth), static_cast<float>(element.drawnHeight)};
        const gfx::GpRectF part = ClippedBounds(frame, box, element.clip);
        if (NonZero(part.Width) && NonZero(part.Height)) {
            blend.box = {static_cast<int>(part.X), static_cast<int>(part.Y),
                         static_cast<int>(part.Width), static_cast<int>(part.Height)};
            // The offset into the cache where the visible part starts. For example, drawnLeft 10
            // and a clip starting at x 25 give part.X 25 and sourceX 15.
            blend.sourceX = static_cast<int>(std::fabs(part.X - element.drawnLeft));
            blend.sourceY = static_cast<int>(std::fabs(part.Y - element.drawnTop));
        }
    } else {
        blend.box = {element.drawnLeft, element.drawnTop, element.drawnWidth, element.drawnHeight};
    }
    return blend;
}

}  // namespace

// The lock is held across prepare and draw, so no element changes between measuring and blending.
// The whole window is redrawn.
void SkinEngine::ComposeFrame() {
    std::lock_guard guard(elementsLock);
    PrepareElements();
    DrawArea({0, 0, windowWidth, windowHeight});
}

FrameBox SkinEngine::ComposeChanges() {
    std::lock_guard guard(elementsLock);
    // The previous frame's blends are kept for comparison, and PrepareElements then fills `blends`
    // afresh.
    const std::vector<ElementBlend> before = std::move(blends);
    PrepareElements();
    const FrameBox whole{0, 0, windowWidth, windowHeight};
    // What changed on the frame: every element whose blend changed (rebuilt, moved,
    // resized, clipped otherwise, another alpha), where it was and where it is; every
    // element that stopped being drawn, where it was. A change of drawing order, of the
    // background or of the window's size redraws everything.
    FrameBox damage;
    const FrameState state = CurrentFrameState();
    // exchange(false) reads and clears the request in one step, so each whole-frame request is
    // honoured exactly once.
    if (wholeFrameDamaged.exchange(false) || !(state == composedState)) {
        damage = whole;
    } else {
        // The two order lists hold only ids present in both frames, so an element that is added or
        // removed does not count as a reorder.
        std::vector<ElementId> oldOrder, newOrder;
        for (const ElementBlend& blend : blends) {
            auto old = std::find_if(before.begin(), before.end(),
                                    [&](const ElementBlend& b) { return b.id == blend.id; });
            // A newly drawn element damages only its new box.
            if (old == before.end()) {
                damage = damage.Union(blend.box);
                continue;
            }
            newOrder.push_back(blend.id);
            // The union of the old and new boxes repaints both the pixels it left and the pixels
            // it now covers.
            if (blend.rebuilt || !blend.SameAs(*old)) damage = damage.Union(blend.box).Union(old->box);
        }
        for (const ElementBlend& old : before) {
            const bool kept = std::any_of(blends.begin(), blends.end(),
                                          [&](const ElementBlend& b) { return b.id == old.id; });
            if (kept) oldOrder.push_back(old.id);
            else damage = damage.Union(old.box);
        }
        // For example, the old order A, B, C with C removed gives oldOrder A, B. A new order B, A
        // then differs, so the whole frame is redrawn.
        if (oldOrder != newOrder) damage = whole;
    }
    // The state is saved on every call, so the next call compares against this frame.
    composedState = state;
    // Damage is cut to the window, so boxes partly outside it cannot make DrawArea work outside
    // the surface.
    damage = damage.Intersect(whole);
    if (!damage.Empty()) DrawArea(damage);
    return damage;
}

void SkinEngine::PrepareElements() {
    blends.clear();
    // Positions are 1-based, which is the indexing ElementAt uses throughout the engine.
    for (std::int32_t position = 1; position <= static_cast<std::int32_t>(elements.size()); ++position) {
        SkinElement& element = *ElementAt(position);
        // A skipped element produces no blend and keeps its dirty flag. ComposeChanges then treats
        // it as removed, and it is rebuilt when it becomes drawable again.
        if (!PrepareContent(position)) continue;
        const CacheAttributes attributes = SetCacheAttributes(imageAttributes, element);
        // The turned box and its place, by the rule the operations use.
        const UnturnedSize unturned = MeasureElement(element);
        // The frame of an animated picture is selected every time, rebuilt or not.
        if (element.gifFrameCount != 0) {
            gfx::GdipImageSelectActiveFrame(element.image, &gfx::FrameDimensionTime,
                                            static_cast<gfx::UINT>(element.gifFrame));
        }
        // Only a dirty element is redrawn into its cache; any other element reuses the bitmap from
        // an earlier frame.
        if (element.dirty) RebuildElementCache(position, unturned, attributes.attributes);
        // Neutral attributes for the next element: they only served the rebuild.
        ResetCacheAttributes(imageAttributes, attributes);
        // Placement happens after the rebuild, so the blend carries the new cache handle.
        const ElementBlend blend = PlaceBlend(surface.graphics, element);
        // Dirty is cleared only after the blend has captured it as `rebuilt`.
        element.dirty = 0;
        blends.push_back(blend);
    }
}

bool SkinEngine::PrepareContent(std::int32_t position) {
    SkinElement& element = *ElementAt(position);
    // Only bit 0 of `visible` decides visibility, so 3 counts as shown and 2 as hidden.
    if ((element.visible & 1) == 0) return false;
    // Pending text is rendered once and its flag is cleared, before the emptiness check below.
    if (element.textDirty) {
        RenderElementText(position);
        element.textDirty = 0;
    }
    // An element with neither picture nor text gives up its cache and its size.
    const bool emptyText = element.text.size() == 2 && element.text[0] == 0 && element.text[1] == 0;
    if (!element.image && emptyText) {
        ReleaseElementCache(position);
        element.width = element.height = element.drawnWidth = element.drawnHeight = 0;
        return false;
    }
    // An element with zero alpha, or with text but no picture, is skipped but keeps its cache,
    // unlike the empty case above.
    return element.alpha != 0 && element.image;
}

void SkinEngine::RebuildElementCache(std::int32_t position, const UnturnedSize& unturned,
                                     const gfx::GpImageAttributes* attributes) {
    SkinElement& element = *ElementAt(position);
    // The old cache is released first, then a new one is created at the current drawn size. A zero
    // size leaves no cache bitmap.
    ReleaseElementCache(position);
    CreateElementCache(position);
    // Nearest-neighbour sampling with a half-pixel offset keeps scaled pixels as sharp square
    // blocks.
    if (element.pixelated == 1) {
        gfx::GdipSetInterpolationMode(element.cacheGraphics, gfx::InterpolationModeNearestNeighbor);
        gfx::GdipSetPixelOffsetMode(element.cacheGraphics, gfx::PixelOffsetModeHalf);
    }
    if (element.rotation != 0) {
        DrawTurnedCache(element, unturned, attributes);
    } else if (element.cacheGraphics) {
        DrawCachePicture(element, static_cast<float>(element.drawnWidth),
                         static_cast<float>(element.drawnHeight), attributes);
    }
    // Mirroring, then the bitmap that is blended.
    if (element.flip != 0 && element.cacheBitmap) {
        // Indexed by flip: 1 mirrors horizontally, 2 vertically, and 3 both ways, because a
        // 180-degree turn equals flipping both axes. Other values are ignored.
        static constexpr gfx::RotateFlipType flips[] = {gfx::RotateNoneFlipNone,
                                                        gfx::RotateNoneFlipX, gfx::RotateNoneFlipY,
                                                        gfx::Rotate180FlipNone};
        if (element.flip >= 1 && element.flip <= 3) {
            gfx::GdipImageRotateFlip(element.cacheBitmap, flips[element.flip]);
        }
    }
    // AlphaBlend in DrawArea needs a GDI bitmap, so one is made from the finished cache.
    if (element.cacheBitmap)
        gfx::GdipCreateHBITMAPFromBitmap(element.cacheBitmap, &element.cacheHbitmap, 0);
}

void SkinEngine::DrawTurnedCache(SkinElement& element, const UnturnedSize& unturned,
                                 const gfx::GpImageAttributes* attributes) {
    // The unturned picture turned about its centre, kept centred in the turned box.
    gfx::MatrixHolder matrix;
    gfx::GdipCreateMatrix(matrix.Receive());
    // Integer halves: odd sizes round down, so the centre can be half a pixel off.
    const float cx = static_cast<float>(unturned.width / 2);
    const float cy = static_cast<float>(unturned.height / 2);
    const float ox = static_cast<float>(element.drawnWidth / 2) - cx;
    const float oy = static_cast<float>(element.drawnHeight / 2) - cy;
    // Prepended steps act on points in reverse order: move the centre to the origin, rotate, move
    // it back, then shift to the turned box's centre. For example, a 100 by 50 picture in a 50 by
    // 100 box has its centre (50, 25) mapped to (25, 50).
    gfx::GdipTranslateMatrix(matrix.Get(), ox, oy, gfx::MatrixOrderPrepend);
    gfx::GdipTranslateMatrix(matrix.Get(), cx, cy, gfx::MatrixOrderPrepend);
    gfx::GdipRotateMatrix(matrix.Get(), static_cast<float>(element.rotation),
                          gfx::MatrixOrderPrepend);
    gfx::GdipTranslateMatrix(matrix.Get(), -cx, -cy, gfx::MatrixOrderPrepend);
    // The matrix is built even without a cache graphics, but in that case nothing is drawn.
    if (!element.cacheGraphics) return;
    gfx::GdipSetWorldTransform(element.cacheGraphics, matrix.Get());
    // Antialiasing smooths the slanted edges the turn creates.
    gfx::GdipSetSmoothingMode(element.cacheGraphics, gfx::SmoothingModeAntiAlias);
    DrawCachePicture(element, static_cast<float>(unturned.width),
                     static_cast<float>(unturned.height), attributes);
    // Leaves the cache graphics with the identity transform once the turned picture is drawn.
    gfx::GdipResetWorldTransform(element.cacheGraphics);
}

void SkinEngine::DrawCachePicture(SkinElement& element, float width, float height,
                                  const gfx::GpImageAttributes* attributes) {
    // A sliced element is stretched by its nine-slice margins. Otherwise the whole natural picture
    // is scaled into width by height.
    if (element.sliced == 1) {
        DrawNineSlice(element.image, element.cacheGraphics, width, height, element.slices,
                      attributes);
    } else {
        gfx::GdipDrawImageRectRect(element.cacheGraphics, element.image, 0, 0, width, height, 0, 0,
                                   static_cast<float>(element.width),
                                   static_cast<float>(element.height), gfx::UnitPixel, attributes);
    }
}

void SkinEngine::DrawArea(const FrameBox& area) {
    gfx::GpGraphics* frame = surface.graphics;
    // Only the area changes; everything outside it keeps the last frame's pixels.
    const bool whole = area.x == 0 && area.y == 0 && area.width == windowWidth && area.height == windowHeight;
    if (!whole) gfx::GdipSetClipRectI(frame, area.x, area.y, area.width, area.height, gfx::CombineModeReplace);
    // Clear, background colour, background picture. A pass that the next one
    // overwrites everywhere in the area is left out: the clear under an opaque colour
    // that fills the whole frame (the colour is then the clear) or under a copied
    // background that covers the area.
    const bool copiedBackground = backgroundImage && backgroundAlpha == 255 && backgroundColor == 0;
    // The copy covers the area only if the background bitmap reaches its right and bottom edges;
    // otherwise the clear is still needed.
    const bool coveredByCopy = copiedBackground &&
                               gfx::GetDibWidth(backgroundSurface.dc) >= area.x + area.width &&
                               gfx::GetDibHeight(backgroundSurface.dc) >= area.y + area.height;
    // An opaque colour on a surface no larger than the window covers everything, so clearing to
    // that colour replaces both the clear and the fill.
    const bool opaqueColor = (backgroundColor >> 24) == 0xFF &&
                             gfx::GetDibWidth(surface.dc) <= windowWidth &&
                             gfx::GetDibHeight(surface.dc) <= windowHeight;
    if (opaqueColor) {
        gfx::GdipGraphicsClear(frame, backgroundColor);
    } else if (!coveredByCopy) {
        gfx::GdipGraphicsClear(frame, clearColor);
    }
    // A translucent colour is filled over the transparent clear.
    if (backgroundColor != 0 && !opaqueColor) {
        gfx::BrushHolder brush;
        gfx::GdipCreateSolidFill(backgroundColor, brush.Receive());
        gfx::GdipFillRectangle(frame, brush.Get(), 0, 0, static_cast<float>(windowWidth),
                               static_cast<float>(windowHeight));
    }
    // The clip is dropped before the blits below, which take the area as their own rectangle.
    if (!whole) gfx::GdipResetClip(frame);
    if (backgroundImage) {
        if (copiedBackground) {
            gfx::BitBlt(surface.dc, area.x, area.y, area.width, area.height, backgroundSurface.dc, area.x,
                        area.y, gfx::SRCCOPY);
        } else {
            // A translucent background, or one with a colour, is blended over the colour at
            // backgroundAlpha.
            gfx::AlphaBlend(surface.dc, area.x, area.y, area.width, area.height, backgroundSurface.dc,
                            area.x, area.y, area.width, area.height, MakeBlend(backgroundAlpha));
        }
    }
    // The elements, in list order, through one memory DC; each only
    // where it meets the area (its blend is one to one, so a part is the same pixels).
    const gfx::DcHolder carrier(gfx::CreateCompatibleDC(nullptr));
    for (const ElementBlend& blend : blends) {
        if (!blend.bitmap) continue;
        const FrameBox part = blend.box.Intersect(area);
        if (part.Empty()) continue;
        // The previous bitmap is kept and selected back in, so the cache bitmap is not left
        // selected in the DC and can be deleted later.
        gfx::HBITMAP previous = gfx::SelectObject(carrier.Get(), blend.bitmap);
        // The source is offset by the distance from the box's edge. For example, box.x 40, sourceX
        // 15 and an area starting at 60 give a source x of 35.
        gfx::AlphaBlend(surface.dc, part.x, part.y, part.width, part.height, carrier.Get(),
                        blend.sourceX + part.x - blend.box.x, blend.sourceY + part.y - blend.box.y,
                        part.width, part.height, MakeBlend(blend.alpha));
        if (previous) gfx::SelectObject(carrier.Get(), previous);
    }
}

SkinEngine::FrameState SkinEngine::CurrentFrameState() const {
    // The surface bitmap is part of the state, so a new surface forces a whole-frame redraw.
    return {windowWidth, windowHeight, backgroundColor, backgroundImage, backgroundAlpha, surface.bitmap};
}

void SkinEngine::ReleaseElementCache(std::int32_t position) {
    SkinElement* element = ElementAt(position);
    if (!element) return;
    // The graphics is deleted before the bitmap it draws into. Each handle is nulled, so a second
    // release does nothing.
    if (element->cacheGraphics) {
        gfx::GdipDeleteGraphics(element->cacheGraphics);
        element->cacheGraphics = nullptr;
    }
    if (element->cacheBitmap) {
        if (element->cacheHbitmap) gfx::DeleteObject(element->cacheHbitmap);
        gfx::GdipDisposeImage(element->cacheBitmap);
        element->cacheHbitmap = nullptr;
        element->cacheBitmap = nullptr;
    }
}

void SkinEngine::CreateElementCache(std::int32_t position) {
    SkinElement* element = ElementAt(position);
    if (!element) return;
    // A size of 0 makes no bitmap; the element then blends nothing.
    if (gfx::GdipCreateBitmapFromScan0(element->drawnWidth, element->drawnHeight, 0,
                                       gfx::PixelFormat32bppPARGB, nullptr,
                                       &element->cacheBitmap) != gfx::Status::Ok) {
        element->cacheBitmap = nullptr;
        return;
    }
    // The graphics context draws into the cache bitmap. It is later released by
    // ReleaseElementCache.
    gfx::GdipGetImageGraphicsContext(element->cacheBitmap, &element->cacheGraphics);
}

void SkinEngine::DrawNineSlice(gfx::GpImage* image, gfx::GpGraphics* graphics, float width,
                               float height, const SliceMargins& slices,
                               const gfx::GpImageAttributes* attributes) {
    // A negative margin draws nothing, and so do zero corners on both axes; not even the plain
    // picture is drawn.
    if (slices.offsetY < -zeroTolerance || slices.offsetX < -zeroTolerance ||
        slices.cornerWidth < -zeroTolerance || slices.cornerHeight < -zeroTolerance) {
        return;
    }
    if (!NonZero(slices.cornerWidth) && !NonZero(slices.cornerHeight)) return;
    gfx::UINT imageWidth = 0, imageHeight = 0;
    gfx::GdipGetImageWidth(image, &imageWidth);
    gfx::GdipGetImageHeight(image, &imageHeight);
    const float w = static_cast<float>(imageWidth), h = static_cast<float>(imageHeight);
    // Margins are truncated to whole pixels.
    const float sx = std::trunc(slices.offsetX), sy = std::trunc(slices.offsetY);
    const float cw = std::trunc(slices.cornerWidth), ch = std::trunc(slices.cornerHeight);
    const float W = width, H = height;
    struct Part {
        float x, y, width, height, sourceX, sourceY, sourceWidth, sourceHeight;
    };
    // Corners keep their source size, edges stretch along one axis, and the centre stretches along
    // both. For example, a 30 by 30 picture with 10-pixel corners drawn at 100 by 50 puts a 10 by
    // 10 source centre into an 80 by 30 rectangle at (10, 10).
    const Part parts[] = {
        {0, 0, cw, ch, sx, sy, cw, ch},
        {cw, 0, W - 2 * cw, ch, cw + sx, sy, w - 2 * cw - sx, ch},
        {W - cw, 0, cw, ch, w - cw, sy, cw, ch},
        {0, ch, cw, H - 2 * ch, sx, ch + sy, cw, h - 2 * ch - sy},
        {cw, ch, W - 2 * cw, H - 2 * ch, cw + sx, ch + sy, w - 2 * cw - sx, h - 2 * ch - sy},
        {W - cw, ch, cw, H - 2 * ch, w - cw, ch + sy, cw, h - 2 * ch - sy},
        {0, H - ch, cw, ch, sx, h - ch, cw, ch},
        {cw, H - ch, W - 2 * cw, ch, cw + sx, h - ch, w - 2 * cw - sx, ch},
        {W - cw, H - ch, cw, ch, w - cw, h - ch, cw, ch},
    };
    for (const Part& part : parts) {
        gfx::GdipDrawImageRectRect(graphics, image, part.x, part.y, part.width, part.height,
                                   part.sourceX, part.sourceY, part.sourceWidth, part.sourceHeight,
                                   gfx::UnitPixel, attributes);
    }
}

std::int32_t SkinEngine::ReadImageProperty(gfx::GpImage* image, std::int32_t propertyId,
                                           ImagePropertyRecord& record) {
    gfx::UINT size = 0;
    if (gfx::GdipGetPropertyItemSize(image, static_cast<std::uint32_t>(propertyId), &size) !=
        gfx::Status::Ok) {
        return 0;
    }
    // The item comes with its value right after it in one buffer.
    std::vector<std::uint64_t> buffer((size + sizeof(std::uint64_t) - 1) / sizeof(std::uint64_t) + 1);
    auto* item = reinterpret_cast<gfx::PropertyItem*>(buffer.data());
    if (gfx::GdipGetPropertyItem(image, static_cast<std::uint32_t>(propertyId), size, item) !=
        gfx::Status::Ok) {
        return 0;
    }
    record.propertyId = static_cast<std::int32_t>(item->id);
    record.length = static_cast<std::int32_t>(item->length);
    record.type = item->type;
    // The value points into the same buffer, so it is copied into the record before the buffer is
    // freed.
    record.value.assign(static_cast<const char*>(item->value), item->length);
    return 1;
}

std::string SkinEngine::ToWideText(const std::string& text) {
    // Converts from the ANSI code page to UTF-16.
    const std::u16string wide = text::MultiByteToWideChar(text::CP_ACP, text);
    // The result includes the terminator. For example, "ab" gives 6 bytes, and an empty string
    // gives 2 zero bytes.
    std::string bytes(reinterpret_cast<const char*>(wide.c_str()), (wide.size() + 1) * sizeof(char16_t));
    return bytes;
}
