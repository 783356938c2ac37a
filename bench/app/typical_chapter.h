#pragma once

// What both program benches play: a typical chapter, encoded on the spot.

#include <string>

namespace bench {

// A whole file's bytes; empty when it cannot be read.
std::string ReadFile(const std::string& path);

// 60 s of a typical chapter's format (128 kbit/s MP3), encoded with GStreamer's MP3
// encoder into `folder`; its bytes, or empty when GStreamer could not make it.
std::string EncodeTypicalChapter(const std::string& folder);

}  // namespace bench
