#!/usr/bin/env python3
"""Walks the program's tables of options and formats, as vorlix_print_tables prints them, and
finds each row in every front end that is made from it: --help, the manual page, the bash
completion, and for a batch option the server's query, which must take the same values and
refuse a bad one with the command line's own message.

  tests/check_tables.py VORLIX PRINT_TABLES MANUAL_PAGE COMPLETION
"""

import json
import os
import re
import signal
import subprocess
import sys
import urllib.error
import urllib.parse
import urllib.request

# A value that every reader of a value refuses: no number, format, field, table, shard or word
# of a list is spelt so.
BAD_VALUE = "bogus!"

failures = []


def fail(message):
    failures.append(message)
    print("FAILED: " + message, file=sys.stderr)


def run(program, *args):
    return subprocess.run([program, *args], capture_output=True, text=True, timeout=30,
                          stdin=subprocess.DEVNULL)


def help_term(option):
    """The option's term in --help: "-n, --count=N", "    --fields=LIST"."""
    term = ("-" + option["letter"] + ", ") if option["letter"] else "    "
    term += "--" + option["name"]
    if option["argument"] == "required":
        term += "=" + option["valueName"]
    elif option["argument"] == "optional":
        term += "[=" + option["valueName"] + "]"
    return term


def check_help(program, tables):
    result = run(program, "--help")
    if result.returncode != 0:
        fail("--help exited with status %d" % result.returncode)
        return
    lines = result.stdout.split("\n")
    for option in tables["options"]:
        if not any(line.startswith("  " + help_term(option)) for line in lines):
            fail("--help has no entry " + help_term(option))
    for section, rows in (("FORMATS", tables["formats"]), ("FIELDS", tables["fields"])):
        for row in rows:
            if not any(line.startswith("  " + row["name"] + " ") for line in lines):
                fail("--help lists no %s %s" % (section, row["name"]))


def roff_dashed(name):
    return "\\-\\-" + name.replace("-", "\\-")


def check_manual(manual, tables):
    with open(manual, encoding="ascii") as page:
        roff = page.read()
    sections = {}
    for part in re.split(r"^\.SH ", roff, flags=re.M)[1:]:
        heading, _, body = part.partition("\n")
        sections[heading.strip().strip('"')] = body
    for name in ("SYNOPSIS", "OPTIONS", "FORMATS", "FIELDS", "SERVER"):
        if name not in sections:
            fail("the manual page has no section " + name)
            return
    headings = re.findall(r"^\.TP\n(.*)$", sections["OPTIONS"], flags=re.M)
    for option in tables["options"]:
        wanted = "\\fB" + roff_dashed(option["name"])
        if not any(wanted in heading for heading in headings):
            fail("the manual's OPTIONS has no entry for --" + option["name"])
        short = ("\\fB\\-" + option["letter"]) if option["letter"] else wanted
        if short not in sections["SYNOPSIS"]:
            fail("the manual's SYNOPSIS does not show --" + option["name"])
    for section, rows in (("FORMATS", tables["formats"]), ("FIELDS", tables["fields"])):
        entries = re.findall(r"^\.TP\n(.*)$", sections[section], flags=re.M)
        for row in rows:
            if "\\fB" + row["name"].replace("-", "\\-") + "\\fR" not in entries:
                fail("the manual's %s has no entry for %s" % (section, row["name"]))
    server = re.findall(r"^\.TP\n(.*)$", sections["SERVER"], flags=re.M)
    parameters = [option["name"] for option in tables["batchOptions"]]
    for name in parameters + tables["serverParameters"]:
        if not any(entry.startswith("\\fB" + name.replace("-", "\\-") + "=") for entry in server):
            fail("the manual's SERVER has no entry for the query parameter " + name)
    for format_row in tables["formats"]:
        if format_row["mediaType"].replace("-", "\\-") not in sections["SERVER"]:
            fail("the manual's SERVER does not tell the media type of " + format_row["name"])


def completions(completion, *words):
    """What the bash completion offers for the last of `words` after `vorlix`."""
    script = r'''
        source "$1" || exit 1
        shift
        COMP_WORDS=(vorlix "$@")
        COMP_CWORD=$#
        COMPREPLY=()
        compopt() { :; }
        _vorlix vorlix "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
        printf '%s\n' "${COMPREPLY[@]}"
    '''
    result = subprocess.run(["bash", "--norc", "--noprofile", "-c", script, "completion",
                             completion, *words], capture_output=True, text=True, timeout=30)
    if result.returncode != 0:
        fail("the completion failed for %r: %s" % (words, result.stderr))
    return [word for word in result.stdout.split("\n") if word]


