/*
 * Encodes a minute of quiet pink noise as constant 128 kbit/s MP3 through a GStreamer pipeline,
 * then returns the written file's bytes via ReadFile.
 */
#include "typical_chapter.h"

#include <gst/gst.h>

#include <fstream>
#include <iterator>

namespace bench {

std::string ReadFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    // A file that failed to open yields an empty string, since the iterator starts at end.
    return std::string(std::istreambuf_iterator<char>(file), {});
}

std::string EncodeTypicalChapter(const std::string& folder) {
    const std::string path = folder + "/chapter.mp3";
    // 600 buffers of 4410 samples at 44100 Hz make exactly 60 s of audio.
    const std::string description =
        "audiotestsrc num-buffers=600 samplesperbuffer=4410 wave=pink-noise volume=0.2 "
        "! audio/x-raw,rate=44100,channels=2 ! lamemp3enc target=bitrate bitrate=128 cbr=true "
        "! filesink location=" +
        path;
    GstElement* pipeline = gst_parse_launch(description.c_str(), nullptr);
    if (!pipeline) return {};
    gst_element_set_state(pipeline, GST_STATE_PLAYING);
    GstBus* bus = gst_element_get_bus(pipeline);
    // Waits up to 60 s for end of stream or an error; either way the file is read, so it may be
    // partial.
    if (GstMessage* done = gst_bus_timed_pop_filtered(
            bus, 60 * GST_SECOND,
            static_cast<GstMessageType>(GST_MESSAGE_EOS | GST_MESSAGE_ERROR))) {
        gst_message_unref(done);
    }
    gst_object_unref(bus);
    // Stopping the pipeline first makes the filesink close the file before it is read back.
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(pipeline);
    return ReadFile(path);
}

}  // namespace bench
