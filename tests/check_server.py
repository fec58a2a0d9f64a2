#!/usr/bin/env python3
"""Drives `vorlix --serve` from outside, as clients on raw sockets do, well-behaved and not:

  bodies       every format with several sets of options, small and large (chunked): the body
               is what the command line writes for the same options, byte for byte; GET and
               HEAD, the Content-Type of each format, the seed told in Vorlix-Seed, the fields
               that let any page read the API, downloads with a file name, and refusals with
               the command line's own messages; --max-count
  hostile      malformed request lines, a request line and header fields beyond the limit and
               just within it, bad percent-encoding, NUL and other control bytes, SQL in table
               and fields, paths that climb out of the root, other methods, requests with a
               body of any size and any spelling of its length, each way of smuggling a request
               in a body, CORS on every error
  protocol     Host, the absolute form, versions, an empty line before the request, 204
  connections  HTTP/1.0 with and without keep-alive, several requests on one connection, and
               requests pipelined in one write, answered in order
  slow         300 requests half sent while another is answered at once, and closed when the
               header timeout runs out, idle connections when the idle time does; a reader that
               stops reading a 20 MB stream while the server's memory stays flat, until the
               write timeout ends it, and one that reads too slowly, until the minimum rate
               does; clients that leave mid-stream
  many         threads and memory under many downloads, and under 500 readers that stall
  limits       one connection more than the server takes is told 503, after its request is
               read; a descriptor limit of 64, from the start and lowered while it runs
  stop         SIGTERM under load: no new connection, idle ones closed at once, a response under
               way finished, one that cannot finish ended with the drain and logged as cut,
               exit status 0; at once when idle, and at a second signal
  log          one Common Log Format line a request, and none with --quiet; a log on a pipe
               that nobody reads, which holds up no request and no stop, and tells what it
               dropped once it is read again; standard error closed

Every server is the program itself, started with --serve=127.0.0.1:0, its port read from the
first line it writes on standard error, whose form is held here as a stable interface. Every wait
has a deadline. (The faults planted inside a session, an answer and a stream that throw, are the
unit test HttpServerTest's: nothing from outside can plant them.)

The formats, and the media type and file name each is sent as, are the program's own table's,
as PRINT_TABLES (vorlix_print_tables) prints it.

    check_server.py PROGRAM PRINT_TABLES
"""

import concurrent.futures
import datetime
import json
import os
import re
import resource
import select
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
IDLE_TIMEOUT = 5.0
WRITE_TIMEOUT = 30.0
RATE_GRACE = 10.0
MIN_SEND_RATE = 32 * 1024
DRAIN_TIMEOUT = 5.0
LINGER_TIMEOUT = 2.0
MAX_CONNECTIONS = 512
HEADER_LIMIT = 16 * 1024
DEFAULT_MAX_COUNT = 1_000_000
# Under ThreadSanitizer every byte has shadow memory beside it and every thread state of its
# own; under AddressSanitizer freed memory waits in quarantine and every block has red zones.
SANITIZER = ("thread" if os.environ.get("VORLIX_THREAD_SANITIZER") == "ON" else
             "address" if os.environ.get("VORLIX_SANITIZE") == "ON" else None)
MEMORY_FACTOR = {"thread": 4, "address": 2, None: 1}[SANITIZER]
# And every step takes longer, a process's exit too.
SLOWDOWN = 1 if SANITIZER is None else 2
START_LINE = re.compile(r"vorlix: serving http://(127\.0\.0\.1|\[::1\]):(\d+)/ until SIGINT or SIGTERM")

# The formats as the program's own table has them (vorlix_print_tables), filled in by
# read_tables: their names, which of them take fields, have a header or fill a table, and the
# media type and download name that the server must send each as.
FORMATS = []
TAKES_FIELDS = []
HAS_HEADER = []
TAKES_TABLE = []
CONTENT_TYPES = {}
DOWNLOAD_NAMES = {}


