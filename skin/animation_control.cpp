// Starting, restarting and stopping the animation threads of an element, their
// accelerations and the GIF frame. Everything here runs on the user-interface thread.
//
// Stopping a thread is always: clear its running field under the lock, release the
// lock, wake the waiting threads, wait for the thread to end, close its handle. The
// thread's wait ends at the wake-up and it never waits for this thread, so the join is
// short.

#include <mutex>

#include "skin/element_access.h"
#include "skin/skin_engine.h"

namespace {

// Default fade: 30 alpha steps every 50 ms.
constexpr std::int32_t defaultFadeInterval = 50;
constexpr std::int32_t defaultFadeStep = 30;
constexpr std::int32_t defaultMoveRepeat = 1;

// Where each animation kind keeps its running field and its thread handle.
struct AnimationSlot {
    std::int32_t SkinElement::*running;
    win::HANDLE SkinElement::*thread;
};

constexpr AnimationSlot SlotOf(std::int32_t kind) {
    switch (kind) {
    case gifAnimation: return {&SkinElement::gifRunning, &SkinElement::gifThread};
    case fadeAnimation: return {&SkinElement::fadeInterval, &SkinElement::fadeThread};
    case spinAnimation: return {&SkinElement::spinInterval, &SkinElement::spinThread};
    default: return {&SkinElement::moveInterval, &SkinElement::moveThread};
    }
}

}  // namespace

// Stops the animation of `kind` on the element at `position` and joins its thread.
// Called without the lock. A handle left by a thread that ended by itself is closed
// too. True when the animation was running.
bool SkinEngine::StopAnimation(std::int32_t position, std::int32_t kind) {
    const AnimationSlot slot = SlotOf(kind);
    win::HANDLE thread = nullptr;
    bool wasRunning = false;
    {
        std::lock_guard guard(elementsLock);
        SkinElement* element = ElementAt(position);
        if (!element) return false;
        wasRunning = element->*slot.running != 0;
        element->*slot.running = 0;
        thread = element->*slot.thread;
        element->*slot.thread = nullptr;
    }
    // A thread waiting out its interval ends its wait now.
    animationWake.notify_all();
    if (thread) {
        win::WaitForSingleObject(thread, win::INFINITE);
        win::CloseHandle(thread);
    }
    return wasRunning;
}

// Starts the thread of `kind` for the element at `position`, whose fields (running
// field included) are already set. Called without the lock; only this thread changes
// the list, so the position still holds.
void SkinEngine::StartAnimation(std::int32_t position, std::int32_t kind,
                                const std::function<win::DWORD(std::intptr_t)>& entry) {
    const AnimationSlot slot = SlotOf(kind);
    ElementId id = 0;
    {
        std::lock_guard guard(elementsLock);
        SkinElement* element = ElementAt(position);
        if (!element) return;
        id = element->id;
    }
    win::HANDLE thread = win::CreateThread(entry, id);
    std::lock_guard guard(elementsLock);
    if (SkinElement* element = ElementAt(position)) element->*slot.thread = thread;
}

// The position of `id`, or -1; takes the lock for the look-up.
std::int32_t SkinEngine::PositionOf(ElementId id) const {
    std::lock_guard guard(elementsLock);
    return IndexOfElement(id);
}

void SkinEngine::FadeElement(ElementId id, OptionalInt from, OptionalInt to, OptionalInt interval,
                             OptionalInt step, std::int32_t deleteAtEnd) {
    const std::int32_t position = PositionOf(id);
    if (position < 0) return;
    const std::int32_t fadeInterval = interval.value_or(defaultFadeInterval);
    const std::int32_t fadeStep = step.value_or(defaultFadeStep);
    if (StopAnimation(position, fadeAnimation)) needsRedraw = 1;
    // A zero step or interval only ends the running fade. A negative interval would
    // make every wait endless, so it only stops too.
    if (fadeInterval <= 0 || fadeStep == 0) return;
    {
        std::lock_guard guard(elementsLock);
        SkinElement* element = ElementAt(position);
        element->fadeDeleteAtEnd = deleteAtEnd;
        element->fadeInterval = fadeInterval;
        element->fadeFrom = from.value_or(element->alpha);
        element->fadeTo = to.value_or(255 - element->fadeFrom);
        element->fadeStep = fadeStep;
    }
    StartAnimation(position, fadeAnimation, entryFadeThread);
}

void SkinEngine::MoveElement(ElementId id, std::int32_t speed, std::int32_t interval,
                             std::int32_t maxDistance, std::int32_t maxTime, std::int32_t reserved,
                             std::int32_t bound, std::int32_t deleteAtEnd,
                             std::optional<std::vector<std::int32_t>> path, OptionalInt repeat) {
    const std::int32_t position = PositionOf(id);
    if (position < 0) return;
    StopAnimation(position, moveAnimation);
    if (speed == 0 || interval <= 0) return;
    {
        std::lock_guard guard(elementsLock);
        SkinElement* element = ElementAt(position);
        element->moveSpeed = speed;
        element->moveInterval = interval;
        element->moveMaxDistance = maxDistance;
        element->moveMaxTime = maxTime;
        element->moveReserved = reserved;
        element->moveBound = bound;
        element->moveDeleteAtEnd = deleteAtEnd;
        if (path) {
            element->movePath = *path;
        } else if (!element->movePath.empty()) {
            // Switches a stored line or curve off: the move follows moveDirection.
            element->movePath[0] = 0;
        }
        element->moveRepeat = repeat.value_or(defaultMoveRepeat);
    }
    StartAnimation(position, moveAnimation, entryMoveThread);
}

