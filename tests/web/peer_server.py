#!/usr/bin/env python3
"""A loopback HTTP server on Linux for the Windows edition's request tests under Wine.

The request tests on Linux serve from inside the test program; the Windows tests
reach a server of the host instead, as the program reaches the demo catalogue. Raw
sockets, so that the request is seen exactly as sent. Prints its port, then serves
until it is ended (by PID, by its starter).

  /echo      200, the body is the request's head exactly as it arrived
  /cookie    200 with a Set-Cookie line
  /stall     reads the request and never answers
  /drip      200 with a Content-Length of 100, then one byte every 200 ms

and the playback tests' streams (tests/media), each answering Range requests with
206 and the part asked for:

  /audio/chapter.mp3       tests/media/data/chapter.mp3 (4.075 s)
  /audio/<n>.mp3           the same, as chapter n of a book (the player's tests)
  /audio/long.mp3          that file's frames eight times over (32.6 s)
  /audio/dies.mp3          long.mp3, but every answer that runs across byte DROP_AT
                           (from before it) breaks off there
  /audio/drops-once-<n>.mp3  the same, for the first such answer asked DROP_AFTER s or
                           more after the first request for it (an open may read the
                           whole stream first: Wine's MP3 source does)
  /audio/huge.mp3          a part of a stream that claims to be 100 GB
  /audio/slow.mp3          chapter.mp3, each answer 1.5 s late
  /audio/no-ranges.mp3     chapter.mp3 whole (200) whatever Range asks
  /audio/page.mp3          an HTML page, not MP3
  /audio/ranges-<n>        the Range lines asked of drops-once-<n>.mp3, one a line,
                           " (broken off)" after the one that was
"""
import os
import re
import socket
import threading
import time

MAX_HEAD_BYTES = 64 * 1024  # a request's head is read within this
CLIENT_WAIT = 30            # seconds any connection is kept at most


def read_head(connection):
    head = b""
    while b"\r\n\r\n" not in head and len(head) < MAX_HEAD_BYTES:
        chunk = connection.recv(4096)
        if not chunk:
            return None
        head += chunk
    return head[: head.index(b"\r\n\r\n") + 4] if b"\r\n\r\n" in head else None


def answer(status, body=b"", extra=b""):
    return (b"HTTP/1.1 " + status + b"\r\nContent-Length: " + str(len(body)).encode() +
            b"\r\nConnection: close\r\n" + extra + b"\r\n" + body)


CHAPTER = open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "media", "data",
                           "chapter.mp3"), "rb").read()
LONG = CHAPTER * 8   # plain frames, no header: repeated, still one stream
DROP_AT = 70000      # past the first 64 KiB block the device asks for
DROP_AFTER = 1.0
SLOW_ANSWER = 1.5
PAGE = (b"<html><head><title>Not here</title></head><body>" +
        b"<p>This chapter has moved.</p>" * 200 + b"</body></html>")
ranges_seen = {}     # drops-once token -> the Range lines asked
first_asked = {}     # drops-once token -> time of its first request
dropped = set()      # drops-once tokens that have broken off once
state_lock = threading.Lock()


def range_of(head, size):
    """The (first, last) byte a Range line asks for, clamped to the size; None for none."""
    match = re.search(rb"\r\nRange: *bytes=(\d+)-(\d*)\r\n", head, re.IGNORECASE)
    if not match:
        return None
    first = int(match.group(1))
    last = int(match.group(2)) if match.group(2) else size - 1
    return first, min(last, size - 1)


