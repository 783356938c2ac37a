#include "animation_support.h"

#include <gtest/gtest.h>

#include <chrono>

#include "platform/win/message_loop.h"
#include "platform/win/message_pump.h"

namespace animation_test {
namespace {

std::atomic<int> threadsSeen{0};
// Numbers each thread that makes a stop test, once.
int ThreadNumber() {
    thread_local const int number = ++threadsSeen;
    return number;
}

// One user interface for the whole test program.
class UserInterfaceEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        static int argc = 1;
        static char name[] = "skin_animation_tests";
        static char* argv[] = {name, nullptr};
        userInterface = std::make_unique<win::UserInterface>(argc, argv);
    }
    void TearDown() override { userInterface.reset(); }

private:
    std::unique_ptr<win::UserInterface> userInterface;
};

[[maybe_unused]] const auto* const environment =
    ::testing::AddGlobalTestEnvironment(new UserInterfaceEnvironment);

}  // namespace

bool WaitFor(const std::function<bool()>& done, int timeoutMilliseconds) {
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMilliseconds);
    while (!done() && std::chrono::steady_clock::now() < deadline) win::DispatchMessagesFor(5);
    return done();
}

AttachedEngine::AttachedEngine(ArgbColor background) {
    window = win::CreateWindowEx(0, "animation", win::WS_POPUP, 0, 0, windowWidth, windowHeight);
    // Left hidden: the engine presents all the same, and Qt does not paint the widget
    // (its painting runs on Qt's own worker threads, which ThreadSanitizer cannot
    // follow).
    engine.AttachWindow(window, 0, 0, windowWidth, windowHeight, background);
}

AttachedEngine::~AttachedEngine() {
    // A test's handlers capture its locals, which are gone by now; detaching would
    // still call the deleted handler for every element.
    engine.SetOnElementDeleted({});
    engine.Destroy();
    win::DestroyWindow(window);
}

ElementId AttachedEngine::AddElement(std::int32_t x, std::int32_t y, std::int32_t width,
                                     std::int32_t height) {
    const ElementId id = engine.CreateElement(x, y, 1);
    Edit(id, [&](SkinElement& element) {
        element.width = element.drawnWidth = width;
        element.height = element.drawnHeight = height;
    });
    return id;
}

void AttachedEngine::Edit(ElementId id, const std::function<void(SkinElement&)>& change) {
    std::lock_guard guard(engine.elementsLock);
    SkinElement* element = engine.ElementAt(engine.IndexOfElement(id));
    ASSERT_NE(element, nullptr);
    change(*element);
}

SkinElement AttachedEngine::Read(ElementId id) {
    std::lock_guard guard(engine.elementsLock);
    const SkinElement* element = engine.ElementAt(engine.IndexOfElement(id));
    return element ? *element : SkinElement{};
}

StopTestRecorder::StopTestRecorder(SkinEngine& engine,
                                   std::function<std::int32_t(const SkinElement&)> probe,
                                   int stopAfter) {
    engine.entryAnimationStopped = [state = state, &engine, probe, stopAfter](
                                       ElementId id, std::int32_t position, std::int32_t kind) {
        std::int32_t value = 0;
        {
            std::lock_guard guard(engine.elementsLock);
            if (const SkinElement* element = engine.ElementAt(engine.IndexOfElement(id))) {
                value = probe(*element);
            }
        }
        int made = 0;
        {
            std::lock_guard guard(state->lock);
            state->calls.push_back({kind, value, ThreadNumber()});
            for (const Call& call : state->calls) made += call.kind == kind ? 1 : 0;
        }
        if (stopAfter >= 0 && made >= stopAfter) return 1;
        return engine.IsAnimationStopped(id, position, kind);
    };
}

std::vector<StopTestRecorder::Call> StopTestRecorder::Calls() {
    std::lock_guard guard(state->lock);
    return state->calls;
}

int StopTestRecorder::Count() {
    std::lock_guard guard(state->lock);
    return static_cast<int>(state->calls.size());
}

std::vector<std::int32_t> StopTestRecorder::Ticks(std::int32_t kind) {
    std::vector<std::int32_t> ticks;
    for (const Call& call : Calls()) {
        if (call.kind != kind) continue;
        if (ticks.empty() || ticks.back() != call.value) ticks.push_back(call.value);
    }
    return ticks;
}

std::vector<int> StopTestRecorder::CallsPerTick(std::int32_t kind) {
    std::vector<int> counts;
    bool first = true;
    std::int32_t last = 0;
    for (const Call& call : Calls()) {
        if (call.kind != kind) continue;
        if (first || call.value != last) counts.push_back(0);
        ++counts.back();
        last = call.value;
        first = false;
    }
    return counts;
}

}  // namespace animation_test
