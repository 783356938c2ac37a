#pragma once

// Finding an element record by id, for the operation files of the engine.

#include <mutex>

#include "skin/skin_engine.h"

inline SkinElement* SkinEngine::FindElement(ElementId id, std::int32_t* position) const {
    const std::int32_t found = IndexOfElement(id);
    if (position) *position = found;
    return ElementAt(found);
}

template <typename T, typename Read>
T SkinEngine::ReadElement(ElementId id, T missing, Read read) const {
    std::lock_guard guard(elementsLock);
    const SkinElement* element = FindElement(id);
    return element ? static_cast<T>(read(*element)) : missing;
}
