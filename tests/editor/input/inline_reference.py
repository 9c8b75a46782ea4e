"""The inline Markdown rules as first written: a recursive parse with
Python's re module (Unicode \\w and \\s). Reads one JSON list of lines on
stdin, writes one JSON list of run lists: [text, marks, highlight]."""
import json
import re
import sys

sys.setrecursionlimit(100000)
ESCAPABLE = "\\`*_[]~<>|=#"
CODE = re.compile(r"`([^`]+)`")
LINK = re.compile(r"\[([^\]]+)\]\(([^)\s]+)\)")
STYLED = [
    (re.compile(r"\*\*(.+?)\*\*"), "bold", None),
    (re.compile(r"__(.+?)__"), "bold", None),
    (re.compile(r"~~(.+?)~~"), "strike", None),
    (re.compile(r"==(.+?)=="), None, "yellow"),
    (re.compile(r"<u>(.+?)</u>"), "underline", None),
    (re.compile(r"(?<![*\w])\*(?![\s*])(.+?)(?<!\s)\*(?!\*)"), "italic", None),
    (re.compile(r"(?<![_\w])_(?![\s_])(.+?)(?<!\s)_(?![_\w])"), "italic", None),
]
ORDER = ["bold", "italic", "underline", "strike", "code"]


def escape(text):
    return re.sub(r"\\([\\`*_\[\]~<>|=#])", lambda m: chr(0xE000 + ord(m.group(1))), text)


def unescape(text):
    return "".join(chr(ord(c) - 0xE000) if 0xE000 <= ord(c) <= 0xE0FF else c for c in text)


def plain(text, marks, hl):
    return [[unescape(text), marks, hl]] if text else []


def parse(text, marks, hl):
    candidates = []
    m = CODE.search(text)
    if m:
        candidates.append((m.start(), 0, m, "code", None))
    m = LINK.search(text)
    if m:
        candidates.append((m.start(), 1, m, "link", None))
    for i, (pattern, mark, highlight) in enumerate(STYLED):
        m = pattern.search(text)
        if m:
            candidates.append((m.start(), 2 + i, m, mark, highlight))
    if not candidates:
        return plain(text, marks, hl)
    _, order, m, mark, highlight = min(candidates, key=lambda c: (c[0], c[1]))
    out = plain(text[: m.start()], marks, hl)
    if order == 0:
        out.append([unescape(m.group(1)), marks | {"code"}, hl])
    elif order == 1:
        out += plain(m.group(1), marks, hl)
    else:
        out += parse(m.group(1), marks | ({mark} if mark else set()), highlight or hl)
    return out + parse(text[m.end():], marks, hl)


def normalized(runs):
    out = []
    for text, marks, hl in runs:
        style = [[k for k in ORDER if k in marks], hl]
        if not text:
            continue
        if out and out[-1][1:] == style:
            out[-1][0] += text
        else:
            out.append([text] + style)
    return out


lines = json.load(sys.stdin)
json.dump([normalized(parse(escape(line), frozenset(), None)) for line in lines], sys.stdout, ensure_ascii=False)
