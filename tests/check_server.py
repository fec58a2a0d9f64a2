#!/usr/bin/env python3
"""Drives `vorlix --serve` from outside, as clients on raw sockets do, well-behaved and not:

  bodies       every format with several sets of options, small and large (chunked): the body
               is what the command line writes for the same options, byte for byte; GET and
               HEAD, the Content-Type of each format, the seed told in Vorlix-Seed, the fields
               that let any page read the API, downloads with a file name, and refusals with
               the command line's own messages
  hostile      malformed request lines, a request line and header fields far beyond the limit,
               bad percent-encoding, NUL and other control bytes, SQL in table and fields, paths
               that climb out of the root, other methods, requests with a body
  connections  HTTP/1.0 with and without keep-alive, several requests on one connection, and
               requests pipelined in one write, answered in order
  slow         300 requests half sent while another is answered at once, and closed when the
               header timeout runs out; a reader that stops reading a 20 MB stream while the
               server's memory stays flat and others are answered, until the write timeout ends
               it; clients that leave mid-stream
  limits       one connection more than the server takes is told 503 at once
  stop         SIGTERM under load: no new connection, idle ones closed at once, a response under
               way finished, one that cannot finish ended with the drain, exit status 0
  log          one Common Log Format line a request, and none with --quiet

Every server is the program itself, started with --serve=127.0.0.1:0, its port read from the
first line it writes on standard error. Every wait has a deadline.

    check_server.py PROGRAM
"""

import concurrent.futures
import datetime
import json
import os
import re
import resource
import signal
import socket
import struct
import subprocess
import sys
import threading
import time
import urllib.parse

HOST = "127.0.0.1"
# One read or write on a socket, and one response, at most; generous for a sanitizer build.
IO_SECONDS = 20
# The server's own limits (ServerSettings), which the timing checks hold it to.
HEADER_TIMEOUT = 10.0
WRITE_TIMEOUT = 30.0
DRAIN_TIMEOUT = 5.0
MAX_CONNECTIONS = 512
HEADER_LIMIT = 16 * 1024
DEFAULT_MAX_COUNT = 1_000_000

FORMATS = ["text", "csv", "tsv", "json", "json-array", "sql", "psql"]
TAKES_FIELDS = FORMATS[1:]
HAS_HEADER = ["csv", "tsv", "sql", "psql"]
TAKES_TABLE = ["sql", "psql"]
CONTENT_TYPES = {
    "text": "text/plain; charset=utf-8",
    "csv": "text/csv; charset=utf-8; header=present",
    "tsv": "text/tab-separated-values",
    "json": "application/x-ndjson",
    "json-array": "application/json",
    "sql": "application/sql",
    "psql": "application/sql",
}
DOWNLOAD_NAMES = {"text": "identities.txt", "csv": "identities.csv", "tsv": "identities.tsv",
                  "json": "identities.jsonl", "json-array": "identities.json",
                  "sql": "identities.sql", "psql": "identities.psql"}
# A body this small comes whole with its Content-Length, one this large in chunks, each of them
# a piece and never the whole.
SMALL_BODY = 64 * 1024
LARGE_BODY = 1024 * 1024
LARGEST_CHUNK = 1024 * 1024

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
    return condition


class Failed(Exception):
    """A failure that ends the case it happens in."""


# ---------------------------------------------------------------------------------------------
# The program


class Server:
    """`vorlix --serve=127.0.0.1:0 ARGS`, its standard error read line by line as it comes."""

    def __init__(self, program, *args, env=None):
        self.args = list(args)
        self.process = subprocess.Popen([program, f"--serve={HOST}:0", *args],
                                        stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.PIPE, env=env)
        self.lines = []  # (time.monotonic() when read, the line without its newline)
        self.changed = threading.Condition()
        self.ended = False
        self.reader = threading.Thread(target=self._read, daemon=True)
        self.reader.start()
        first = self.wait_for_line(lambda line: True, 10, start=0)
        if first is None:
            self.process.kill()
            raise Failed(f"vorlix {' '.join(args)}: no first line on standard error in 10 s")
        match = re.fullmatch(r"vorlix: serving http://127\.0\.0\.1:(\d+)/ until SIGINT or SIGTERM",
                             first[1])
        if not match:
            self.process.kill()
            raise Failed(f"vorlix --serve: unexpected first line {first[1]!r}")
        self.port = int(match.group(1))
        if self.port == 0:
            raise Failed("vorlix --serve=127.0.0.1:0 tells port 0, not the one it listens on")

    def _read(self):
        for raw in self.process.stderr:
            with self.changed:
                self.lines.append((time.monotonic(), raw.decode("latin-1").rstrip("\n")))
                self.changed.notify_all()
        with self.changed:
            self.ended = True
            self.changed.notify_all()

    def wait_for_line(self, predicate, seconds, start=1):
        """The first (time, line) from line `start` on for which predicate(line) holds, waiting
        up to `seconds` for it; None if none came."""
        deadline = time.monotonic() + seconds
        with self.changed:
            while True:
                for entry in self.lines[start:]:
                    if predicate(entry[1]):
                        return entry
                remaining = deadline - time.monotonic()
                if remaining <= 0 or self.ended:
                    return None
                self.changed.wait(min(remaining, 0.5))

    def log(self):
        """The lines after the first."""
        with self.changed:
            return [line for _, line in self.lines[1:]]

    def wait_for_log_lines(self, count, seconds):
        deadline = time.monotonic() + seconds
        with self.changed:
            while len(self.lines) - 1 < count and not self.ended:
                remaining = deadline - time.monotonic()
                if remaining <= 0:
                    break
                self.changed.wait(min(remaining, 0.5))
            return [line for _, line in self.lines[1:]]

    def rss_kib(self):
        with open(f"/proc/{self.process.pid}/status", encoding="ascii") as status:
            for line in status:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1])
        raise Failed("no VmRSS in /proc/PID/status")

    def running(self):
        return self.process.poll() is None

    def stop(self, signum=signal.SIGTERM, seconds=DRAIN_TIMEOUT + 5):
        """Sends `signum` and returns the exit status, or None if it did not exit in time (it is
        then killed)."""
        if self.process.poll() is None:
            self.process.send_signal(signum)
        try:
            status = self.process.wait(seconds)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
            return None
        self.reader.join(5)
        return status


cli_outputs = {}


def command_line_output(program, args):
    """Standard output of `program ARGS`, which must succeed and say nothing else."""
    key = tuple(args)
    if key not in cli_outputs:
        result = subprocess.run([program, *args], capture_output=True, timeout=120,
                                stdin=subprocess.DEVNULL)
        if result.returncode != 0 or result.stderr:
            raise Failed(f"vorlix {' '.join(args)}: exit status {result.returncode}, "
                         f"standard error {result.stderr[:300]!r}")
        cli_outputs[key] = result.stdout
    return cli_outputs[key]


def command_line_refusal(program, args):
    """The message of `program ARGS`, which must refuse them with status 2."""
    result = subprocess.run([program, *args], capture_output=True, timeout=60,
                            stdin=subprocess.DEVNULL)
    if result.returncode != 2:
        raise Failed(f"vorlix {' '.join(args)}: exit status {result.returncode}, not 2")
    first = result.stderr.decode("latin-1").split("\n")[0]
    if not first.startswith("vorlix: "):
        raise Failed(f"vorlix {' '.join(args)}: standard error {result.stderr[:300]!r}")
    return first[len("vorlix: "):]


