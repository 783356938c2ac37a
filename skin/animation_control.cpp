// Starting, restarting and stopping the animations of an element, their
// accelerations and the GIF frame. Everything here runs on the user-interface thread,
// as the animation clock does: a stop takes effect at once, with no step after it.

#include <algorithm>
#include <mutex>

#include "skin/element_access.h"
#include "skin/skin_engine.h"

namespace {

// Default fade: 30 alpha steps every 50 ms.
constexpr std::int32_t defaultFadeInterval = 50;
constexpr std::int32_t defaultFadeStep = 30;
constexpr std::int32_t defaultMoveRepeat = 1;

// Where each animation kind keeps its running field.
constexpr std::int32_t SkinElement::*RunningField(std::int32_t kind) {
    // Fade, spin and move keep no separate running flag: their interval field is also the flag,
    // and zero means stopped. Any unknown kind maps to the move field.
    switch (kind) {
        case gifAnimation:
            return &SkinElement::gifRunning;
        case fadeAnimation:
            return &SkinElement::fadeInterval;
        case spinAnimation:
            return &SkinElement::spinInterval;
        default:
            return &SkinElement::moveInterval;
    }
}

}  // namespace

// Stops the animation of `kind` on the element at `position` and takes it off the
// clock. Called without the lock. True when the animation was running.
bool SkinEngine::StopAnimation(std::int32_t position, std::int32_t kind) {
    ElementId id = 0;
    bool wasRunning = false;
    {
        std::lock_guard guard(elementsLock);
        SkinElement* element = ElementAt(position);
        if (!element) return false;
        // Zeroing the field is the stop: each animation's stop test reads this same field under
        // the lock, so the thread ends at its next wait.
        std::int32_t& running = element->*RunningField(kind);
        wasRunning = running != 0;
        running = 0;
        id = element->id;
    }
    // The clock is rescheduled only when a run for this id and kind was really removed, so
    // stopping an element with no run leaves the clock untouched.
    const auto before = animationRuns.size();
    std::erase_if(animationRuns,
                  [&](const AnimationRun& run) { return run.id == id && run.kind == kind; });
    if (animationRuns.size() != before) ScheduleAnimationClock();
    return wasRunning;
}

// The position of `id`, or -1; takes the lock for the look-up.
std::int32_t SkinEngine::PositionOf(ElementId id) const {
    std::lock_guard guard(elementsLock);
    return IndexOfElement(id);
}

// A new fade always replaces the running one. If it was running, a redraw is requested, because
// its alpha stays wherever the old fade left it.
void SkinEngine::FadeElement(ElementId id, OptionalInt from, OptionalInt to, OptionalInt interval,
                             OptionalInt step, std::int32_t deleteAtEnd) {
    const std::int32_t position = PositionOf(id);
    if (position < 0) return;
    // Absent arguments fall back to the defaults, so FadeElement(id, {}, {}, {}, {}, 0) steps 30
    // alpha levels every 50 ms.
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
        // Unset ends mirror each other around 255. With alpha 200 and neither end given, the fade
        // runs 200 to 55. With from 0 and no `to`, it runs 0 to 255.
        element->fadeFrom = from.value_or(element->alpha);
        element->fadeTo = to.value_or(255 - element->fadeFrom);
        element->fadeStep = fadeStep;
    }
    StartAnimation(position, fadeAnimation);
}

void SkinEngine::MoveElement(ElementId id, std::int32_t speed, std::int32_t interval,
                             std::int32_t maxDistance, std::int32_t maxTime, std::int32_t reserved,
                             std::int32_t bound, std::int32_t deleteAtEnd,
                             std::optional<std::vector<std::int32_t>> path, OptionalInt repeat) {
    const std::int32_t position = PositionOf(id);
    if (position < 0) return;
    // The old move is stopped without a redraw; the element keeps the position it reached.
    StopAnimation(position, moveAnimation);
    // A zero speed or a non-positive interval only stops the move.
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
        // A given path replaces the stored one. The move thread treats three values starting with
        // 0 as a line, and five values starting with 1 as a curve.
        if (path) {
            element->movePath = *path;
        } else if (!element->movePath.empty()) {
            // Switches a stored line or curve off: the move follows moveDirection.
            element->movePath[0] = 0;
        }
        // No repeat means one pass. An explicit 0 makes the move thread repeat endlessly.
        element->moveRepeat = repeat.value_or(defaultMoveRepeat);
    }
    StartAnimation(position, moveAnimation);
}

