#!/usr/bin/env python3
"""Reference month grids from the standard library's calendar module.

One line per month of 1900..2100 and week start (0 Monday, 6 Sunday):
  YEAR MONTH FIRSTWEEKDAY WEEKS FIRST-CELL LAST-CELL
with the cells as ISO dates.
"""
import calendar

for first in (0, 6):
    cal = calendar.Calendar(first)
    for year in range(1900, 2101):
        for month in range(1, 13):
            weeks = cal.monthdatescalendar(year, month)
            print(year, month, first, len(weeks), weeks[0][0].isoformat(), weeks[-1][-1].isoformat())
