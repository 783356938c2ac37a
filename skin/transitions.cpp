// Window transitions: a fade in or out that sweeps down the window, and a flip about
// the vertical axis with a handler called half-way. A transition takes a snapshot of
// the composed frame and then draws each of its frames from the snapshot.
//
// The ticks come from a precise timer on the user-interface thread, so a tick never
// runs beside the frame timer's composition or an operation that presents, and the
// midpoint handler runs on the same thread as every other handler.

#include <algorithm>
#include <cmath>
#include <mutex>

#include "platform/win/precise_timer.h"
#include "skin/skin_engine.h"

namespace {

constexpr double pi = 3.1415926535;

constexpr std::int32_t fadeInMode = 1;
constexpr std::int32_t fadeOutMode = 2;
constexpr std::int32_t flipMode = 3;         // first half one way, second half the other
constexpr std::int32_t reverseFlipMode = 4;  // the two halves the other way round

constexpr std::int32_t defaultFadeStep = 30;       // alpha per tick
constexpr std::int32_t defaultFadeInterval = 30;   // ms
constexpr std::int32_t defaultFlipStep = 5;        // degrees per tick
constexpr std::int32_t defaultFlipInterval = 10;   // ms
// The flip turns to this angle, where the content changes, and back.
constexpr std::int32_t flipMidpointAngle = 85;

// What the snapshot is cleared with before the first frame is copied into it.
constexpr gfx::ARGB clearColor = 0x00FFFFFF;

// The state of the running transition, one set for the whole process (so one
// transition at a time). User-interface thread only.
std::int32_t fadeTransitionStep = 0;
std::int32_t fadeTransitionLevel = 0;
std::int32_t flipTransitionStep = 0;
std::int32_t flipTransitionAngle = 0;
std::int32_t flipTransitionSecondHalf = 0;

// Every blend that draws a transition frame weighs by the constant alpha only.
gfx::BLENDFUNCTION ConstantBlend(std::int32_t alpha) {
    gfx::BLENDFUNCTION blend;
    blend.BlendOp = gfx::AC_SRC_OVER;
    blend.BlendFlags = 0;
    blend.SourceConstantAlpha = static_cast<gfx::BYTE>(alpha);
    blend.AlphaFormat = 0;
    return blend;
}

}  // namespace

void SkinEngine::FadeInWindow(EventHandler doneHandler, OptionalInt step, OptionalInt interval) {
    StartFadeTransition(fadeInMode, std::move(doneHandler), step, interval);
}

void SkinEngine::FadeOutWindow(EventHandler doneHandler, OptionalInt step, OptionalInt interval) {
    StartFadeTransition(fadeOutMode, std::move(doneHandler), step, interval);
}

void SkinEngine::StartFadeTransition(std::int32_t mode, EventHandler doneHandler, OptionalInt step,
                                     OptionalInt interval) {
    // A step below 1 would never reach the end, leaving the window frozen mid-fade.
    if (!window || transitionTimerId != 0 || step.value_or(defaultFadeStep) < 1) return;
    {
        std::lock_guard guard(elementsLock);
        onTransitionDone = std::move(doneHandler);
    }
    transition.mode = mode;
    transition.step = step.value_or(defaultFadeStep);
    transitionInterval = interval.value_or(defaultFadeInterval);
    StartTransition();
}

void SkinEngine::FlipWindow(EventHandler doneHandler, EventHandler midpointHandler,
                            std::int32_t kind, OptionalInt step, OptionalInt interval) {
    if (!window || transitionTimerId != 0 || step.value_or(defaultFlipStep) < 1) return;
    {
        std::lock_guard guard(elementsLock);
        onTransitionDone = std::move(doneHandler);
        onTransitionMidpoint = std::move(midpointHandler);
    }
    transition.mode = kind == 2 ? reverseFlipMode : flipMode;
    transition.step = step.value_or(defaultFlipStep);
    transitionInterval = interval.value_or(defaultFlipInterval);
    StartTransition();
}

void SkinEngine::StartTransition() {
    needsRedraw = 0;
    // A snapshot left by a start without a timer is not needed any more.
    ReleaseDrawSurface(transitionSurface);
    transitionSurface = CreateDrawSurface(windowWidth, windowHeight);
    gfx::GdipGraphicsClear(transitionSurface.graphics, clearColor);
    ComposeFrame();
    gfx::AlphaBlend(transitionSurface.dc, 0, 0, windowWidth, windowHeight, surface.dc, 0, 0,
                    windowWidth, windowHeight, MakeBlend(255));
    if (transitionInterval == 0) {
        // No timer, no transition: the window goes on being drawn as usual, and the
        // snapshot would only be left behind.
        ReleaseDrawSurface(transitionSurface);
        return;
    }
    const win::UINT id = win::SetPreciseTimer(
        static_cast<win::UINT>(transitionInterval), [this](win::UINT timerId) {
            // A timer whose transition was ended elsewhere (detaching) stops itself.
            if (transitionTimerId != timerId) {
                win::KillPreciseTimer(timerId);
                return;
            }
            entryTransitionTimer(timerId, 0, 0, 0, 0);
        });
    transitionTimerId = id;
    transitionInterval = 0;
}

