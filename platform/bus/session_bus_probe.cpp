/*
 * Decides whether the session bus answers before the bus library is let near it. SessionBusAddress
 * finds the address, ProbeBus splits it into entries, LocalSocketOf picks each entry's unix socket
 * name, and Ask connects without blocking and performs the opening authentication exchange. All
 * entries share one deadline, fixed when ProbeBus starts. SocketHolder closes each attempt's
 * socket on every return path. Only unix path and abstract sockets are spoken, and other
 * transports make the result Unknown unless a local socket decides first.
 */
#include "platform/bus/session_bus_probe.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string_view>
#include <vector>

namespace bus {
namespace {

using Clock = std::chrono::steady_clock;

// Closes the socket whichever way the probe ends.
class SocketHolder {
  public:
    explicit SocketHolder(int descriptor) : descriptor(descriptor) {}
    ~SocketHolder() {
        // A negative descriptor, as a failed ::socket gives, is not closed.
        if (descriptor >= 0) ::close(descriptor);
    }
    // Not copyable, so one descriptor is never closed twice.
    SocketHolder(const SocketHolder&) = delete;
    SocketHolder& operator=(const SocketHolder&) = delete;
    int get() const { return descriptor; }

  private:
    int descriptor;
};

// Addresses escape bytes as "%xx".
std::string Unescape(std::string_view value) {
    std::string plain;
    for (std::size_t i = 0; i < value.size(); ++i) {
        // A '%' needs two characters after it, so "a%2Fb" becomes "a/b", while a '%' near the end
        // is kept as written.
        if (value[i] == '%' && i + 2 < value.size()) {
            const std::string hex(value.substr(i + 1, 2));
            char* end = nullptr;
            const long byte = std::strtol(hex.c_str(), &end, 16);
            // Both characters must parse as hex; an unreadable pair such as "%zz" stays literal.
            if (end == hex.c_str() + 2) {
                plain += static_cast<char>(byte);
                i += 2;
                continue;
            }
        }
        plain += value[i];
    }
    return plain;
}

struct LocalSocket {
    std::string name;
    bool abstract = false;
};

// The local socket one address entry names ("unix:path=/run/user/1000/bus,guid=..."),
// an empty name when it names none, or nothing for another transport.
std::optional<LocalSocket> LocalSocketOf(std::string_view entry) {
    if (!entry.starts_with("unix:")) return std::nullopt;
    entry.remove_prefix(5);
    // Keys other than path and abstract, such as guid, are skipped, and the first path or abstract
    // key wins.
    while (!entry.empty()) {
        const std::size_t comma = entry.find(',');
        const std::string_view pair = entry.substr(0, comma);
        entry = comma == std::string_view::npos ? std::string_view() : entry.substr(comma + 1);
        if (pair.starts_with("path=")) return LocalSocket{Unescape(pair.substr(5)), false};
        if (pair.starts_with("abstract=")) return LocalSocket{Unescape(pair.substr(9)), true};
    }
    // An entry such as "unix:tmpdir=/tmp" gives an empty name, which Ask treats as NotConnected,
    // so the list goes on.
    return LocalSocket{};
}

enum class Reply { NotConnected, Answered, Silent };

// The time left is recomputed on each pass, so a poll restarted after EINTR never outlasts the
// deadline. Hang-up and error count as ready, leaving the following send or recv to meet the
// failure.
bool WaitUntil(int descriptor, short events, Clock::time_point deadline) {
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        // Under one whole millisecond left ends the wait.
        if (left.count() <= 0) return false;
        pollfd watched{descriptor, events, 0};
        const int ready = ::poll(&watched, 1, static_cast<int>(left.count()));
        if (ready > 0) return (watched.revents & (events | POLLHUP | POLLERR)) != 0;
        if (ready < 0 && errno != EINTR) return false;
    }
}

// The bus's first exchange: a zero byte, then an authentication line; a bus that is
// alive answers with a line ("OK ..." or "REJECTED ...") at once. Silent when it
// accepted the connection and did not answer by the deadline.
Reply Ask(const LocalSocket& target, Clock::time_point deadline) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // An abstract name starts with a zero byte in sun_path, which the zeroed address already
    // holds, so the name goes one byte in.
    const std::size_t offset = target.abstract ? 1 : 0;
    // The check leaves room for a path's terminating zero: with a 108-byte sun_path, a path may
    // have at most 107 bytes.
    if (target.name.empty() || target.name.size() + offset >= sizeof(address.sun_path))
        return Reply::NotConnected;
    std::memcpy(address.sun_path + offset, target.name.data(), target.name.size());
    // A path's length counts its terminating zero; an abstract name's does not, since every byte
    // within the length is part of that name.
    const socklen_t length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + offset +
                                                    target.name.size() + (target.abstract ? 0 : 1));
    SocketHolder socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (socket.get() < 0) return Reply::NotConnected;
    if (::connect(socket.get(), reinterpret_cast<const sockaddr*>(&address), length) != 0) {
        // A non-blocking connect still under way reports EINPROGRESS, or EAGAIN on Linux local
        // sockets; any other error means nothing listens here.
        if (errno != EINPROGRESS && errno != EAGAIN) return Reply::NotConnected;
        if (!WaitUntil(socket.get(), POLLOUT, deadline)) return Reply::Silent;
    }
    std::string hello(1, '\0');
    hello += "AUTH EXTERNAL ";
    // EXTERNAL authentication sends the uid's decimal digits hex-encoded, so uid 1000 is sent as
    // "31303030".
    for (const char digit : std::to_string(::getuid())) {
        static constexpr char kHex[] = "0123456789abcdef";
        hello += kHex[static_cast<unsigned char>(digit) >> 4];
        hello += kHex[static_cast<unsigned char>(digit) & 15];
    }
    hello += "\r\n";
    // MSG_NOSIGNAL keeps a closed peer from raising SIGPIPE; a short or failed send counts as
    // Silent.
    if (::send(socket.get(), hello.data(), hello.size(), MSG_NOSIGNAL) !=
        static_cast<ssize_t>(hello.size())) {
        return Reply::Silent;
    }
    if (!WaitUntil(socket.get(), POLLIN, deadline)) return Reply::Silent;
    char answer[16];
    const ssize_t got = ::recv(socket.get(), answer, sizeof answer, 0);
    // Only the first two bytes are read: "OK", or "RE" of REJECTED. A closed connection (got 0) or
    // anything else is Silent.
    const bool line =
        got >= 2 && (std::string_view(answer, 2) == "OK" || std::string_view(answer, 2) == "RE");
    return line ? Reply::Answered : Reply::Silent;
}

}  // namespace

