#!/usr/bin/env python3
"""Reference tokens and match ranges for the search query tests.

Reads JSON lines {"query": q, "source": s} from standard input, where both
texts are already in folded form, and writes one JSON line for each:
  tokens   the query split on runs of white space, punctuation and symbols
  cjk      for each token, whether it holds a Han, Hiragana or Katakana
           character or U+30FC
  points   for each token, its length in code points
  ranges   every occurrence of every token in the source, left to right
           without overlap per token, as UTF-16 offsets, sorted, with
           ranges that overlap or touch merged
Uses the regex module for the Unicode classes, and nothing of ours.
"""
import json
import sys

import regex

SEPARATORS = regex.compile(r"[\s\p{P}\p{S}]+")
CJK = regex.compile(r"[\p{Han}\p{Hiragana}\p{Katakana}\u30FC]")


def utf16(text, index):
    return len(text[:index].encode("utf-16-le")) // 2


def ranges(source, tokens):
    found = []
    for token in tokens:
        at = source.find(token)
        while at >= 0:
            found.append([utf16(source, at), utf16(source, at + len(token))])
            at = source.find(token, at + len(token))
    found.sort()
    merged = []
    for start, end in found:
        if merged and start <= merged[-1][1]:
            merged[-1][1] = max(merged[-1][1], end)
        else:
            merged.append([start, end])
    return merged


for line in sys.stdin:
    case = json.loads(line)
    tokens = [t for t in SEPARATORS.split(case["query"]) if t]
    print(json.dumps({
        "tokens": tokens,
        "cjk": [bool(CJK.search(t)) for t in tokens],
        "points": [len(t) for t in tokens],
        "ranges": ranges(case["source"], tokens),
    }, ensure_ascii=False))
