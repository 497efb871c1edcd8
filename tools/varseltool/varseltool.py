#!/usr/bin/env python3
"""A PC service tool for the camera's service channel on loopback.

camera_main's scenario line `usb plug service PORT` bridges the channel to 127.0.0.1:PORT;
this tool sends one request a call and prints the answer:

  varseltool.py [--port PORT] memdump ADDRESS SIZE [OUT]   memory read (hex, or into OUT)
  varseltool.py [--port PORT] memwrite ADDRESS HEXBYTES    memory write
  varseltool.py [--port PORT] fileread PATH OUT            a camera file into OUT
  varseltool.py [--port PORT] filewrite LOCAL PATH         a local file onto the camera
  varseltool.py [--port PORT] filedelete PATH
  varseltool.py [--port PORT] raw FUNCTION [SUBFUNCTION [HEXPAYLOAD]]

Exit status 0 when the camera answered 1 (or any status for raw), 1 for another status, no
connection or a local file that cannot be read or written (named, with the reason), 2 for a
usage error. The status and the time taken go to standard error.
"""
import socket
import struct
import sys
import time

FRAME = 0x100000


def usage(message=None):
    if message:
        print("varseltool: " + message, file=sys.stderr)
    print(__doc__.strip(), file=sys.stderr if message else sys.stdout)
    sys.exit(2 if message else 0)


def number(text):
    try:
        return int(text, 0)
    except ValueError:
        usage(f"{text} is not a number")


def hex_bytes(text):
    try:
        return bytes.fromhex(text)
    except ValueError:
        usage(f"{text} is not hexadecimal bytes")


def refused(path, error):
    """A local file that cannot be read or written: its name and the reason, status 1."""
    print(f"varseltool: {path}: {error.strerror or error}", file=sys.stderr)
    return 1


def read_exact(sock, n):
    data = bytearray()
    while len(data) < n:
        chunk = sock.recv(min(n - len(data), 1 << 20))
        if not chunk:
            raise ConnectionError("the camera closed the channel")
        data += chunk
    return bytes(data)


def request(sock, function, payload=b"", subfunction=0, handler=0):
    """Sends one request (in frames of 1 MiB when larger) and returns (status, data)."""
    total = len(payload)
    if total > FRAME and handler == 0:
        handler = 1
    sent = 0
    while True:
        remaining = total - sent
        sock.sendall(struct.pack("<IHHBBBB", remaining, function, handler, 0, subfunction, 0, 0))
        n = min(remaining, FRAME)
        sock.sendall(payload[sent:sent + n])
        sent += n
        if remaining <= FRAME:
            break
    data = bytearray()
    while True:
        length, _, _, _, _, _, status = struct.unpack("<IHHBBBB", read_exact(sock, 12))
        data += read_exact(sock, min(length, FRAME))
        if length <= FRAME:
            return status, bytes(data)


def main(argv):
    port = 47077
    if argv and argv[0] in ("-h", "--help"):
        usage()
    if len(argv) >= 2 and argv[0] == "--port":
        port = number(argv[1])
        argv = argv[2:]
    if not argv:
        usage("no command")
    command, args = argv[0], argv[1:]
    if command == "memdump" and len(args) in (2, 3):
        function, subfunction, payload = 0xFF03, 0, struct.pack("<II", number(args[0]), number(args[1]))
    elif command == "memwrite" and len(args) == 2:
        data = hex_bytes(args[1])
        function, subfunction, payload = 0xFF03, 0, struct.pack("<II", number(args[0]), len(data)) + data
    elif command == "fileread" and len(args) == 2:
        function, subfunction, payload = 0xFF01, 0, struct.pack("<HH", 2, 0) + args[0].encode() + b"\0"
    elif command == "filewrite" and len(args) == 2:
        name = args[1].encode()
        try:
            with open(args[0], "rb") as f:
                content = f.read()
        except OSError as e:
            return refused(args[0], e)
        function, subfunction, payload = 0xFF01, 0, struct.pack("<HH", 1, len(name)) + name + content
    elif command == "filedelete" and len(args) == 1:
        function, subfunction, payload = 0xFF01, 0, struct.pack("<HH", 3, 0) + args[0].encode() + b"\0"
    elif command == "raw" and 1 <= len(args) <= 3:
        function = number(args[0])
        subfunction = number(args[1]) if len(args) > 1 else 0
        payload = hex_bytes(args[2]) if len(args) > 2 else b""
    else:
        usage(f"cannot read the command {' '.join(argv)}")
    try:
        with socket.create_connection(("127.0.0.1", port), timeout=60) as sock:
            start = time.monotonic()
            status, data = request(sock, function, payload, subfunction)
            seconds = time.monotonic() - start
    except (OSError, ConnectionError) as e:
        print(f"varseltool: no answer on 127.0.0.1:{port}: {e}", file=sys.stderr)
        return 1
    rate = len(data) / (1 << 20) / seconds if seconds > 0 else 0.0
    print(f"status 0x{status:02X}, {len(data)} bytes in {seconds:.3f} s ({rate:.1f} MiB/s)", file=sys.stderr)
    out = args[1] if command == "fileread" else args[2] if command == "memdump" and len(args) == 3 else None
    if out is not None and status == 1:
        try:
            with open(out, "wb") as f:
                f.write(data)
        except OSError as e:
            return refused(out, e)
    elif data:
        print(data.hex())
    return 0 if status == 1 or command == "raw" else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