def read_tables(print_tables):
    tables = json.loads(subprocess.run([print_tables], capture_output=True, check=True,
                                       timeout=60).stdout)
    for row in tables["formats"]:
        FORMATS.append(row["name"])
        for holds, names in (("takesFields", TAKES_FIELDS), ("hasHeader", HAS_HEADER),
                             ("takesTable", TAKES_TABLE)):
            if row[holds]:
                names.append(row["name"])
        # A batch with its header, as a request has it unless header=no.
        CONTENT_TYPES[row["name"]] = row["mediaType"] + (
            "; header=present" if row["mediaTypeTellsHeader"] else "")
        DOWNLOAD_NAMES[row["name"]] = "identities." + row["extension"]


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
    """`vorlix --serve=127.0.0.1:0 ARGS`, its standard error read line by line as it comes, or,
    with read_log=False, left unread after the first line until resume_log(). `nofile` is the
    descriptor limit it starts with."""

    def __init__(self, program, *args, env=None, read_log=True, nofile=None):
        self.args = list(args)
        limit = None if nofile is None else (
            lambda: resource.setrlimit(resource.RLIMIT_NOFILE, (nofile, nofile)))
        self.process = subprocess.Popen([program, f"--serve={HOST}:0", *args],
                                        stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.PIPE, env=env, preexec_fn=limit)
        self.lines = []  # (time.monotonic() when read, the line without its newline)
        self.changed = threading.Condition()
        self.ended = False
        self.reader = None
        try:
            first = self._first_line(10)
        except Failed:
            self.process.kill()
            raise
        match = START_LINE.fullmatch(first)
        if not match or match.group(1) != HOST:
            self.process.kill()
            raise Failed(f"vorlix --serve: the first line is {first!r}, not the start line")
        self.lines.append((time.monotonic(), first))
        self.port = int(match.group(2))
        if self.port == 0:
            raise Failed("vorlix --serve=127.0.0.1:0 tells port 0, not the one it listens on")
        if read_log:
            self.resume_log()

    def _first_line(self, seconds):
        """The first line of standard error, read a byte at a time so that nothing after it is
        taken from the pipe."""
        fd = self.process.stderr.fileno()
        line = b""
        deadline = time.monotonic() + seconds
        while not line.endswith(b"\n"):
            ready, _, _ = select.select([fd], [], [], max(deadline - time.monotonic(), 0))
            byte = os.read(fd, 1) if ready else b""
            if not byte:
                raise Failed(f"vorlix --serve {' '.join(self.args)}: no first line on standard "
                             f"error in {seconds} s: {line!r}")
            line += byte
        return line[:-1].decode("latin-1")

    def resume_log(self):
        """Reads standard error from now on, line by line."""
        self.reader = threading.Thread(target=self._read, daemon=True)
        self.reader.start()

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

    def status_kib(self, field="VmRSS"):
        with open(f"/proc/{self.process.pid}/status", encoding="ascii") as status:
            for line in status:
                if line.startswith(field + ":"):
                    return int(line.split()[1])
        raise Failed(f"no {field} in /proc/PID/status")

    def rss_kib(self):
        return self.status_kib("VmRSS")

    def threads(self):
        return len(os.listdir(f"/proc/{self.process.pid}/task"))

    def cpu_seconds(self):
        """User and system time the server has taken."""
        with open(f"/proc/{self.process.pid}/stat", encoding="ascii") as stat:
            fields = stat.read().rsplit(")", 1)[1].split()
        return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")

    def running(self):
        return self.process.poll() is None

    def stop(self, signum=signal.SIGTERM, seconds=DRAIN_TIMEOUT + 5):
        """Sends `signum` and returns the exit status, or None if it did not exit in time (it is
        then killed). With signum None it sends none: the signal was sent already, and a second
        would end the server at once."""
        if self.process.poll() is None and signum is not None:
            self.process.send_signal(signum)
        try:
            status = self.process.wait(seconds)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
            return None
        if self.reader is not None:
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
        self.reset_seen = False  # the server reset the connection rather than closing it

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
            self.reset_seen = True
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

    def reset_after(self, seconds):
        """Whether a reset comes within `seconds`, from a server that has closed its side: one
        that closes with bytes of the client's unread resets the connection just after its
        FIN, and a client still sending then fails, as may one that has yet to read."""
        if self.reset_seen:
            return True
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            if self.sock.getsockopt(socket.SOL_SOCKET, socket.SO_ERROR) != 0:
                return True
            time.sleep(0.01)
        return False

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
    """The message of an error response, which must be JSON {"error": "<printable ASCII>"} and
    carry the fields that let any page read it, as every answer does."""
    body = response.body
    check_api_fields(response, where)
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
            cases.append({"format": fmt, "count": "7", "seed": "16", "header": "yes"})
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

    # A page's preflight: 204, which has neither a body nor a length (RFC 9110 section 8.6).
    response = fetch(port, "/api/identities", "OPTIONS")
    check(response.status == 204 and response.header("Access-Control-Allow-Origin") == "*" and
          "GET" in (response.header("Access-Control-Allow-Methods") or "") and
          response.header("Content-Length") is None and
          response.header("Transfer-Encoding") is None,
          f"OPTIONS /api/identities: {response} {response.headers}")

    # The page.
    response = fetch(port, "/")
    check(response.status == 200 and
          (response.header("Content-Type") or "").startswith("text/html") and
          b"<html" in response.body.lower(), f"GET /: {response}")
    check_api_fields(response, "GET /")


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
    b"GET / HTTP/1.10\r\nHost: a\r\n\r\n",
    b"\r\n\r\nGET / HTTP/1.1\r\nHost: a\r\n\r\n",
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


