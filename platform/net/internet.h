#pragma once

// The HTTP client services the program calls, in the shape it calls them: an
// Internet handle (agent, access type, proxy), a connection (host, port), a request
// (verb, path, version, flags) that is sent with a header block and a body, then
// read in pieces, with its raw response headers. Backed by libcurl.
//
// What the program takes for granted from the platform holds here too:
//  - the header block goes out as given: no Accept, Expect, Content-Type or other
//    header of the client's own is added; the User-Agent is the handle's agent
//    unless the block carries one; Host, and Content-Length for a body, frame the
//    request;
//  - redirects are followed, only to http and https addresses, unless
//    INTERNET_FLAG_NO_AUTO_REDIRECT is given; a redirect that is not followed is
//    the response;
//  - without INTERNET_FLAG_NO_COOKIES a process-wide in-memory cookie store keeps
//    what sites set and sends it back to them;
//  - connecting and waiting for data time out, a whole request has a deadline and
//    data that has started to flow must keep a minimum speed (Limits below), so a
//    site that accepts and never answers, or drip-feeds its answer, cannot hold
//    the caller for ever;
//  - CancelTransfers ends, from any thread, every request in progress;
//  - a request that breaks one of those limits or is cancelled fails, and reads as
//    a failed read with no data: part of a page is no page;
//  - a body larger than Limits::bodyCap is abandoned and reads as a failed read
//    with no data;
//  - so is a response whose header or trailer lines pass kMaxHeaderBytes or
//    kMaxHeaderLines: the transfer ends the moment the bound is passed.

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

