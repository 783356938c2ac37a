// The encoded bytes of a picture and the stream the decoder reads them through.

#include "skin/memory_stream.h"

#include <algorithm>
#include <cstring>

// Destroy goes through Release, so the destructor frees a block and stream only while a stream is
// held; after Forget it frees nothing.
MemoryStream::~MemoryStream() { Destroy(); }

void MemoryStream::Destroy() { Release(); }

std::unique_ptr<MemoryStream> MemoryStream::Clone() const {
    auto copy = std::make_unique<MemoryStream>();
    copy->memory = memory;
    copy->lockedData = lockedData;
    copy->stream = stream;
    return copy;
}

gfx::IStream* MemoryStream::LoadBytes(const std::string& bytes, std::optional<std::int32_t> size) {
    // Whatever was held before is let go first, so the fields can be overwritten without losing
    // track of an old block.
    Release();
    const std::size_t blockSize =
        size ? static_cast<std::size_t>(std::max<std::int32_t>(*size, 0)) : bytes.size();
    memory = gfx::GlobalAlloc(gfx::GHND, blockSize);
    if (!memory) return nullptr;
    // On failure the block is freed at once and memory takes GlobalFree's result, which is null
    // when the free succeeds.
    if (gfx::CreateStreamOnHGlobal(memory, 0, &stream) != gfx::S_OK) {
        stream = nullptr;
        memory = gfx::GlobalFree(memory);
        return nullptr;
    }
    lockedData = gfx::GlobalLock(memory);
    // A given size smaller than the bytes cuts them; a larger one leaves zeros after them.
    std::memcpy(lockedData, bytes.data(), std::min(blockSize, bytes.size()));
    gfx::GlobalUnlock(memory);
    lockedData = nullptr;
    return stream;
}

void MemoryStream::Release() {
    // The stream decides: with no stream nothing is freed, even if memory is set.
    if (!stream) return;
    stream->Release();
    gfx::GlobalFree(memory);
    memory = nullptr;
    stream = nullptr;
}

std::int32_t MemoryStream::GetSize() const {
    return static_cast<std::int32_t>(gfx::GlobalSize(memory));
}

gfx::IStream* MemoryStream::GetStream() const { return stream; }

gfx::HGLOBAL MemoryStream::GetMemory() const { return memory; }

std::int32_t MemoryStream::AttachStream(gfx::IStream* newStream) {
    Release();
    gfx::HGLOBAL block = nullptr;
    // A stream not built on a global block gives 0 and leaves both fields empty, since Release has
    // already run.
    if (!newStream || gfx::GetHGlobalFromStream(newStream, &block) != gfx::S_OK || !block) {
        return 0;
    }
    stream = newStream;
    memory = block;
    return 1;
}

std::string MemoryStream::GetBytes() {
    if (!memory) return {};
    const std::size_t size = gfx::GlobalSize(memory);
    // The movable block is locked only for the copy of all GlobalSize bytes; lockedData is null
    // again afterwards.
    lockedData = gfx::GlobalLock(memory);
    std::string bytes(static_cast<const char*>(lockedData), size);
    gfx::GlobalUnlock(memory);
    lockedData = nullptr;
    return bytes;
}

void MemoryStream::Forget() {
    memory = nullptr;
    stream = nullptr;
}
