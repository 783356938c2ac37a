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
"""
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


def serve(connection):
    connection.settimeout(CLIENT_WAIT)
    try:
        head = read_head(connection)
        if head is None:
            return
        path = head.split(b" ", 2)[1].split(b"?")[0]
        if path == b"/echo":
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
