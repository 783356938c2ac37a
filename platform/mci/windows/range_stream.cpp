/*
 * Gives Media Foundation an IStream over an http or https address by reading it in byte ranges.
 * Open splits the address, makes a connection and fetches the first block, which also fixes the
 * stream's total size. Read copies from the block it holds and fetches the block that starts at
 * the current position whenever the position leaves it; Seek only moves the position. readLock
 * orders Read, Seek and every Fetch; stateLock guards the failure reason, the abandoned flag and
 * the request count, so these can be read or set while a fetch waits on the network.
 */
#include "platform/mci/windows/range_stream.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstring>
#include <string_view>

namespace mci {

namespace {

// The agent the stream's requests name.
constexpr std::string_view kAgent = "Velmorandis";

// Reasons are short, printable ASCII: they reach a 128-byte reply.
constexpr std::size_t kReasonLength = 90;

// A read that fails stops the stream: Media Foundation passes this up to the source.
constexpr HRESULT kReadFailed = STG_E_READFAULT;

// Keeps at most kReasonLength characters and turns each one outside space to tilde into '?', so
// text taken from a server's status line can hold no control bytes.
std::string Printable(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (out.size() >= kReasonLength) break;
        out += (c >= 0x20 && c < 0x7F) ? c : '?';
    }
    return out;
}

// Words for a request that failed on the way, in the kinds the player sorts
// ("onnect" for a connection that could not be made, "stalled" for one that ran
// out of time).
std::string ReasonForError(net::RequestError error) {
    // Every network error gets a "lost:" reason, the kind that says trying again may help.
    switch (error) {
        case net::RequestError::Timeout: return "lost: stalled, no data in time";
        case net::RequestError::CannotConnect: return "lost: Could not connect to the server";
        case net::RequestError::NameNotResolved:
            return "lost: Could not connect: host name not found";
        case net::RequestError::ConnectionLost: return "lost: the connection broke off";
        case net::RequestError::Cancelled: return "lost: cancelled";
        case net::RequestError::TooLarge: return "lost: the answer was too large";
        case net::RequestError::None:
        // None, Other and any value the switch does not name fall to the general reason below.
        case net::RequestError::Other: break;
    }
    return "lost: the request failed";
}

// What SplitAddress fills in; port is the scheme's default unless the address names one.
struct Address {
    bool secure = false;
    std::string host;
    std::uint16_t port = 0;
    std::string path;
};

// Splits an escaped http or https address; false when it has no host or a bad port.
bool SplitAddress(std::string_view uri, Address& address) {
    std::size_t schemeEnd = uri.find("://");
    if (schemeEnd == std::string_view::npos) return false;
    std::string scheme(uri.substr(0, schemeEnd));
    std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (scheme != "http" && scheme != "https") return false;
    address.secure = scheme == "https";
    std::string_view rest = uri.substr(schemeEnd + 3);
    // The authority ends at the first '/', '?' or '#'; with none of them the path is "/".
    std::size_t pathStart = rest.find_first_of("/?#");
    std::string_view authority = rest.substr(0, pathStart);
    std::string_view path = pathStart == std::string_view::npos ? "/" : rest.substr(pathStart);
    path = path.substr(0, path.find('#'));
    // Anything up to the last '@' in the authority is dropped, so it never reaches the host name.
    if (std::size_t at = authority.rfind('@'); at != std::string_view::npos)
        authority = authority.substr(at + 1);
    address.port = address.secure ? net::INTERNET_DEFAULT_HTTPS_PORT : net::INTERNET_DEFAULT_HTTP_PORT;
    std::size_t colon = authority.rfind(':');
    // A colon counts as the port separator only when no ']' follows it, so the colons inside a
    // bracketed host such as "[::1]" are left alone; an empty port, as in "host:", keeps the
    // default.
    if (colon != std::string_view::npos && authority.find(']', colon) == std::string_view::npos) {
        std::string_view digits = authority.substr(colon + 1);
        unsigned port = 0;
        auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), port);
        // A port with anything but digits, or equal to 0, or above 65535, rejects the whole
        // address.
        if (!digits.empty() && (error != std::errc() || end != digits.data() + digits.size() ||
                                port == 0 || port > 65535)) {
            return false;
        }
        if (!digits.empty()) address.port = static_cast<std::uint16_t>(port);
        authority = authority.substr(0, colon);
    }
    if (authority.size() > 2 && authority.front() == '[' && authority.back() == ']')
        authority = authority.substr(1, authority.size() - 2);
    if (authority.empty()) return false;
    address.host = std::string(authority);
    address.path = path.empty() || path.front() != '/' ? "/" + std::string(path) : std::string(path);
    return true;
}

