/*
 * Keeps global memory blocks as heap records holding a byte vector and a lock count, and offers a
 * reference-counted read-only stream over one block. CreateStreamOnHGlobal makes the stream, and
 * an empty block when handed none. GetHGlobalFromStream gives the block back. The stream frees its
 * block on its last Release only when made with delete-on-release.
 */
#include "platform/gfx/global_memory.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>
#include <vector>

namespace gfx {

struct GlobalBlock {
    std::vector<std::uint8_t> bytes;
    int lockCount = 0;
};

HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes) {
    // Allocation failure of the record or of its bytes returns nullptr instead of throwing.
    auto* block = new (std::nothrow) GlobalBlock;
    if (!block) return nullptr;
    try {
        // A vector is always zero-filled; GMEM_ZEROINIT costs nothing extra.
        (void)flags;
        block->bytes.resize(bytes);
    } catch (const std::bad_alloc&) {
        delete block;
        return nullptr;
    }
    return block;
}

void* GlobalLock(HGLOBAL block) {
    if (!block) return nullptr;
    // The count is only tracked; freeing a block does not look at it.
    ++block->lockCount;
    // A block of 0 bytes still locks to a non-null address.
    return block->bytes.empty() ? static_cast<void*>(block) : block->bytes.data();
}

BOOL GlobalUnlock(HGLOBAL block) {
    // Unlocking a block that is not locked returns 0 and changes nothing.
    if (!block || block->lockCount == 0) return 0;
    --block->lockCount;
    return block->lockCount > 0;
}

SIZE_T GlobalSize(HGLOBAL block) { return block ? block->bytes.size() : 0; }

// Deleting nullptr does nothing, so this always returns nullptr.
HGLOBAL GlobalFree(HGLOBAL block) {
    delete block;
    return nullptr;
}

namespace {

class GlobalStream final : public IStream {
public:
    GlobalStream(HGLOBAL block, bool deleteOnRelease)
        : block(block), deleteOnRelease(deleteOnRelease) {}

    ULONG AddRef() override { return ++references; }

    ULONG Release() override {
        const ULONG left = --references;
        if (left == 0) {
            if (deleteOnRelease) GlobalFree(block);
            delete this;
        }
        return left;
    }

    // A position past the end is clamped: with 10 bytes, position 8 and a count of 5, two bytes
    // are copied and the position becomes 10; reading again gives 0 bytes and still S_OK.
    HRESULT Read(void* buffer, ULONG count, ULONG* read) override {
        const std::size_t size = block->bytes.size();
        const std::size_t start = std::min<std::uint64_t>(position, size);
        const std::size_t n = std::min<std::size_t>(count, size - start);
        if (n > 0) std::memcpy(buffer, block->bytes.data() + start, n);
        position = start + n;
        if (read) *read = static_cast<ULONG>(n);
        return S_OK;
    }

    // Any offset is accepted; Read clamps it later.
    HRESULT SeekFromStart(std::uint64_t offset) override {
        position = offset;
        return S_OK;
    }

    HGLOBAL Block() const { return block; }

private:
    // Private, so a stream can end only through Release.
    ~GlobalStream() = default;

    HGLOBAL block;
    bool deleteOnRelease;
    std::uint64_t position = 0;
    // Starts at 1, the reference CreateStreamOnHGlobal hands to its caller.
    std::atomic<ULONG> references{1};
};

}  // namespace

HRESULT CreateStreamOnHGlobal(HGLOBAL block, BOOL deleteOnRelease, IStream** stream) {
    if (!stream) return E_INVALIDARG;
    // A block made here is freed with the stream only when `deleteOnRelease` is set.
    if (!block) {
        block = GlobalAlloc(GHND, 0);
        if (!block) return E_OUTOFMEMORY;
    }
    *stream = new GlobalStream(block, deleteOnRelease != 0);
    return S_OK;
}

HRESULT GetHGlobalFromStream(IStream* stream, HGLOBAL* block) {
    // A stream of any other IStream class yields E_INVALIDARG.
    auto* global = dynamic_cast<GlobalStream*>(stream);
    if (!global || !block) return E_INVALIDARG;
    *block = global->Block();
    return S_OK;
}

}  // namespace gfx
