#pragma once

// ObjectHolder: owns one object of gdi.h, gdiplus.h or text_drawing.h that a caller
// makes and gives back within one operation, and hands it to the platform's own
// delete call when it goes out of scope. Objects that records share with their
// copies are released by their owner's operations instead, not by a holder.

#include <utility>

#include "platform/gfx/gdi.h"
#include "platform/gfx/gdiplus.h"
#include "platform/gfx/text_drawing.h"

namespace gfx {

template <typename T, auto Delete>
class ObjectHolder {
public:
    ObjectHolder() = default;
    explicit ObjectHolder(T* object) : object(object) {}
    ~ObjectHolder() { Reset(); }
    ObjectHolder(ObjectHolder&& other) noexcept : object(std::exchange(other.object, nullptr)) {}
    ObjectHolder& operator=(ObjectHolder&& other) noexcept {
        if (this != &other) Reset(std::exchange(other.object, nullptr));
        return *this;
    }
    ObjectHolder(const ObjectHolder&) = delete;
    ObjectHolder& operator=(const ObjectHolder&) = delete;

    T* Get() const { return object; }
    explicit operator bool() const { return object != nullptr; }

    // Where a create call writes the new object (it writes only on success); the
    // object held before is deleted first.
    T** Receive() {
        Reset();
        return &object;
    }
    // Hands the object to a new owner.
    T* Take() { return std::exchange(object, nullptr); }
    void Reset(T* replacement = nullptr) {
        if (object) Delete(object);
        object = replacement;
    }

private:
    T* object = nullptr;
};

using DcHolder = ObjectHolder<DeviceContext, &DeleteDC>;
using HbitmapHolder = ObjectHolder<GdiBitmap, &DeleteObject>;
using GraphicsHolder = ObjectHolder<GpGraphics, &GdipDeleteGraphics>;
using ImageHolder = ObjectHolder<GpImage, &GdipDisposeImage>;  // bitmaps too
using BrushHolder = ObjectHolder<GpBrush, &GdipDeleteBrush>;
using ImageAttributesHolder = ObjectHolder<GpImageAttributes, &GdipDisposeImageAttributes>;
using MatrixHolder = ObjectHolder<GpMatrix, &GdipDeleteMatrix>;
using RegionHolder = ObjectHolder<GpRegion, &GdipDeleteRegion>;
using FontFamilyHolder = ObjectHolder<GpFontFamily, &GdipDeleteFontFamily>;
using FontHolder = ObjectHolder<GpFont, &GdipDeleteFont>;
using StringFormatHolder = ObjectHolder<GpStringFormat, &GdipDeleteStringFormat>;

}  // namespace gfx
