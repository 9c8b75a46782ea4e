#!/usr/bin/env python3
"""Reference folding, tokens, match ranges and snippets for the search tests.

Reads JSON lines {"query": q, "source": s} from standard input and writes one
JSON line for each:
  text     the query trimmed and folded
  tokens   that text split on runs of white space, punctuation and symbols,
           without pieces made only of invisible format characters
  cjk      for each token, whether it holds a Han, Hiragana or Katakana
           character or U+30FC
  points   for each token, its length in code points
  folded   the source folded
  offsets  for each UTF-16 unit of the folded source, the UTF-16 offset in
           the source of the character it came from
  ranges   every occurrence of every token in the folded source, left to
           right without overlap per token, mapped back to UTF-16 offsets of
           the source, sorted, with ranges that overlap or touch merged
  snippet  the cut around the first range: its start, its length and the
           ranges inside it, relative to it (UTF-16 units)
Folding is done here character by character with Python's own lower case,
unicodedata and the letter table, and nothing of ours.
"""
import json
import sys
import unicodedata

import regex

SEPARATORS = regex.compile(r"[\s\p{P}\p{S}]+")
FORMAT_ONLY = regex.compile(r"^\p{Cf}+$")
CJK = regex.compile(r"[\p{Han}\p{Hiragana}\p{Katakana}\u30FC]")
TABLE = {
    "a": "àáâãäåāăą", "c": "çćĉċč", "d": "ďđ", "e": "èéêëēĕėęě", "g": "ĝğġģ",
    "h": "ĥħ", "i": "ìíîïĩīĭįı", "j": "ĵ", "k": "ķ", "l": "ĺļľŀł", "n": "ñńņňŉ",
    "o": "òóôõöøōŏő", "r": "ŕŗř", "s": "śŝşš", "t": "ţťŧ", "u": "ùúûüũūŭůűų",
    "w": "ŵ", "y": "ýÿŷ", "z": "źżž", "ae": "æ", "oe": "œ", "ss": "ß",
}
FOLD = {letter: base for base, letters in TABLE.items() for letter in letters}
BEFORE, AFTER = 60, 120


def units(text):
    return len(text.encode("utf-16-le")) // 2


def dropped(char):
    # The combining diacritical marks block, which holds nothing but
    # nonspacing marks.
    if 0x300 <= ord(char) <= 0x36F:
        assert unicodedata.category(char) == "Mn"
        return True
    return False


def fold_char(char):
    return "".join(FOLD.get(c, c) for c in char.lower() if not dropped(c))


def fold(text):
    out, offsets, position = [], [], 0
    for char in text:
        piece = fold_char(char)
        offsets.extend([position] * units(piece))
        out.append(piece)
        position += units(char)
    return "".join(out), offsets, position


def source_start(offsets, length, i):
    if i < 0:
        return offsets[0] if offsets else 0
    return offsets[i] if i < len(offsets) else length


def source_end(offsets, length, i):
    if i < 1:
        return source_start(offsets, length, 0)
    if i >= len(offsets):
        return length
    last = offsets[i - 1]
    return next((o for o in offsets[i:] if o != last), length)


def find_all(haystack, needle):
    """UTF-16 indexes of the non-overlapping occurrences, left to right."""
    hay, pin = haystack.encode("utf-16-le"), needle.encode("utf-16-le")
    found, at = [], hay.find(pin)
    while at >= 0:
        if at % 2:  # not on a unit boundary
            at = hay.find(pin, at + 1)
            continue
        found.append(at // 2)
        at = hay.find(pin, at + len(pin))
    return found


def ranges(source, tokens):
    folded, offsets, length = fold(source)
    found = []
    for token in tokens:
        for i in find_all(folded, token):
            found.append([source_start(offsets, length, i), source_end(offsets, length, i + units(token))])
    found.sort(key=lambda r: r[0])
    merged = []
    for start, end in found:
        if merged and start <= merged[-1][1]:
            merged[-1][1] = max(merged[-1][1], end)
        else:
            merged.append([start, end])
    return merged


def snippet(source, merged):
    code = source.encode("utf-16-le")
    unit = lambda i: int.from_bytes(code[2 * i:2 * i + 2], "little")
    low = lambda i: 0xDC00 <= unit(i) <= 0xDFFF
    length = units(source)
    start, end = merged[0] if merged else (0, 0)
    cut_start, cut_end = max(0, start - BEFORE), min(length, end + AFTER)
    if 0 < cut_start < length and low(cut_start):
        cut_start -= 1
    if 0 < cut_end < length and low(cut_end):
        cut_end += 1
    inside = [[s - cut_start, e - cut_start] for s, e in merged if s >= cut_start and e <= cut_end]
    return {"start": cut_start, "length": cut_end - cut_start, "ranges": inside}


for line in sys.stdin:
    case = json.loads(line)
    text = fold(case["query"].strip())[0]
    # A piece made only of invisible format characters is no token.
    tokens = [t for t in SEPARATORS.split(text) if t and not FORMAT_ONLY.match(t)]
    folded, offsets, _ = fold(case["source"])
    merged = ranges(case["source"], tokens)
    print(json.dumps({
        "text": text,
        "tokens": tokens,
        "cjk": [bool(CJK.search(t)) for t in tokens],
        "points": [len(t) for t in tokens],
        "folded": folded,
        "offsets": offsets,
        "ranges": merged,
        "snippet": snippet(case["source"], merged),
    }, ensure_ascii=False))
