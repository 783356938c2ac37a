#pragma once

// MemoryStream: encoded picture bytes in a movable global block, lent to the picture
// decoder as a stream over that block. The block and the stream live until Release,
// so a decoded picture can read its bytes again for as long as it exists.
//
// Clone copies the three fields: the copy refers to the same block and stream. One of
// the two must Forget them before the other is released, so that each block and
// stream is released exactly once. User-interface thread only.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/gfx/global_memory.h"

class MemoryStream {
public:
    MemoryStream() = default;
    // Runs Destroy.
    ~MemoryStream();
    MemoryStream(const MemoryStream&) = delete;
    MemoryStream& operator=(const MemoryStream&) = delete;

    // ---- Operations, in the order of the class's operation table ----

    // As Release; run when the owner frees the object.
    void Destroy();
    // A new object with the same three fields (see above).
    std::unique_ptr<MemoryStream> Clone() const;
    // Release, then a zero-filled block of `size` bytes (the byte count of `bytes` when
    // not given) holding the bytes, and a stream over it that does not free the block.
    // Returns the stream; nullptr when no block could be had.
    gfx::IStream* LoadBytes(const std::string& bytes, std::optional<std::int32_t> size = {});
    // Releases the stream and frees the block when there is a stream.
    void Release();
    std::int32_t GetSize() const;
    gfx::IStream* GetStream() const;
    gfx::HGLOBAL GetMemory() const;
    // Release, then take over `stream` and the block under it; 1 when a block was found.
    std::int32_t AttachStream(gfx::IStream* stream);
    // A copy of the whole block; empty when there is none.
    std::string GetBytes();
    // Drops the block and the stream without releasing them.
    void Forget();

    // ---- Fields, in order ----

    gfx::HGLOBAL memory = nullptr;  // 0 = empty
    void* lockedData = nullptr;     // the block's address while it is locked for a copy
    gfx::IStream* stream = nullptr; // over `memory`, without delete-on-release
};
