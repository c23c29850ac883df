#!/usr/bin/env python3
"""Checks the links of the project's Markdown pages (README.md, data/README.md, doc/*.md).

Every relative link and picture must lead to a file of the checkout, and a link with a `#part`
to a heading of its page, named as GitHub names the heading's anchor. Links into the web are not
followed. Prints one line per broken link (page, line, target, what is wrong) and exits with 1
when there is one, else 0.

    python3 scripts/check-links.py [CHECKOUT]
"""
import pathlib
import re
import sys

LINK = re.compile(r"!?\[(?:[^\]\\]|\\.)*\]\(([^)\s]+)(?:\s+\"[^\"]*\")?\)")
HEADING = re.compile(r"^(#{1,6})\s+(.*?)\s*#*\s*$")
FENCE = re.compile(r"^\s*(```|~~~)")


def prose_lines(text):
    """(line number, line) of the page outside fenced and indented code blocks, with inline code
    spans blanked, so that neither their links nor their '#' lines count."""
    fenced = False
    previous_blank = True
    in_indented = False
    for number, line in enumerate(text.splitlines(), 1):
        if FENCE.match(line):
            fenced = not fenced
            continue
        if fenced:
            continue
        blank = not line.strip()
        if line.startswith("    ") and (previous_blank or in_indented) and not blank:
            in_indented = True
            continue
        if not blank:
            in_indented = False
        previous_blank = blank
        yield number, re.sub(r"`[^`]*`", lambda m: " " * len(m.group(0)), line)


def anchor_of(heading):
    """The anchor GitHub gives a heading: lower case, inline code and links kept as their text,
    everything but letters, digits, blanks, '-' and '_' dropped, blanks turned into '-'."""
    text = re.sub(r"!?\[([^\]]*)\]\([^)]*\)", r"\1", heading)
    text = text.replace("`", "").replace("*", "").lower()
    text = re.sub(r"[^\w\- ]", "", text)
    return text.replace(" ", "-")


def anchors(path, cache={}):
    if path not in cache:
        found = set()
        seen = {}
        text = path.read_text(encoding="utf-8")
        fenced = False
        for line in text.splitlines():
            if FENCE.match(line):
                fenced = not fenced
                continue
            match = None if fenced else HEADING.match(line)
            if match:
                base = anchor_of(match.group(2))
                count = seen.get(base, 0)
                seen[base] = count + 1
                found.add(base if count == 0 else f"{base}-{count}")
        cache[path] = found
    return cache[path]


def main():
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).parent.parent)
    pages = [root / "README.md", root / "data" / "README.md"] + sorted((root / "doc").glob("*.md"))
    broken = 0
    for page in pages:
        if not page.exists():
            continue
        for number, line in prose_lines(page.read_text(encoding="utf-8")):
            for match in LINK.finditer(line):
                target = match.group(1)
                if re.match(r"^[a-z][a-z0-9+.-]*:", target):  # https:, mailto:
                    continue
                file_part, _, part = target.partition("#")
                linked = (page.parent / file_part).resolve() if file_part else page
                where = f"{page.relative_to(root)}:{number}: {target}"
                if not linked.exists():
                    print(f"{where}: no such file")
                    broken += 1
                elif part and linked.suffix == ".md" and part not in anchors(linked):
                    print(f"{where}: no heading with the anchor #{part}")
                    broken += 1
    if broken:
        print(f"{broken} broken link(s)")
    return 1 if broken else 0


if __name__ == "__main__":
    sys.exit(main())