// The value of a header line of a raw response head, or empty.
std::string_view HeaderValue(std::string_view head, std::string_view name) {
    // The search starts at the first CRLF, so the status line is never matched as a header. The
    // last line, with no CRLF after it, runs to the end of the head, and lineEnd being npos then
    // ends the loop.
    std::size_t lineStart = head.find("\r\n");
    while (lineStart != std::string_view::npos) {
        lineStart += 2;
        std::size_t lineEnd = head.find("\r\n", lineStart);
        std::string_view line = head.substr(lineStart, lineEnd - lineStart);
        // The colon must follow the name at once; names are compared ignoring ASCII case, and
        // spaces and tabs around the value are trimmed.
        if (line.size() > name.size() && line[name.size()] == ':') {
            bool same = true;
            for (std::size_t i = 0; same && i < name.size(); ++i)
                same = std::tolower(static_cast<unsigned char>(line[i])) ==
                       std::tolower(static_cast<unsigned char>(name[i]));
            if (same) {
                std::string_view value = line.substr(name.size() + 1);
                while (!value.empty() && (value.front() == ' ' || value.front() == '\t'))
                    value.remove_prefix(1);
                while (!value.empty() && (value.back() == ' ' || value.back() == '\t'))
                    value.remove_suffix(1);
                return value;
            }
        }
        lineStart = lineEnd;
    }
    return {};
}

bool ParseNumber(std::string_view text, std::uint64_t& number) {
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    // Empty text, anything after the digits, or a number too large for 64 bits all fail.
    return error == std::errc() && end == text.data() + text.size() && !text.empty();
}

// "bytes <first>-<last>/<total>": the first byte and the total; false for anything
// else (an unknown total among them).
bool ParseContentRange(std::string_view value, std::uint64_t& first, std::uint64_t& total) {
    constexpr std::string_view kUnit = "bytes ";
    if (value.substr(0, kUnit.size()) != kUnit) return false;
    value.remove_prefix(kUnit.size());
    std::size_t dash = value.find('-');
    std::size_t slash = value.find('/');
    if (dash == std::string_view::npos || slash == std::string_view::npos || dash > slash)
        return false;
    std::uint64_t last = 0;
    return ParseNumber(value.substr(0, dash), first) &&
           ParseNumber(value.substr(dash + 1, slash - dash - 1), last) &&
           ParseNumber(value.substr(slash + 1), total) && first <= last && last < total;
}

}  // namespace

// An address that cannot be split, or a connection that cannot be made, gives an "unplayable:"
// reason; otherwise the reason is the one the first fetch recorded.
ComRef<RangeStream> RangeStream::Open(const std::string& uri, std::string& reason) {
    Address address;
    if (!SplitAddress(uri, address)) {
        reason = "unplayable: cannot open the address";
        return {};
    }
    ComRef<RangeStream> stream(new RangeStream);
    stream->secure = address.secure;
    stream->host = address.host;
    stream->port = address.port;
    stream->path = address.path;
    stream->internet.reset(net::InternetOpenA(kAgent, net::INTERNET_OPEN_TYPE_DIRECT, "", "", 0));
    if (stream->internet) {
        stream->connection.reset(net::InternetConnectA(stream->internet.get(), stream->host,
                                                       stream->port, "", "",
                                                       net::INTERNET_SERVICE_HTTP, 0, 0));
    }
    if (!stream->connection) {
        reason = "unplayable: cannot open the address";
        return {};
    }
    // Fetch expects readLock to be held; this first block also sets size, which every later block
    // must match.
    std::lock_guard reading(stream->readLock);
    if (!stream->Fetch(0)) {
        reason = stream->Failure();
        return {};
    }
    return stream;
}

// Only the first reason is kept, so a later failure cannot hide the one that stopped the stream.
void RangeStream::SetFailure(std::string reason) {
    std::lock_guard guard(stateLock);
    if (failure.empty()) failure = std::move(reason);
}

std::string RangeStream::Failure() const {
    std::lock_guard guard(stateLock);
    return failure;
}

// Makes every later Fetch fail without sending a request; it takes only stateLock, so it does not
// wait behind a read that is on the network.
void RangeStream::Abandon() {
    std::lock_guard guard(stateLock);
    abandoned = true;
}

