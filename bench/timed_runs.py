#!/usr/bin/env python3
"""Runs commands several times through pipes and prints the median of one measure for each.

Each command is given as `-- INPUT COMMAND ARGS...`, INPUT a file whose bytes are the command's
standard input or `-` for none. The commands take turns, one run each a round, so that whatever
else the machine is doing weighs on them alike; the medians are printed one a line, in order.

  bench/timed_runs.py --runs 11 -- in.txt build/bench/app/vorlix -- - rig -c 10000
  bench/timed_runs.py --runs 11 --measure max-rss-kb -- in.txt vorlix -- - rig -c 10000

The standard input is a pipe holding the whole of INPUT (written and closed before the command
starts, so it never waits on this script), and the standard output a pipe that this script
reads to the end and throws away.

--measure seconds: wall-clock time from starting the command to reaping it.
--measure max-rss-kb: the command's peak resident set, as GNU time (/usr/bin/time) reports it.
GNU time forks the command from its own small process: a child started straight from Python
would inherit Python's far larger peak, which the kernel counts across exec.
"""

import argparse
import os
import statistics
import subprocess
import sys
import tempfile
import time

PIPE_CAPACITY = 65536  # Linux's default; the input must fit so that it can be written up front.


def input_pipe(data):
    """A pipe's read end that holds `data`, its write end already closed."""
    if len(data) > PIPE_CAPACITY:
        sys.exit(f"timed_runs: the input ({len(data)} bytes) does not fit in a pipe")
    read_end, write_end = os.pipe()
    os.write(write_end, data)
    os.close(write_end)
    return read_end


def run_once(command, data):
    """Runs the command once; returns its wall time in seconds and its exit status."""
    stdin = input_pipe(data)
    start = time.perf_counter()
    process = subprocess.Popen(command, stdin=stdin, stdout=subprocess.PIPE)
    os.close(stdin)
    while process.stdout.read(1 << 16):
        pass
    status = process.wait()
    elapsed = time.perf_counter() - start
    process.stdout.close()
    return elapsed, status


def max_rss_kb_once(command, data):
    with tempfile.NamedTemporaryFile(mode="r") as report:
        _, status = run_once(["/usr/bin/time", "-f", "%M", "-o", report.name, *command], data)
        return int(report.read().split()[-1]), status


def parse_commands(words):
    """Splits `-- INPUT COMMAND... -- INPUT COMMAND...` into (input bytes, command) pairs."""
    groups, current = [], None
    for word in words:
        if word == "--":
            current = []
            groups.append(current)
        elif current is None:
            sys.exit("timed_runs: each command starts with -- INPUT")
        else:
            current.append(word)
    commands = []
    for group in groups:
        if len(group) < 2:
            sys.exit("timed_runs: each -- needs an INPUT and a command")
        data = b""
        if group[0] != "-":
            with open(group[0], "rb") as file:
                data = file.read()
        commands.append((data, group[1:]))
    return commands


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[1])
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--measure", choices=["seconds", "max-rss-kb"], default="seconds")
    split = sys.argv.index("--") if "--" in sys.argv else len(sys.argv)
    args = parser.parse_args(sys.argv[1:split])
    commands = parse_commands(sys.argv[split:])
    measure = run_once if args.measure == "seconds" else max_rss_kb_once

    figures = [[] for _ in commands]
    for _ in range(args.runs):
        for (data, command), collected in zip(commands, figures):
            figure, status = measure(command, data)
            if status != 0:
                sys.exit(f"timed_runs: {' '.join(command)} exited with status {status}")
            collected.append(figure)
    for collected in figures:
        print(statistics.median(collected))


if __name__ == "__main__":
    main()