void SkinEngine::EndTransition() {
    win::KillPreciseTimer(transitionTimerId);
    ReleaseDrawSurface(transitionSurface);
    transitionTimerId = 0;
    // The surface holds the transition's last frame: the next frame is composed whole.
    wholeFrameDamaged = true;
    // The transition showed its snapshot; a change made meanwhile is still pending and
    // is shown now, not only at the next change. A window faded out stays faded out.
    if (transition.mode == fadeOutMode) {
        needsRedraw = 0;
    } else {
        needsRedraw.Renew();
    }
    bool notify = false;
    {
        std::lock_guard guard(elementsLock);
        notify = static_cast<bool>(onTransitionDone);
    }
    // Posted, so the done handler runs after the tick that ended the transition.
    if (notify) win::PostMessage(window, skinEventMessage, transitionDoneEvent, 0);
}

void SkinEngine::OnTransitionTimer() {
    StepFadeTransition();
    StepFlipTransition();
    if (transitionTimerId != 0) PresentFrame();
}

void SkinEngine::StepFadeTransition() {
    if (transition.mode != fadeInMode && transition.mode != fadeOutMode) return;
    // The first tick takes the step over.
    if (transition.step != 0) {
        fadeTransitionStep = transition.step;
        transition.step = 0;
        fadeTransitionLevel = transition.mode == fadeInMode ? 0 : 255;
    }
    // Start the frame from nothing.
    gfx::GdipGraphicsClear(surface.graphics, clearColor);
    fadeTransitionLevel = std::clamp(fadeTransitionLevel, 0, 255);
    // Rows fade from the top (most opaque) to the bottom.
    for (std::int32_t row = 1; row <= windowHeight; ++row) {
        const double level =
            fadeTransitionLevel - static_cast<double>(row) / windowHeight * 255;
        if (level < 0) break;
        const std::int32_t alpha =
            fadeTransitionLevel == 255 ? 255 : static_cast<std::int32_t>(level);
        gfx::AlphaBlend(surface.dc, 0, row - 1, windowWidth, 1, transitionSurface.dc, 0, row - 1,
                        windowWidth, 1, ConstantBlend(alpha));
    }
    // Step the level; at the end show the last frame and end the transition.
    if (transition.mode == fadeInMode) {
        fadeTransitionLevel += fadeTransitionStep;
        if (fadeTransitionLevel > 254) {
            gfx::AlphaBlend(surface.dc, 0, 0, windowWidth, windowHeight, transitionSurface.dc, 0,
                            0, windowWidth, windowHeight, ConstantBlend(255));
            PresentFrame();
            EndTransition();
        }
    } else {
        fadeTransitionLevel -= fadeTransitionStep;
        if (fadeTransitionLevel <= 0) {
            PresentFrame();
            EndTransition();
        }
    }
}

void SkinEngine::StepFlipTransition() {
    if (transition.mode != flipMode && transition.mode != reverseFlipMode) return;
    // The first tick takes the step over.
    if (transition.step != 0) {
        flipTransitionStep = transition.step;
        transition.step = 0;
        flipTransitionAngle = 0;
        flipTransitionSecondHalf = 0;
    }
    // Perspective A: the left edge recedes; B: the right edge recedes.
    bool leftRecedes = false;
    if (flipTransitionSecondHalf) {
        // Turning back.
        flipTransitionAngle -= flipTransitionStep;
        leftRecedes = transition.mode == reverseFlipMode;
        if (flipTransitionAngle < 1) {
            flipTransitionAngle = 0;
            flipTransitionSecondHalf = 0;
        }
    } else {
        // Turning away.
        flipTransitionAngle += flipTransitionStep;
        leftRecedes = transition.mode == flipMode;
        if (flipTransitionAngle > flipMidpointAngle - 1) {
            flipTransitionAngle = flipMidpointAngle;
            flipTransitionSecondHalf = 1;
            // The application changes the window's content here.
            FireEvent(&SkinEngine::onTransitionMidpoint);
            // The handler may have ended everything (closing, detaching).
            if (transitionTimerId == 0 || !window) return;
            ComposeFrame();
            ResizeDrawSurface(transitionSurface, windowWidth, windowHeight);
            gfx::AlphaBlend(transitionSurface.dc, 0, 0, windowWidth, windowHeight, surface.dc, 0,
                            0, windowWidth, windowHeight, MakeBlend(255));
        }
    }
    // The turned window, one column at a time, kept centred.
    if (flipTransitionAngle != 0) {
        gfx::GdipGraphicsClear(surface.graphics, clearColor);
        const double phi = flipTransitionAngle * pi / 180;
        const std::int32_t turnedWidth = static_cast<std::int32_t>(windowWidth * std::cos(phi));
        const std::int32_t sourceWidth =
            turnedWidth > 0 ? static_cast<std::int32_t>(static_cast<double>(windowWidth) / turnedWidth)
                            : 0;
        for (std::int32_t i = 1; i <= turnedWidth; ++i) {
            const auto x = static_cast<std::int32_t>((windowWidth - turnedWidth) / 2.0 + i - 1);
            const std::int32_t k = leftRecedes ? turnedWidth - i + 1 : i - 1;
            const auto inset = static_cast<std::int32_t>(k * std::tan(phi) / 10);
            const auto sourceX =
                static_cast<std::int32_t>(static_cast<double>(i - 1) * windowWidth / turnedWidth);
            gfx::AlphaBlend(surface.dc, x, inset, 1, windowHeight - 2 * inset, transitionSurface.dc,
                            sourceX, 0, sourceWidth, windowHeight, ConstantBlend(255));
        }
    }
    // Back at 0 degrees: the end.
    if (flipTransitionAngle == 0) {
        gfx::AlphaBlend(surface.dc, 0, 0, windowWidth, windowHeight, transitionSurface.dc, 0, 0,
                        windowWidth, windowHeight, ConstantBlend(255));
        PresentFrame();
        EndTransition();
    }
}
