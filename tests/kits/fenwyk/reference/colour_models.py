#!/usr/bin/env python3
"""Reference colour conversions from the standard library's colorsys.

Prints one line per case, numbers in full precision:
  rgb R G B H S V HH L SS   8-bit channels, then HSV and HLS (hue in degrees)
  hsv H S V R G B           an HSV colour and its 8-bit channels
  hsl H S L R G B           an HSL colour and its 8-bit channels
Channels round to 8 bits with halves away from zero.
"""
import colorsys
import math


def byte(x):
    return math.floor(x * 255 + 0.5)


steps = range(0, 256, 17)
for r in steps:
    for g in steps:
        for b in steps:
            h, s, v = colorsys.rgb_to_hsv(r / 255, g / 255, b / 255)
            hh, l, ss = colorsys.rgb_to_hls(r / 255, g / 255, b / 255)
            print("rgb", r, g, b, repr(h * 360), repr(s), repr(v), repr(hh * 360), repr(l), repr(ss))

for hue in range(0, 360, 15):
    for si in range(0, 21):
        for vi in range(0, 21):
            s, v = si / 20, vi / 20
            rr, gg, bb = colorsys.hsv_to_rgb(hue / 360, s, v)
            print("hsv", hue, repr(s), repr(v), byte(rr), byte(gg), byte(bb))
            rr, gg, bb = colorsys.hls_to_rgb(hue / 360, v, s)
            print("hsl", hue, repr(s), repr(v), byte(rr), byte(gg), byte(bb))