// Counts fetches that were started, whether or not they went on to succeed.
int RangeStream::Requests() const {
    std::lock_guard guard(stateLock);
    return requests;
}

// Called with readLock held.
bool RangeStream::Fetch(std::uint64_t at) {
    {
        std::lock_guard guard(stateLock);
        // Once abandoned or failed, the stream stays failed: no further request is counted or
        // sent.
        if (abandoned || !failure.empty()) return false;
        ++requests;
    }
    std::uint32_t flags = net::INTERNET_FLAG_RELOAD;
    if (secure) flags |= net::INTERNET_FLAG_SECURE;
    net::InternetHandle request(
        net::HttpOpenRequestA(connection.get(), "GET", path, "HTTP/1.1", "", flags, 0));
    if (!request) {
        SetFailure("lost: the request failed");
        return false;
    }
    // Both ends of the range are inclusive: a fetch at 0 asks for bytes 0 through kBlockBytes - 1.
    const std::string range = "Range: bytes=" + std::to_string(at) + "-" +
                              std::to_string(at + kBlockBytes - 1) + "\r\n";
    if (!net::HttpSendRequestA(request.get(), range, "")) {
        SetFailure(ReasonForError(net::InternetRequestError(request.get())));
        return false;
    }
    // The head is bounded by the request's own limits; the buffer takes the largest.
    std::string headBuffer(net::kMaxHeaderBytes + 1, '\0');
    std::uint32_t headLength = static_cast<std::uint32_t>(headBuffer.size());
    if (!net::HttpQueryInfoA(request.get(), net::HTTP_QUERY_RAW_HEADERS_CRLF, headBuffer.data(),
                             &headLength)) {
        SetFailure("lost: no answer");
        return false;
    }
    const std::string_view head(headBuffer.data(), headLength);
    // "HTTP/1.1 206 Partial Content": the code and its words.
    std::size_t codeStart = head.find(' ');
    std::uint64_t status = 0;
    // From "HTTP/1.1 206 Partial Content" the first space is at index 8, which gives the code
    // "206"; the code must be exactly three digits.
    if (codeStart == std::string_view::npos ||
        !ParseNumber(head.substr(codeStart + 1, 3), status)) {
        SetFailure("lost: not an HTTP answer");
        return false;
    }
    // Runs from the code to the end of the first line, as in "206 Partial Content".
    std::string_view statusWords = head.substr(codeStart + 1, head.find("\r\n") - codeStart - 1);
    // An empty block placed at `at` makes Read stop short there instead of failing.
    if (status == 416) {
        // Past the end: nothing more to read.
        blockStart = at;
        block.clear();
        return true;
    }
    if (status != 200 && status != 206) {
        // Not there or not for us: asking again cannot help. Other answers (a busy
        // server) may pass.
        const bool never = status == 401 || status == 403 || status == 404 || status == 410;
        // Drops the code and its space: "404 Not Found" gives "unplayable: Not Found", and "503
        // Service Unavailable" gives "lost: Service Unavailable".
        std::string words(statusWords.size() > 4 ? statusWords.substr(4) : statusWords);
        SetFailure(std::string(never ? "unplayable: " : "lost: ") +
                   Printable(words.empty() ? "HTTP " + std::to_string(status) : words));
        return false;
    }
    std::string body;
    char piece[16 * 1024];
    // The whole body is read before anything is kept, so an error partway through leaves the held
    // block as it was.
    for (;;) {
        std::uint32_t got = 0;
        if (!net::InternetReadFile(request.get(), piece, sizeof piece, &got)) {
            SetFailure(ReasonForError(net::InternetRequestError(request.get())));
            return false;
        }
        if (got == 0) break;
        body.append(piece, got);
    }
    std::uint64_t first = 0, total = 0;
    if (status == 206) {
        // A partial answer has to start at the byte asked for and name a known total, or the block
        // could not be placed in the stream.
        if (!ParseContentRange(HeaderValue(head, "Content-Range"), first, total) || first != at) {
            SetFailure("lost: the server sent another part");
            return false;
        }
    } else {
        // The whole stream, whatever was asked (a server without ranges): kept whole,
        // within the body cap of every request.
        first = 0;
        total = body.size();
    }
    if (total > kMaxStreamBytes) {
        SetFailure("unplayable: the stream is too large");
        return false;
    }
    // size stays 0 until a block with a nonzero total is kept; after that a different total means
    // the resource changed between requests.
    if (size != 0 && total != size) {
        SetFailure("lost: the stream changed on the server");
        return false;
    }
    // Only a fetch that passed every check replaces the block, so any failure leaves the previous
    // block in place.
    size = total;
    blockStart = first;
    block = std::move(body);
    return true;
}

