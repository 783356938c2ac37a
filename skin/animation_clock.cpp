// The animation clock and the step of each animation kind (GIF frames, fade, spin,
// move).
//
// Every running animation of the engine is an AnimationRun with the clock time at
// which its next part is due. One timer on the user-interface thread ticks for the
// earliest of them; a tick does what is due of every run and sets the timer again, so
// two titles scrolling at the same pace cost one wake-up per frame, and nothing is set
// while nothing animates. Each step reads its element by id under the lock, since the
// list may have been re-sorted or shortened between ticks, and never calls a handler or
// deletes anything: events are posted, and a delete at the end is posted as
// deleteElementMessage.
//
// A step does what an animation of its kind did between two waits, and the wait is the
// time to its next due moment, counted from the tick that ran it.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <mutex>
#include <vector>

#include "skin/element_access.h"
#include "skin/skin_engine.h"

namespace {

constexpr double pi = 3.1415926535;
// The unit in which a spin's duration is counted and the floor of an accelerated
// interval.
constexpr std::int32_t sliceMilliseconds = 10;
// The frame delay of a GIF frame whose own delay is 0.
constexpr std::int32_t defaultGifFrameDelay = 100;
// A curve pass takes this many ticks.
constexpr std::int32_t curveTicksPerPass = 10;
// Runs due this close after the earliest are done in the same tick, a little late,
// rather than each waking the thread again.
constexpr std::int64_t gatherMilliseconds = 4;
// Parts of one run done within one tick at the most: a run whose waits are all 0 (a
// picture whose frames and pauses say 0 and -1) would otherwise never let go.
constexpr int partsPerTick = 64;

// The interval-change rule shared by the animations: the change field holds the
// negated acceleration, and the interval never shrinks below the slice length.
void AdjustExtraDelay(std::int32_t interval, std::int32_t& extra, std::int32_t change) {
    if (interval + extra + change >= sliceMilliseconds) extra += change;
}

// A wait as the animations take it: nothing below 0.
std::int64_t WaitOf(std::int32_t milliseconds) {
    return std::max<std::int32_t>(milliseconds, 0);
}

MoveProgress StartMove(const SkinElement& element) {
    MoveProgress move;
    move.x0 = element.x;
    move.y0 = element.y;
    move.endless = element.moveRepeat == 0;
    move.path = element.movePath;
    const std::vector<std::int32_t>& path = move.path;
    if (path.size() == 3 && path[0] == 0) move.mode = MoveProgress::Mode::line;
    if (path.size() == 5 && path[0] == 1) move.mode = MoveProgress::Mode::curve;
    move.theta = (element.moveDirection - 90) / 180.0 * pi;
    if (move.mode == MoveProgress::Mode::line) {
        move.theta = std::atan2(path[2] - move.y0, path[1] - move.x0);
    }
    return move;
}

// One step along the path; true when it ended the pass (the line's target or the
// curve's end reached).
bool AdvanceMove(MoveProgress& move, SkinElement& element) {
    const std::int32_t speed = element.moveSpeed;
    const std::vector<std::int32_t>& path = move.path;
    const std::int32_t x0 = move.x0, y0 = move.y0;
    switch (move.mode) {
        case MoveProgress::Mode::direction: {
            move.distance += speed;
            double reach = move.distance;
            if (element.moveMaxDistance != 0 && move.distance >= element.moveMaxDistance) {
                reach = element.moveMaxDistance;
            }
            element.x = x0 + static_cast<std::int32_t>(reach * std::cos(move.theta));
            element.y = y0 + static_cast<std::int32_t>(reach * std::sin(move.theta));
            return false;
        }
        case MoveProgress::Mode::line: {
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
        case MoveProgress::Mode::curve: {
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
bool MovePassLimitReached(const MoveProgress& move, const SkinElement& element,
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
bool StartNextMovePass(MoveProgress& move, std::int32_t& extra, SkinElement& element) {
    move.distance = 0;
    move.elapsed = 0;
    extra = 0;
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
        case gifEndedEvent:
            return &onGifEnded;
        case gifFrameEvent:
            return &onGifFrame;
        case fadeEndedEvent:
            return &onFadeEnded;
        case spinEndedEvent:
            return &onSpinEnded;
        case moveEndedEvent:
            return &onMoveEnded;
        case transitionDoneEvent:
            return &onTransitionDone;
        case elementDeletedEvent:
            return &onElementDeleted;
        default:
            return nullptr;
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
        case gifAnimation:
            return element->gifRunning == 0 ? 1 : 0;
        case fadeAnimation:
            return element->fadeInterval == 0 ? 1 : 0;
        case spinAnimation:
            return element->spinInterval == 0 ? 1 : 0;
        case moveAnimation:
            return element->moveInterval == 0 ? 1 : 0;
        default:
            return 0;
    }
}

// ---- The clock ----

// Puts the animation of `kind` for the element at `position`, whose fields (running
// field included) are already set, on the clock. Its first part is done now: a move
// or a fade shows its first step as soon as it is started. Called without the lock.
void SkinEngine::StartAnimation(std::int32_t position, std::int32_t kind) {
    // A destroyed engine animates nothing.
    if (!entryClockNow) return;
    AnimationRun run;
    run.kind = kind;
    const std::int64_t now = entryClockNow();
    run.due = now;
    {
        std::lock_guard guard(elementsLock);
        SkinElement* element = ElementAt(position);
        if (!element) return;
        run.id = element->id;
        switch (kind) {
            case fadeAnimation:
                // The fade's parameters, read once. The step always points towards the end
                // value: a negative step on a fade upwards would otherwise run away from it
                // for ever.
                run.from = run.level = element->fadeFrom;
                run.to = element->fadeTo;
                run.interval = element->fadeInterval;
                run.step =
                    run.from > run.to ? -std::abs(element->fadeStep) : std::abs(element->fadeStep);
                break;
            case spinAnimation:
                run.angle = run.start = element->rotation;
                break;
            case moveAnimation:
                run.move = StartMove(*element);
                break;
            default:
                break;
        }
        if (!StepRun(run, now)) return;
    }
    animationRuns.push_back(std::move(run));
    ScheduleAnimationClock();
}

void SkinEngine::OnAnimationClock() {
    if (clockTicking) return;
    // A timer that fires a little before the moment it was set for stands for that
    // moment, so that what it was set for is done now and not one wake-up later.
    const std::int64_t now = std::max(entryClockNow(), clockWakeAt);
    clockWakeAt = -1;
    clockTicking = true;
    {
        std::lock_guard guard(elementsLock);
        for (AnimationRun& run : animationRuns) {
            if (run.id != 0 && run.due <= now && !StepRun(run, now)) run.id = 0;
        }
        std::erase_if(animationRuns, [](const AnimationRun& run) { return run.id == 0; });
    }
    clockTicking = false;
    ScheduleAnimationClock();
}

void SkinEngine::ScheduleAnimationClock() {
    if (clockTicking || !entryClockWake) return;
    if (animationRuns.empty()) {
        clockWakeAt = -1;
        entryClockWake(-1);
        return;
    }
    std::int64_t earliest = animationRuns.front().due;
    for (const AnimationRun& run : animationRuns) earliest = std::min(earliest, run.due);
    // What falls due shortly after the earliest is done in the same tick.
    std::int64_t at = earliest;
    for (const AnimationRun& run : animationRuns) {
        if (run.due <= earliest + gatherMilliseconds) at = std::max(at, run.due);
    }
    if (at == clockWakeAt) return;
    clockWakeAt = at;
    const std::int64_t wait =
        std::clamp<std::int64_t>(at - entryClockNow(), 0, std::numeric_limits<std::int32_t>::max());
    entryClockWake(static_cast<std::int32_t>(wait));
}

// What of an element the composition shows, compared before and after a step so that
// only a step that changed the picture asks for a frame.
namespace {
struct ElementLook {
    std::int32_t x, y, alpha, rotation, gifFrame;
    bool operator==(const ElementLook&) const = default;
};
ElementLook LookOf(const SkinElement& element) {
    return {element.x, element.y, element.alpha, element.rotation, element.gifFrame};
}
}  // namespace

bool SkinEngine::StepRun(AnimationRun& run, std::int64_t now) {
    SkinElement* element = FindElement(run.id);
    if (!element) return false;
    const ElementLook before = LookOf(*element);
    bool running = true;
    // The parts due now, one after another (a wait of 0 goes straight on).
    for (int part = 0; running && run.due <= now; ++part) {
        if (part == partsPerTick) {
            run.due = now + 1;
            break;
        }
        switch (run.kind) {
            case gifAnimation:
                running = StepGif(run, now);
                break;
            case fadeAnimation:
                running = StepFade(run, now);
                break;
            case spinAnimation:
                running = StepSpin(run, now);
                break;
            default:
                running = StepMove(run, now);
                break;
        }
    }
    // The steps neither delete nor reorder, so the record is still this one.
    const ElementLook after = LookOf(*element);
    if (after.rotation != before.rotation || after.gifFrame != before.gifFrame) element->dirty = 1;
    if (after != before) needsRedraw = 1;
    return running;
}

// ---- The steps ----

bool SkinEngine::StepGif(AnimationRun& run, std::int64_t now) {
    SkinElement* element = FindElement(run.id);
    if (!element || element->gifRunning == 0) return false;
    constexpr std::int32_t loopCheck = 0, frameWait = 1, frameDue = 2;
    if (run.phase == frameDue) {
        // Next frame.
        PostEventLocked(gifFrameEvent, run.id);
        ++element->gifFrame;
        run.phase = loopCheck;
    }
    if (run.phase == loopCheck) {
        run.phase = frameWait;
        // One loop played: count it, end or pause.
        if (element->gifFrame == element->gifFrameCount) {
            element->gifFrame = 0;
            if (element->gifLoopsLeft != 0 && --element->gifLoopsLeft == 0) {
                element->gifFrame = element->gifRewind ? 0 : element->gifFrameCount - 1;
                element->gifRunning = 0;
                PostEventLocked(gifEndedEvent, run.id);
                if (element->gifDeleteAtEnd) DeleteAtEndLocked(run.id);
                return false;
            }
            run.due = now + WaitOf(element->gifLoopPause);
            return true;
        }
    }
    // The extra delay before every frame, then the frame's own delay. A picture
    // without delays shows each frame for the default delay.
    const std::size_t frame = static_cast<std::size_t>(element->gifFrame);
    std::int32_t delay = frame < element->gifDelays.size() ? element->gifDelays[frame] * 10 : 0;
    if (delay == 0) delay = defaultGifFrameDelay;
    run.due = now + WaitOf(element->gifFrameExtraDelay) + WaitOf(delay);
    run.phase = frameDue;
    return true;
}

bool SkinEngine::StepFade(AnimationRun& run, std::int64_t now) {
    SkinElement* element = FindElement(run.id);
    if (!element || element->fadeInterval == 0) return false;
    constexpr std::int32_t first = 0;
    if (run.phase != first) AdjustExtraDelay(run.interval, run.extra, element->fadeIntervalChange);
    if (run.level == run.to) {
        // Ended by itself.
        element->fadeInterval = 0;
        PostEventLocked(fadeEndedEvent, run.id);
        if (element->fadeDeleteAtEnd) DeleteAtEndLocked(run.id);
        return false;
    }
    // Step towards the end value, never past it. Alpha is applied when blending; the
    // cached rendering stays valid.
    if (run.from > run.to) {
        run.level = run.level + run.step > run.to ? run.level + run.step : run.to;
    } else {
        run.level = run.level + run.step < run.to ? run.level + run.step : run.to;
    }
    element->alpha = run.level;
    run.phase = first + 1;
    run.due = now + WaitOf(run.interval + run.extra);
    return true;
}

bool SkinEngine::StepSpin(AnimationRun& run, std::int64_t now) {
    SkinElement* element = FindElement(run.id);
    if (!element || element->spinInterval == 0) return false;
    // Phase 0 is the first wait, before any turn.
    constexpr std::int32_t turn = 1, durationOver = 2;
    if (run.phase == durationOver) {
        element->spinInterval = 0;
        PostEventLocked(spinEndedEvent, run.id);
        return false;
    }
    if (run.phase == turn) {
        if (run.total != 0) {
            run.turned += run.step;
            if (std::abs(run.turned) >= std::abs(run.total)) {
                // The total is reached: land exactly on it, not reduced to one turn.
                element->rotation = run.start + run.turned;
                element->spinInterval = 0;
                PostEventLocked(spinEndedEvent, run.id);
                return false;
            }
        }
        // The remainder keeps the sign of the dividend.
        run.angle = (run.angle + run.step) % 360;
        element->rotation = run.angle;
    }
    // The next turn, with the fields as they are now.
    run.step = element->spinStep;
    run.total = element->spinTotal;
    const std::int32_t duration = element->spinDuration;
    const std::int32_t interval = element->spinInterval;
    if (run.total != 0 || duration != 0) {
        AdjustExtraDelay(interval, run.extra, element->spinIntervalChange);
    }
    // A duration is counted in whole slices as they pass: the wait goes up to the
    // slice in which the duration runs out, if that comes before the turn.
    const std::int32_t delay = interval + run.extra;
    const std::int32_t slices = delay / sliceMilliseconds;
    if (duration != 0) {
        const std::int32_t slicesLeft =
            std::max(1, (duration - run.spent + sliceMilliseconds - 1) / sliceMilliseconds);
        if (slicesLeft <= slices) {
            run.phase = durationOver;
            run.due = now + slicesLeft * sliceMilliseconds;
            return true;
        }
        run.spent += slices * sliceMilliseconds;
    }
    run.phase = turn;
    run.due = now + WaitOf(delay);
    return true;
}

bool SkinEngine::StepMove(AnimationRun& run, std::int64_t now) {
    SkinElement* element = FindElement(run.id);
    if (!element || element->moveInterval == 0) return false;
    constexpr std::int32_t stepDue = 0, stepDone = 1;
    if (run.phase == stepDone) {
        // Count the time and apply the acceleration.
        run.move.elapsed += run.interval + run.extra;
        AdjustExtraDelay(run.interval, run.extra, element->moveIntervalChange);
        if (MovePassLimitReached(run.move, *element, windowWidth, windowHeight)) {
            run.passEnded = true;
        }
        run.phase = stepDue;
        if (run.passEnded && StartNextMovePass(run.move, run.extra, *element)) {
            // A pause of one interval before the next counted pass.
            run.due = now + WaitOf(element->moveInterval);
            return true;
        }
    }
    if (!run.move.endless && element->moveRepeat == 0) {
        // Ended by itself.
        element->moveInterval = 0;
        PostEventLocked(moveEndedEvent, run.id);
        if (element->moveDeleteAtEnd) DeleteAtEndLocked(run.id);
        return false;
    }
    // One step, then its wait.
    run.interval = element->moveInterval;
    run.passEnded = AdvanceMove(run.move, *element);
    run.phase = stepDone;
    run.due = now + WaitOf(run.interval + run.extra);
    return true;
}