void SkinEngine::SpinElement(ElementId id, std::int32_t step, std::int32_t interval,
                             std::int32_t total, std::int32_t duration) {
    const std::int32_t position = PositionOf(id);
    if (position < 0) return;
    StopAnimation(position, spinAnimation);
    // A zero step or a non-positive interval only stops the spin. A zero total or duration means
    // that limit is absent.
    if (step == 0 || interval <= 0) return;
    {
        std::lock_guard guard(elementsLock);
        SkinElement* element = ElementAt(position);
        element->spinInterval = interval;
        element->spinStep = step;
        element->spinTotal = total;
        element->spinDuration = duration;
    }
    StartAnimation(position, spinAnimation);
}

// Unknown ids are ignored. Unlike FadeElement, no redraw is requested here, and alpha stays at the
// level reached.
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
    // -1 is returned only for an unknown id; every other outcome returns 0.
    if (position < 0) return -1;
    {
        std::lock_guard guard(elementsLock);
        // The frames are read before the old animation stops, so the frame count checked below is
        // current.
        ReadGifFrames(position);
    }
    if (StopAnimation(position, gifAnimation)) needsRedraw = 1;
    {
        std::lock_guard guard(elementsLock);
        SkinElement* element = ElementAt(position);
        // A picture without time frames has nothing to play.
        if (element->gifFrameCount == 0) return 0;
        // Absent timing arguments keep the values from the previous play.
        if (frameExtraDelay) element->gifFrameExtraDelay = *frameExtraDelay;
        if (loopPause) element->gifLoopPause = *loopPause;
        element->gifDeleteAtEnd = deleteAtEnd;
        // A negative loop count only ends the running animation.
        if (loops < 0) return 0;
        element->gifRunning = 1;
        // Zero loops plays forever, because the thread counts down only a non-zero count. With 2,
        // the count drops to 1 after the first loop and to 0 after the second, which ends the
        // play.
        element->gifLoopsLeft = loops;
        // At the end, a non-zero rewind shows frame 0; otherwise the last frame stays.
        element->gifRewind = rewind;
    }
    StartAnimation(position, gifAnimation);
    return 0;
}

// ---- Accelerations: stored negated, as the steps add them ----

void SkinEngine::SetMoveAcceleration(ElementId id, std::int32_t milliseconds) {
    // The threads add the change to an extra delay while the wait stays at least 10 ms. For
    // example, 5 here stores -5: an interval of 50 waits 50, 45, 40 and so on, down to 10. A
    // negative value lengthens each wait. Unknown ids are ignored.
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
    // The sign is restored on reading, and an unknown id reads -1.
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
    // An unknown id reads 0, the same as a stopped GIF.
    return ReadElement(id, 0, [](const SkinElement& e) { return e.gifRunning ? 1 : 0; });
}

void SkinEngine::SetGifFrame(ElementId id, std::int32_t frame) {
    std::lock_guard guard(elementsLock);
    SkinElement* element = FindElement(id);
    if (!element) return;
    // Out-of-range frames are clamped. A picture of 0 or 1 frames always shows frame 0; with 8
    // frames, frame 12 becomes 7.
    if (element->gifFrameCount <= 1) {
        frame = 0;
    } else if (frame >= element->gifFrameCount) {
        frame = element->gifFrameCount - 1;
    }
    // Setting the frame it already shows asks for no redraw.
    if (element->gifFrame == frame) return;
    element->gifFrame = frame;
    // Unlike an alpha change, a new frame needs the element rendered again, so it is marked dirty.
    element->dirty = 1;
    needsRedraw = 1;
}
