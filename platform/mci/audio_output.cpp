#include "platform/mci/audio_output.h"

#include <array>
#include <mutex>
#include <string>

namespace mci {

namespace {

// The first sink of the list that reaches READY (that is, reaches its sound server or
// device) on this machine; empty when none does. Tried once per process: a failing
// probe can take a moment.
const std::string& DesktopSinkFactory() {
    static std::once_flag probed;
    static std::string chosen;
    std::call_once(probed, [] {
        static constexpr std::array kCandidates{"pulsesink", "alsasink", "oss4sink", "osssink"};
        for (const char* factory : kCandidates) {
            ElementRef sink = HoldNewElement(gst_element_factory_make(factory, nullptr));
            if (!sink) continue;
            bool works =
                gst_element_set_state(sink.get(), GST_STATE_READY) == GST_STATE_CHANGE_SUCCESS;
            gst_element_set_state(sink.get(), GST_STATE_NULL);
            if (works) {
                chosen = factory;
                break;
            }
        }
    });
    return chosen;
}

ElementRef MakeFakeSink() {
    ElementRef sink = HoldNewElement(gst_element_factory_make("fakesink", nullptr));
    // Synchronised to the pipeline clock, so the stream is consumed in real time.
    if (sink) g_object_set(sink.get(), "sync", TRUE, nullptr);
    return sink;
}

}  // namespace

ElementRef MakeAudioSink(AudioOutput output) {
    if (output == AudioOutput::Automatic) {
        const std::string& factory = DesktopSinkFactory();
        if (!factory.empty()) {
            ElementRef sink = HoldNewElement(gst_element_factory_make(factory.c_str(), nullptr));
            if (sink) return sink;
        }
    }
    return MakeFakeSink();
}

}  // namespace mci