# ---------------------------------------------------------------------------------------------
# HTTP on a raw socket


class Response:
    def __init__(self, version, status, reason, headers):
        self.version = version  # "1.1"
        self.status = status
        self.reason = reason
        self.headers = headers  # [(name, value)] in their order
        self.body = b""
        self.framing = None  # "length", "chunked", "close" or "none"
        self.chunks = []  # the sizes of the chunks of a chunked body
        self.whole = True  # the body ended as its framing says, not cut short

    def header(self, name):
        values = [value for key, value in self.headers if key.lower() == name.lower()]
        return values[0] if len(values) == 1 else (None if not values else values)

    def __repr__(self):
        return f"HTTP/{self.version} {self.status} {self.reason} ({len(self.body)} bytes)"


class ProtocolError(Failed):
    pass


class Connection:
    """One client connection with what it has read but not yet taken."""

    def __init__(self, port, receive_buffer=None):
        self.sock = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        if receive_buffer:
            self.sock.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, receive_buffer)
        self.sock.settimeout(IO_SECONDS)
        self.sock.connect((HOST, port))
        self.pending = bytearray()
        self.eof = False

    def close(self):
        self.sock.close()

    def reset(self):
        """Closes with a RST, as a client that crashed does."""
        self.sock.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
        self.sock.close()

    def send(self, data):
        self.sock.sendall(data)

    def send_tolerantly(self, data):
        """Sends what the server takes of `data`: a server that answers and closes before all of
        it is read may reset the connection under the writer."""
        try:
            self.sock.sendall(data)
        except OSError:
            pass

    def request(self, target, method="GET", version="1.1", headers=()):
        lines = [f"{method} {target} HTTP/{version}", f"Host: {HOST}", *headers]
        self.send(("\r\n".join(lines) + "\r\n\r\n").encode("latin-1"))

    def _fill(self, deadline):
        """Reads what has come, waiting until `deadline`; False at the end of the stream."""
        remaining = deadline - time.monotonic()
        if remaining <= 0:
            raise Failed("no answer in time")
        self.sock.settimeout(remaining)
        try:
            data = self.sock.recv(1 << 20)
        except socket.timeout:
            raise Failed("no answer in time") from None
        except ConnectionResetError:
            data = b""
        if not data:
            self.eof = True
            return False
        self.pending += data
        return True

    def _take(self, size):
        taken = bytes(self.pending[:size])
        del self.pending[:size]
        return taken

    def _line(self, deadline, limit=64 * 1024):
        while True:
            at = self.pending.find(b"\r\n")
            if at >= 0:
                line = self._take(at)
                self._take(2)
                return line
            if len(self.pending) > limit:
                raise ProtocolError("a line without its end")
            if not self._fill(deadline):
                raise ProtocolError(f"the stream ends inside a line: {bytes(self.pending[:80])!r}")

    def _exactly(self, size, deadline):
        while len(self.pending) < size:
            if not self._fill(deadline):
                return None
        return self._take(size)

    def response(self, head=False, seconds=IO_SECONDS):
        """The next response, read whole; `head` for the answer to a HEAD request."""
        deadline = time.monotonic() + seconds
        if not self.pending and not self._fill(deadline):
            raise ProtocolError("the connection was closed with no answer")
        status_line = self._line(deadline).decode("latin-1")
        match = re.fullmatch(r"HTTP/(\d\.\d) (\d{3}) (.*)", status_line)
        if not match:
            raise ProtocolError(f"not a status line: {status_line[:120]!r}")
        headers = []
        while True:
            line = self._line(deadline).decode("latin-1")
            if not line:
                break
            name, colon, value = line.partition(":")
            if not colon or not re.fullmatch(r"[!#$%&'*+.^_`|~0-9A-Za-z-]+", name):
                raise ProtocolError(f"not a header field: {line[:120]!r}")
            headers.append((name, value.strip(" \t")))
        response = Response(match.group(1), int(match.group(2)), match.group(3), headers)
        encoding = response.header("Transfer-Encoding")
        length = response.header("Content-Length")
        if head or response.status in (204, 304) or 100 <= response.status < 200:
            response.framing = "none"
        elif encoding is not None:
            if encoding.lower() != "chunked" or length is not None:
                raise ProtocolError(f"Transfer-Encoding {encoding!r}, Content-Length {length!r}")
            response.framing = "chunked"
            self._chunks(response, deadline)
        elif length is not None:
            if not isinstance(length, str) or not length.isdigit():
                raise ProtocolError(f"Content-Length {length!r}")
            response.framing = "length"
            body = self._exactly(int(length), deadline)
            response.whole = body is not None
            response.body = bytes(self.pending) if body is None else body
        else:
            response.framing = "close"
            while self._fill(deadline):
                pass
            response.body = self._take(len(self.pending))
        return response

    def _chunks(self, response, deadline):
        parts = []
        try:
            while True:
                size_line = self._line(deadline).decode("latin-1")
                if not re.fullmatch(r"[0-9a-fA-F]+(;.*)?", size_line):
                    raise ProtocolError(f"not a chunk's size: {size_line[:80]!r}")
                size = int(size_line.split(";")[0], 16)
                if size == 0:
                    while self._line(deadline):
                        pass
                    break
                data = self._exactly(size, deadline)
                if data is None:
                    raise ProtocolError("the stream ends inside a chunk")
                parts.append(data)
                response.chunks.append(size)
                if self._line(deadline):
                    raise ProtocolError("a chunk's data runs past its size")
        except ProtocolError:
            if not self.eof:
                raise
            response.whole = False
            parts.append(self._take(len(self.pending)))
        response.body = b"".join(parts)

    def closed_by_server(self, seconds):
        """Whether the server closes the connection within `seconds`, sending nothing more."""
        deadline = time.monotonic() + seconds
        try:
            while self._fill(deadline):
                if self.pending:
                    return False
        except Failed:
            return False
        return not self.pending

    def still_open(self, seconds):
        """Whether the connection stays open and silent for `seconds`."""
        try:
            self.sock.settimeout(seconds)
            data = self.sock.recv(1)
        except socket.timeout:
            return True
        except OSError:
            return False
        finally:
            self.sock.settimeout(IO_SECONDS)
        if data:
            self.pending += data
        return False


def fetch(port, target, method="GET", version="1.1", headers=(), seconds=IO_SECONDS):
    connection = Connection(port)
    try:
        connection.request(target, method, version, headers)
        return connection.response(head=method == "HEAD", seconds=seconds)
    finally:
        connection.close()


def exchange(port, data, seconds=IO_SECONDS):
    """Sends raw bytes on a new connection and reads one response."""
    connection = Connection(port)
    try:
        connection.send_tolerantly(data)
        return connection.response(head=data.startswith(b"HEAD "), seconds=seconds), connection
    except Exception:
        connection.close()
        raise


def error_message(response, where):
    """The message of an error response, which must be JSON {"error": "<printable ASCII>"}."""
    body = response.body
    check(response.header("Content-Type") == "application/json",
          f"{where}: Content-Type {response.header('Content-Type')!r}")
    check(all(0x20 <= byte < 0x7f for byte in body[:-1]) and body.endswith(b"\n"),
          f"{where}: the error body has a byte that is not printable ASCII: {body[:200]!r}")
    try:
        parsed = json.loads(body)
    except ValueError:
        check(False, f"{where}: the error body is not JSON: {body[:200]!r}")
        return ""
    if not check(isinstance(parsed, dict) and list(parsed) == ["error"]
                 and isinstance(parsed["error"], str), f"{where}: error body {body[:200]!r}"):
        return ""
    message = parsed["error"]
    check(all(" " <= c <= "~" for c in message),
          f"{where}: the message has a character that is not printable ASCII: {message!r}")
    return message


