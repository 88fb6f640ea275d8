#!/usr/bin/env python3
"""A small HTTP server for the tests: files of a folder plus a few made-up misbehaviours.

Usage: feed_server.py ROOT_DIR

Binds 127.0.0.1 on a free port, prints "PORT <n>" and serves until stdin closes or it is killed.
The query string is ignored when choosing what to serve, but kept in the log.

  /log                    one line per request so far (path with query); /log itself not counted
  /log/clear              empties the log
  /status/<code>          that status with a short body
  /hang                   never answers (until the client leaves, at most 120 s)
  /slow/<ms>/<rest>       waits, then serves /<rest>
  /big/<n>                n bytes of 'x' with a Content-Length
  /big-chunked/<n>        n bytes of 'x' with no length: the body ends when the connection closes
  /redirect/<k>/<rest>    302 to /redirect/<k-1>/<rest>; /redirect/0/<rest> is a 302 to /<rest>,
                          so /redirect/<k>/<rest> takes k+1 redirects in all
  /redirect-to/<scheme>[:<port>][/<path>]
                          302 to <scheme>://127.0.0.1[:<port>]/<path> (path "x" when left out)
  /png/<w>x<h>            a PNG of that size, solid RGB (30, 144, 255)
  /png-declared/<w>x<h>   a PNG whose header says that size but whose pixel data is a single row
  /png-truncated          the first half of a valid 16x16 PNG
  /gif                    a 3x2 GIF of two frames: red, then blue
  /jpeg                   a 16x8 greyscale JPEG, every pixel 128
  /svg, /html             an SVG drawing, an HTML page
  anything else           a file under ROOT_DIR (404 when missing or outside it); in .xml files
                          the text {{BASE}} becomes http://127.0.0.1:<port>
"""

import mimetypes
import os
import re
import select
import struct
import sys
import threading
import time
import urllib.parse
import zlib
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

PNG_COLOUR = (30, 144, 255)


def png_chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))


def png(width, height, rows):
    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)  # 8-bit RGB
    return (b"\x89PNG\r\n\x1a\n" + png_chunk(b"IHDR", header) + png_chunk(b"IDAT", zlib.compress(rows))
            + png_chunk(b"IEND", b""))


def solid_png(width, height):
    row = b"\x00" + bytes(PNG_COLOUR) * width
    return png(width, height, row * height)


def declared_png(width, height):
    return png(width, height, b"\x00" + bytes(PNG_COLOUR))


