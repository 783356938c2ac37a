#pragma once

// Movable global memory blocks and the stream object that lends a block to the picture
// decoder. A block and its stream are separate owners: a stream made without
// delete-on-release leaves its block alive when its last reference goes.

#include <cstddef>
#include <cstdint>

#include "platform/gfx/gdi.h"

namespace gfx {

using SIZE_T = std::size_t;
using ULONG = std::uint32_t;
using HRESULT = std::int32_t;
using UINT = std::uint32_t;

constexpr HRESULT S_OK = 0;
constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057u);
constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000Eu);

constexpr UINT GMEM_MOVEABLE = 0x0002;
constexpr UINT GMEM_ZEROINIT = 0x0040;
constexpr UINT GHND = GMEM_MOVEABLE | GMEM_ZEROINIT;

struct GlobalBlock;
using HGLOBAL = GlobalBlock*;

// A block of `bytes` bytes (zero-filled with GMEM_ZEROINIT); nullptr when it cannot be
// had. A block of 0 bytes is a valid block.
HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes);
// The block's bytes until the matching GlobalUnlock; nullptr for no block.
void* GlobalLock(HGLOBAL block);
// False once the lock count is back at 0.
BOOL GlobalUnlock(HGLOBAL block);
SIZE_T GlobalSize(HGLOBAL block);
// nullptr on success, the block itself when it could not be freed.
HGLOBAL GlobalFree(HGLOBAL block);

// A reference-counted stream over one block, read from its start. Only the calls the
// picture code makes are offered.
class IStream {
public:
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;
    // Copies up to `count` bytes from the current position; `read` gets how many.
    virtual HRESULT Read(void* buffer, ULONG count, ULONG* read) = 0;
    // Moves the position to `offset` from the start.
    virtual HRESULT SeekFromStart(std::uint64_t offset) = 0;

protected:
    ~IStream() = default;
};

// A stream over `block` with one reference. With a null block a new empty block is
// made. With `deleteOnRelease` the stream frees the block when its last reference goes.
HRESULT CreateStreamOnHGlobal(HGLOBAL block, BOOL deleteOnRelease, IStream** stream);
// The block under a stream made by CreateStreamOnHGlobal.
HRESULT GetHGlobalFromStream(IStream* stream, HGLOBAL* block);

}  // namespace gfx
