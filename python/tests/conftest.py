"""Shared helpers of the module's tests: the recondecode program and the
sample feeds of its whole-program cases, named by CTest's environment."""
import math
import os
import subprocess
from pathlib import Path

import pytest

RECONDECODE = os.environ.get("TCRECON_RECONDECODE")
RECON = Path(os.environ.get("TCRECON_RECON_DIR", Path(__file__).resolve().parents[2] / "recon"))
GOLDEN = RECON / "tests" / "golden"
DATA = RECON / "tests" / "data"

# (id, message file, kind, year, month, refday, platform): the sample feeds
# of recondecode's whole-program cases and the real-feed fixtures.
FEEDS = [
    ("drop", GOLDEN / "drop_three_messages/input/messages.txt", "drop", 26, 8, 25, 2),
    ("recco", GOLDEN / "recco_two_bulletins/input/messages.txt", "recco", 26, 8, 25, 0),
    ("vortex", GOLDEN / "vortex_two_bulletins_to_end_of_input/input/messages.txt", "vortex", 26, 8, 25, 0),
    ("vortex-skip", GOLDEN / "vortex_skips_an_unreadable_bulletin/input/messages.txt", "vortex", 26, 8, 29, 1),
    ("recco-modern", DATA / "r1.txt", "recco", 26, 8, 25, 0),
    ("hdob-day", GOLDEN / "feed_day/input/day.txt", "hdob", 26, 8, 29, 2),
    ("hdob-h1", DATA / "h1.txt", "hdob", 26, 9, 25, 0),
    ("hdob-h2", DATA / "h2.txt", "hdob", 26, 9, 25, 0),
    ("hdob-h4a", DATA / "h4a.txt", "hdob", 26, 3, 1, 0),
    ("vdm-day", GOLDEN / "feed_day/input/day.txt", "vdm", 26, 8, 29, 2),
    ("vdm-v1", DATA / "v1.txt", "vdm", 26, 8, 10, 0),
    ("vdm-v4", DATA / "v4.txt", "vdm", 26, 8, 10, 0),
    ("vdm-v5", DATA / "v5.txt", "vdm", 26, 8, 10, 0),
    ("feed-day", GOLDEN / "feed_day/input/day.txt", "feed", 26, 8, 29, 2),
]


def feed_text(path):
    return Path(path).read_text()


def run_recondecode(kind, text, year, month, refday, platform, tmp_path, *options):
    """recondecode on `text`: (stdout, stderr, exit status)."""
    if not RECONDECODE:
        pytest.skip("TCRECON_RECONDECODE names no recondecode program")
    path = tmp_path / "messages.txt"
    path.write_text(text)
    r = subprocess.run([RECONDECODE, kind, str(path), str(year), str(month), str(refday), str(platform), *options],
                       capture_output=True, text=True, cwd=tmp_path)
    return r.stdout, r.stderr, r.returncode


# Columns of the level record as recondecode prints it (from 0, end exclusive).
LEVEL_COLUMNS = {
    "platform": (0, 2), "date": (3, 10), "time": (11, 15), "lat": (16, 23), "lon": (24, 31),
    "pressure": (32, 38), "temperature": (39, 45), "rh": (46, 52), "height": (53, 60),
    "u": (60, 66), "v": (67, 73), "tag": (74, 78),
}


def parse_levels(stdout):
    """The level records of recondecode's output as dicts of Python values,
    NaN for -99, -999 and fields too wide for their columns."""
    rows = []
    for line in stdout.splitlines():
        if not line.strip():
            continue
        row = {}
        for name, (a, b) in LEVEL_COLUMNS.items():
            f = line[a:b].strip()
            if name == "tag":
                row[name] = f
            elif name in ("platform", "date", "time"):
                row[name] = int(float(f))
            else:
                v = float(f) if f and "*" not in f else math.nan
                row[name] = math.nan if v in (-99.0, -999.0) else v
        rows.append(row)
    return rows


def same_value(a, b):
    if isinstance(a, float) and isinstance(b, float) and math.isnan(a) and math.isnan(b):
        return True
    return a == b
