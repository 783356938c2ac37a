// The four animation thread bodies (GIF frames, fade, spin, move), their
// interruptible wait and the stop test behind it.
//
// Every body runs on a thread of its own. It holds `elementsLock` only for one step at
// a time, re-finds its element after every wait (the user-interface thread may have
// re-sorted or shortened the list meanwhile), and never calls a handler or deletes
// anything: events are posted, and a delete at the end is handed to the
// user-interface thread as deleteElementMessage.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <mutex>
#include <vector>

#include "skin/skin_engine.h"

namespace {

constexpr double pi = 3.1415926535;
// The slice of a wait that asks a stop test put in place of the engine's own, and the
// unit in which a spin's duration is counted and the floor of an accelerated interval.
constexpr std::int32_t sliceMilliseconds = 10;
// The frame delay of a GIF frame whose own delay is 0.
constexpr std::int32_t defaultGifFrameDelay = 100;
// A curve pass takes this many ticks.
constexpr std::int32_t curveTicksPerPass = 10;

// The interval-change rule shared by the threads: the change field holds the negated
// acceleration, and the interval never shrinks below the slice length.
void AdjustExtraDelay(std::int32_t interval, std::int32_t& extra, std::int32_t change) {
    if (interval + extra + change >= sliceMilliseconds) extra += change;
}

// A move thread's own record, kept across its ticks; everything in it is read or
// written with the lock held.
struct MoveState {
    enum class Mode { direction, line, curve };
    // The start point each pass returns to.
    std::int32_t x0 = 0, y0 = 0;
    bool endless = false;
    // Travelled and spent in the current pass, and the acceleration's extra delay.
    double distance = 0;
    std::int32_t elapsed = 0;
    std::int32_t extra = 0;
    // Ticks into the current curve pass; the curve parameter is a tenth of it, counted
    // rather than summed so that the tenth tick lands exactly on the end point.
    std::int32_t curveTick = 0;
    // The kind of path, and the heading of a straight one.
    std::vector<std::int32_t> path;
    Mode mode = Mode::direction;
    double theta = 0;
};

MoveState StartMove(const SkinElement& element) {
    MoveState move;
    move.x0 = element.x;
    move.y0 = element.y;
    move.endless = element.moveRepeat == 0;
    move.path = element.movePath;
    const std::vector<std::int32_t>& path = move.path;
    if (path.size() == 3 && path[0] == 0) move.mode = MoveState::Mode::line;
    if (path.size() == 5 && path[0] == 1) move.mode = MoveState::Mode::curve;
    move.theta = (element.moveDirection - 90) / 180.0 * pi;
    if (move.mode == MoveState::Mode::line) {
        move.theta = std::atan2(path[2] - move.y0, path[1] - move.x0);
    }
    return move;
}

// One step along the path; true when it ended the pass (the line's target or the
// curve's end reached).
bool StepMove(MoveState& move, SkinElement& element) {
    const std::int32_t speed = element.moveSpeed;
    const std::vector<std::int32_t>& path = move.path;
    const std::int32_t x0 = move.x0, y0 = move.y0;
    switch (move.mode) {
        case MoveState::Mode::direction: {
            move.distance += speed;
            double reach = move.distance;
            if (element.moveMaxDistance != 0 && move.distance >= element.moveMaxDistance) {
                reach = element.moveMaxDistance;
            }
            element.x = x0 + static_cast<std::int32_t>(reach * std::cos(move.theta));
            element.y = y0 + static_cast<std::int32_t>(reach * std::sin(move.theta));
            return false;
        }
        case MoveState::Mode::line: {
            element.x += static_cast<std::int32_t>(std::cos(move.theta) * speed);
            element.y += static_cast<std::int32_t>(std::sin(move.theta) * speed);
            move.distance += speed;
            const std::int32_t px = path[1], py = path[2];
            // Each axis is judged in the direction from the start towards the target.
            const bool reachedX = px > x0 ? element.x >= px : px < x0 ? element.x <= px : true;
            const bool reachedY = py > y0 ? element.y >= py : py < y0 ? element.y <= py : true;
            if (!reachedX || !reachedY) return false;
            element.x = px;
            element.y = py;
            return true;
        }
        case MoveState::Mode::curve: {
            ++move.curveTick;
            const double t = static_cast<double>(move.curveTick) / curveTicksPerPass;
            const double u = 1 - t;
            element.x =
                static_cast<std::int32_t>(u * u * x0 + 2 * t * u * path[1] + t * t * path[3]);
            element.y =
                static_cast<std::int32_t>(u * u * y0 + 2 * t * u * path[2] + t * t * path[4]);
            move.distance = std::trunc(std::hypot(element.x - x0, element.y - y0));
            if (move.curveTick < curveTicksPerPass) return false;
            move.curveTick = 0;
            return true;
        }
    }
    return false;
}

// The pass ends when the element leaves the window (partly or wholly, by its bound
// mode) or reaches its distance or time limit.
bool MovePassLimitReached(const MoveState& move, const SkinElement& element,
                          std::int32_t windowWidth, std::int32_t windowHeight) {
    const std::int32_t x = element.x, y = element.y;
    const std::int32_t w = element.drawnWidth, h = element.drawnHeight;
    bool ended = false;
    if (element.moveBound == 0 || element.moveBound == 2) {
        if (x > windowWidth || x + w < 0 || y > windowHeight || y + h < 0) ended = true;
    } else {
        if (x + w > windowWidth || x < 0 || y + h > windowHeight || y < 0) ended = true;
    }
    if (element.moveMaxDistance != 0 && move.distance >= element.moveMaxDistance) ended = true;
    if (element.moveMaxTime != 0 && move.elapsed >= element.moveMaxTime) ended = true;
    return ended;
}

// Starts the next pass: nothing travelled, and back at the start unless the last
// repeat ran out. True when the pass counts down a repeat and pauses first.
bool StartNextMovePass(MoveState& move, SkinElement& element) {
    move.distance = 0;
    move.elapsed = 0;
    move.extra = 0;
    move.curveTick = 0;
    if (move.endless) {
        element.x = move.x0;
        element.y = move.y0;
        return false;
    }
    if (element.moveRepeat == 1) {
        element.moveRepeat = 0;
        return false;
    }
    if (element.moveRepeat > 0) {
        element.x = move.x0;
        element.y = move.y0;
        --element.moveRepeat;
    }
    return true;
}

}  // namespace

