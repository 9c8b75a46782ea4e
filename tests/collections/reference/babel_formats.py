"""Formats numbers and dates with Babel's CLDR data, the reference the cell
texts are compared with.

Reads a JSON list of cases from stdin and writes the list of texts:
  {"kind": "decimal", "locale": "de", "n": 1234.5}   (at most three fraction digits)
  {"kind": "currency", "locale": "fr", "n": 1234.5, "code": "EUR"}
  {"kind": "percent", "locale": "en", "n": 12}   (the number itself is the percentage)
  {"kind": "date", "locale": "ja", "day": "2024-03-01"}   (the yMMMd skeleton)
"""
import datetime
import json
import sys

from babel import dates, numbers


def formatted(case):
    locale = case["locale"]
    if case["kind"] == "decimal":
        return numbers.format_decimal(case["n"], locale=locale)
    if case["kind"] == "currency":
        return numbers.format_currency(case["n"], case["code"], locale=locale)
    if case["kind"] == "percent":
        return numbers.format_percent(case["n"] / 100, locale=locale)
    if case["kind"] == "date":
        return dates.format_skeleton("yMMMd", datetime.date.fromisoformat(case["day"]), locale=locale)
    raise ValueError(case["kind"])


json.dump([formatted(case) for case in json.load(sys.stdin)], sys.stdout, ensure_ascii=False)
