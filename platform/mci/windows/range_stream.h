#pragma once

// A stream's bytes over HTTP, as the COM stream Media Foundation reads: every read
// that leaves the block in hand fetches the block it needs with a Range request
// through platform/net, so the stream has the time-outs, the low-speed limit, the
// cancel (net::CancelTransfers), the cookies and the failure kinds of every other
// request of the program. Included by backend sources only.

#include <cstdint>
#include <mutex>
#include <string>

#include "platform/bridge/media_foundation_api.h"
#include "platform/mci/windows/com_ref.h"
#include "platform/net/internet.h"

namespace mci {

class RangeStream final : public IStream {
public:
    // Bytes asked for by one request: one block is in hand at a time. At the
    // catalogue's 32 to 64 kbit/s a block lasts 8 to 16 s of sound.
    static constexpr std::uint32_t kBlockBytes = 64 * 1024;
    // A stream announced larger than this is refused: no chapter comes near it, and a
    // hostile length would have the decoder scan for ever.
    static constexpr std::uint64_t kMaxStreamBytes = std::uint64_t{1} << 31;

    // Connects to an http or https address (escaped) and fetches its first block,
    // which gives the stream's size. Null with `reason` set ("unplayable: ..." or
    // "lost: ...", as StreamDevice::Status's error) when that fails.
    static ComRef<RangeStream> Open(const std::string& uri, std::string& reason);

    // Why a read failed, once one has: empty until then. Reads fail from then on.
    std::string Failure() const;
    // Reads fail from now on without asking the network (the device is going).
    void Abandon();
    std::uint64_t Size() const { return size; }
    int Requests() const;

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;
    // ISequentialStream, IStream: read-only, seekable.
    HRESULT STDMETHODCALLTYPE Read(void* buffer, ULONG length, ULONG* read) override;
    HRESULT STDMETHODCALLTYPE Write(const void*, ULONG, ULONG*) override;
    HRESULT STDMETHODCALLTYPE Seek(LARGE_INTEGER move, DWORD origin,
                                   ULARGE_INTEGER* newPosition) override;
    HRESULT STDMETHODCALLTYPE SetSize(ULARGE_INTEGER) override;
    HRESULT STDMETHODCALLTYPE CopyTo(IStream*, ULARGE_INTEGER, ULARGE_INTEGER*,
                                     ULARGE_INTEGER*) override;
    HRESULT STDMETHODCALLTYPE Commit(DWORD) override;
    HRESULT STDMETHODCALLTYPE Revert() override;
    HRESULT STDMETHODCALLTYPE LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override;
    HRESULT STDMETHODCALLTYPE UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override;
    HRESULT STDMETHODCALLTYPE Stat(STATSTG* stat, DWORD flags) override;
    HRESULT STDMETHODCALLTYPE Clone(IStream**) override;

private:
    RangeStream() = default;
    ~RangeStream() = default;
    // Fetches the block from `at`; false with the failure recorded.
    bool Fetch(std::uint64_t at);
    void SetFailure(std::string reason);

    LONG references = 1;

    // Set by Open, read-only after.
    bool secure = false;
    std::string host;
    std::uint16_t port = 0;
    std::string path;
    net::InternetHandle internet;
    net::InternetHandle connection;
    std::uint64_t size = 0;

    // Guards the read position and the block in hand. Reads come from Media
    // Foundation's work queue; held across a fetch, so a read waits for the one
    // before it.
    std::mutex readLock;
    std::uint64_t position = 0;
    std::uint64_t blockStart = 0;
    std::string block;

    // Guards the fields below, held briefly: the device's commands read them while a
    // fetch is under way.
    mutable std::mutex stateLock;
    std::string failure;
    bool abandoned = false;
    int requests = 0;
};

}  // namespace mci