def query_of(parameters):
    return "&".join(f"{name}={urllib.parse.quote(value, safe=',/')}"
                    for name, value in parameters.items())


def api(parameters):
    return "/api/identities" + ("?" + query_of(parameters) if parameters else "")


def command_line_of(parameters):
    """The command line that asks for what `parameters` ask the API for."""
    args = ["-n", parameters.get("count", "1"),
            f"--format={parameters.get('format', 'json-array')}"]
    for name, value in parameters.items():
        if name in ("seed", "first", "shard", "fields", "table"):
            args.append(f"--{name}={value}")
        elif name == "sex":
            args.append(f"--{value}")
        elif name == "header" and value == "no":
            args.append("--no-header")
    return args


# ---------------------------------------------------------------------------------------------
# Bodies


def body_cases():
    """Sets of parameters, each for a body that the command line must match byte for byte."""
    cases = []
    for fmt in FORMATS:
        large = "20000" if fmt == "text" else "100000"
        cases += [
            {"format": fmt, "count": "4", "seed": "11"},
            {"format": fmt, "count": large, "seed": "12", "sex": "female"},
            {"format": fmt, "count": "50", "seed": "13", "first": "9000000000000000000",
             "sex": "male"},
            {"format": fmt, "count": "3001", "seed": "14", "shard": "2/3"},
        ]
        if fmt in TAKES_FIELDS:
            cases.append({"format": fmt, "count": "6", "seed": "15",
                          "fields": "email,id,zip,last_name"})
        if fmt in HAS_HEADER:
            cases.append({"format": fmt, "count": "7", "seed": "16", "header": "no"})
        if fmt in TAKES_TABLE:
            cases.append({"format": fmt, "count": "2500", "seed": "17", "table": "people",
                          "fields": "id,card_number"})
    return cases


def check_api_fields(response, where):
    origin = response.header("Access-Control-Allow-Origin")
    check(origin == "*", f"{where}: Access-Control-Allow-Origin {origin!r}")
    exposed = response.header("Access-Control-Expose-Headers") or ""
    check(isinstance(exposed, str) and "vorlix-seed" in
          [name.strip().lower() for name in exposed.split(",")],
          f"{where}: Access-Control-Expose-Headers {exposed!r} does not expose Vorlix-Seed")


def check_body(program, port, parameters):
    where = f"GET {api(parameters)}"
    expected = command_line_output(program, command_line_of(parameters))
    response = fetch(port, api(parameters))
    if not check(response.status == 200, f"{where}: {response}"):
        return
    check(response.whole and response.body == expected,
          f"{where}: {len(response.body)} bytes that differ from the command line's "
          f"{len(expected)} (whole: {response.whole}), from byte "
          f"{first_difference(response.body, expected)}")
    content_type = CONTENT_TYPES[parameters["format"]]
    if parameters.get("header") == "no" and parameters["format"] == "csv":
        content_type = content_type.replace("present", "absent")
    check(response.header("Content-Type") == content_type,
          f"{where}: Content-Type {response.header('Content-Type')!r}, not {content_type!r}")
    check(response.header("Vorlix-Seed") == parameters["seed"],
          f"{where}: Vorlix-Seed {response.header('Vorlix-Seed')!r}")
    check(response.header("Content-Disposition") is None,
          f"{where}: Content-Disposition {response.header('Content-Disposition')!r} unasked")
    check_api_fields(response, where)
    if len(expected) <= SMALL_BODY:
        check(response.framing == "length",
              f"{where}: a body of {len(expected)} bytes framed by {response.framing}")
    if len(expected) >= LARGE_BODY:
        check(response.framing == "chunked" and len(response.chunks) > 1 and
              max(response.chunks) <= LARGEST_CHUNK,
              f"{where}: {len(expected)} bytes framed by {response.framing} in "
              f"{len(response.chunks)} chunks of at most {max(response.chunks, default=0)} bytes")

    # HEAD: the same header, no body. The GET pipelined after it is read where the HEAD's body
    # would be: any byte of a body would be taken for the next status line.
    connection = Connection(port)
    try:
        connection.request(api(parameters), "HEAD")
        connection.request(api({"count": "1", "seed": "1", "format": "csv"}))
        head = connection.response(head=True)
        check(head.status == 200 and head.headers == response.headers,
              f"HEAD {api(parameters)}: {head} with {head.headers}, not GET's {response.headers}")
        after = connection.response()
        check(after.status == 200 and after.body ==
              command_line_output(program, ["-n", "1", "--format=csv", "--seed=1"]),
              f"HEAD {api(parameters)}: the response after it is {after}: the HEAD had a body")
    except Failed as failure:
        check(False, f"HEAD {api(parameters)}, then a GET on the same connection: {failure}")
    finally:
        connection.close()


def first_difference(a, b):
    for at, (x, y) in enumerate(zip(a, b)):
        if x != y:
            return at
    return min(len(a), len(b))


def check_bodies(program, server):
    port = server.port
    with concurrent.futures.ThreadPoolExecutor(4) as pool:
        for future in [pool.submit(check_body, program, port, case) for case in body_cases()]:
            try:
                future.result()
            except Failed as failure:
                check(False, f"bodies: {failure}")

    # No parameters: one identity as a JSON array, of a seed drawn for it.
    response = fetch(port, "/api/identities")
    seed = response.header("Vorlix-Seed")
    if check(response.status == 200 and isinstance(seed, str) and seed.isdigit(),
             f"GET /api/identities: {response}, Vorlix-Seed {seed!r}"):
        check(response.body == command_line_output(
            program, ["-n", "1", "--format=json-array", f"--seed={seed}"]),
            f"GET /api/identities: not the command line's identity of seed {seed}")
        check(response.header("Content-Type") == "application/json",
              f"GET /api/identities: Content-Type {response.header('Content-Type')!r}")

    # Unseeded: a seed drawn for each request, told, and giving the same body when asked for.
    first = fetch(port, api({"count": "20", "format": "csv"}))
    second = fetch(port, api({"count": "20", "format": "csv"}))
    for response in (first, second):
        seed = response.header("Vorlix-Seed")
        if not check(response.status == 200 and isinstance(seed, str) and seed.isdigit(),
                     f"unseeded: {response}, Vorlix-Seed {seed!r}"):
            return
        check(response.header("Cache-Control") == "no-store",
              f"unseeded: Cache-Control {response.header('Cache-Control')!r}, not no-store")
        again = fetch(port, api({"count": "20", "format": "csv", "seed": seed}))
        check(again.body == response.body, f"unseeded: seed={seed} gives another body")
        check(again.header("Cache-Control") is None,
              f"seeded: Cache-Control {again.header('Cache-Control')!r}")
        check(response.body == command_line_output(
            program, ["-n", "20", "--format=csv", f"--seed={seed}"]),
            f"unseeded: not the command line's batch of seed {seed}")
    check(first.header("Vorlix-Seed") != second.header("Vorlix-Seed"),
          "unseeded: two requests drew the same seed")

    # Downloads: attached, with a file name of the format's extension.
    for fmt in FORMATS:
        parameters = {"format": fmt, "count": "3", "seed": "5", "download": "yes"}
        response = fetch(port, api(parameters))
        check(response.status == 200 and response.header("Content-Disposition") ==
              f'attachment; filename="{DOWNLOAD_NAMES[fmt]}"',
              f"GET {api(parameters)}: {response}, Content-Disposition "
              f"{response.header('Content-Disposition')!r}")
        del parameters["download"]
        check(response.body == command_line_output(program, command_line_of(parameters)),
              f"GET {api(parameters)}&download=yes: not the command line's batch")

    # A page's preflight.
    response = fetch(port, "/api/identities", "OPTIONS")
    check(response.status == 204 and response.header("Access-Control-Allow-Origin") == "*" and
          "GET" in (response.header("Access-Control-Allow-Methods") or ""),
          f"OPTIONS /api/identities: {response} {response.headers}")

    # The page.
    response = fetch(port, "/")
    check(response.status == 200 and
          (response.header("Content-Type") or "").startswith("text/html") and
          b"<html" in response.body.lower(), f"GET /: {response}")


