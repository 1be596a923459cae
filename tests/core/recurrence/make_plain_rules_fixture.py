#!/usr/bin/python3
"""Writes plain_rules_fixture.json: daily, weekly and monthly rules of every plain shape with
starts up to ten years before windows of a day to five weeks, the occurrences computed by
python-dateutil, and in some cases one occurrence taken out as an exclusion.

Run with Debian's interpreter (python3-dateutil): /usr/bin/python3 make_plain_rules_fixture.py
Times are local wall times in Asia/Shanghai, which has no daylight saving.
"""
import json
import os
import random
from datetime import datetime, timedelta

from dateutil.rrule import rrulestr

DAYS = ["MO", "TU", "WE", "TH", "FR", "SA", "SU"]


def some_days(rng, most):
    return ",".join(sorted(set(rng.choice(DAYS) for _ in range(rng.randint(1, most))), key=DAYS.index))


def random_rule(rng, window_start):
    interval = rng.randint(1, 3)
    shape = rng.randrange(7)
    if shape == 0:
        parts = [f"FREQ=DAILY;INTERVAL={interval}"]
        if rng.randrange(3) == 0:
            parts.append("BYDAY=" + some_days(rng, 5))
    elif shape == 1:
        parts = [f"FREQ=WEEKLY;INTERVAL={interval};BYDAY={some_days(rng, 3)}"]
        if rng.randrange(2) == 0:
            parts.append("WKST=" + rng.choice(DAYS))
    elif shape == 2:
        parts = [f"FREQ=WEEKLY;INTERVAL={interval}"]
    elif shape == 3:
        days = [rng.choice([1, 15, 28, 29, 30, 31, -1, -2, -7])]
        if rng.randrange(3) == 0:
            days.append(rng.randint(1, 10))
        parts = [f"FREQ=MONTHLY;INTERVAL={interval};BYMONTHDAY=" + ",".join(map(str, days))]
    elif shape == 4:
        parts = [f"FREQ=MONTHLY;INTERVAL={interval};BYDAY={rng.choice([1, 2, 3, 4, 5, -1, -2])}{rng.choice(DAYS)}"]
    elif shape == 5:
        parts = [f"FREQ=MONTHLY;INTERVAL={interval};BYDAY={rng.choice(DAYS)};BYSETPOS={rng.choice([1, 2, 3, 4, 5, -1])}"]
    else:
        parts = [f"FREQ=MONTHLY;INTERVAL={interval}"]
        if rng.randrange(2) == 0:
            parts.append("BYDAY=" + some_days(rng, 2))
    ending = rng.randrange(3)
    if ending == 0:
        parts.append(f"COUNT={rng.randint(1, 200)}")
    elif ending == 1:
        until = window_start + timedelta(days=rng.randint(-300, 300))
        parts.append("UNTIL=" + until.strftime("%Y%m%d") + "T155959Z")
    return ";".join(parts)


def main():
    rng = random.Random(2026)
    cases = []
    while len(cases) < 600:
        window_start = datetime(2025, 1, 1) + timedelta(days=rng.randrange(400))
        rule = random_rule(rng, window_start)
        window_end = window_start + timedelta(days=rng.randint(1, 35))
        days_back = rng.randrange(rng.choice([30, 365, 365, 3650]))
        start = (window_start - timedelta(days=days_back)).replace(
            hour=rng.randint(7, 20), minute=15 * rng.randrange(4))
        # UNTIL is UTC: the end of that day in Shanghai (+8) is 15:59:59Z.
        text = rule.replace("T155959Z", "T235959")
        occurrences = rrulestr(text, dtstart=start).between(window_start, window_end, inc=True)
        occurrences = [o for o in occurrences if o < window_end]
        exclusions = []
        if occurrences and rng.randrange(2) == 0:
            exclusions.append(occurrences.pop(rng.randrange(len(occurrences))))
        fmt = "%Y-%m-%dT%H:%M"
        cases.append({
            "rule": rule,
            "start": start.strftime(fmt),
            "windowStart": window_start.strftime(fmt),
            "windowEnd": window_end.strftime(fmt),
            "exclusions": [e.strftime(fmt) for e in exclusions],
            "occurrences": [o.strftime(fmt) for o in occurrences],
        })
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "plain_rules_fixture.json")
    with open(path, "w", encoding="utf-8") as out:
        json.dump({"zone": "Asia/Shanghai", "cases": cases}, out, indent=0)
        out.write("\n")


if __name__ == "__main__":
    main()
