#pragma once

// Why a request gave no page, apart from the request routine so that the pieces it
// is built from can name it too.

namespace web {

// Why a request gave no page: the platform's reason, or the site's HTTP status of 400
// or more (whose body is still returned, as any body is).
struct RequestFailure {
    enum class Kind {
        None,
        Timeout,
        Refused,
        HostUnknown,
        ConnectionLost,
        Cancelled,
        HttpStatus,
        Other
    };
    Kind kind = Kind::None;
    int httpStatus = 0;
    explicit operator bool() const { return kind != Kind::None; }
};

}  // namespace web