# Refusals that the command line words the same: (query, command line).
REFUSALS = [
    ("count=ten", ["-n", "ten"]),
    ("count=%205", ["-n", " 5"]),
    ("count=5x", ["-n", "5x"]),
    ("count=1e3", ["-n", "1e3"]),
    ("count=5&seed=-1", ["-n", "5", "--seed=-1"]),
    ("count=5&seed=18446744073709551616", ["-n", "5", "--seed=18446744073709551616"]),
    ("format=xml", ["-n", "1", "--format=xml"]),
    ("fields=id'--", ["-n", "1", "--format=csv", "--fields=id'--"]),
    ("fields=id,,zip", ["-n", "1", "--format=csv", "--fields=id,,zip"]),
    ("format=sql&table=x;DROP%20TABLE%20y", ["-n", "1", "--format=sql", "--table=x;DROP TABLE y"]),
    ("format=sql&table=x%3BDROP+TABLE+y", ["-n", "1", "--format=sql", "--table=x;DROP TABLE y"]),
    ("format=sql&table=select", ["-n", "1", "--format=sql", "--table=select"]),
    ("format=sql&table=%1b%5b31m", ["-n", "1", "--format=sql", "--table=\x1b[31m"]),
    ("seed=1&shard=4/3", ["-n", "1", "--seed=1", "--shard=4/3"]),
    ("first=0", ["-n", "1", "--first=0"]),
]


def check_refusals(program, server):
    for query, args in REFUSALS:
        where = f"GET /api/identities?{query}"
        response = fetch(server.port, "/api/identities?" + query)
        if not check(response.status == 400, f"{where}: {response}, not 400"):
            continue
        check_api_fields(response, where)
        message = error_message(response, where)
        expected = command_line_refusal(program, args)
        check(message == expected, f"{where}: {message!r}, not the command line's {expected!r}")


# ---------------------------------------------------------------------------------------------
# Hostile requests


MALFORMED = [
    b"GARBAGE\r\n\r\n",
    b"GET\r\n\r\n",
    b"GET /\r\n\r\n",
    b"GET  / HTTP/1.1\r\nHost: a\r\n\r\n",
    b"GET / HTTP/1.1 extra\r\nHost: a\r\n\r\n",
    b"GET / HTTP/9.9\r\nHost: a\r\n\r\n",
    b"GET / HTTPS/1.1\r\nHost: a\r\n\r\n",
    b"\x01\x02\x03 / HTTP/1.1\r\n\r\n",
    b"GET /a b HTTP/1.1\r\n\r\n",
    b"GET /\x7f HTTP/1.1\r\n\r\n",
    b"GET / HTTP/1.1\r\nNo colon here\r\n\r\n",
    b"GET / HTTP/1.1\r\n folded: field\r\n\r\n",
    b"GET / HTTP/1.1\r\nContent-Length: 1\r\nContent-Length: 2\r\n\r\n",
    b"GET / HTTP/1.1\r\nContent-Length: -1\r\n\r\n",
    # A NUL byte, raw, in the path, the query and a header field.
    b"GET /api\x00/identities HTTP/1.1\r\n\r\n",
    b"GET /api/identities?count=1\x00 HTTP/1.1\r\n\r\n",
    b"GET /api/identities HTTP/1.1\r\nHost: a\x00b\r\n\r\n",
]


def answered_and_closed(port, data, status, where):
    """Sends `data`; the answer must be `status` with a JSON message, and the connection closed
    after it. Returns the message."""
    try:
        response, connection = exchange(port, data)
    except Failed as failure:
        check(False, f"{where}: {failure}")
        return ""
    try:
        if not check(response.status == status, f"{where}: {response}, not {status}"):
            return ""
        message = error_message(response, where)
        check(response.header("Connection") == "close" and connection.closed_by_server(5),
              f"{where}: the connection is not closed after the answer")
        return message
    finally:
        connection.close()


