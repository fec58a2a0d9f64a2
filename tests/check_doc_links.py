#!/usr/bin/env python3
"""Checks the links of the README and of every page under docs/: each relative link names a file
or directory that is there, each #anchor a heading (or an id) of the page it points into, and
every page under docs/ is linked from the README, so that a reader can find it. Links with a
scheme (https:, mailto:) are left alone. Code blocks and code spans hold no links.

Anchors are made from headings as GitHub makes them: the heading's text without its markup, in
lower case, every character but letters, digits, blanks, '-' and '_' dropped, and each blank a
'-'; a second heading with the same anchor gets "-1", a third "-2".

    check_doc_links.py SOURCE_DIR
"""

import os
import re
import sys
import urllib.parse

FENCE = re.compile(r"^ {0,3}(```|~~~)")
HEADING = re.compile(r"^ {0,3}(#{1,6})\s+(.*?)\s*#*\s*$")
CODE_SPAN = re.compile(r"(`+)(.+?)\1", re.DOTALL)
# [text](destination "title") and ![alt](destination); the text may hold a code span.
INLINE_LINK = re.compile(r"!?\[(?:[^\]\\]|\\.)*\]\(\s*(<[^>]*>|[^\s)]+)(?:\s+\"[^\"]*\")?\s*\)")
REFERENCE = re.compile(r"^ {0,3}\[[^\]]+\]:\s*(<[^>]*>|\S+)")
HTML_ID = re.compile(r"<[a-zA-Z][^>]*\s(?:id|name)=\"([^\"]+)\"")
SCHEME = re.compile(r"^[a-zA-Z][a-zA-Z0-9+.-]*:|^//")


def lines_outside_code(path):
    """(line number, text) of each line of `path` outside a fenced code block."""
    inside = None
    with open(path, encoding="utf-8") as file:
        for number, line in enumerate(file, 1):
            line = line.rstrip("\n")
            fence = FENCE.match(line)
            if fence and (inside is None or fence.group(1) == inside):
                inside = None if inside else fence.group(1)
                continue
            if inside is None:
                yield number, line


def slug(heading):
    text = CODE_SPAN.sub(lambda match: match.group(2), heading)
    text = re.sub(r"!?\[([^\]]*)\]\([^)]*\)", r"\1", text)  # a link: its text
    text = re.sub(r"<[^>]+>", "", text)  # inline HTML
    text = re.sub(r"(\*\*|__|\*)(.+?)\1", r"\2", text)  # emphasis
    text = re.sub(r"[^\w\- ]", "", text.lower())
    return text.replace(" ", "-")


# The anchors of each page, read once.
ANCHORS = {}


def anchors_of(path):
    if path not in ANCHORS:
        anchors, seen = set(), {}
        for _, line in lines_outside_code(path):
            heading = HEADING.match(line)
            if heading:
                anchor = slug(heading.group(2))
                count = seen.get(anchor, 0)
                seen[anchor] = count + 1
                anchors.add(anchor if count == 0 else f"{anchor}-{count}")
            anchors.update(HTML_ID.findall(line))
        ANCHORS[path] = anchors
    return ANCHORS[path]


def paragraphs_outside_code(path):
    """(first line number, text) of each run of lines of `path` outside code blocks, split at
    empty lines, so that a link whose text is broken across lines is found whole."""
    start, lines, last = None, [], None
    for number, line in lines_outside_code(path):
        if lines and (not line.strip() or number != last + 1):
            yield start, "\n".join(lines)
            lines = []
        if line.strip():
            start = number if not lines else start
            lines.append(line)
        last = number
    if lines:
        yield start, "\n".join(lines)


def blanked(match):
    """A code span's text as blanks, its line ends kept, so that no link is found in it and the
    line numbers after it stay right."""
    return re.sub(r"[^\n]", " ", match.group(0))


def links_of(path):
    """(line number, destination) of each link in `path`."""
    for start, text in paragraphs_outside_code(path):
        text = CODE_SPAN.sub(blanked, text)
        for offset, line in enumerate(text.split("\n")):
            reference = REFERENCE.match(line)
            if reference:
                yield start + offset, reference.group(1)
        for link in INLINE_LINK.finditer(text):
            yield start + text.count("\n", 0, link.start()), link.group(1)


def problem_of(page, destination):
    """Why `destination`, a link on `page`, leads nowhere; None when it resolves."""
    destination = destination.strip("<>")
    if SCHEME.match(destination):
        return None
    target, _, anchor = destination.partition("#")
    target = urllib.parse.unquote(target)
    path = os.path.normpath(os.path.join(os.path.dirname(page), target)) if target else page
    if not os.path.exists(path):
        return f"there is no {os.path.relpath(path)}"
    if anchor:
        if not path.endswith(".md") or os.path.isdir(path):
            return f"#{anchor} points into {os.path.relpath(path)}, which is no Markdown page"
        if urllib.parse.unquote(anchor) not in anchors_of(path):
            return f"{os.path.relpath(path)} has no heading with the anchor #{anchor}"
    return None


def main():
    if len(sys.argv) != 2:
        sys.exit(f"usage: {sys.argv[0]} SOURCE_DIR")
    os.chdir(sys.argv[1])
    readme = "README.md"
    docs = sorted(os.path.join("docs", name) for name in os.listdir("docs") if name.endswith(".md"))
    problems, count, linked = [], 0, set()
    for page in [readme, *docs]:
        for number, destination in links_of(page):
            count += 1
            problem = problem_of(page, destination)
            if problem:
                problems.append(f"{page}:{number}: the link '{destination}' is broken: {problem}")
            elif page == readme:
                target = destination.strip("<>").partition("#")[0]
                linked.add(os.path.normpath(urllib.parse.unquote(target)))
    for page in docs:
        if page not in linked:
            problems.append(f"{page}: no link to it in {readme}")
    for problem in problems:
        print(f"check_doc_links: {problem}", file=sys.stderr)
    if problems:
        sys.exit(1)
    print(f"check_doc_links: {count} links in {1 + len(docs)} pages resolve; "
          f"{readme} links every page of docs/")


if __name__ == "__main__":
    main()
