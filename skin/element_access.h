#pragma once

// Finding an element record by id, for the operation files of the engine.

#include <mutex>

#include "skin/skin_engine.h"

// The element `id` under the lock held by the caller; nullptr for a missing id.
// `position`, when given, receives its position (-1 for a missing id).
inline SkinElement* FindElement(const SkinEngine& engine, ElementId id,
                                std::int32_t* position = nullptr) {
    const std::int32_t found = engine.IndexOfElement(id);
    if (position) *position = found;
    return engine.ElementAt(found);
}

// `read` applied to the element `id` under the lock; `missing` for a missing id.
template <typename T, typename Read>
T ReadElement(const SkinEngine& engine, ElementId id, T missing, Read read) {
    std::lock_guard guard(engine.elementsLock);
    const SkinElement* element = FindElement(engine, id);
    return element ? static_cast<T>(read(*element)) : missing;
}