def truncated_png():
    # A gradient, so that the pixel data is long enough for the cut to land inside it.
    rows = b"".join(b"\x00" + b"".join(bytes((x * 16, y * 16, 128)) for x in range(16)) for y in range(16))
    whole = png(16, 16, rows)
    return whole[: len(whole) // 2]


def gif_frame(width, height, index):
    # Two-bit LZW with a clear code before every pixel: the code table never grows, so each code
    # stays three bits wide. Wasteful, and valid.
    clear, end, bits, nbits, out = 4, 5, 0, 0, bytearray()
    for code in [c for _ in range(width * height) for c in (clear, index)] + [end]:
        bits |= code << nbits
        nbits += 3
        while nbits >= 8:
            out.append(bits & 0xFF)
            bits >>= 8
            nbits -= 8
    if nbits:
        out.append(bits & 0xFF)
    blocks = b"".join(bytes([len(out[i:i + 255])]) + out[i:i + 255] for i in range(0, len(out), 255))
    control = b"\x21\xf9\x04\x00\x0a\x00\x00\x00"  # a tenth of a second, no transparency
    descriptor = b"\x2c" + struct.pack("<HHHH", 0, 0, width, height) + b"\x00"
    return control + descriptor + b"\x02" + blocks + b"\x00"


def gif():
    width, height = 3, 2
    palette = bytes((0, 0, 0, 255, 0, 0, 0, 0, 255, 255, 255, 255))  # black, red, blue, white
    screen = struct.pack("<HHBBB", width, height, 0x91, 0, 0)  # a global table of four colours
    return b"GIF89a" + screen + palette + gif_frame(width, height, 1) + gif_frame(width, height, 2) + b"\x3b"


def jpeg():
    # Baseline greyscale where every block is flat: DC difference 0 then end-of-block, each coded
    # by a one-bit Huffman code, so the scan is two bits a block. Level shift makes them 128.
    width, height = 16, 8
    blocks = ((width + 7) // 8) * ((height + 7) // 8)

    def segment(marker, data):
        return b"\xff" + bytes([marker]) + struct.pack(">H", len(data) + 2) + data

    quant = segment(0xDB, b"\x00" + b"\x01" * 64)
    frame = segment(0xC0, struct.pack(">BHHB", 8, height, width, 1) + b"\x01\x11\x00")
    one_code = bytes([1] + [0] * 15) + b"\x00"  # one code of length 1, for symbol 0
    tables = segment(0xC4, b"\x00" + one_code + b"\x10" + one_code)
    scan = segment(0xDA, b"\x01\x01\x00\x00\x3f\x00")
    nbits = 2 * blocks
    data = bytearray(b"\x00" * (nbits // 8))
    if nbits % 8:
        data.append((1 << (8 - nbits % 8)) - 1)  # pad the last byte with one-bits
    return b"\xff\xd8" + quant + frame + tables + scan + bytes(data) + b"\xff\xd9"


SVG = (b'<?xml version="1.0" encoding="UTF-8"?>\n'
       b'<svg xmlns="http://www.w3.org/2000/svg" width="40" height="20">'
       b'<rect width="40" height="20" fill="#1e90ff"/></svg>\n')
HTML = b"<!DOCTYPE html>\n<html><head><title>Not a picture</title></head><body><p>Snow.</p></body></html>\n"


class Handler(BaseHTTPRequestHandler):
    server_version = "FrostwheelTestServer"

    def log_message(self, format, *args):
        pass  # the tests read /log; stderr stays quiet

    def do_GET(self):
        path = urllib.parse.urlsplit(self.path).path
        if path not in ("/log", "/log/clear"):
            with self.server.log_lock:
                self.server.log.append(self.path)
        try:
            self.route(path)
        except (BrokenPipeError, ConnectionResetError):
            pass  # the client gave up (a size cap, a time-out, a cancel)

    def route(self, path):
        m = re.fullmatch(r"/slow/(\d+)(/.*)", path)
        if m:
            time.sleep(int(m.group(1)) / 1000.0)
            return self.route(m.group(2))
        if path == "/log":
            with self.server.log_lock:
                text = "".join(line + "\n" for line in self.server.log)
            return self.reply(200, text.encode(), "text/plain")
        if path == "/log/clear":
            with self.server.log_lock:
                self.server.log.clear()
            return self.reply(200, b"cleared\n", "text/plain")
        if path == "/hang":
            return self.hang()
        m = re.fullmatch(r"/status/(\d{3})", path)
        if m:
            return self.reply(int(m.group(1)), b"status " + m.group(1).encode() + b"\n", "text/plain")
        m = re.fullmatch(r"/(big|big-chunked)/(\d+)", path)
        if m:
            return self.big(int(m.group(2)), with_length=m.group(1) == "big")
        m = re.fullmatch(r"/redirect/(\d+)/(.*)", path)
        if m:
            k, rest = int(m.group(1)), m.group(2)
            return self.redirect(f"/redirect/{k - 1}/{rest}" if k > 0 else f"/{rest}")
        m = re.fullmatch(r"/redirect-to/([A-Za-z][A-Za-z0-9+.-]*)(:\d+)?(?:/(.*))?", path)
        if m:
            return self.redirect(f"{m.group(1)}://127.0.0.1{m.group(2) or ''}/{m.group(3) or 'x'}")
        m = re.fullmatch(r"/(png|png-declared)/(\d+)x(\d+)", path)
        if m:
            w, h = int(m.group(2)), int(m.group(3))
            if m.group(1) == "png-declared":
                return self.reply(200, declared_png(w, h), "image/png")
            if w * h > 4097 * 4097:
                return self.reply(400, b"too large to make\n", "text/plain")
            return self.reply(200, solid_png(w, h), "image/png")
        if path == "/png-truncated":
            return self.reply(200, truncated_png(), "image/png")
        if path == "/gif":
            return self.reply(200, gif(), "image/gif")
        if path == "/jpeg":
            return self.reply(200, jpeg(), "image/jpeg")
        if path == "/svg":
            return self.reply(200, SVG, "image/svg+xml")
        if path == "/html":
            return self.reply(200, HTML, "text/html; charset=utf-8")
        return self.file(path)

    def reply(self, status, body, content_type):
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        if status >= 200 and status not in (204, 304):
            self.wfile.write(body)

    def redirect(self, location):
        self.send_response(302)
        self.send_header("Location", location)
        self.send_header("Content-Length", "0")
        self.end_headers()

    def big(self, n, with_length):
        self.send_response(200)
        self.send_header("Content-Type", "application/octet-stream")
        if with_length:
            self.send_header("Content-Length", str(n))
        self.end_headers()  # HTTP/1.0: without a length the body ends when we close
        piece = b"x" * 65536
        while n > 0:
            self.wfile.write(piece[:n])
            n -= len(piece)

    def hang(self):
        # Sleep, but notice the client leaving so the thread does not outlive the test by minutes.
        deadline = time.monotonic() + 120
        while time.monotonic() < deadline:
            readable, _, _ = select.select([self.connection], [], [], 0.2)
            if readable and not self.connection.recv(1024):
                return
        self.close_connection = True

    def file(self, path):
        root = self.server.root
        try:
            local = os.path.realpath(os.path.join(root, urllib.parse.unquote(path).lstrip("/")))
        except ValueError:  # a NUL in the name
            return self.reply(404, b"not found\n", "text/plain")
        if os.path.commonpath([root, local]) != root or not os.path.isfile(local):
            return self.reply(404, b"not found\n", "text/plain")
        with open(local, "rb") as f:
            body = f.read()
        if local.endswith(".xml"):
            body = body.replace(b"{{BASE}}", f"http://127.0.0.1:{self.server.server_address[1]}".encode())
        kind = mimetypes.guess_type(local)[0] or "application/octet-stream"
        return self.reply(200, body, kind)


class Server(ThreadingHTTPServer):
    daemon_threads = True
    request_queue_size = 128  # tests open many connections at once; the default backlog is 5


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: feed_server.py ROOT_DIR")
    server = Server(("127.0.0.1", 0), Handler)
    server.root = os.path.realpath(sys.argv[1])
    server.log = []
    server.log_lock = threading.Lock()
    threading.Thread(target=server.serve_forever, daemon=True).start()
    print(f"PORT {server.server_address[1]}", flush=True)
    # The parent holds our stdin: when it closes (or the parent dies), we are done.
    while sys.stdin.buffer.read(4096):
        pass


if __name__ == "__main__":
    main()