void SkinEngine::SpinElement(ElementId id, std::int32_t step, std::int32_t interval,
                             std::int32_t total, std::int32_t duration) {
    const std::int32_t position = PositionOf(id);
    if (position < 0) return;
    StopAnimation(position, spinAnimation);
    if (step == 0 || interval <= 0) return;
    {
        std::lock_guard guard(elementsLock);
        SkinElement* element = ElementAt(position);
        element->spinInterval = interval;
        element->spinStep = step;
        element->spinTotal = total;
        element->spinDuration = duration;
    }
    StartAnimation(position, spinAnimation, entrySpinThread);
}

void SkinEngine::StopFade(ElementId id) {
    const std::int32_t position = PositionOf(id);
    if (position >= 0) StopAnimation(position, fadeAnimation);
}

void SkinEngine::StopMove(ElementId id) {
    const std::int32_t position = PositionOf(id);
    if (position >= 0) StopAnimation(position, moveAnimation);
}

void SkinEngine::StopSpin(ElementId id) {
    const std::int32_t position = PositionOf(id);
    if (position >= 0) StopAnimation(position, spinAnimation);
}

std::int32_t SkinEngine::PlayGif(ElementId id, std::int32_t loops, std::int32_t deleteAtEnd,
                                 OptionalInt frameExtraDelay, OptionalInt loopPause,
                                 std::int32_t rewind) {
    std::int32_t position = PositionOf(id);
    if (position < 0) return -1;
    {
        std::lock_guard guard(elementsLock);
        ReadGifFrames(position);
    }
    if (StopAnimation(position, gifAnimation)) needsRedraw = 1;
    {
        std::lock_guard guard(elementsLock);
        SkinElement* element = ElementAt(position);
        // A picture without time frames has nothing to play.
        if (element->gifFrameCount == 0) return 0;
        if (frameExtraDelay) element->gifFrameExtraDelay = *frameExtraDelay;
        if (loopPause) element->gifLoopPause = *loopPause;
        element->gifDeleteAtEnd = deleteAtEnd;
        // A negative loop count only ends the running animation.
        if (loops < 0) return 0;
        element->gifRunning = 1;
        element->gifLoopsLeft = loops;
        element->gifRewind = rewind;
    }
    StartAnimation(position, gifAnimation, entryGifThread);
    return 0;
}

// ---- Accelerations: stored negated, as the threads add them ----

void SkinEngine::SetMoveAcceleration(ElementId id, std::int32_t milliseconds) {
    std::lock_guard guard(elementsLock);
    if (SkinElement* element = FindElement(id)) element->moveIntervalChange = -milliseconds;
}

void SkinEngine::SetSpinAcceleration(ElementId id, std::int32_t milliseconds) {
    std::lock_guard guard(elementsLock);
    if (SkinElement* element = FindElement(id)) element->spinIntervalChange = -milliseconds;
}

void SkinEngine::SetFadeAcceleration(ElementId id, std::int32_t milliseconds) {
    std::lock_guard guard(elementsLock);
    if (SkinElement* element = FindElement(id)) element->fadeIntervalChange = -milliseconds;
}

std::int32_t SkinEngine::GetMoveAcceleration(ElementId id) {
    return ReadElement(id, -1, [](const SkinElement& e) { return -e.moveIntervalChange; });
}

std::int32_t SkinEngine::GetSpinAcceleration(ElementId id) {
    return ReadElement(id, -1, [](const SkinElement& e) { return -e.spinIntervalChange; });
}

std::int32_t SkinEngine::GetFadeAcceleration(ElementId id) {
    return ReadElement(id, -1, [](const SkinElement& e) { return -e.fadeIntervalChange; });
}

// ---- GIF frames ----

std::int32_t SkinEngine::GetGifFrame(ElementId id) {
    return ReadElement(id, -1, [](const SkinElement& e) { return e.gifFrame; });
}

std::int32_t SkinEngine::GetGifFrameCount(ElementId id) {
    return ReadElement(id, -1, [](const SkinElement& e) { return e.gifFrameCount; });
}

std::int32_t SkinEngine::IsGifPlaying(ElementId id) {
    return ReadElement(id, 0, [](const SkinElement& e) { return e.gifRunning ? 1 : 0; });
}

void SkinEngine::SetGifFrame(ElementId id, std::int32_t frame) {
    std::lock_guard guard(elementsLock);
    SkinElement* element = FindElement(id);
    if (!element) return;
    if (element->gifFrameCount <= 1) {
        frame = 0;
    } else if (frame >= element->gifFrameCount) {
        frame = element->gifFrameCount - 1;
    }
    if (element->gifFrame == frame) return;
    element->gifFrame = frame;
    element->dirty = 1;
    needsRedraw = 1;
}