def answered_and_closed(port, data, status, where, sending=None):
    """Sends `data`, or lets `sending(connection)` send it on a thread of its own while the
    answer is read; the answer must be `status` with a JSON message, nothing after it, and the
    connection closed after it, not reset: what the client sent was read first. Returns the
    message."""
    connection = Connection(port)
    sender = None
    send_failed = []

    def send():
        try:
            sending(connection)
        except OSError as error:
            send_failed.append(error)

    try:
        if sending is None:
            try:
                connection.send(data)
            except OSError as error:
                send_failed.append(error)
        else:
            sender = threading.Thread(target=send, daemon=True)
            sender.start()
        response = connection.response(seconds=IO_SECONDS)
        if not check(response.status == status, f"{where}: {response}, not {status}"):
            return ""
        message = error_message(response, where)
        closed = connection.closed_by_server(LINGER_TIMEOUT + 3)
        if sender is not None:
            sender.join(IO_SECONDS)
        reset = connection.reset_after(0.3) or bool(send_failed)
        check(response.header("Connection") == "close" and closed and not reset,
              f"{where}: after the answer, the connection is not closed (closed: {closed}), or "
              f"reset rather than closed (reset: {reset} {send_failed}), or more came: "
              f"{bytes(connection.pending[:80])!r}")
        return message
    except Failed as failure:
        check(False, f"{where}: {failure}")
        return ""
    finally:
        if sender is not None:
            sender.join(IO_SECONDS)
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
    # Just within the limit the same request is answered; just past it, it is not.
    for pad, status in [(HEADER_LIMIT - 1024, 200), (HEADER_LIMIT + 1024, 431),
                        (2 * HEADER_LIMIT - 1024, 431)]:
        where = f"header fields of {pad + 60} bytes"
        data = (f"GET {api({'count': '1', 'seed': '1'})} HTTP/1.1\r\nHost: a\r\n"
                f"X-Pad: {'a' * pad}\r\n\r\n").encode()
        if status == 200:
            response, connection = exchange(port, data)
            connection.close()
            check(response.status == 200, f"{where}: {response}")
        else:
            answered_and_closed(port, data, status, where)
    line = f"GET /api/identities?count=1&pad={'a' * (HEADER_LIMIT + 1024)} HTTP/1.1"
    answered_and_closed(port, f"{line}\r\nHost: a\r\n\r\n".encode(), 414,
                        f"a request line of {len(line)} bytes")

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

    # A request with a body: 413 whatever the size and however its length is spelled, and the
    # connection closed once what the client sent has been read. A length of no bytes is no
    # body, however many zeros it has; one that is not a number is malformed.
    get = b"GET /api/identities?count=2&seed=3 HTTP/1.1\r\nHost: a\r\n"
    for length, body, status in [("0", b"", 200), ("00", b"", 200), ("0000", b"", 200),
                                 ("1", b"x", 413), ("01", b"x", 413), ("11", b"hello world", 413),
                                 ("1, 1", b"x", 413), ("+0", b"", 400), ("0x0", b"", 400),
                                 ("-0", b"", 400), ("", b"", 400)]:
        where = f"GET with Content-Length: {length!r}"
        data = get + f"Content-Length: {length}\r\n\r\n".encode() + body
        if status == 200:
            response, connection = exchange(port, data)
            connection.close()
            check(response.status == 200 and response.body ==
                  command_line_output(program, command_line_of({"count": "2", "seed": "3"})),
                  f"{where}: {response}")
        else:
            answered_and_closed(port, data, status, where)
    for what, data in [
        ("POST with a body", b"POST /api/identities HTTP/1.1\r\nHost: a\r\n"
         b"Content-Length: 11\r\n\r\nhello world"),
        ("GET with a chunked body", b"GET /api/identities HTTP/1.1\r\nHost: a\r\n"
         b"Transfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n0\r\n\r\n"),
        ("a body of 1 MB", b"PUT /api/identities HTTP/1.1\r\nHost: a\r\n"
         b"Content-Length: 1000000\r\n\r\n" + b"x" * 1_000_000),
    ]:
        answered_and_closed(port, data, 413, what)
    # 4 MiB, sent while the answer is read, as a client that uploads does: the answer comes,
    # whole, before the connection closes.
    large = 4 * 1024 * 1024
    answered_and_closed(port, None, 413, "a body of 4 MiB", sending=lambda connection: (
        connection.send(b"PUT /api/identities HTTP/1.1\r\nHost: a\r\n"
                                   b"Content-Length: %d\r\n\r\n" % large + b"x" * large)))

    # A request smuggled in the body of another: a transfer coding other than chunked alone has
    # no end that this server and one before it would agree on (RFC 9112 section 6.1), so it is
    # refused and the connection closed; what follows it is never served.
    smuggled = b"GET /api/identities?count=1&seed=66 HTTP/1.1\r\nHost: a\r\n\r\n"
    for coding, status in [("gzip", 400), ("chunked, gzip", 400), ("gzip, chunked", 400),
                           ("identity", 400), ("chunked\r\nTransfer-Encoding: chunked", 400),
                           ("gzip\r\nTransfer-Encoding: chunked", 400),
                           ("chunked\r\nContent-Length: 60", 400), ("chunked", 413),
                           ("Chunked", 413), (" chunked ", 413)]:
        for length in ("", f"Content-Length: {len(smuggled)}\r\n"):
            if length and "Content-Length" in coding:
                continue
            where = f"Transfer-Encoding: {coding!r}" + (" with a length" if length else "")
            data = (f"GET /api/identities?count=1&seed=65 HTTP/1.1\r\nHost: a\r\n{length}"
                    f"Transfer-Encoding: {coding}\r\n\r\n").encode() + smuggled
            wanted = 400 if length and status == 413 else status
            answered_and_closed(port, data, wanted, where)

    # Too many identities.
    response = fetch(port, api({"count": str(DEFAULT_MAX_COUNT + 1)}))
    check(response.status == 400 and str(DEFAULT_MAX_COUNT) in error_message(response, "count"),
          f"count={DEFAULT_MAX_COUNT + 1}: {response}")


# ---------------------------------------------------------------------------------------------
# The protocol


def check_protocol(program, server):
    """Host, the request target's forms, versions, and an empty line before a request, each as
    RFC 9112 has it: (what, the request, its status, the body for a 200 or None)."""
    port = server.port
    one = {"count": "1", "seed": "7", "format": "csv"}
    target = api(one)
    batch = command_line_output(program, command_line_of(one))
    request = f"GET {target} HTTP/1.1\r\nHost: a\r\n\r\n"
    cases = [
        ("HTTP/1.1 without Host", f"GET {target} HTTP/1.1\r\n\r\n", 400, None),
        ("HTTP/1.1 with two Host fields", f"GET {target} HTTP/1.1\r\nHost: a\r\nHost: b\r\n\r\n",
         400, None),
        ("HTTP/1.0 with two Host fields", f"GET {target} HTTP/1.0\r\nHost: a\r\nHost: b\r\n\r\n",
         400, None),
        ("HTTP/1.0 without Host", f"GET {target} HTTP/1.0\r\n\r\n", 200, batch),
        ("HTTP/1.1 with an empty Host", f"GET {target} HTTP/1.1\r\nHost:\r\n\r\n", 200, batch),
        ("the absolute form", f"GET http://{HOST}:{port}{target} HTTP/1.1\r\nHost: a\r\n\r\n",
         200, batch),
        ("the absolute form, its scheme in capitals",
         f"GET HTTPS://example.com{target} HTTP/1.1\r\nHost: example.com\r\n\r\n", 200, batch),
        ("the absolute form without a path", "GET http://example.com HTTP/1.1\r\nHost: a\r\n\r\n",
         200, b"<html"),
        ("the absolute form with a query and no path",
         "GET http://example.com?count=1 HTTP/1.1\r\nHost: a\r\n\r\n", 200, b"<html"),
        ("HTTP/2.0", f"GET {target} HTTP/2.0\r\nHost: a\r\n\r\n", 505, None),
        ("HTTP/9.9", f"GET {target} HTTP/9.9\r\nHost: a\r\n\r\n", 505, None),
        ("HTTP/0.9", f"GET {target} HTTP/0.9\r\nHost: a\r\n\r\n", 505, None),
        ("an empty line before the request", "\r\n" + request, 200, batch),
        ("a bare line feed before the request", "\n" + request, 200, batch),
        ("two empty lines before the request", "\r\n\r\n" + request, 400, None),
    ]
    for what, data, status, body in cases:
        if status != 200:
            answered_and_closed(port, data.encode("latin-1"), status, what)
            continue
        try:
            response, connection = exchange(port, data.encode("latin-1"))
            connection.close()
        except Failed as failure:
            check(False, f"{what}: {failure}")
            continue
        check(response.status == 200 and
              (response.body == body if body == batch else body in response.body.lower()),
              f"{what}: {response}, not the body asked for")
    # Between two requests on one connection, an empty line is skipped as well.
    connection = Connection(port)
    try:
        connection.send((request + "\r\n" + request).encode())
        for at in range(2):
            response = connection.response()
            check(response.status == 200 and response.body == batch,
                  f"an empty line between two requests: answer {at + 1} is {response}")
    except Failed as failure:
        check(False, f"an empty line between two requests: {failure}")
    finally:
        connection.close()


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
            start = time.monotonic()
            response = connection.response()
            check(response.status == 200 and response.version in ("1.0", "1.1"),
                  f"{where}: {response}")
            check(response.framing in ("length", "close"),
                  f"{where}: framed by {response.framing}, which HTTP/1.0 does not have")
            check(response.whole and response.body == body, f"{where}: not the command line's")
            check(connection.eof or connection.closed_by_server(5),
                  f"{where}: the connection is not closed")
            took = time.monotonic() - start
            check(took < IDLE_TIMEOUT / 2,
                  f"{where}: the body ended with the connection {took:.1f} s after the request")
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
        # A body too large for one piece has no length to tell: it ends with the connection,
        # closed as soon as the body has gone, however the client asked to keep it.
        connection.request(api(large), version="1.0", headers=["Connection: keep-alive"])
        start = time.monotonic()
        response = connection.response()
        took = time.monotonic() - start
        check(response.status == 200 and response.whole and response.body == large_body and
              response.framing in ("length", "close") and took < IDLE_TIMEOUT / 2,
              f"{where}, a large body: {response} framed by {response.framing}, ended "
              f"{took:.1f} s after the request")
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
    """The write timeout ends a response to a reader that reads nothing for WRITE_TIMEOUT; the
    log tells it cut, with the bytes of the body that went, not those of the write that failed:
    no more than the reader gets once it reads what is left."""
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
        match = LOG_LINE.fullmatch(entry[1])
        if check(match and match.group(6), f"the dropped reader's log line: {entry[1]!r}"):
            # A piece counts once its write is done: the chunks that came whole, the last of
            # them perhaps not yet done when the timeout came.
            logged = int(match.group(5))
            whole = sum(response.chunks)
            check(whole - max(response.chunks, default=0) <= logged <= whole,
                  f"the dropped reader got {whole} bytes of the body in whole chunks, and the "
                  f"log says {logged}")
    except Failed as failure:
        check(False, f"the dropped reader: {failure}")
    finally:
        reader.connection.close()


