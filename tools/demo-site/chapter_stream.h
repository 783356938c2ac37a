#pragma once

// A chapter's MP3 stream, made on request rather than stored: a short clip as it is,
// or the clip's audio frames played over and over until the chapter's length, led by
// an information frame that announces that length. Any byte range of either is
// produced on demand, so a half-hour chapter costs no more memory than its clip.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace demo_site {

// A clip cut into its MPEG audio layer III frames.
struct ClipFrames {
    std::string bytes;  // the whole clip
    // The leading information frame ("Xing" or "Info"), empty when the clip has none.
    std::string infoFrame;
    // Where that frame's tag begins inside it, when there is one.
    std::size_t infoTagAt = 0;
    // The audio frames: their bytes one after the other, and where each begins there.
    std::string audio;
    std::vector<std::size_t> frameStarts;
    int sampleRate = 0;       // Hz
    int samplesPerFrame = 0;  // per channel
};

// Reads a clip's frames (an ID3v2 tag before them is skipped, anything after the last
// whole frame dropped). Nothing when the clip holds no layer III frame, or when its
// frames change sampling rate.
std::optional<ClipFrames> ReadClipFrames(std::string clip);

class ChapterStream {
  public:
    // The clip as it is, byte for byte.
    static ChapterStream AsIs(std::shared_ptr<const ClipFrames> clip);
    // The clip's audio frames repeated for `seconds` (whole frames: up to one frame
    // longer), after an information frame rewritten for that many frames and bytes
    // when the clip has one.
    static ChapterStream Repeated(std::shared_ptr<const ClipFrames> clip, int seconds);

    std::uint64_t Size() const { return size; }
    // The audio frames in the stream and how long they play, in seconds.
    std::uint64_t Frames() const { return frames; }
    double Seconds() const;
    // Appends the stream's bytes from `offset`, at most `count` of them; none past the end.
    void Read(std::uint64_t offset, std::uint64_t count, std::string& out) const;

  private:
    explicit ChapterStream(std::shared_ptr<const ClipFrames> frames) : clip(std::move(frames)) {}

    std::shared_ptr<const ClipFrames> clip;
    bool asIs = false;
    std::string head;  // the rewritten information frame; empty when none
    std::uint64_t frames = 0;
    std::uint64_t size = 0;
};

}  // namespace demo_site