// The handler that message 11111 with `code` calls; lock held.
const EventHandler* SkinEngine::HandlerOfCode(win::WPARAM code) const {
    switch (code) {
    case gifEndedEvent: return &onGifEnded;
    case gifFrameEvent: return &onGifFrame;
    case fadeEndedEvent: return &onFadeEnded;
    case spinEndedEvent: return &onSpinEnded;
    case moveEndedEvent: return &onMoveEnded;
    case transitionDoneEvent: return &onTransitionDone;
    case elementDeletedEvent: return &onElementDeleted;
    default: return nullptr;
    }
}

// PostEvent with `elementsLock` held by the caller.
void SkinEngine::PostEventLocked(win::WPARAM code, ElementId id) const {
    const EventHandler* handler = HandlerOfCode(code);
    if (handler && *handler) win::PostMessage(window, skinEventMessage, code, id);
}

// The end of an animation with its delete-at-end flag: the deleted event, then the
// deletion itself on the user-interface thread (which fires onElementDeleted again).
// Lock held by the caller.
void SkinEngine::DeleteAtEndLocked(ElementId id) const {
    PostEventLocked(elementDeletedEvent, id);
    win::PostMessage(window, deleteElementMessage, 0, id);
}

void SkinEngine::PostEvent(win::WPARAM code, ElementId id) {
    std::lock_guard guard(elementsLock);
    PostEventLocked(code, id);
}

std::int32_t SkinEngine::IsAnimationStopped(ElementId id, std::int32_t position,
                                            std::int32_t kind) {
    std::lock_guard guard(elementsLock);
    return IsAnimationStoppedLocked(id, position, kind);
}

std::int32_t SkinEngine::IsAnimationStoppedLocked(ElementId id, std::int32_t position,
                                                  std::int32_t kind) {
    RefreshElementIndex(id, position);
    const SkinElement* element = ElementAt(position);
    // An element that is gone has nothing left to animate.
    if (!element) return 1;
    switch (kind) {
    case gifAnimation: return element->gifRunning == 0 ? 1 : 0;
    case fadeAnimation: return element->fadeInterval == 0 ? 1 : 0;
    case spinAnimation: return element->spinInterval == 0 ? 1 : 0;
    case moveAnimation: return element->moveInterval == 0 ? 1 : 0;
    default: return 0;
    }
}

