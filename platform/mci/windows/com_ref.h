#pragma once

// One reference to a COM object, released when the holder goes. For the Windows
// backend sources of platform/mci.

#include <utility>

#include "platform/bridge/media_foundation_api.h"

namespace mci {

template <typename T>
class ComRef {
public:
    ComRef() = default;
    // Takes over a reference the caller owns (as a Create or Query function gives it).
    explicit ComRef(T* owned) : object(owned) {}
    ComRef(const ComRef& other) : object(other.object) {
        if (object) object->AddRef();
    }
    ComRef(ComRef&& other) noexcept : object(std::exchange(other.object, nullptr)) {}
    ComRef& operator=(ComRef other) noexcept {
        std::swap(object, other.object);
        return *this;
    }
    ~ComRef() { Reset(); }

    void Reset() {
        if (T* held = std::exchange(object, nullptr)) held->Release();
    }
    T* get() const { return object; }
    T* operator->() const { return object; }
    explicit operator bool() const { return object != nullptr; }
    // For a function that hands out a new reference: releases the one held first.
    T** Out() {
        Reset();
        return &object;
    }

private:
    T* object = nullptr;
};

// The interface `I` of `from`, or an empty holder.
template <typename I, typename From>
ComRef<I> QueryRef(From* from) {
    I* found = nullptr;
    if (!from || FAILED(from->QueryInterface(__uuidof(I), reinterpret_cast<void**>(&found))))
        return {};
    return ComRef<I>(found);
}

}  // namespace mci