std::string SessionBusAddress() {
    // A variable that is set but empty counts as unset.
    if (const char* named = std::getenv("DBUS_SESSION_BUS_ADDRESS"); named && *named) return named;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    // Only an absolute runtime folder is used.
    if (!runtime || *runtime != '/') return {};
    const std::string socket = std::string(runtime) + "/bus";
    struct stat status {};
    // The fallback address is offered only when a socket exists at that path.
    if (::stat(socket.c_str(), &status) != 0 || !S_ISSOCK(status.st_mode)) return {};
    return "unix:path=" + socket;
}

BusProbe ProbeBus(const std::string& address, std::chrono::milliseconds deadline) {
    if (address.empty()) return BusProbe::Silent;
    // The connect waits and answers of every entry come out of this one end time.
    const Clock::time_point end = Clock::now() + deadline;
    std::string_view rest = address;
    bool otherTransport = false;
    // Empty entries, as in "a;;b", still count toward kMaxBusAddresses.
    for (int tried = 0; !rest.empty() && tried < kMaxBusAddresses; ++tried) {
        const std::size_t semicolon = rest.find(';');
        const std::string_view entry = rest.substr(0, semicolon);
        rest =
            semicolon == std::string_view::npos ? std::string_view() : rest.substr(semicolon + 1);
        const std::optional<LocalSocket> socket = LocalSocketOf(entry);
        if (!socket) {
            // Only a non-empty entry of another transport makes the result Unknown.
            otherTransport = otherTransport || !entry.empty();
            continue;
        }
        // The bus library takes the first that accepts a connection, silent or not.
        switch (Ask(*socket, end)) {
            case Reply::Answered:
                return BusProbe::Answers;
            // A socket that accepted the connection but did not answer ends the probe, even when
            // later entries might answer.
            case Reply::Silent:
                return BusProbe::Silent;
            case Reply::NotConnected:
                break;
        }
    }
    // "tcp:host=x;unix:path=/nope" with a refused path gives Unknown, and "unix:path=/nope" alone
    // gives Silent.
    return otherTransport ? BusProbe::Unknown : BusProbe::Silent;
}

}  // namespace bus