std::int32_t SkinEngine::SleepUnlessStopped(std::int32_t milliseconds, ElementId id,
                                            std::int32_t position, std::int32_t kind) {
    // Never called with the lock held: the stop test takes it.
    if (entryAnimationStopped.target<OwnStopTest>()) {
        // The engine's own stop test: one sleep for the whole time, which the stop
        // operations cut short through animationWake. No wake-ups in between.
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(milliseconds, 0));
        std::unique_lock lock(elementsLock);
        return animationWake.wait_until(lock, deadline,
                                        [&] { return IsAnimationStoppedLocked(id, position, kind) != 0; })
                   ? 1
                   : 0;
    }
    auto sliceStopped = [&](std::int32_t slice) {
        win::Sleep(static_cast<win::DWORD>(slice > 0 ? slice : 0));
        return entryAnimationStopped(id, position, kind) != 0;
    };
    if (milliseconds < sliceMilliseconds) return sliceStopped(milliseconds) ? 1 : 0;
    for (std::int32_t i = 0; i < milliseconds / sliceMilliseconds; ++i) {
        if (sliceStopped(sliceMilliseconds)) return 1;
    }
    const std::int32_t remainder = milliseconds % sliceMilliseconds;
    if (remainder != 0 && sliceStopped(remainder)) return 1;
    return 0;
}

win::DWORD SkinEngine::RunGifThread(ElementId id) {
    std::unique_lock lock(elementsLock);
    std::int32_t position = IndexOfElement(id);
    if (position < 0) return 0;
    // Each pass starts with the lock held: the wrap to frame 0 below then happens in the
    // same step as the advance past the last frame, so composition never sees a frame
    // number outside the picture.
    for (;;) {
        SkinElement* element = ElementAt(position);
        // Stopped.
        if (element->gifRunning == 0) return 0;
        // One loop played: count it, end or pause.
        if (element->gifFrame == element->gifFrameCount) {
            element->gifFrame = 0;
            if (element->gifLoopsLeft != 0 && --element->gifLoopsLeft == 0) {
                element->gifFrame = element->gifRewind ? 0 : element->gifFrameCount - 1;
                element->gifRunning = 0;
                element->dirty = 1;
                needsRedraw = 1;
                PostEventLocked(gifEndedEvent, id);
                if (element->gifDeleteAtEnd) DeleteAtEndLocked(id);
                return 0;
            }
            const std::int32_t loopPause = element->gifLoopPause;
            lock.unlock();
            if (SleepUnlessStopped(loopPause, id, position, gifAnimation)) return 0;
            lock.lock();
            RefreshElementIndex(id, position);
            element = ElementAt(position);
            if (!element) return 0;
        }
        // The extra delay before every frame, then the frame's own delay.
        const std::int32_t extraDelay = element->gifFrameExtraDelay;
        const std::size_t frame = static_cast<std::size_t>(element->gifFrame);
        // A picture without delays shows each frame for the default delay.
        std::int32_t delay = frame < element->gifDelays.size() ? element->gifDelays[frame] * 10 : 0;
        if (delay == 0) delay = defaultGifFrameDelay;
        lock.unlock();
        if (SleepUnlessStopped(extraDelay, id, position, gifAnimation)) return 0;
        if (SleepUnlessStopped(delay, id, position, gifAnimation)) return 0;
        // Next frame.
        lock.lock();
        RefreshElementIndex(id, position);
        element = ElementAt(position);
        if (!element) return 0;
        PostEventLocked(gifFrameEvent, id);
        ++element->gifFrame;
        element->dirty = 1;
        needsRedraw = 1;
    }
}

win::DWORD SkinEngine::RunFadeThread(ElementId id) {
    std::unique_lock lock(elementsLock);
    std::int32_t position = IndexOfElement(id);
    SkinElement* element = ElementAt(position);
    if (!element) return 0;
    // The fade's parameters, read once.
    const std::int32_t from = element->fadeFrom;
    const std::int32_t to = element->fadeTo;
    const std::int32_t interval = element->fadeInterval;
    std::int32_t step = element->fadeStep;
    std::int32_t extra = 0;
    std::int32_t level = from;
    // The step always points towards the end value: a negative step on a fade upwards
    // would otherwise run away from it for ever.
    step = level > to ? -std::abs(step) : std::abs(step);
    // Step towards the end value, never past it.
    while (level != to) {
        if (from > to) {
            level = level + step > to ? level + step : to;
        } else {
            level = level + step < to ? level + step : to;
        }
        RefreshElementIndex(id, position);
        element = ElementAt(position);
        if (!element) return 0;
        // Alpha is applied when blending; the cached rendering stays valid.
        element->alpha = level;
        needsRedraw = 1;
        lock.unlock();
        if (SleepUnlessStopped(interval + extra, id, position, fadeAnimation)) return 0;
        lock.lock();
        RefreshElementIndex(id, position);
        element = ElementAt(position);
        if (!element) return 0;
        AdjustExtraDelay(interval, extra, element->fadeIntervalChange);
    }
    // Ended by itself.
    RefreshElementIndex(id, position);
    element = ElementAt(position);
    if (!element) return 0;
    element->fadeInterval = 0;
    PostEventLocked(fadeEndedEvent, id);
    if (element->fadeDeleteAtEnd) DeleteAtEndLocked(id);
    return 0;
}

