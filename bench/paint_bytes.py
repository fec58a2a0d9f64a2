#!/usr/bin/env python3
"""Counts the bytes that vorlix writes to an 80x25 terminal to paint one record screen, beside
the least that could show that screen.

It runs the program on a pseudo-terminal of 80x25, waits for the menu, types "1" and Enter, and
counts every byte written from then until the " Press enter. " prompt has been shown and output
has gone quiet. All output is replayed on a small terminal emulator; the record screen it ends
with gives the least that shows it: its characters (rows with trailing blanks trimmed), a line
end (CR LF, 2 bytes) between rows, one clear (ESC [ H ESC [ 2 J, 7 bytes) and one colour change
(ESC [ 3 n m, 5 bytes) for each run of visible characters in one colour, in reading order.

  bench/paint_bytes.py --runs 5 build/bench/app/vorlix

Prints the medians of the bytes written and of that least.
"""

import argparse
import os
import pty
import re
import select
import signal
import statistics
import struct
import sys
import termios
import fcntl
import time

ROWS, COLUMNS = 25, 80
QUIET_SECONDS = 0.2  # output that stops for this long is taken to be complete
TIMEOUT_SECONDS = 10


class Terminal:
    """The little of a VT terminal that the program's output needs: CUP, CUF, ED 2, SGR colours,
    CR and LF. Any other sequence stops the measurement rather than being misread."""

    def __init__(self):
        self.cells = [[(" ", 7)] * COLUMNS for _ in range(ROWS)]
        self.row = self.column = 0
        self.foreground = 7  # ANSI colour number
        self.pending_wrap = False

    def feed(self, data):
        text = data.decode("ascii")
        for match in re.finditer(r"\x1b\[([0-9;]*)([A-Za-z])|([\r\n])|([ -~])|(.)", text, re.S):
            params, final, control, printable, other = match.groups()
            if final:
                self.sequence(params, final)
            elif control == "\r":
                self.column, self.pending_wrap = 0, False
            elif control == "\n":
                self.row, self.pending_wrap = min(self.row + 1, ROWS - 1), False
            elif printable:
                self.put(printable)
            else:
                sys.exit(f"paint_bytes: unexpected byte {other!r} in the output")

    def sequence(self, params, final):
        numbers = [int(p) if p else 0 for p in params.split(";")] if params else []
        if final == "H":
            row, column = (numbers + [1, 1])[:2]
            self.row, self.column = max(row, 1) - 1, max(column, 1) - 1
        elif final == "C":
            self.column = min(self.column + max(numbers[0] if numbers else 1, 1), COLUMNS - 1)
        elif final == "J" and numbers == [2]:
            self.cells = [[(" ", 7)] * COLUMNS for _ in range(ROWS)]
        elif final == "m":
            for number in numbers or [0]:
                if number == 0:
                    self.foreground = 7
                elif 30 <= number <= 37 or 90 <= number <= 97:
                    self.foreground = number % 10 + (8 if number >= 90 else 0)
                elif not (40 <= number <= 47 or 100 <= number <= 107):
                    sys.exit(f"paint_bytes: unexpected SGR {number}")
        else:
            sys.exit(f"paint_bytes: unexpected sequence ESC [ {params} {final}")
        self.pending_wrap = False

    def put(self, character):
        if self.pending_wrap:
            self.row, self.column = min(self.row + 1, ROWS - 1), 0
            self.pending_wrap = False
        self.cells[self.row][self.column] = (character, self.foreground)
        if self.column == COLUMNS - 1:
            self.pending_wrap = True
        else:
            self.column += 1

    def least_bytes(self):
        """The least that paints what the terminal shows, on a cleared terminal."""
        rows = ["".join(c for c, _ in row).rstrip() for row in self.cells]
        shown = [r for r, text in enumerate(rows) if text]
        last = shown[-1] if shown else 0
        characters = sum(len(rows[r]) for r in range(last + 1))
        runs, colour = 0, None
        for r in range(last + 1):
            for character, foreground in self.cells[r][: len(rows[r])]:
                if character != " " and foreground != colour:
                    runs, colour = runs + 1, foreground
        return characters + 2 * last + 7 + 5 * runs

    def text(self):
        return "\n".join("".join(c for c, _ in row).rstrip() for row in self.cells).rstrip()


def read_until(fd, marker, already=b""):
    """Reads until `marker` has arrived and then output stops for QUIET_SECONDS."""
    data = already
    deadline = time.monotonic() + TIMEOUT_SECONDS
    while True:
        wait = QUIET_SECONDS if marker in data else deadline - time.monotonic()
        if wait <= 0:
            sys.exit(f"paint_bytes: no {marker!r} within {TIMEOUT_SECONDS} s")
        ready, _, _ = select.select([fd], [], [], wait)
        if not ready:
            if marker in data:
                return data
            continue
        try:
            chunk = os.read(fd, 65536)
        except OSError:  # the program has gone
            chunk = b""
        if not chunk:
            sys.exit(f"paint_bytes: the program ended before {marker!r}")
        data += chunk


def run_once(program):
    pid, fd = pty.fork()
    if pid == 0:
        fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack("HHHH", ROWS, COLUMNS, 0, 0))
        os.execv(program, [program])
    try:
        terminal = Terminal()
        # The renderer skips blank cells, so the prompts' own blanks are not in the bytes.
        terminal.feed(read_until(fd, b"Choose."))
        os.write(fd, b"1\r")
        record = read_until(fd, b"Press enter.")
        terminal.feed(record)
        if "Your Personal Info." not in terminal.text() or "Press enter." not in terminal.text():
            sys.exit("paint_bytes: the screen after 1 is no record:\n" + terminal.text())
        return len(record), terminal.least_bytes()
    finally:
        os.kill(pid, signal.SIGTERM)
        os.waitpid(pid, 0)
        os.close(fd)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("program")
    args = parser.parse_args()
    written, least = zip(*(run_once(args.program) for _ in range(args.runs)))
    print(statistics.median(written), statistics.median(least))


if __name__ == "__main__":
    main()