// Answers for IStream and the two interfaces it is built on, and adds a reference for each pointer
// it hands out.
HRESULT RangeStream::QueryInterface(REFIID iid, void** out) {
    if (!out) return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IStream || iid == IID_ISequentialStream) {
        *out = static_cast<IStream*>(this);
        AddRef();
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}

ULONG RangeStream::AddRef() { return static_cast<ULONG>(InterlockedIncrement(&references)); }

// The count changes atomically, so references can be dropped from any thread; the last one to go
// deletes the object.
ULONG RangeStream::Release() {
    LONG left = InterlockedDecrement(&references);
    if (left == 0) delete this;
    return static_cast<ULONG>(left);
}

HRESULT RangeStream::Read(void* buffer, ULONG length, ULONG* read) {
    std::lock_guard reading(readLock);
    ULONG done = 0;
    // Copies until the buffer is full or the position reaches size; a position outside the held
    // block fetches the block that starts there.
    while (done < length && position < size) {
        if (position < blockStart || position >= blockStart + block.size()) {
            if (!Fetch(position)) {
                if (read) *read = 0;
                return kReadFailed;
            }
            // A server that answers a range inside the stream with nothing.
            if (block.empty()) break;
        }
        // With blockStart 0, a block of 100 bytes, position 90 and 30 bytes wanted, 10 bytes are
        // copied here and the next pass fetches from 100.
        const std::uint64_t offset = position - blockStart;
        const ULONG take =
            static_cast<ULONG>(std::min<std::uint64_t>(length - done, block.size() - offset));
        std::memcpy(static_cast<char*>(buffer) + done, block.data() + offset, take);
        done += take;
        position += take;
    }
    if (read) *read = done;
    // S_FALSE tells the caller fewer bytes came than it asked for, which is how the end of the
    // stream shows.
    return done == length ? S_OK : S_FALSE;
}

// The stream is read-only, so writing is refused.
HRESULT RangeStream::Write(const void*, ULONG, ULONG*) { return STG_E_ACCESSDENIED; }

// Only moves the position and sends no request; the block at the new place is fetched by the next
// Read.
HRESULT RangeStream::Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* newPosition) {
    std::lock_guard reading(readLock);
    LONGLONG base = 0;
    switch (origin) {
        case STREAM_SEEK_SET: base = 0; break;
        case STREAM_SEEK_CUR: base = static_cast<LONGLONG>(position); break;
        case STREAM_SEEK_END: base = static_cast<LONGLONG>(size); break;
        default: return STG_E_INVALIDFUNCTION;
    }
    const LONGLONG to = base + move.QuadPart;
    // A place before the start fails; a place past the end is kept, and a Read there returns
    // S_FALSE with nothing read.
    if (to < 0) return STG_E_INVALIDFUNCTION;
    position = static_cast<std::uint64_t>(to);
    if (newPosition) newPosition->QuadPart = position;
    return S_OK;
}

// Resizing is refused for the same reason as writing.
HRESULT RangeStream::SetSize(ULARGE_INTEGER) { return STG_E_ACCESSDENIED; }
HRESULT RangeStream::CopyTo(IStream*, ULARGE_INTEGER, ULARGE_INTEGER*, ULARGE_INTEGER*) {
    return E_NOTIMPL;
}
// Nothing is ever written, so a commit has nothing to do and succeeds.
HRESULT RangeStream::Commit(DWORD) { return S_OK; }
HRESULT RangeStream::Revert() { return E_NOTIMPL; }
HRESULT RangeStream::LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) {
    return STG_E_INVALIDFUNCTION;
}
HRESULT RangeStream::UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) {
    return STG_E_INVALIDFUNCTION;
}

// Gives only the type, read-only access and the total size fixed by the first block; every other
// field is zeroed.
HRESULT RangeStream::Stat(STATSTG* stat, DWORD) {
    if (!stat) return STG_E_INVALIDPOINTER;
    std::memset(stat, 0, sizeof *stat);
    stat->type = STGTY_STREAM;
    stat->cbSize.QuadPart = size;
    stat->grfMode = STGM_READ;
    return S_OK;
}

HRESULT RangeStream::Clone(IStream**) { return E_NOTIMPL; }

}  // namespace mci
