#!/usr/bin/python3
"""Writes expansion_fixture.json: occurrence lists computed by python-dateutil, the reference
our recurrence expander is checked against.

Run with Debian's interpreter (python3-dateutil): /usr/bin/python3 make_expansion_fixture.py
Times in the fixture are local wall times in ZONE.
"""
import json
import os
from datetime import datetime

from dateutil import tz
from dateutil.rrule import rrulestr

ZONE = "Asia/Shanghai"

# rule, series start, window start, window end (the window is start-inclusive, end-exclusive)
CASES = [
    ("FREQ=DAILY;INTERVAL=1", "2024-01-01T10:00", "2024-01-01T00:00", "2024-02-01T00:00"),
    ("FREQ=DAILY;INTERVAL=3", "2023-11-20T09:30", "2024-03-01T00:00", "2024-04-01T00:00"),
    ("FREQ=DAILY;INTERVAL=1", "2024-01-01T10:00", "2024-01-05T10:00", "2024-01-08T10:00"),
    ("FREQ=DAILY;COUNT=10", "2024-01-01T08:00", "2024-01-05T00:00", "2024-02-01T00:00"),
    ("FREQ=DAILY;UNTIL=20240131T155959Z", "2024-01-20T19:00", "2024-01-01T00:00", "2024-03-01T00:00"),
    ("FREQ=DAILY;UNTIL=20240131T160000Z", "2024-01-25T00:00", "2024-01-01T00:00", "2024-03-01T00:00"),
    ("FREQ=WEEKLY;INTERVAL=1;BYDAY=MO,WE,FR", "2024-01-03T18:00", "2024-01-01T00:00", "2024-03-01T00:00"),
    ("FREQ=WEEKLY;INTERVAL=2;BYDAY=TU,TH", "2024-01-04T16:00", "2024-05-01T00:00", "2024-07-01T00:00"),
    ("FREQ=WEEKLY;INTERVAL=2;BYDAY=SU,SA", "2024-01-06T09:00", "2024-01-01T00:00", "2024-03-01T00:00"),
    ("FREQ=WEEKLY;INTERVAL=3;WKST=SU;BYDAY=SU,WE", "2024-01-03T10:00", "2024-01-01T00:00", "2024-04-01T00:00"),
    ("FREQ=WEEKLY;INTERVAL=2;BYDAY=MO", "2020-01-06T17:30", "2026-03-02T00:00", "2026-03-30T00:00"),
    ("FREQ=WEEKLY;BYDAY=FR", "2024-01-02T10:00", "2024-01-01T00:00", "2024-02-01T00:00"),
    ("FREQ=WEEKLY;BYDAY=MO,WE;COUNT=7", "2024-01-01T10:00", "2024-01-01T00:00", "2024-03-01T00:00"),
    ("FREQ=WEEKLY;BYDAY=MO,WE;UNTIL=20240630T155959Z", "2024-06-01T10:00", "2024-06-01T00:00", "2024-08-01T00:00"),
    ("FREQ=MONTHLY;INTERVAL=1;BYMONTHDAY=31", "2024-01-31T10:00", "2024-01-01T00:00", "2025-01-01T00:00"),
    ("FREQ=MONTHLY;INTERVAL=1;BYMONTHDAY=-1", "2024-01-31T10:00", "2024-01-01T00:00", "2025-01-01T00:00"),
    ("FREQ=MONTHLY;INTERVAL=1;BYMONTHDAY=15;UNTIL=20240915T120000Z", "2024-01-15T20:00", "2024-01-01T00:00", "2025-01-01T00:00"),
    ("FREQ=MONTHLY;INTERVAL=2;BYDAY=FR;BYSETPOS=-1", "2024-01-26T10:00", "2024-01-01T00:00", "2025-01-01T00:00"),
    ("FREQ=MONTHLY;INTERVAL=1;BYDAY=TU;BYSETPOS=2", "2024-01-09T10:00", "2024-06-01T00:00", "2025-01-01T00:00"),
    ("FREQ=MONTHLY;BYDAY=2MO", "2024-01-08T10:00", "2024-01-01T00:00", "2024-07-01T00:00"),
    ("FREQ=MONTHLY;BYDAY=FR;BYSETPOS=-1;COUNT=5", "2024-01-26T10:00", "2024-01-01T00:00", "2025-01-01T00:00"),
    ("FREQ=YEARLY;INTERVAL=1;BYMONTH=2;BYMONTHDAY=29", "2024-02-29T10:00", "2024-01-01T00:00", "2037-01-01T00:00"),
    ("FREQ=YEARLY;INTERVAL=2;BYMONTH=7;BYMONTHDAY=15", "2024-07-15T10:00", "2024-01-01T00:00", "2035-01-01T00:00"),
    ("FREQ=YEARLY;BYMONTH=3;BYMONTHDAY=5;COUNT=3", "2024-03-05T10:00", "2024-01-01T00:00", "2035-01-01T00:00"),
    # Shapes Debian's libical 3.0.16 expands wrongly.
    ("FREQ=WEEKLY;BYDAY=MO,WE,FR;BYSETPOS=-1", "2024-01-01T10:00", "2024-01-01T00:00", "2024-02-01T00:00"),
    ("FREQ=WEEKLY;INTERVAL=2;BYDAY=MO,TU,WE,TH,FR;BYSETPOS=1,-1;COUNT=5", "2024-01-03T10:00", "2024-01-01T00:00", "2024-04-01T00:00"),
    ("FREQ=WEEKLY;BYDAY=MO,WE,FR;BYSETPOS=-1;UNTIL=20240124T020000Z", "2024-01-01T10:00", "2024-01-01T00:00", "2024-03-01T00:00"),
    ("FREQ=DAILY;BYMONTHDAY=-1", "2024-01-01T10:00", "2024-01-01T00:00", "2025-01-01T00:00"),
    ("FREQ=DAILY;BYMONTHDAY=1,-1;COUNT=5", "2024-01-10T10:00", "2024-01-01T00:00", "2025-01-01T00:00"),
    ("FREQ=DAILY;INTERVAL=2;BYMONTHDAY=-2", "2024-01-01T10:00", "2024-06-01T00:00", "2025-01-01T00:00"),
    # Week numbers: ISO weeks (or weeks from WKST) that straddle a new year, week 53, counting
    # from the year's end.
    ("FREQ=YEARLY;BYWEEKNO=1;BYDAY=MO", "2026-12-28T09:00", "2026-12-01T00:00", "2031-01-01T00:00"),
    ("FREQ=YEARLY;BYWEEKNO=1;BYDAY=MO", "2026-12-28T09:00", "2029-12-01T00:00", "2030-01-15T00:00"),
    ("FREQ=YEARLY;BYWEEKNO=53;BYDAY=TH", "2020-12-31T10:00", "2020-01-01T00:00", "2033-01-01T00:00"),
    ("FREQ=YEARLY;BYWEEKNO=-1;BYDAY=FR", "2024-12-27T10:00", "2024-01-01T00:00", "2030-01-01T00:00"),
    ("FREQ=YEARLY;WKST=SU;BYWEEKNO=1;BYDAY=SU,MO", "2025-12-28T10:00", "2025-12-01T00:00", "2030-01-01T00:00"),
    ("FREQ=YEARLY;BYWEEKNO=20", "2025-05-12T10:00", "2025-01-01T00:00", "2027-01-01T00:00"),
    ("FREQ=YEARLY;BYWEEKNO=1,-1;BYDAY=MO;COUNT=5", "2026-12-28T09:00", "2026-01-01T00:00", "2031-01-01T00:00"),
    ("FREQ=YEARLY;INTERVAL=2;BYWEEKNO=2;BYDAY=WE", "2026-01-07T09:00", "2026-01-01T00:00", "2033-01-01T00:00"),
]


def local(text, zone):
    return datetime.fromisoformat(text).replace(tzinfo=zone)


def main():
    zone = tz.gettz(ZONE)
    cases = []
    for rule, start, window_start, window_end in CASES:
        dtstart = local(start, zone)
        begin, end = local(window_start, zone), local(window_end, zone)
        occurrences = rrulestr(rule, dtstart=dtstart).between(begin, end, inc=True)
        cases.append({
            "rule": rule,
            "start": start,
            "windowStart": window_start,
            "windowEnd": window_end,
            "occurrences": [o.strftime("%Y-%m-%dT%H:%M") for o in occurrences if o < end],
        })
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "expansion_fixture.json")
    with open(path, "w", encoding="utf-8") as out:
        json.dump({"zone": ZONE, "cases": cases}, out, indent=1)
        out.write("\n")


if __name__ == "__main__":
    main()