def check_hostile(program, server):
    port = server.port
    for data in MALFORMED:
        message = answered_and_closed(port, data, 400, f"malformed {data[:60]!r}")
        check(message.startswith("malformed request"), f"malformed {data[:60]!r}: {message!r}")

    limit = f"{HEADER_LIMIT} bytes"
    for what, data, status in [
        ("a 200 KB request line", b"GET /api/identities?count=" + b"1" * 200_000 +
         b" HTTP/1.1\r\nHost: a\r\n\r\n", 414),
        ("a 200 KB header field", b"GET /api/identities HTTP/1.1\r\nHost: a\r\nX-Big: " +
         b"a" * 200_000 + b"\r\n\r\n", 431),
        ("20,000 header fields", b"GET /api/identities HTTP/1.1\r\n" +
         b"".join(b"X-%d: a\r\n" % n for n in range(20_000)) + b"\r\n", 431),
    ]:
        message = answered_and_closed(port, data, status, what)
        check(limit in message, f"{what}: the message {message!r} does not tell the limit")
    # Just within the limit, the same request is answered.
    response = fetch(port, api({"count": "1", "seed": "1"}), headers=[f"X-Pad: {'a' * 15_000}"])
    check(response.status == 200, f"header fields of 15,000 bytes: {response}")

    # Percent-encoding: a '%' without two hex digits, and decoded bytes that are not printable,
    # which must come back escaped, never raw.
    for query, shown in [
        ("count=%zz", "'count=%zz'"),
        ("count=5%", "'count=5%'"),
        ("count=%4", "'count=%4'"),
        ("seed=%g0&count=1", "'seed=%g0'"),
        ("fields=id%00x&format=csv", "'id\\000x'"),
        ("%00=1", "'\\000'"),
        ("format=%00", "'\\000'"),
        ("format=csv&fields=%1b%5b2J", "'\\033[2J'"),
        ("format=%ff%fe", "'\\377\\376'"),
        ("format=%0d%0aX-Injected:%20yes", "'\\r\\nX-Injected: yes'"),
        ("format=%22%7d", "'\"}'"),
        # SQL, raw and encoded, quoted as it came.
        ("format=sql&table=x;DROP%20TABLE%20y", "'x;DROP TABLE y'"),
        ("format=sql&table=x%3BDROP+TABLE+y", "'x;DROP TABLE y'"),
        ("format=csv&fields=id'--", "'id\\'--'"),
        ("format=sql&fields=id);DROP%20TABLE%20identities;--", "'id);DROP TABLE identities;--'"),
    ]:
        where = f"GET /api/identities?{query}"
        response = fetch(port, "/api/identities?" + query)
        if not check(response.status == 400, f"{where}: {response}, not 400"):
            continue
        message = error_message(response, where)
        check(shown in message, f"{where}: the message {message!r} does not show {shown}")
        check(response.header("X-Injected") is None, f"{where}: a header field was injected")

    # Climbing out of the root, sent raw: nothing from the disk is served.
    with open("/etc/passwd", "rb") as passwd:
        first_line = passwd.readline().strip()
    for target in ["/../../etc/passwd", "/%2e%2e/%2e%2e/etc/passwd", "/..%2f..%2fetc%2fpasswd",
                   "/api/identities/../../../etc/passwd", "/./etc/passwd", "//etc/passwd",
                   "/etc/passwd", "http://localhost/../../etc/passwd", "/.." + "/.." * 20 +
                   "/etc/passwd", "/page.html", "/server/page.html"]:
        response = fetch(port, target)
        check(response.status == 404, f"GET {target}: {response}, not 404")
        check(first_line not in response.body and b"root:" not in response.body,
              f"GET {target}: the answer holds a file from the disk")
        message = error_message(response, f"GET {target}")
        check("/api/identities" in message, f"GET {target}: message {message!r}")

    # Other methods: 405 with what is allowed.
    for method in ["POST", "PUT", "DELETE", "PATCH", "TRACE", "PROPFIND", "BREW"]:
        for path, allowed in [("/api/identities", "GET, HEAD, OPTIONS"), ("/", "GET, HEAD")]:
            response = fetch(port, path, method, headers=["Content-Length: 0"])
            check(response.status == 405 and response.header("Allow") == allowed,
                  f"{method} {path}: {response}, Allow {response.header('Allow')!r}")
            error_message(response, f"{method} {path}")

    # A request with a body: 413, and the connection closed, as the body is not read.
    for what, data in [
        ("POST with a body", b"POST /api/identities HTTP/1.1\r\nHost: a\r\n"
         b"Content-Length: 11\r\n\r\nhello world"),
        ("GET with a body", b"GET /api/identities HTTP/1.1\r\nHost: a\r\n"
         b"Content-Length: 4\r\n\r\nGET "),
        ("GET with a chunked body", b"GET /api/identities HTTP/1.1\r\nHost: a\r\n"
         b"Transfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n0\r\n\r\n"),
        ("a body of 1 MB", b"PUT /api/identities HTTP/1.1\r\nHost: a\r\n"
         b"Content-Length: 1000000\r\n\r\n" + b"x" * 1_000_000),
    ]:
        answered_and_closed(port, data, 413, what)
    response = fetch(port, api({"count": "2", "seed": "3"}), headers=["Content-Length: 0"])
    check(response.status == 200, f"GET with Content-Length: 0: {response}")

    # Too many identities.
    response = fetch(port, api({"count": str(DEFAULT_MAX_COUNT + 1)}))
    check(response.status == 400 and str(DEFAULT_MAX_COUNT) in error_message(response, "count"),
          f"count={DEFAULT_MAX_COUNT + 1}: {response}")


# ---------------------------------------------------------------------------------------------
# Connections


def check_connections(program, server):
    port = server.port
    small = {"count": "3", "seed": "21", "format": "csv"}
    large = {"count": "100000", "seed": "22", "format": "csv"}
    small_body = command_line_output(program, command_line_of(small))
    large_body = command_line_output(program, command_line_of(large))

    # HTTP/1.0: answered as 1.0 and closed, unless keep-alive is asked for; never chunked, which
    # a 1.0 client does not read.
    for parameters, body in [(small, small_body), (large, large_body)]:
        where = f"HTTP/1.0 GET {api(parameters)}"
        connection = Connection(port)
        try:
            connection.request(api(parameters), version="1.0")
            response = connection.response()
            check(response.status == 200 and response.version in ("1.0", "1.1"),
                  f"{where}: {response}")
            check(response.framing in ("length", "close"),
                  f"{where}: framed by {response.framing}, which HTTP/1.0 does not have")
            check(response.whole and response.body == body, f"{where}: not the command line's")
            check(connection.eof or connection.closed_by_server(5),
                  f"{where}: the connection is not closed")
        except Failed as failure:
            check(False, f"{where}: {failure}")
        finally:
            connection.close()
    where = "HTTP/1.0 with Connection: keep-alive"
    connection = Connection(port)
    try:
        for _ in range(3):
            connection.request(api(small), version="1.0", headers=["Connection: keep-alive"])
            response = connection.response()
            check(response.status == 200 and response.body == small_body and
                  (response.header("Connection") or "").lower() == "keep-alive",
                  f"{where}: {response}, Connection {response.header('Connection')!r}")
        # A body too large for one piece has no length to tell: it ends with the connection.
        connection.request(api(large), version="1.0", headers=["Connection: keep-alive"])
        response = connection.response()
        check(response.status == 200 and response.whole and response.body == large_body and
              response.framing in ("length", "close"),
              f"{where}, a large body: {response} framed by {response.framing}")
    except Failed as failure:
        check(False, f"{where}: {failure}")
    finally:
        connection.close()

    # HTTP/1.1 keeps the connection for one request after another, of every kind of answer.
    sequence = [
        ("GET", api(small), 200, small_body),
        ("GET", api(large), 200, large_body),
        ("HEAD", api(large), 200, b""),
        ("GET", "/nowhere", 404, None),
        ("GET", "/api/identities?count=none", 400, None),
        ("DELETE", "/api/identities", 405, None),
        ("OPTIONS", "/api/identities", 204, b""),
        ("GET", api(small), 200, small_body),
    ]
    connection = Connection(port)
    try:
        for method, target, status, body in sequence:
            connection.request(target, method)
            response = connection.response(head=method == "HEAD")
            check(response.status == status and (body is None or response.body == body) and
                  response.header("Connection") is None,
                  f"keep-alive, {method} {target}: {response} {response.headers}")
        connection.request(api(small), headers=["Connection: close"])
        response = connection.response()
        check(response.status == 200 and response.header("Connection") == "close" and
              connection.closed_by_server(5), "Connection: close: the connection stays open")
    except Failed as failure:
        check(False, f"keep-alive: {failure}")
    finally:
        connection.close()

    # Pipelined: all sent in one write, answered in order.
    pipelined = [("GET", {"count": "2", "seed": str(30 + n), "format": fmt}) for n, fmt in
                 enumerate(FORMATS)]
    pipelined.insert(2, ("HEAD", large))
    pipelined.insert(4, ("GET", large))
    pipelined.insert(5, ("GET", {"count": "50000", "seed": "40", "format": "json"}))
    data = b"".join(f"{method} {api(parameters)} HTTP/1.1\r\nHost: a\r\n\r\n".encode()
                    for method, parameters in pipelined)
    connection = Connection(port)
    try:
        connection.send(data)
        for method, parameters in pipelined:
            response = connection.response(head=method == "HEAD")
            expected = b"" if method == "HEAD" else command_line_output(
                program, command_line_of(parameters))
            check(response.status == 200 and response.body == expected and
                  response.header("Vorlix-Seed") == parameters["seed"],
                  f"pipelined {method} {api(parameters)}: {response}, out of order or not the "
                  f"command line's")
    except Failed as failure:
        check(False, f"pipelined: {failure}")
    finally:
        connection.close()

    # A client that sends its requests and shuts its side at once, as `printf ... | nc -N` does:
    # each is answered, and then the connection closed.
    connection = Connection(port)
    try:
        connection.send(f"GET {api(large)} HTTP/1.1\r\nHost: a\r\n\r\n"
                        f"GET {api(small)} HTTP/1.1\r\nHost: a\r\n\r\n".encode())
        connection.sock.shutdown(socket.SHUT_WR)
        for body in (large_body, small_body):
            response = connection.response()
            check(response.status == 200 and response.body == body,
                  f"requests and then a shut side: {response}")
        check(connection.closed_by_server(5), "requests and then a shut side: left open")
    except Failed as failure:
        check(False, f"requests and then a shut side: {failure}")
    finally:
        connection.close()