class SlowReader(threading.Thread):
    """A client that asks for a large stream and reads it at 10 KiB a second: below the
    server's minimum rate, though fast enough that no write of the server waits long for it
    (the system wakes a writer once a third of the connection's buffer is free)."""

    def __init__(self, port, parameters):
        super().__init__(daemon=True)
        self.parameters = parameters
        self.connection = Connection(port, receive_buffer=4096)
        self.connection.request(api(parameters))
        self.started = time.monotonic()
        self.received = 0
        self.done = threading.Event()

    def run(self):
        sock = self.connection.sock
        try:
            while not self.done.wait(0.25):
                sock.settimeout(5)
                data = sock.recv(2560)
                if not data:
                    return
                self.received += len(data)
        except OSError:
            pass


def check_slow_reader_dropped(server, reader):
    """The minimum rate ends a response to a reader that reads too slowly for it: the server
    cuts it, and logs it cut, though the reader has yet to read what the system holds for it."""
    target = api(reader.parameters)
    entry = server.wait_for_line(lambda line: f'"GET {target} HTTP/1.1"' in line,
                                 reader.started + RATE_GRACE + 50 - time.monotonic())
    reader.done.set()
    reader.join(10)
    reader.connection.close()
    # What the system buffers for the connection (some 0.3 MB) goes at once and counts towards
    # the rate: the cut comes that much later than the grace.
    took = None if entry is None else entry[0] - reader.started
    check(took is not None and RATE_GRACE <= took <= RATE_GRACE + 45 and entry[1].endswith(" cut"),
          f"a reader at 10 KiB/s ({reader.received} bytes read) is not cut by the minimum rate of "
          f"{MIN_SEND_RATE} bytes a second: logged {took} s after its request: {entry}")


def without_quarantine():
    """The environment for a server whose memory is measured: in a build with AddressSanitizer,
    without the quarantine that keeps freed memory from being used again."""
    env = dict(os.environ)
    env["ASAN_OPTIONS"] = ":".join(filter(None, [env.get("ASAN_OPTIONS"), "quarantine_size_mb=0"]))
    return env


class Sampler(threading.Thread):
    """Reads a server's thread count and VmRSS every 20 ms until stopped; keeps the largest."""

    def __init__(self, server):
        super().__init__(daemon=True)
        self.server = server
        self.threads = server.threads()
        self.rss = server.rss_kib()
        self.done = threading.Event()
        self.start()

    def run(self):
        while not self.done.wait(0.02):
            try:
                self.threads = max(self.threads, self.server.threads())
                self.rss = max(self.rss, self.server.rss_kib())
            except (OSError, Failed):
                return

    def stop(self):
        self.done.set()
        self.join(5)