def send_audio(connection, head, data, drop_at=None):
    """Answers with the part of `data` asked for; breaks off at `drop_at` if given."""
    asked = range_of(head, len(data))
    if asked and asked[0] >= len(data):
        connection.sendall(answer(b"416 Range Not Satisfiable", b"",
                                  b"Content-Range: bytes */" + str(len(data)).encode() + b"\r\n"))
        return
    first, last = asked if asked else (0, len(data) - 1)
    part = data[first:last + 1]
    status = b"206 Partial Content" if asked else b"200 OK"
    extra = b"Content-Type: audio/mpeg\r\nAccept-Ranges: bytes\r\n"
    if asked:
        extra += b"Content-Range: bytes %d-%d/%d\r\n" % (first, last, len(data))
    if drop_at is not None and first < drop_at <= last:
        whole = answer(status, part, extra)
        connection.sendall(whole[: len(whole) - len(part) + max(0, drop_at - first)])
        return
    connection.sendall(answer(status, part, extra))


def serve_audio(connection, head, path):
    name = path[len(b"/audio/"):]
    once = re.fullmatch(rb"drops-once-(\w+)\.mp3", name)
    log = re.fullmatch(rb"ranges-(\w+)", name)
    if name == b"chapter.mp3" or re.fullmatch(rb"\d{1,4}\.mp3", name):
        send_audio(connection, head, CHAPTER)
    elif name == b"long.mp3":
        send_audio(connection, head, LONG)
    elif name == b"dies.mp3":
        send_audio(connection, head, LONG, DROP_AT)
    elif once:
        token = once.group(1)
        line = re.search(rb"\r\nRange: *([^\r]*)\r\n", head, re.IGNORECASE)
        with state_lock:
            ranges_seen.setdefault(token, []).append(line.group(1) if line else b"(none)")
            since = time.monotonic() - first_asked.setdefault(token, time.monotonic())
            asked = range_of(head, len(LONG))
            first, last = asked if asked else (0, len(LONG) - 1)
            drop = token not in dropped and since >= DROP_AFTER and first < DROP_AT <= last
            if drop:
                dropped.add(token)
                ranges_seen[token][-1] += b" (broken off)"
        send_audio(connection, head, LONG, DROP_AT if drop else None)
    elif log:
        with state_lock:
            body = b"".join(r + b"\n" for r in ranges_seen.get(log.group(1), []))
        connection.sendall(answer(b"200 OK", body, b"Content-Type: text/plain\r\n"))
    elif name == b"no-ranges.mp3":
        connection.sendall(answer(b"200 OK", CHAPTER, b"Content-Type: audio/mpeg\r\n"))
    elif name == b"huge.mp3":
        part = LONG[:65536]
        connection.sendall(answer(b"206 Partial Content", part,
                                  b"Content-Range: bytes 0-65535/100000000000\r\n"))
    elif name == b"slow.mp3":
        time.sleep(SLOW_ANSWER)
        send_audio(connection, head, CHAPTER)
    elif name == b"page.mp3":
        connection.sendall(answer(b"200 OK", PAGE, b"Content-Type: text/html\r\n"))
    else:
        connection.sendall(answer(b"404 Not Found"))


def serve(connection):
    connection.settimeout(CLIENT_WAIT)
    try:
        head = read_head(connection)
        if head is None:
            return
        path = head.split(b" ", 2)[1].split(b"?")[0]
        if path.startswith(b"/audio/"):
            serve_audio(connection, head, path)
        elif path == b"/echo":
            connection.sendall(answer(b"200 OK", head, b"Content-Type: text/plain\r\n"))
        elif path == b"/cookie":
            connection.sendall(answer(b"200 OK", b"ok", b"Set-Cookie: sid=abc123; Path=/\r\n"))
        elif path == b"/stall":
            connection.recv(1)  # until the client gives up (or CLIENT_WAIT)
        elif path == b"/drip":
            connection.sendall(b"HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n")
            for _ in range(100):
                connection.sendall(b"x")
                time.sleep(0.2)
        else:
            connection.sendall(answer(b"404 Not Found"))
    except OSError:
        pass
    finally:
        connection.close()


def main():
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.bind(("127.0.0.1", 0))
    listener.listen(16)
    print(listener.getsockname()[1], flush=True)
    while True:
        try:
            connection, _ = listener.accept()
        except OSError:
            return
        threading.Thread(target=serve, args=(connection,), daemon=True).start()


main()