# ---------------------------------------------------------------------------------------------
# Slow and leaving clients


def timed_request(port, seconds):
    """Whether a small request is answered whole within `seconds`, and how long it took."""
    start = time.monotonic()
    try:
        response = fetch(port, api({"count": "1", "seed": "1", "format": "json"}), seconds=seconds)
    except Failed:
        return False, time.monotonic() - start
    took = time.monotonic() - start
    return response.status == 200 and took <= seconds, took


class StalledReader:
    """A client that asks for a large stream, reads a little of it, and then reads no more while
    it keeps the connection open."""

    def __init__(self, port, parameters, read=64 * 1024):
        self.parameters = parameters
        self.connection = Connection(port, receive_buffer=64 * 1024)
        self.connection.request(api(parameters))
        deadline = time.monotonic() + IO_SECONDS
        while len(self.connection.pending) < read:
            if not self.connection._fill(deadline):
                raise Failed(f"{api(parameters)}: the stream ends after "
                             f"{len(self.connection.pending)} bytes")
        self.stalled_at = time.monotonic()


def check_stalled_reader_memory(program, server):
    """A reader that stops reading a 20 MB stream holds no more than a piece of it in the
    server; others are answered meanwhile. Returns the reader, still stalled."""
    port = server.port
    # The allocator's pools of every thread the server serves from, filled once beforehand
    # with what is asked for below.
    warm = [{"count": "50000", "seed": "50", "format": "csv"},
            {"count": "5000", "seed": "52", "format": "sql"},
            {"count": "1", "seed": "1", "format": "json"}]
    with concurrent.futures.ThreadPoolExecutor(8) as pool:
        list(pool.map(lambda n: fetch(port, api(warm[n % len(warm)])), range(48)))
    before = server.rss_kib()
    parameters = {"count": "200000", "seed": "51", "format": "csv"}
    reader = StalledReader(port, parameters)
    deadline = reader.stalled_at + 1.0
    answered = 0
    while time.monotonic() < deadline:
        ok, took = timed_request(port, 2.0)
        answered += check(ok, f"while a reader stalls: a request answered in {took:.2f} s")
        time.sleep(0.05)
    stalled = server.rss_kib()
    deadline = reader.stalled_at + 4.0
    while time.monotonic() < deadline:
        ok, took = timed_request(port, 2.0)
        answered += check(ok, f"while a reader stalls: a request answered in {took:.2f} s")
        response = fetch(port, api({"count": "5000", "seed": "52", "format": "sql"}))
        check(response.status == 200 and response.body ==
              command_line_output(program, ["-n", "5000", "--format=sql", "--seed=52"]),
              f"while a reader stalls: {response}")
        time.sleep(0.05)
    later = server.rss_kib()
    check(answered > 0, "while a reader stalls: no request answered")
    # The stream is 20 MB; the server may hold a piece or two of it, no more. What else it
    # answers meanwhile adds a little, up to 3 MiB seen in a sanitizer build.
    # Under ThreadSanitizer every byte the server touches has shadow memory beside it, and each
    # worker thread of a large body state of its own: the bound is four times as large there,
    # still well short of holding the stream.
    bound = 8 * 1024 * (4 if os.environ.get("VORLIX_THREAD_SANITIZER") == "ON" else 1)
    check(max(stalled, later) - before < bound,
          f"a stalled reader of 20 MB: VmRSS {before} KiB before, {stalled} KiB once it stalls, "
          f"{later} KiB 3 s later")
    print(f"stalled reader: VmRSS {before} KiB before, {stalled} KiB once it stalls, {later} KiB "
          f"3 s later")
    return reader


def check_stalled_reader_dropped(server, reader):
    """The write timeout ends a response to a reader that reads nothing for WRITE_TIMEOUT."""
    target = api(reader.parameters)
    entry = server.wait_for_line(lambda line: f'"GET {target} HTTP/1.1"' in line,
                                 reader.stalled_at + WRITE_TIMEOUT + 10 - time.monotonic())
    if not check(entry is not None, f"a reader that stopped reading is not dropped "
                 f"{WRITE_TIMEOUT + 10:.0f} s after: the write timeout does not end its response"):
        reader.connection.close()
        return
    after = entry[0] - reader.stalled_at
    check(WRITE_TIMEOUT - 5 <= after <= WRITE_TIMEOUT + 10,
          f"a reader that stopped reading is dropped {after:.1f} s after, not about "
          f"{WRITE_TIMEOUT:.0f} s")
    # What is left to read of it ends before the whole body.
    try:
        response = reader.connection.response()
        check(not response.whole, "the dropped reader's response ends as if it were whole")
    except Failed:
        pass
    finally:
        reader.connection.close()


def check_half_sent(program, server):
    port = server.port
    start = time.monotonic()
    half = []
    idle = []
    try:
        for n in range(300):
            connection = Connection(port)
            connection.send(b"GET /api/identities?count=1 HTTP/1.1\r\nHost: a\r\nX-Half: "
                            if n % 2 else b"GET /api/ident")
            half.append(connection)
        sent = time.monotonic()
        # Ten idle connections after an answer, which the header timeout closes as well.
        for _ in range(10):
            connection = Connection(port)
            connection.request(api({"count": "1", "seed": "1"}))
            connection.response()
            idle.append(connection)
        for attempt in range(5):
            ok, took = timed_request(port, 0.5)
            check(ok, f"with 300 requests half sent: a request answered in {took:.2f} s, "
                      "not within 0.5 s")
        # The header timeout closes them all, with no answer, and not before it is due: each
        # stays open until a second before its time.
        check(half[0].still_open(start + HEADER_TIMEOUT - 1 - time.monotonic()) and
              all(connection.still_open(0.001) for connection in half[1:] + idle),
              f"half-sent requests or idle connections are closed before the header timeout of "
              f"{HEADER_TIMEOUT:.0f} s")
        deadline = sent + HEADER_TIMEOUT + 5
        still_open = [connection for connection in half + idle
                      if not connection.closed_by_server(max(deadline - time.monotonic(), 0.01))]
        check(not still_open,
              f"{len(still_open)} half-sent requests and idle connections are still open "
              f"{time.monotonic() - start:.1f} s after they were sent: the header timeout does "
              f"not close them")
    finally:
        for connection in half + idle:
            connection.close()
    # A request sent a byte at a time, slowly but well within the timeout, is answered.
    connection = Connection(port)
    try:
        for byte in b"GET /api/identities?count=2&seed=9&format=csv HTTP/1.1\r\nHost: a\r\n\r\n":
            connection.send(bytes([byte]))
        response = connection.response()
        check(response.status == 200 and
              response.body == command_line_output(program, ["-n", "2", "--format=csv",
                                                             "--seed=9"]),
              f"a request sent a byte a write: {response}")
    finally:
        connection.close()