def check_completion(completion, tables):
    offered = completions(completion, "-")
    for option in tables["options"]:
        for spelling in (["-" + option["letter"]] if option["letter"] else []) + \
                ["--" + option["name"]]:
            if spelling not in offered:
                fail("the completion does not offer " + spelling)
    for batch_option in tables["batchOptions"]:
        for spelling in batch_option["spellings"]:
            if spelling["fixedValue"] or not batch_option["choices"]:
                continue
            got = completions(completion, "--" + spelling["name"], "")
            if got != batch_option["choices"]:
                fail("completing --%s offers %r, not %r" % (spelling["name"], got,
                                                             batch_option["choices"]))


class Server:
    """vorlix --serve on a port of the system's choosing, read from its start line."""

    def __init__(self, program):
        self.process = subprocess.Popen([program, "--serve=127.0.0.1:0", "--quiet"],
                                        stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.PIPE, text=True)
        line = self.process.stderr.readline()
        match = re.match(r"vorlix: serving http://127\.0\.0\.1:(\d+)/ ", line)
        if not match:
            self.process.kill()
            raise RuntimeError("the server's start line is not what a fixture reads: %r" % line)
        self.base = "http://127.0.0.1:%s/api/identities?" % match.group(1)

    def get(self, parameters):
        url = self.base + urllib.parse.urlencode(parameters)
        try:
            with urllib.request.urlopen(url, timeout=30) as response:
                return response.status, response.read()
        except urllib.error.HTTPError as error:
            return error.code, error.read()

    def close(self):
        self.process.send_signal(signal.SIGTERM)
        self.process.wait(timeout=30)


def applicable_format(tables, batch_option):
    """A format that the option applies to, and that writes rows of fields."""
    for format_row in tables["formats"]:
        if format_row["takesFields"] and (batch_option["appliesTo"] is None or
                                          format_row[batch_option["appliesTo"]]):
            return format_row["name"]
    raise RuntimeError("no format takes --" + batch_option["name"])


def check_server(program, tables):
    server = Server(program)
    try:
        for batch_option in tables["batchOptions"]:
            name = batch_option["name"]
            form = applicable_format(tables, batch_option)
            for spelling in batch_option["spellings"]:
                base = ["-n", "3", "-s", "5", "-F", form]
                query = {"count": "3", "seed": "5", "format": form}
                if batch_option["takesOnly"]:
                    # An option that takes only some others, such as schema-only: those alone.
                    base, query = ["-F", form], {"format": form}
                if spelling["fixedValue"]:
                    # The same batch, by the spelling and by its value in the query.
                    if name in ("count", "seed", "format"):
                        continue
                    expected = run(program, *base, "--" + spelling["name"])
                    status, body = server.get({**query, name: spelling["fixedValue"]})
                    if expected.returncode != 0 or status != 200 or \
                            body != expected.stdout.encode():
                        fail("%s=%s is not --%s: status %d, %r against %r" % (
                            name, spelling["fixedValue"], spelling["name"], status,
                            body[:200], expected.stdout[:200] or expected.stderr))
                    continue
                # A bad value: the command line's message, word for word, over HTTP.
                refused = run(program, *base, "--%s=%s" % (spelling["name"], BAD_VALUE))
                message = refused.stderr.split("\n")[0]
                if refused.returncode != 2 or not message.startswith("vorlix: "):
                    fail("--%s=%s gave status %d: %r" % (spelling["name"], BAD_VALUE,
                                                         refused.returncode, refused.stderr))
                    continue
                status, body = server.get({**query, name: BAD_VALUE})
                try:
                    error = json.loads(body)["error"]
                except (ValueError, KeyError):
                    error = None
                if status != 400 or error != message[len("vorlix: "):]:
                    fail("%s=%s gave %d %r, where the command line says %r" % (
                        name, BAD_VALUE, status, body[:200], message))
    finally:
        server.close()


def main():
    if len(sys.argv) != 5:
        sys.exit(__doc__)
    program, print_tables, manual, completion = sys.argv[1:]
    tables = json.loads(run(print_tables).stdout)
    if not os.path.exists(manual) or not os.path.exists(completion):
        sys.exit("check_tables.py: no %s or %s: build them first" % (manual, completion))
    check_help(program, tables)
    check_manual(manual, tables)
    check_completion(completion, tables)
    check_server(program, tables)
    if failures:
        sys.exit("check_tables.py: %d failures" % len(failures))
    print("every option, format and field of the tables is in --help, the manual page and the "
          "completion, and every batch option reads and refuses values alike over HTTP")


if __name__ == "__main__":
    main()
