// Playback over loopback: how long a chapter takes to start, and what playing costs.
//
//   media_bench                      both streams, the fake audio sink
//
// Streams: the committed test clip (32 kbit/s mono) and a typical audiobook chapter
// encoded here at start (128 kbit/s stereo, 44.1 kHz, 20 s). The sound goes to the
// clock-synchronised fake sink when the machine has no audio device.

#include <benchmark/benchmark.h>
#include <gst/gst.h>
#include <httplib.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "loopback_server.h"
#include "media/mci_player.h"
#include "platform/mci/mci.h"

namespace {

std::string ReadFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

// 20 s of a typical chapter's format, encoded with GStreamer's MP3 encoder.
std::string EncodeTypicalChapter() {
    std::string path = "/tmp/velmorandis-bench-chapter-" + std::to_string(getpid()) + ".mp3";
    std::string description =
        "audiotestsrc num-buffers=200 samplesperbuffer=4410 wave=pink-noise volume=0.2 "
        "! audio/x-raw,rate=44100,channels=2 ! lamemp3enc target=bitrate bitrate=128 cbr=true "
        "! filesink location=" + path;
    gst_init(nullptr, nullptr);
    GstElement* pipeline = gst_parse_launch(description.c_str(), nullptr);
    if (!pipeline) return {};
    gst_element_set_state(pipeline, GST_STATE_PLAYING);
    GstBus* bus = gst_element_get_bus(pipeline);
    if (GstMessage* done = gst_bus_timed_pop_filtered(
            bus, GST_CLOCK_TIME_NONE,
            static_cast<GstMessageType>(GST_MESSAGE_EOS | GST_MESSAGE_ERROR))) {
        gst_message_unref(done);
    }
    gst_object_unref(bus);
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(pipeline);
    std::string bytes = ReadFile(path);
    std::remove(path.c_str());
    return bytes;
}

class Server : public support::LoopbackServer {
  public:
    Server() {
        clip = ReadFile(MEDIA_TEST_DATA "/chapter.mp3");
        typical = EncodeTypicalChapter();
        http.Get("/clip.mp3", [this](const httplib::Request&, httplib::Response& response) {
            response.set_content(clip, "audio/mpeg");
        });
        http.Get("/typical.mp3", [this](const httplib::Request&, httplib::Response& response) {
            response.set_content(typical, "audio/mpeg");
        });
        Start();
    }

private:
  std::string clip, typical;
};

Server& TheServer() {
    static Server server;
    return server;
}

const char* StreamPath(int index) { return index == 0 ? "/clip.mp3" : "/typical.mp3"; }

long PositionMs(MciPlayer& player) {
    int minutes = 0, seconds = 0, hundredths = 0;
    std::sscanf(player.GetPositionText().c_str(), "%d:%d:%d", &minutes, &seconds, &hundredths);
    return (minutes * 6000L + seconds * 100L + hundredths) * 10;
}

double ProcessCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// From Play (open included) to the first position above 0 that the player reads.
void BM_PlayToFirstPosition(benchmark::State& state) {
    mci::SetAudioOutput(mci::AudioOutput::Fake);
    const std::string address = TheServer().Url(StreamPath(state.range(0)));
    MciPlayer player;
    player.SetDeviceType("mp3");
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        player.Play(address);
        while (PositionMs(player) <= 0) std::this_thread::sleep_for(std::chrono::microseconds(500));
        auto elapsed = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(std::chrono::duration<double>(elapsed).count());
        player.Stop(1);
    }
}
BENCHMARK(BM_PlayToFirstPosition)
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);

// Process CPU time (every thread: decoding, the sink, the loopback server) per second
// of audio played, the player polled every half second as the status timer does.
void BM_CpuPerSecondOfAudio(benchmark::State& state) {
    mci::SetAudioOutput(mci::AudioOutput::Fake);
    const std::string address = TheServer().Url(StreamPath(state.range(0)));
    MciPlayer player;
    player.SetDeviceType("mp3");
    double cpuSeconds = 0, audioSeconds = 0;
    for (auto _ : state) {
        double cpuStart = ProcessCpuSeconds();
        player.Play(address);
        while (player.GetMode() != "stopped") {
            player.GetPositionText();
            player.GetLengthText();
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
        }
        cpuSeconds += ProcessCpuSeconds() - cpuStart;
        audioSeconds += PositionMs(player) / 1000.0;
        player.Stop(1);
    }
    state.counters["cpu_ms_per_audio_s"] = audioSeconds > 0 ? cpuSeconds * 1000 / audioSeconds : 0;
    state.counters["audio_s"] = audioSeconds;
}
BENCHMARK(BM_CpuPerSecondOfAudio)->Arg(0)->Arg(1)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