def check_leaving_clients(program, server):
    port = server.port
    for how in ("close", "reset"):
        for read in (0, 200_000):
            connection = Connection(port)
            connection.request(api({"count": "500000", "seed": "60", "format": "json"}))
            deadline = time.monotonic() + IO_SECONDS
            while len(connection.pending) < read and connection._fill(deadline):
                pass
            getattr(connection, how)()
            ok, took = timed_request(port, 2.0)
            check(ok, f"after a client left mid-stream ({how}, {read} bytes read): a request "
                      f"answered in {took:.2f} s")
    check(server.running(), "the server ended after clients left mid-stream")


def check_connection_limit(program):
    """MAX_CONNECTIONS connections at once; the one after is told 503 at once and closed."""
    server = Server(program, "--quiet")
    held = []
    try:
        for _ in range(MAX_CONNECTIONS):
            connection = Connection(server.port)
            connection.request(api({"count": "1", "seed": "1"}))
            held.append(connection)
        for connection in held:
            response = connection.response()
            if not check(response.status == 200, f"connection {len(held)}: {response}"):
                return
        start = time.monotonic()
        response, extra = exchange(server.port, b"GET / HTTP/1.1\r\nHost: a\r\n\r\n", 2)
        took = time.monotonic() - start
        extra.close()
        check(response.status == 503 and response.header("Retry-After") is not None and
              took < 1, f"connection {MAX_CONNECTIONS + 1}: {response} in {took:.2f} s")
        error_message(response, f"connection {MAX_CONNECTIONS + 1}")
        held.pop().close()
        # Once one goes, the next is served.
        deadline = time.monotonic() + 5
        while True:
            response = fetch(server.port, api({"count": "1", "seed": "1"}))
            if response.status == 200 or time.monotonic() > deadline:
                break
            time.sleep(0.02)
        check(response.status == 200, f"after a connection closed, a new one is told {response}")
    finally:
        for connection in held:
            connection.close()
        status = server.stop()
    check(status == 0 and not server.log(),
          f"the connection limit: exit status {status}, on standard error {server.log()[:5]}")


# ---------------------------------------------------------------------------------------------
# Stopping


class Looper(threading.Thread):
    """A client that asks for small batches again and again, on one connection while it lasts,
    until it cannot connect or `until`."""

    def __init__(self, program, port, seed, until):
        super().__init__(daemon=True)
        self.port = port
        self.parameters = {"count": "10", "seed": str(seed), "format": "json"}
        self.expected = command_line_output(program, command_line_of(self.parameters))
        self.until = until
        self.answered = []  # times of the answers
        self.problems = []
        self.refused_at = None

    def run(self):
        connection = None
        while time.monotonic() < self.until:
            try:
                if connection is None:
                    connection = Connection(self.port)
                connection.request(api(self.parameters))
            except ConnectionRefusedError:
                self.refused_at = time.monotonic()
                return
            except OSError:
                connection = None
                continue
            try:
                response = connection.response(seconds=IO_SECONDS)
            except ProtocolError as error:
                # Closed before an answer began: a keep-alive race that a client retries.
                if not connection.pending and "no answer" in str(error):
                    connection.close()
                    connection = None
                    continue
                self.problems.append(f"a response cut short: {error}")
                return
            except Failed as failure:
                self.problems.append(str(failure))
                return
            if response.status != 200 or response.body != self.expected:
                self.problems.append(f"{response}, not the batch asked for")
                return
            self.answered.append(time.monotonic())
            if response.header("Connection") == "close":
                connection.close()
                connection = None


def check_stop_under_load(program):
    server = Server(program, "--quiet")
    port = server.port
    try:
        idle = []
        for _ in range(5):
            connection = Connection(port)
            connection.request(api({"count": "1", "seed": "2"}))
            connection.response()
            idle.append(connection)
        half = [Connection(port) for _ in range(3)]
        for connection in half:
            connection.send(b"GET /api/identities HTTP/1.1\r\n")
        loopers = [Looper(program, port, 70 + n, time.monotonic() + 20) for n in range(4)]
        # A download under way, read again at full speed once the signal is sent, and one whose
        # reader never reads again.
        download = {"count": "200000", "seed": "80", "format": "csv"}
        download_body = command_line_output(program, command_line_of(download))
        midway = StalledReader(port, download, read=1024 * 1024)
        stalled = StalledReader(port, {"count": "200000", "seed": "81", "format": "csv"})
        for looper in loopers:
            looper.start()
        deadline = time.monotonic() + 5
        while any(len(looper.answered) < 3 for looper in loopers) and time.monotonic() < deadline:
            time.sleep(0.01)
        check(all(looper.answered for looper in loopers), "loopers are not answered")

        signalled = time.monotonic()
        server.process.send_signal(signal.SIGTERM)

        # No new connection: the port is closed within a second.
        refused = None
        while time.monotonic() < signalled + 1:
            try:
                probe = socket.create_connection((HOST, port), timeout=1)
                probe.close()
            except ConnectionRefusedError:
                refused = time.monotonic() - signalled
                break
            time.sleep(0.01)
        check(refused is not None, "after SIGTERM the server still takes connections after 1 s")
        # Idle connections and half-sent requests are closed at once.
        for what, connections in [("an idle keep-alive connection", idle),
                                  ("a half-sent request", half)]:
            for connection in connections:
                check(connection.closed_by_server(max(signalled + 1 - time.monotonic(), 0.01)),
                      f"after SIGTERM, {what} is not closed within 1 s")
        # The download under way is finished whole.
        try:
            response = midway.connection.response(seconds=DRAIN_TIMEOUT)
            check(response.status == 200 and response.whole and response.body == download_body,
                  f"after SIGTERM, the download under way ended: {response}, whole: "
                  f"{response.whole}")
            finished = time.monotonic() - signalled
            check(finished < DRAIN_TIMEOUT, f"after SIGTERM, the download under way took "
                                            f"{finished:.1f} s to end")
        except Failed as failure:
            check(False, f"after SIGTERM, the download under way: {failure}")
        # The one that cannot finish ends with the drain, and the process with status 0.
        status = server.stop(seconds=max(signalled + DRAIN_TIMEOUT + 2 - time.monotonic(), 0.1))
        exited = time.monotonic() - signalled
        check(status == 0, f"after SIGTERM under load: exit status {status}, {exited:.1f} s after")
        for looper in loopers:
            looper.join(5)
            check(not looper.problems, f"a client looping requests: {looper.problems}")
        try:
            response = stalled.connection.response(seconds=5)
            check(not response.whole, "the stalled reader's response came whole")
        except Failed:
            pass
        stalled.connection.close()
        midway.connection.close()
        check(not server.log(), f"after SIGTERM, on standard error: {server.log()[:5]}")
    finally:
        server.stop(signal.SIGKILL)

    # With nothing under way, SIGINT ends it at once, idle connections or not.
    server = Server(program, "--quiet")
    try:
        idle = Connection(server.port)
        idle.request(api({"count": "1", "seed": "2"}))
        idle.response()
        half = Connection(server.port)
        half.send(b"GET / HTTP/1.1\r\nHost")
        signalled = time.monotonic()
        status = server.stop(signal.SIGINT, seconds=DRAIN_TIMEOUT + 2)
        exited = time.monotonic() - signalled
        check(status == 0 and exited < 1.5,
              f"SIGINT with idle connections only: exit status {status} {exited:.1f} s after")
        check(idle.closed_by_server(1) and half.closed_by_server(1),
              "SIGINT: idle connections left open")
    finally:
        server.stop(signal.SIGKILL)


