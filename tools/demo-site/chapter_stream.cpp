/*
 * Splits an MP3 clip into its audio frames and serves byte ranges of a chapter-length stream built
 * from it. ReadClipFrames skips a leading ID3v2 tag and walks the layer III frame headers. It sets
 * aside a first Xing or Info frame and joins the other frames into one audio buffer, recording
 * where each frame starts. A ChapterStream shares that parsed clip. AsIs serves the clip's bytes
 * unchanged, while Repeated counts the whole frames a chapter needs, loops the audio to reach them
 * and rewrites a copy of the information frame to describe the longer stream. Read then assembles
 * any requested range from that head and the looped audio.
 */
#include "chapter_stream.h"

#include <algorithm>
#include <array>

namespace demo_site {
namespace {

// Layer III bit rates in kbit/s by index, for MPEG-1 and for MPEG-2 and 2.5.
constexpr std::array<int, 15> kBitRatesV1 = {0,   32,  40,  48,  56,  64,  80, 96,
                                             112, 128, 160, 192, 224, 256, 320};
constexpr std::array<int, 15> kBitRatesV2 = {0,  8,  16, 24,  32,  40,  48, 56,
                                             64, 80, 96, 112, 128, 144, 160};

// An information frame's fields follow its tag and flags word, each only when its
// flag is set: frames, bytes, a seek table of 100 entries.
constexpr std::uint32_t kFramesFlag = 1, kBytesFlag = 2, kTocFlag = 4;
constexpr std::size_t kTocEntries = 100;

struct FrameHeader {
    std::size_t size = 0;
    int sampleRate = 0;
    int samplesPerFrame = 0;
    std::size_t sideInfoEnd = 0;  // where the frame's audio data (or a tag) begins
};

// The layer III frame header at `at`; nothing when there is none.
std::optional<FrameHeader> ReadHeader(std::string_view bytes, std::size_t at) {
    // Needs all four header bytes and an 11-bit sync of ones. The check below rejects the reserved
    // version, layers other than III, free-format and invalid bit-rate indexes, and the reserved
    // rate, so the tables are only indexed with valid values.
    if (at + 4 > bytes.size()) return std::nullopt;
    const auto b = [&](std::size_t i) { return static_cast<unsigned char>(bytes[at + i]); };
    if (b(0) != 0xFF || (b(1) & 0xE0) != 0xE0) return std::nullopt;
    const int version = (b(1) >> 3) & 3;  // 0: 2.5, 2: 2, 3: 1
    const int layer = (b(1) >> 1) & 3;    // 1: layer III
    const int bitRateIndex = b(2) >> 4;
    const int rateIndex = (b(2) >> 2) & 3;
    if (version == 1 || layer != 1 || bitRateIndex == 0 || bitRateIndex == 15 || rateIndex == 3)
        return std::nullopt;
    const bool mpeg1 = version == 3;
    const bool mono = (b(3) >> 6) == 3;
    static constexpr int kRates[] = {44100, 48000, 32000};
    FrameHeader header;
    // MPEG-2 halves and MPEG-2.5 quarters the MPEG-1 rates, so index 0 gives 22050 and 11025
    // respectively.
    header.sampleRate = kRates[rateIndex] / (mpeg1 ? 1 : version == 2 ? 2 : 4);
    header.samplesPerFrame = mpeg1 ? 1152 : 576;
    const int bitRate = (mpeg1 ? kBitRatesV1 : kBitRatesV2)[bitRateIndex] * 1000;
    // Frame length in bytes, plus the padding bit. For MPEG-1 at 128 kbit/s and 44100 Hz: 144 *
    // 128000 / 44100 = 417, or 418 when padded.
    header.size = std::size_t((mpeg1 ? 144 : 72) * bitRate / header.sampleRate + ((b(2) >> 1) & 1));
    // Four header bytes plus the side information: 17 or 32 bytes for MPEG-1 mono or other modes,
    // 9 or 17 for MPEG-2 and 2.5.
    header.sideInfoEnd = 4 + (mpeg1 ? (mono ? 17 : 32) : (mono ? 9 : 17));
    return header;
}

std::uint32_t ReadBigEndian(std::string_view bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i)
        value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

void WriteBigEndian(std::string& bytes, std::size_t at, std::uint64_t value) {
    // Values beyond 32 bits are written as UINT32_MAX instead of wrapping.
    const auto clamped = static_cast<std::uint32_t>(std::min<std::uint64_t>(value, UINT32_MAX));
    for (std::size_t i = 0; i < 4; ++i) bytes[at + i] = char(clamped >> (24 - 8 * i) & 0xFF);
}

// Where an information frame's fields end; nothing when they do not fit in the frame.
std::optional<std::size_t> InfoFieldsEnd(std::string_view frame, std::size_t tagAt) {
    // Tag and flags take 8 bytes; flags 7 add 4 + 4 + 100, so the fields end at tagAt + 116.
    if (tagAt + 8 > frame.size()) return std::nullopt;
    const std::uint32_t flags = ReadBigEndian(frame, tagAt + 4);
    std::size_t end = tagAt + 8;
    if (flags & kFramesFlag) end += 4;
    if (flags & kBytesFlag) end += 4;
    if (flags & kTocFlag) end += kTocEntries;
    if (end > frame.size()) return std::nullopt;
    return end;
}

}  // namespace

std::optional<ClipFrames> ReadClipFrames(std::string clip) {
    std::size_t at = 0;
    // An ID3v2 tag: "ID3", version, flags, then its size in four 7-bit bytes.
    if (clip.size() >= 10 && clip.compare(0, 3, "ID3") == 0) {
        std::size_t tagSize = 0;
        // Each size byte carries 7 bits: bytes 00 00 02 01 give 2 * 128 + 1 = 257, and frames are
        // then sought from offset 267.
        for (std::size_t i = 6; i < 10; ++i) tagSize = tagSize << 7 | (clip[i] & 0x7F);
        at = 10 + tagSize;
    }
    ClipFrames frames;
    bool first = true;
    // The walk stops at the first position without a valid header, or at a frame running past the
    // end, so trailing bytes never enter the audio.
    for (std::optional<FrameHeader> header; (header = ReadHeader(clip, at));) {
        if (at + header->size > clip.size()) break;
        // One stream can be timed by only one rate, so a clip whose frames change rate is refused.
        if (frames.sampleRate != 0 && header->sampleRate != frames.sampleRate) return std::nullopt;
        frames.sampleRate = header->sampleRate;
        frames.samplesPerFrame = header->samplesPerFrame;
        const std::string_view frame = std::string_view(clip).substr(at, header->size);
        const std::string_view tag = frame.substr(std::min(header->sideInfoEnd, frame.size()), 4);
        // Only the very first frame can be the information frame, and only when its declared
        // fields fit inside it; otherwise it is kept as audio.
        if (first && (tag == "Xing" || tag == "Info") &&
            InfoFieldsEnd(frame, header->sideInfoEnd)) {
            frames.infoFrame = frame;
            frames.infoTagAt = header->sideInfoEnd;
        } else {
            // Starts are offsets into the joined audio, so frameStarts[0] is always 0.
            frames.frameStarts.push_back(frames.audio.size());
            frames.audio += frame;
        }
        first = false;
        at += header->size;
    }
    // A clip without audio frames gives nothing, which guarantees a non-zero frame count and audio
    // size to the division and modulo below.
    if (frames.frameStarts.empty()) return std::nullopt;
    frames.bytes = std::move(clip);
    return frames;
}

ChapterStream ChapterStream::AsIs(std::shared_ptr<const ClipFrames> clip) {
    ChapterStream stream(std::move(clip));
    stream.asIs = true;
    // The count leaves out any information frame, so Seconds covers audio frames only.
    stream.frames = stream.clip->frameStarts.size();
    stream.size = stream.clip->bytes.size();
    return stream;
}

ChapterStream ChapterStream::Repeated(std::shared_ptr<const ClipFrames> clip, int seconds) {
    ChapterStream stream(std::move(clip));
    const ClipFrames& source = *stream.clip;
    // Frames per pass through the audio. The count below rounds up to whole frames, with at least
    // one: 60 s at 44100 Hz and 1152 samples gives 2646000 / 1152 = 2296.9, so 2297 frames.
    // Negative seconds give one frame.
    const std::uint64_t perLoop = source.frameStarts.size();
    // Whole frames, enough to last the chapter.
    stream.frames = std::max<std::uint64_t>(
        1, (std::uint64_t(std::max(seconds, 0)) * source.sampleRate + source.samplesPerFrame - 1) /
               source.samplesPerFrame);
    // Whole passes times the audio size, plus the frame's start within its pass. With 50 frames
    // per pass, frame 120 lies at two passes plus frameStarts[20]. A whole number of passes maps
    // to exactly their total length.
    const auto audioOffset = [&](std::uint64_t frame) {
        return frame / perLoop * source.audio.size() + source.frameStarts[frame % perLoop];
    };
    // A copy, so rewriting it leaves the shared clip untouched; with no information frame, the
    // stream is just looped audio.
    stream.head = source.infoFrame;
    stream.size = stream.head.size() + audioOffset(stream.frames);
    if (stream.head.empty()) return stream;

    // The information frame announces this stream, not the clip: its frame count
    // (counting itself when the clip's did), its size and a seek table over it.
    const std::size_t tagAt = source.infoTagAt;
    const std::uint32_t flags = ReadBigEndian(stream.head, tagAt + 4);
    std::size_t field = tagAt + 8;
    if (flags & kFramesFlag) {
        const std::uint32_t clipCount = ReadBigEndian(stream.head, field);
        // A clip count above the audio frame count means the clip counted its information frame
        // too, so the new count adds one for it.
        const std::uint64_t self = clipCount > perLoop ? 1 : 0;
        WriteBigEndian(stream.head, field, stream.frames + self);
        field += 4;
    }
    if (flags & kBytesFlag) {
        // The whole stream size, head included.
        WriteBigEndian(stream.head, field, stream.size);
        field += 4;
    }
    if (flags & kTocFlag) {
        for (std::size_t i = 0; i < kTocEntries; ++i) {
            // Entry i is where the frame i percent of the way through starts, as a share of 256 of
            // the stream size. A midpoint frame starting at 40 % of the bytes gives entry 50 the
            // value 102.
            const std::uint64_t at =
                stream.head.size() + audioOffset(stream.frames * i / kTocEntries);
            stream.head[field + i] = char(std::min<std::uint64_t>(255, at * 256 / stream.size));
        }
    }
    return stream;
}

double ChapterStream::Seconds() const {
    // 2297 frames of 1152 samples at 44100 Hz give about 60.003 s.
    return double(frames) * clip->samplesPerFrame / clip->sampleRate;
}

void ChapterStream::Read(std::uint64_t offset, std::uint64_t count, std::string& out) const {
    // Nothing is appended at or past the end. The range is clipped to size, so a zero count
    // appends nothing.
    if (offset >= size) return;
    const std::uint64_t end = offset + std::min(count, size - offset);
    if (asIs) {
        out.append(clip->bytes, offset, end - offset);
        return;
    }
    while (offset < end) {
        if (offset < head.size()) {
            // A range starting in the head first takes what is left of the head, then continues
            // into the audio.
            const std::uint64_t part = std::min<std::uint64_t>(end, head.size()) - offset;
            out.append(head, offset, part);
            offset += part;
            continue;
        }
        const std::string& audio = clip->audio;
        // Positions wrap at the audio length. With a 417-byte head and 1000 bytes of audio, offset
        // 2500 maps to 83, and at most 917 bytes come from that pass.
        const std::uint64_t within = (offset - head.size()) % audio.size();
        const std::uint64_t part = std::min<std::uint64_t>(end - offset, audio.size() - within);
        out.append(audio, within, part);
        offset += part;
    }
}

}  // namespace demo_site