namespace net {

// An open Internet, connection or request handle; null is no handle.
struct InternetObject;
using HINTERNET = InternetObject*;

// Access types of InternetOpenA.
constexpr std::uint32_t INTERNET_OPEN_TYPE_DIRECT = 1;
constexpr std::uint32_t INTERNET_OPEN_TYPE_PROXY = 3;

// Service of InternetConnectA.
constexpr std::uint32_t INTERNET_SERVICE_HTTP = 3;
constexpr std::uint16_t INTERNET_DEFAULT_HTTP_PORT = 80;
constexpr std::uint16_t INTERNET_DEFAULT_HTTPS_PORT = 443;

// Request flags of HttpOpenRequestA.
constexpr std::uint32_t INTERNET_FLAG_RELOAD = 0x80000000;
constexpr std::uint32_t INTERNET_FLAG_NEED_FILE = 0x00000010;
constexpr std::uint32_t INTERNET_FLAG_NO_COOKIES = 0x00080000;
constexpr std::uint32_t INTERNET_FLAG_NO_AUTO_REDIRECT = 0x00200000;
constexpr std::uint32_t INTERNET_FLAG_SECURE = 0x00800000;
constexpr std::uint32_t INTERNET_FLAG_IGNORE_REDIRECT_TO_HTTPS = 0x00004000;

// Info level of HttpQueryInfoA: the status line and header lines of the final
// response, each ended by CR LF, then an empty line.
constexpr std::uint32_t HTTP_QUERY_RAW_HEADERS_CRLF = 22;

// Time-outs and the body cap of every transfer, process-wide. Tests shorten them.
struct Limits {
    std::chrono::milliseconds connectTimeout;
    // Longest wait for the next data once connected (the response, or more body).
    std::chrono::milliseconds receiveTimeout;
    // Largest body kept, in bytes; well above any catalogue page or cover.
    std::size_t bodyCap;
    // Longest a whole request may take, connecting and redirects included; a request
    // may ask for less (InternetSetDeadline).
    std::chrono::milliseconds totalDeadline{std::chrono::seconds(60)};
    // Once the first bytes of a response have arrived, fewer than lowSpeedBytes
    // within lowSpeedWindow fails the request: a response drip-fed byte by byte
    // never reaches the idle time-out.
    std::size_t lowSpeedBytes = 1024;
    std::chrono::milliseconds lowSpeedWindow{std::chrono::seconds(10)};
};

// Bounds on what a response sends besides its body, for each address a request asks (a
// redirect followed starts over): the status line and header lines of every response
// (an interim 100 among them) and the trailer lines after a chunked body, counted
// together with their line ends. A catalogue page or cover comes with a few dozen
// lines and a few KB; the program reads no more than 5000 bytes of them.
inline constexpr std::size_t kMaxHeaderBytes = 64 * 1024;
inline constexpr std::size_t kMaxHeaderLines = 256;

constexpr Limits kDefaultLimits{std::chrono::seconds(60), std::chrono::seconds(30),
                                std::size_t{32} << 20};
void SetLimits(const Limits& limits);
Limits CurrentLimits();

HINTERNET InternetOpenA(std::string_view agent, std::uint32_t accessType,
                        std::string_view proxyName, std::string_view proxyBypass,
                        std::uint32_t flags);

HINTERNET InternetConnectA(HINTERNET internet, std::string_view serverName, std::uint16_t port,
                           std::string_view userName, std::string_view password,
                           std::uint32_t service, std::uint32_t flags, std::uintptr_t context);

// `acceptTypes` is not supported: Accept travels in the header block.
HINTERNET HttpOpenRequestA(HINTERNET connection, std::string_view verb, std::string_view objectName,
                           std::string_view version, std::string_view referrer, std::uint32_t flags,
                           std::uintptr_t context);

// A deadline for this request as a whole, shorter than Limits::totalDeadline (the
// shorter of the two holds). False for a handle that is no request.
bool InternetSetDeadline(HINTERNET request, std::chrono::milliseconds deadline);

// Bounds of this one request in place of the process-wide Limits::totalDeadline and
// Limits::bodyCap, longer or shorter (a chapter's download, which may take minutes and
// hundreds of megabytes). The connect, receive and low-speed limits still hold. False
// for a handle that is no request.
struct RequestBounds {
    std::chrono::milliseconds deadline;
    std::uint64_t bodyCap;
};
bool InternetSetRequestBounds(HINTERNET request, const RequestBounds& bounds);

// Where a request's body goes as it arrives, in place of being held for
// InternetReadFile (which then reads nothing): for a body too large to hold in
// memory. Called on the thread that sends the request. Restart comes before each
// response's body (a redirect's body is dropped that way); false from either ends the
// transfer as failed (RequestError::Other). Body bytes still count against the cap.
class BodySink {
  public:
    virtual ~BodySink() = default;
    virtual bool Restart() = 0;
    virtual bool Write(std::string_view piece) = 0;
};
bool InternetSetBodySink(HINTERNET request, std::shared_ptr<BodySink> sink);
// The body bytes of a sent request's last response, held or given to its sink; 0 for
// a handle that is no sent request.
std::uint64_t InternetBodyBytes(HINTERNET request);

// A flag of the caller's that ends this one request, as CancelTransfers ends them all,
// once set from any thread: for one download among the requests in progress. False for
// a handle that is no request.
bool InternetSetCancelFlag(HINTERNET request, std::shared_ptr<const std::atomic<bool>> flag);

// Ends every request in progress, from any thread, at once: each fails as if its
// connection had dropped. A request opened (HttpOpenRequestA) before the call and
// sent after it fails as well; requests opened later are not affected.
void CancelTransfers();

// Runs the exchange. `headers` holds header lines separated by CR LF. True when a
// complete response arrived. Safe to call on a worker thread while the handle's
// opener waits; it blocks until the exchange has ended.
bool HttpSendRequestA(HINTERNET request, std::string_view headers, std::string_view optional);

// Why a sent request failed, in the few kinds a listener can act on.
enum class RequestError {
    None,             // complete, or not sent yet
    Timeout,          // no answer in time, too slow, or past its deadline
    CannotConnect,    // refused or unreachable
    NameNotResolved,  // the host name is unknown
    ConnectionLost,   // the connection broke or closed before a whole answer
    Cancelled,        // CancelTransfers
    TooLarge,         // the body passed Limits::bodyCap, or the header and trailer
                      // lines kMaxHeaderBytes or kMaxHeaderLines
    Other,
};
RequestError InternetRequestError(HINTERNET request);

// Copies up to `bytesToRead` further bytes of the body. True with *bytesRead == 0
// at the end of a complete body; false (with whatever is left of a partial body
// first) when the transfer failed.
bool InternetReadFile(HINTERNET request, void* buffer, std::uint32_t bytesToRead,
                      std::uint32_t* bytesRead);

// Copies the requested information and a terminating zero into `buffer`; on entry
// *bufferLength is the buffer's size, on success it is the length without the
// zero. False when the buffer is too small (*bufferLength then holds the size
// needed) or there is no response.
bool HttpQueryInfoA(HINTERNET request, std::uint32_t infoLevel, char* buffer,
                    std::uint32_t* bufferLength);

// Closes any handle; false for a null one. Handles opened from it stay usable.
bool InternetCloseHandle(HINTERNET handle);

// Owns a handle and closes it when it goes.
struct InternetHandleCloser {
    void operator()(HINTERNET handle) const { InternetCloseHandle(handle); }
};
using InternetHandle = std::unique_ptr<InternetObject, InternetHandleCloser>;

}  // namespace net