# ---------------------------------------------------------------------------------------------
# The access log

LOG_LINE = re.compile(r'(\S+) - - \[(\d{2}/[A-Z][a-z]{2}/\d{4}:\d{2}:\d{2}:\d{2} [+-]\d{4})\] '
                      r'"((?:[^"\\]|\\x[0-9A-F]{2})*)" (\d{3}) (\d+|-)')


def log_requests(program):
    """Requests whose log lines are known: (raw request, method, the request line as the log
    shows it, status, body bytes or None for '-')."""
    small = {"count": "3", "seed": "90", "format": "csv"}
    large = {"count": "100000", "seed": "91", "format": "tsv"}
    return [
        (f"GET {api(small)} HTTP/1.1\r\nHost: a\r\n\r\n".encode(), "GET",
         f"GET {api(small)} HTTP/1.1", 200, len(command_line_output(program,
                                                                   command_line_of(small)))),
        (f"GET {api(large)} HTTP/1.1\r\nHost: a\r\n\r\n".encode(), "GET",
         f"GET {api(large)} HTTP/1.1", 200, len(command_line_output(program,
                                                                   command_line_of(large)))),
        (f"HEAD {api(small)} HTTP/1.0\r\n\r\n".encode(), "HEAD", f"HEAD {api(small)} HTTP/1.0",
         200, None),
        (b"GET /missing HTTP/1.1\r\n\r\n", "GET", "GET /missing HTTP/1.1", 404, "body"),
        (b'GET /"\xc3\xa9\\ HTTP/1.1\r\n\r\n', "GET", "GET /\\x22\\xC3\\xA9\\x5C HTTP/1.1", 404,
         "body"),
        (b"GET /api/identities?count=x HTTP/1.1\r\n\r\n", "GET",
         "GET /api/identities?count=x HTTP/1.1", 400, "body"),
        (b"DELETE /api/identities HTTP/1.1\r\n\r\n", "DELETE", "DELETE /api/identities HTTP/1.1",
         405, "body"),
        (b"GARBAGE\r\n\r\n", "GARBAGE", "-", 400, "body"),
        (b"POST / HTTP/1.1\r\nContent-Length: 3\r\n\r\nabc", "POST", "POST / HTTP/1.1", 413,
         "body"),
    ]


def check_access_log(program):
    requests = log_requests(program)
    server = Server(program)
    try:
        bodies = []
        for data, method, _, _, _ in requests:
            response, connection = exchange(server.port, data)
            connection.close()
            bodies.append(response.body)
        lines = server.wait_for_log_lines(len(requests), 10)
        status = server.stop()
        lines = server.log()
    finally:
        server.stop(signal.SIGKILL)
    check(status == 0, f"the logging server: exit status {status}")
    if not check(len(lines) == len(requests),
                 f"the access log: {len(lines)} lines for {len(requests)} requests: {lines}"):
        return
    now = datetime.datetime.now(datetime.timezone.utc)
    for line, (_, _, request_line, status, size), body in zip(lines, requests, bodies):
        match = LOG_LINE.fullmatch(line)
        if not check(match, f"the access log: not the Common Log Format: {line!r}"):
            continue
        host, when, logged, logged_status, logged_bytes = match.groups()
        check(host == HOST, f"the access log: host {host!r}")
        stamp = datetime.datetime.strptime(when, "%d/%b/%Y:%H:%M:%S %z")
        check(abs((now - stamp).total_seconds()) < 120, f"the access log: time {when!r}")
        check(logged == request_line, f"the access log: request {logged!r}, not {request_line!r}")
        check(int(logged_status) == status, f"the access log: {line!r}: status not {status}")
        expected_bytes = "-" if size is None else str(len(body) if size == "body" else size)
        check(logged_bytes == expected_bytes,
              f"the access log: {line!r}: bytes {logged_bytes}, not {expected_bytes}")

    # --quiet: the first line and no other.
    server = Server(program, "--quiet")
    try:
        for data, _, _, _, _ in requests:
            response, connection = exchange(server.port, data)
            connection.close()
        status = server.stop()
        lines = server.log()
    finally:
        server.stop(signal.SIGKILL)
    check(status == 0 and lines == [], f"--quiet: exit status {status}, lines {lines}")


def check_every_line_logged(server):
    """Every line of a server's log is one of the Common Log Format, and the server wrote
    nothing else."""
    lines = server.log()
    odd = [line for line in lines if not LOG_LINE.fullmatch(line)]
    check(not odd, f"lines of the log that are not the Common Log Format: {odd[:5]}")


# ---------------------------------------------------------------------------------------------


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    program = sys.argv[1]
    if not os.access(program, os.X_OK):
        sys.exit(f"check_server.py: {program} is not an executable program")
    # Hundreds of connections at once.
    soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
    wanted = 4 * MAX_CONNECTIONS
    if soft < wanted and (hard == resource.RLIM_INFINITY or hard >= wanted):
        resource.setrlimit(resource.RLIMIT_NOFILE, (wanted, hard))

    sections = []

    def section(name, function, *args):
        start = time.monotonic()
        before = len(failures)
        try:
            result = function(*args)
        except (Failed, OSError) as failure:
            failures.append(f"{name}: {type(failure).__name__}: {failure}")
            result = None
        took = time.monotonic() - start
        sections.append((name, len(failures) - before))
        print(f"{name}: {'ok' if len(failures) == before else 'FAILED'} ({took:.1f} s)",
              flush=True)
        return result

    # The stalled reader has a server of its own, so that the memory measured is what it holds;
    # in a build with AddressSanitizer, without the quarantine that keeps freed memory from
    # being used again. Its write timeout runs out while the other checks go on.
    env = dict(os.environ)
    env["ASAN_OPTIONS"] = ":".join(filter(None, [env.get("ASAN_OPTIONS"),
                                                 "quarantine_size_mb=0"]))
    stalling = Server(program, env=env)
    try:
        reader = section("a reader that stalls: memory", check_stalled_reader_memory, program,
                         stalling)
        server = Server(program)
        try:
            section("bodies", check_bodies, program, server)
            section("refusals", check_refusals, program, server)
            section("hostile requests", check_hostile, program, server)
            section("connections", check_connections, program, server)
            section("half-sent requests", check_half_sent, program, server)
            section("clients that leave", check_leaving_clients, program, server)
            check(server.running(), "the server ended on its own")
            status = server.stop()
            check(status == 0, f"SIGTERM: exit status {status}")
            check_every_line_logged(server)
        finally:
            server.stop(signal.SIGKILL)
        if reader is not None:
            section("a reader that stalls: the write timeout", check_stalled_reader_dropped,
                    stalling, reader)
        check(stalling.running(), "the server of the stalled reader ended on its own")
        status = stalling.stop()
        check(status == 0, f"SIGTERM: exit status {status}")
        check_every_line_logged(stalling)
    finally:
        stalling.stop(signal.SIGKILL)
    section("the connection limit", check_connection_limit, program)
    section("SIGTERM under load", check_stop_under_load, program)
    section("the access log", check_access_log, program)

    for failure in failures:
        print(f"FAILED: {failure}", file=sys.stderr)
    failed = [name for name, count in sections if count]
    print(f"check_server.py: {len(failures)} failures in {', '.join(failed)}" if failures else
          "check_server.py: no failures")
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