def check_many_downloads(program):
    """One pool of --jobs workers serves every download: the threads stay at most 2 x jobs + 4
    however many downloads run at once, and 500 readers that stall hold under 64 MiB, which
    goes back once they leave."""
    jobs = 16
    most_threads = 2 * jobs + 4
    server = Server(program, f"--jobs={jobs}", "--quiet", env=without_quarantine())
    port = server.port
    try:
        download = {"count": "100000", "seed": "85", "format": "csv"}
        expected = command_line_output(program, command_line_of(download))
        sampler = Sampler(server)
        with concurrent.futures.ThreadPoolExecutor(40) as pool:
            bodies = list(pool.map(lambda n: fetch(port, api(download)).body, range(40)))
        sampler.stop()
        check(all(body == expected for body in bodies),
              "40 downloads at once: a body that is not the command line's")
        check(sampler.threads <= most_threads,
              f"40 downloads at once with --jobs={jobs}: {sampler.threads} threads, more than "
              f"{most_threads}")
        print(f"40 downloads at once, --jobs={jobs}: at most {sampler.threads} threads, VmRSS "
              f"at most {sampler.rss} KiB")

        idle = server.rss_kib()
        sampler = Sampler(server)
        readers = []
        try:
            for n in range(500):
                readers.append(StalledReader(port, {"count": "200000", "seed": str(100 + n % 7),
                                                    "format": "csv"}, read=16 * 1024))
            ok, took = timed_request(port, 2.0)
            check(ok, f"with 500 readers stalled: a request answered in {took:.2f} s")
            stalled = server.rss_kib()
            threads = server.threads()
        finally:
            for reader in readers:
                reader.connection.close()
        sampler.stop()
        peak = server.status_kib("VmHWM")
        bound = 64 * 1024 * MEMORY_FACTOR
        check(max(stalled, sampler.rss) < bound,
              f"500 readers that stall: VmRSS {stalled} KiB, at most {sampler.rss} KiB, past "
              f"{bound} KiB")
        check(max(threads, sampler.threads) <= most_threads,
              f"500 readers that stall: {max(threads, sampler.threads)} threads")
        # Once they have gone, the memory is given back, near enough; a sanitizer's allocator
        # keeps what it has, within the bound.
        check(wait_for(lambda: server.rss_kib() < (idle + 8 * 1024 if SANITIZER is None
                                                   else bound), 10, 0.1),
              f"500 readers that stalled have gone: VmRSS {server.rss_kib()} KiB, from "
              f"{idle} KiB before them")
        after = server.rss_kib()
        print(f"500 readers that stall, --jobs={jobs}: VmRSS {idle} KiB before, {stalled} KiB "
              f"stalled (peak {peak} KiB), {after} KiB once they left; {threads} threads")
    finally:
        status = server.stop()
    check(status == 0, f"--jobs={jobs} under many downloads: exit status {status}")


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
        # Ten connections kept alive after an answer, which the idle time closes, sooner; and
        # one that starts its next request just before it runs out, which has the header
        # timeout from then on to end it.
        for _ in range(11):
            connection = Connection(port)
            connection.request(api({"count": "1", "seed": "1"}))
            connection.response()
            idle.append(connection)
        answered = time.monotonic()
        late = idle[-1]
        kept = idle[:-1]
        for attempt in range(5):
            ok, took = timed_request(port, 0.5)
            check(ok, f"with 300 requests half sent: a request answered in {took:.2f} s, "
                      "not within 0.5 s")
        # Each stays open until a second before its time, and then closes with no answer.
        check(late.still_open(answered + IDLE_TIMEOUT - 1.5 - time.monotonic()) and
              all(connection.still_open(0.001) for connection in kept),
              f"connections kept alive are closed before the idle time of {IDLE_TIMEOUT:.0f} s")
        late.send(b"GET /api/identities?count=1&seed=4 HTTP/1.1\r\n")
        deadline = answered + IDLE_TIMEOUT + 3
        still_open = [connection for connection in kept
                      if not connection.closed_by_server(max(deadline - time.monotonic(), 0.01))]
        check(not still_open, f"{len(still_open)} connections kept alive are still open "
                              f"{time.monotonic() - answered:.1f} s after their answer: the idle "
                              f"time does not close them")
        late.send(b"Host: a\r\n\r\n")
        try:
            response = late.response()
            check(response.status == 200,
                  f"a request begun before the idle time ran out and ended after it: {response}")
        except Failed as failure:
            check(False, f"a request begun before the idle time ran out and ended after it: "
                         f"{failure}")
        check(half[0].still_open(start + HEADER_TIMEOUT - 1 - time.monotonic()) and
              all(connection.still_open(0.001) for connection in half[1:]),
              f"half-sent requests are closed before the header timeout of "
              f"{HEADER_TIMEOUT:.0f} s")
        deadline = sent + HEADER_TIMEOUT + 5
        still_open = [connection for connection in half
                      if not connection.closed_by_server(max(deadline - time.monotonic(), 0.01))]
        check(not still_open,
              f"{len(still_open)} half-sent requests are still open "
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
    """MAX_CONNECTIONS connections at once; those after are told 503 at once, their requests
    read first so that the answer is not lost to a reset, and each is logged."""
    server = Server(program)
    held = []
    over = []
    try:
        for _ in range(MAX_CONNECTIONS):
            connection = Connection(server.port)
            connection.request(api({"count": "1", "seed": "1"}))
            held.append(connection)
        for connection in held:
            response = connection.response()
            if not check(response.status == 200, f"connection {len(held)}: {response}"):
                return
        # A burst of them at once, each request sent whole before any answer is read.
        start = time.monotonic()
        for n in range(30):
            connection = Connection(server.port)
            connection.send(f"GET /over/{n} HTTP/1.1\r\nHost: a\r\n\r\n".encode())
            over.append(connection)
        for n, connection in enumerate(over):
            where = f"connection {MAX_CONNECTIONS + n + 1}"
            try:
                response = connection.response(seconds=2)
            except Failed as failure:
                check(False, f"{where}: {failure} (reset: {connection.reset_seen})")
                continue
            took = time.monotonic() - start
            check(response.status == 503 and response.header("Retry-After") is not None and
                  took < 1.5, f"{where}: {response} {took:.2f} s after the burst began")
            error_message(response, where)
        for n, connection in enumerate(over):
            check(connection.closed_by_server(LINGER_TIMEOUT + 2) and
                  not connection.reset_after(0.1),
                  f"connection {MAX_CONNECTIONS + n + 1}: after the 503 the connection is reset, "
                  f"not closed, or left open")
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
        for connection in held + over:
            connection.close()
        status = server.stop()
    refused = [line for line in server.log() if re.search(r'"GET /over/\d+ HTTP/1.1" 503 \d+$',
                                                          line)]
    check(status == 0 and len(refused) == len(over),
          f"the connection limit: exit status {status}, {len(refused)} refusals logged of "
          f"{len(over)}: {server.log()[-3:]}")
    check_every_line_logged(server)


def wait_for(condition, seconds, step=0.02):
    """Whether `condition()` holds within `seconds`."""
    deadline = time.monotonic() + seconds
    while not condition():
        if time.monotonic() > deadline:
            return False
        time.sleep(step)
    return True


def answered_now(connections, seconds):
    """The connections among `connections` that have something to read within `seconds`."""
    ready, _, _ = select.select([c.sock for c in connections], [], [], seconds)
    return [c for c in connections if c.sock in ready]


def check_descriptor_limit(program):
    """With 64 descriptors from the start, the server takes fewer connections than that and
    answers those past its limit 503; with the limit lowered under it while it runs, accepting
    pauses rather than spinning, says so once, and takes the waiting clients once descriptors
    are free again."""
    one = api({"count": "1", "seed": "1"})
    server = Server(program, "--jobs=2", nofile=64)
    held = []
    try:
        refused = None
        while len(held) < 64:
            connection = Connection(server.port)
            connection.request(one)
            response = connection.response()
            if response.status != 200:
                refused = (response, connection)
                break
            held.append(connection)
        check(refused is not None and refused[0].status == 503 and 0 < len(held) < 64,
              f"with 64 descriptors: {len(held)} connections taken, then {refused}")
        if refused is not None:
            check(refused[1].closed_by_server(LINGER_TIMEOUT + 2) and
                  not refused[1].reset_after(0.3),
                  "with 64 descriptors: the 503 is reset, not closed")
            refused[1].close()
        for connection in held:
            connection.close()
        held = []
        check(wait_for(lambda: fetch(server.port, one).status == 200, 5),
              "with 64 descriptors: no request served once the connections closed")
    finally:
        for connection in held:
            connection.close()
        status = server.stop()
    check(status == 0, f"with 64 descriptors: exit status {status}")
    check_every_line_logged(server)

    server = Server(program, "--jobs=2")
    waiting = []
    try:
        # Each way a session ends is taken once before: UndefinedBehaviorSanitizer checks a
        # virtual call on an object of a type it has not seen yet through a pipe of its own,
        # which it cannot open once the descriptors have run out.
        for _ in range(4):
            connection = Connection(server.port)
            connection.request(one)
            connection.response()
            connection.close()
        limit = resource.prlimit(server.process.pid, resource.RLIMIT_NOFILE)
        resource.prlimit(server.process.pid, resource.RLIMIT_NOFILE, (64, limit[1]))
        for _ in range(80):
            connection = Connection(server.port)
            connection.request(one)
            waiting.append(connection)
        # Those taken are answered at once; the others wait in the queue.
        answered = []
        while True:
            ready = answered_now([c for c in waiting if c not in answered], 1.0)
            if not ready:
                break
            answered += ready
        for connection in answered:
            check(connection.response().status == 200, "with descriptors run out: an answer")
        check(0 < len(answered) < len(waiting),
              f"with descriptors run out: {len(answered)} of {len(waiting)} answered")
        check(wait_for(lambda: told_of(server), 5),
              "with descriptors run out: no notice that accepting paused")
        told_before = told_of(server)
        before = server.cpu_seconds()
        time.sleep(1.0)
        spent = server.cpu_seconds() - before
        check(spent < 0.25, f"with descriptors run out, the server spins: {spent:.2f} s of "
                            f"processor time in 1 s")
        # Told once as accepting pauses, not again at each retry while it stays paused.
        check(len(told_before) == 1 and told_of(server) == told_before,
              f"with descriptors run out: told {told_before}, then {told_of(server)} a second "
              f"later")
        pending = [c for c in waiting if c not in answered]
        for connection in answered:
            connection.close()
        for connection in pending:
            try:
                response = connection.response(seconds=5)
                check(response.status == 200,
                      f"once descriptors are free, a waiting client is told {response}")
            except Failed as failure:
                check(False, f"once descriptors are free, a waiting client: {failure}")
        resource.prlimit(server.process.pid, resource.RLIMIT_NOFILE, limit)
    finally:
        for connection in waiting:
            connection.close()
        status = server.stop()
    # Once more for each time accepting paused again, as it may while the clients that waited
    # are taken one descriptor at a time.
    told = told_of(server)
    check(status == 0 and told and all("Too many open files" in line for line in told),
          f"with descriptors run out: exit status {status}, told {told}")


def told_of(server):
    """The notices that accepting has paused, so far."""
    return [line for line in server.log() if line.startswith("vorlix: cannot take a connection:")]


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
    server = Server(program)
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
        status = server.stop(None, max(signalled + DRAIN_TIMEOUT + 2 - time.monotonic(), 0.1))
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
        # Each request is logged, the one cut at the end of the drain as cut.
        check_every_line_logged(server)
        lines = server.log()
        for parameters, cut in [(download, False), (stalled.parameters, True)]:
            logged = [line for line in lines if f'"GET {api(parameters)} HTTP/1.1"' in line]
            check(len(logged) == 1 and logged[0].endswith(" cut") == cut,
                  f"after SIGTERM, the log of {api(parameters)}: {logged}")
    finally:
        server.stop(signal.SIGKILL)



def check_stop_cases(program):
    """How soon a signal ends the server: at once with nothing under way, idle connections or
    none; after the drain's time at most with a response that cannot finish; at once at a second
    signal. Each exits with status 0. (what, how the connections are set up, the signals, the
    most seconds from the last signal to the exit.)"""

    def idle_connections(port):
        idle = Connection(port)
        idle.request(api({"count": "1", "seed": "2"}))
        idle.response()
        half = Connection(port)
        half.send(b"GET / HTTP/1.1\r\nHost")
        return [idle, half]

    def stalled_download(port):
        return [StalledReader(port, {"count": "500000", "seed": "82", "format": "csv"}).connection]

    cases = [
        ("SIGTERM with no connection", lambda port: [], [signal.SIGTERM], 1.0),
        ("SIGINT with idle connections only", idle_connections, [signal.SIGINT], 1.0),
        ("SIGTERM with a response that cannot finish", stalled_download, [signal.SIGTERM],
         DRAIN_TIMEOUT + 1.5),
        ("a second SIGTERM", stalled_download, [signal.SIGTERM, signal.SIGTERM], 1.0),
        ("SIGTERM, then SIGINT", stalled_download, [signal.SIGTERM, signal.SIGINT], 1.0),
    ]
    for what, setup, signals, most in cases:
        server = Server(program)
        connections = []
        try:
            connections = setup(server.port)
            for at, signum in enumerate(signals):
                if at > 0:
                    # The first signal has been taken: the port is closed.
                    check(wait_for(lambda: not port_open(server.port), 1),
                          f"{what}: the port is still open after the first signal")
                    check(server.running(), f"{what}: the first signal ended it at once")
                signalled = time.monotonic()
                server.process.send_signal(signum)
            status = server.stop(None, most + 5)
            took = time.monotonic() - signalled
            check(status == 0 and took < most * SLOWDOWN,
                  f"{what}: exit status {status}, {took:.1f} s after the last signal")
            if setup is idle_connections:
                for connection in connections:
                    check(connection.closed_by_server(1), f"{what}: a connection left open")
            if setup is stalled_download:
                check(any(line.endswith(" cut") for line in server.log()),
                      f"{what}: the response cut is not logged as cut: {server.log()}")
            check_every_line_logged(server)
        finally:
            for connection in connections:
                connection.close()
            server.stop(signal.SIGKILL)


def port_open(port):
    try:
        socket.create_connection((HOST, port), timeout=1).close()
        return True
    except OSError:
        return False


# ---------------------------------------------------------------------------------------------
# The access log

LOG_LINE = re.compile(r'(\S+) - - \[(\d{2}/[A-Z][a-z]{2}/\d{4}:\d{2}:\d{2}:\d{2} [+-]\d{4})\] '
                      r'"((?:[^"\\]|\\x[0-9A-F]{2})*)" (\d{3}) (\d+|-)( cut)?')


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
        (b"GET /missing HTTP/1.1\r\nHost: a\r\n\r\n", "GET", "GET /missing HTTP/1.1", 404,
         "body"),
        (b'GET /"\xc3\xa9\\ HTTP/1.1\r\nHost: a\r\n\r\n', "GET",
         "GET /\\x22\\xC3\\xA9\\x5C HTTP/1.1", 404, "body"),
        (b"GET /api/identities?count=x HTTP/1.1\r\nHost: a\r\n\r\n", "GET",
         "GET /api/identities?count=x HTTP/1.1", 400, "body"),
        (b"DELETE /api/identities HTTP/1.1\r\nHost: a\r\n\r\n", "DELETE",
         "DELETE /api/identities HTTP/1.1", 405, "body"),
        (b"GARBAGE\r\n\r\n", "GARBAGE", "-", 400, "body"),
        (b"GET / HTTP/1.1\r\n\r\n", "GET", "GET / HTTP/1.1", 400, "body"),
        (b"GET / HTTP/2.0\r\nHost: a\r\n\r\n", "GET", "-", 505, "body"),
        (b"POST / HTTP/1.1\r\nHost: a\r\nContent-Length: 3\r\n\r\nabc", "POST",
         "POST / HTTP/1.1", 413, "body"),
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
        host, when, logged, logged_status, logged_bytes, cut = match.groups()
        check(cut is None, f"the access log: {line!r}: a whole response logged as cut")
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


def many_requests(port, count, clients=8):
    """`count` requests from `clients` connections kept alive, pipelined a few at a time, with
    request lines long enough that the log far outgrows what a pipe and the log's own bound
    hold; returns how many were answered, each whole."""
    small = {"count": "1", "seed": "3", "format": "json"}
    pad = "x" * 300

    def client(n):
        answered = 0
        connection = Connection(port)
        try:
            for at in range(n, count, clients):
                target = api(small) if at % 3 else f"/{pad}/{at}"
                connection.request(target)
                response = connection.response()
                answered += response.status == (200 if at % 3 else 404) and response.whole
        except Failed:
            pass
        finally:
            connection.close()
        return answered

    with concurrent.futures.ThreadPoolExecutor(clients) as pool:
        return sum(pool.map(client, range(clients)))


def check_unread_log(program):
    """A log on a pipe that nobody reads holds up no request and no stop: every request is
    answered while lines past the log's bound are dropped; once the pipe is read again, the
    lines that waited come, then the count of those dropped, and with it they make every
    request; SIGTERM ends the server at once while the pipe is full."""
    server = Server(program, read_log=False)
    try:
        requests = 3000
        start = time.monotonic()
        answered = many_requests(server.port, requests)
        took = time.monotonic() - start
        check(answered == requests, f"with a log nobody reads: {answered} of {requests} answered "
                                    f"in {took:.1f} s")
        server.resume_log()
        # What waited comes, with counts of what was dropped, once each time the log had taken
        # what waited before it; together they make every request.
        count = re.compile(r"vorlix: (\d+) lines? of the log dropped: it was not read fast enough")

        def told():
            lines = server.log()
            counts = [int(m.group(1)) for m in map(count.fullmatch, lines) if m]
            logged = [line for line in lines if LOG_LINE.fullmatch(line)]
            return counts, logged, len(lines) - len(counts) - len(logged)

        check(wait_for(lambda: sum(told()[0]) + len(told()[1]) >= requests, 10, 0.1),
              f"a log read again: {told()[0]} dropped and {len(told()[1])} lines, for "
              f"{requests} requests")
        counts, logged, other = told()
        check(counts and sum(counts) + len(logged) == requests and other == 0,
              f"a log read again: {counts} dropped, {len(logged)} lines and {other} others, for "
              f"{requests} requests")
        status = server.stop()
        check(status == 0, f"a log read again: exit status {status}")
    finally:
        server.stop(signal.SIGKILL)

    server = Server(program, read_log=False)
    try:
        answered = many_requests(server.port, requests)
        check(answered == requests, f"with a log nobody reads: {answered} of {requests} answered")
        signalled = time.monotonic()
        server.process.send_signal(signal.SIGTERM)
        try:
            status = server.process.wait(DRAIN_TIMEOUT + 5)
        except subprocess.TimeoutExpired:
            status = None
        took = time.monotonic() - signalled
        check(status == 0 and took < 1.5 * SLOWDOWN,
              f"SIGTERM with a log nobody reads: exit status {status} {took:.1f} s after")
    finally:
        server.stop(signal.SIGKILL)


def check_quiet_standard_error(program):
    """With standard error closed the server serves all the same, its log going nowhere and
    no client's connection taking the log's descriptor."""
    with socket.socket() as probe:
        probe.bind((HOST, 0))
        port = probe.getsockname()[1]
    process = subprocess.Popen([program, f"--serve={HOST}:{port}"], stdin=subprocess.DEVNULL,
                               stdout=subprocess.DEVNULL, preexec_fn=lambda: os.close(2))
    try:
        check(wait_for(lambda: process.poll() is not None or port_open(port), 10),
              "with standard error closed: the server does not listen")
        check(process.poll() is None, f"with standard error closed: exit status "
                                      f"{process.returncode}")
        for _ in range(3):
            response = fetch(port, api({"count": "2", "seed": "5", "format": "csv"}))
            check(response.status == 200 and response.body ==
                  command_line_output(program, ["-n", "2", "--format=csv", "--seed=5"]) and
                  not response.body.startswith(b"127.0.0.1 - -"),
                  f"with standard error closed: {response} {response.body[:80]!r}")
        process.send_signal(signal.SIGTERM)
        check(process.wait(DRAIN_TIMEOUT + 5) == 0,
              f"with standard error closed: exit status {process.returncode}")
    finally:
        if process.poll() is None:
            process.kill()
            process.wait()


def check_addresses(program):
    """The start line is the first line, in its one form, for an address and for localhost;
    an address that is not one is refused before anything is looked up."""
    for host in ("127.0.0.1", "localhost"):
        process = subprocess.Popen([program, f"--serve={host}:0", "--quiet"],
                                   stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                   stderr=subprocess.PIPE)
        try:
            first = process.stderr.readline().decode("latin-1").rstrip("\n")
            match = START_LINE.fullmatch(first)
            check(match and int(match.group(2)) > 0, f"--serve={host}:0: first line {first!r}")
            if match:
                response = fetch(int(match.group(2)), "/", headers=[]) if match.group(1) == HOST \
                    else None
                check(response is None or response.status == 200, f"--serve={host}:0: {response}")
            process.send_signal(signal.SIGTERM)
            check(process.wait(DRAIN_TIMEOUT + 5) == 0, f"--serve={host}:0: exit status "
                                                        f"{process.returncode}")
        finally:
            if process.poll() is None:
                process.kill()
                process.wait()
    for address in ("999.1.1.1:8080", "example.invalid:80"):
        start = time.monotonic()
        result = subprocess.run([program, f"--serve={address}"], capture_output=True, timeout=30,
                                stdin=subprocess.DEVNULL)
        took = time.monotonic() - start
        check(result.returncode == 2 and result.stderr.startswith(
            f"vorlix: invalid address '{address}': the host must be an IP address".encode()) and
              took < 5, f"--serve={address}: status {result.returncode} in {took:.1f} s, "
                        f"{result.stderr[:200]!r}")


def check_max_count(program):
    """--max-count bounds what one request may ask for."""
    server = Server(program, "--max-count=5")
    try:
        five = {"count": "5", "seed": "8", "format": "csv"}
        response = fetch(server.port, api(five))
        check(response.status == 200 and
              response.body == command_line_output(program, command_line_of(five)),
              f"--max-count=5, count=5: {response}")
        response = fetch(server.port, api({"count": "6", "seed": "8"}))
        message = error_message(response, "--max-count=5, count=6") if response.status == 400 \
            else ""
        check(response.status == 400 and "5" in message,
              f"--max-count=5, count=6: {response} {message!r}")
        response = fetch(server.port, api({"count": str(DEFAULT_MAX_COUNT)}))
        check(response.status == 400, f"--max-count=5, count={DEFAULT_MAX_COUNT}: {response}")
    finally:
        status = server.stop()
    check(status == 0, f"--max-count=5: exit status {status}")


def check_every_line_logged(server):
    """Every line of a server's log is one of the Common Log Format, and the server wrote
    nothing else."""
    lines = server.log()
    odd = [line for line in lines if not LOG_LINE.fullmatch(line)]
    check(not odd, f"lines of the log that are not the Common Log Format: {odd[:5]}")


# ---------------------------------------------------------------------------------------------


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    program = sys.argv[1]
    read_tables(sys.argv[2])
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

    # The stalled and the slow reader have a server of their own, so that the memory measured
    # is what they hold; the write timeout and the minimum rate run out while the other checks
    # go on.
    stalling = Server(program, env=without_quarantine())
    try:
        reader = section("a reader that stalls: memory", check_stalled_reader_memory, program,
                         stalling)
        slow = SlowReader(stalling.port, {"count": "1000000", "seed": "53", "format": "csv"})
        slow.start()
        server = Server(program)
        try:
            section("bodies", check_bodies, program, server)
            section("refusals", check_refusals, program, server)
            section("hostile requests", check_hostile, program, server)
            section("the protocol", check_protocol, program, server)
            section("connections", check_connections, program, server)
            section("half-sent requests and idle connections", check_half_sent, program, server)
            section("clients that leave", check_leaving_clients, program, server)
            check(server.running(), "the server ended on its own")
            status = server.stop()
            check(status == 0, f"SIGTERM: exit status {status}")
            check_every_line_logged(server)
        finally:
            server.stop(signal.SIGKILL)
        section("--max-count", check_max_count, program)
        section("addresses and the start line", check_addresses, program)
        section("many downloads", check_many_downloads, program)
        if reader is not None:
            section("a reader that stalls: the write timeout", check_stalled_reader_dropped,
                    stalling, reader)
        section("a reader too slow: the minimum rate", check_slow_reader_dropped, stalling, slow)
        check(stalling.running(), "the server of the stalled reader ended on its own")
        status = stalling.stop()
        check(status == 0, f"SIGTERM: exit status {status}")
        check_every_line_logged(stalling)
    finally:
        stalling.stop(signal.SIGKILL)
    section("the connection limit", check_connection_limit, program)
    section("a descriptor limit of 64", check_descriptor_limit, program)
    section("SIGTERM under load", check_stop_under_load, program)
    section("signals", check_stop_cases, program)
    section("the access log", check_access_log, program)
    section("a log nobody reads", check_unread_log, program)
    section("standard error closed", check_quiet_standard_error, program)

    for failure in failures:
        print(f"FAILED: {failure}", file=sys.stderr)
    failed = [name for name, count in sections if count]
    print(f"check_server.py: {len(failures)} failures in {', '.join(failed)}" if failures else
          "check_server.py: no failures")
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