win::DWORD SkinEngine::RunSpinThread(ElementId id) {
    std::unique_lock lock(elementsLock);
    std::int32_t position = IndexOfElement(id);
    SkinElement* element = ElementAt(position);
    if (!element) return 0;
    // Where the turn starts, and nothing turned or spent yet.
    std::int32_t angle = element->rotation;
    const std::int32_t start = element->rotation;
    std::int32_t turned = 0;
    std::int32_t spent = 0;
    std::int32_t extra = 0;
    // One tick per pass: wait, then turn by the step, until stopped or a limit.
    for (;;) {
        RefreshElementIndex(id, position);
        element = ElementAt(position);
        if (!element || element->spinInterval == 0) return 0;
        const std::int32_t step = element->spinStep;
        const std::int32_t total = element->spinTotal;
        const std::int32_t duration = element->spinDuration;
        const std::int32_t interval = element->spinInterval;
        // The remainder keeps the sign of the dividend.
        const std::int32_t next = (angle + step) % 360;
        if (total != 0 || duration != 0) {
            AdjustExtraDelay(interval, extra, element->spinIntervalChange);
        }
        lock.unlock();
        // A duration is counted in whole slices as they pass: the wait goes up to the
        // slice in which the duration runs out, if that comes before the tick.
        const std::int32_t wait = interval + extra;
        const std::int32_t slices = wait / sliceMilliseconds;
        if (duration != 0) {
            const std::int32_t slicesLeft =
                std::max(1, (duration - spent + sliceMilliseconds - 1) / sliceMilliseconds);
            if (slicesLeft <= slices) {
                if (SleepUnlessStopped(slicesLeft * sliceMilliseconds, id, position, spinAnimation)) {
                    return 0;
                }
                lock.lock();
                RefreshElementIndex(id, position);
                element = ElementAt(position);
                if (!element) return 0;
                element->spinInterval = 0;
                PostEventLocked(spinEndedEvent, id);
                return 0;
            }
            spent += slices * sliceMilliseconds;
        }
        if (slices > 0 && SleepUnlessStopped(slices * sliceMilliseconds, id, position, spinAnimation)) {
            return 0;
        }
        if (wait % sliceMilliseconds != 0 &&
            SleepUnlessStopped(wait % sliceMilliseconds, id, position, spinAnimation)) {
            return 0;
        }
        lock.lock();
        RefreshElementIndex(id, position);
        element = ElementAt(position);
        if (!element) return 0;
        if (total != 0) {
            turned += step;
            if (std::abs(turned) >= std::abs(total)) break;
        }
        angle = next;
        element->rotation = angle;
        element->dirty = 1;
        needsRedraw = 1;
    }
    // The total is reached: land exactly on it, not reduced to one turn.
    element->rotation = start + turned;
    element->dirty = 1;
    needsRedraw = 1;
    element->spinInterval = 0;
    PostEventLocked(spinEndedEvent, id);
    return 0;
}

win::DWORD SkinEngine::RunMoveThread(ElementId id) {
    std::unique_lock lock(elementsLock);
    std::int32_t position = IndexOfElement(id);
    SkinElement* element = ElementAt(position);
    if (!element) return 0;
    MoveState move = StartMove(*element);
    // One step per tick, until stopped or the repeats run out.
    for (;;) {
        RefreshElementIndex(id, position);
        element = ElementAt(position);
        if (!element) return 0;
        if (element->moveInterval == 0) break;
        if (!move.endless && element->moveRepeat == 0) break;
        const std::int32_t interval = element->moveInterval;
        bool passEnded = StepMove(move, *element);
        needsRedraw = 1;
        lock.unlock();
        if (SleepUnlessStopped(interval + move.extra, id, position, moveAnimation)) return 0;
        lock.lock();
        RefreshElementIndex(id, position);
        element = ElementAt(position);
        if (!element) return 0;
        // Count the time and apply the acceleration.
        move.elapsed += interval + move.extra;
        AdjustExtraDelay(interval, move.extra, element->moveIntervalChange);
        if (MovePassLimitReached(move, *element, windowWidth, windowHeight)) passEnded = true;
        if (!passEnded || !StartNextMovePass(move, *element)) continue;
        // A pause of one interval before the next counted pass.
        needsRedraw = 1;
        const std::int32_t pause = element->moveInterval;
        lock.unlock();
        if (SleepUnlessStopped(pause, id, position, moveAnimation)) return 0;
        lock.lock();
    }
    // Ended by itself.
    element->moveInterval = 0;
    PostEventLocked(moveEndedEvent, id);
    if (element->moveDeleteAtEnd) DeleteAtEndLocked(id);
    return 0;
}
