"""Shared helpers of the module's tests: the recondecode program and the
sample feeds of its whole-program cases, named by CTest's environment."""
import math
import os
import subprocess
from pathlib import Path

import pytest

RECONDECODE = os.environ.get("TCRECON_RECONDECODE")
GOLDEN = Path(os.environ.get("TCRECON_RECON_GOLDEN", Path(__file__).resolve().parents[2] / "recon/tests/golden"))

# (case folder, kind, year, month, refday, platform) as the cases run recondecode.
FEEDS = [
    ("drop_three_messages", "drop", 26, 8, 25, 2),
    ("recco_two_bulletins", "recco", 26, 8, 25, 0),
    ("vortex_two_bulletins_to_end_of_input", "vortex", 26, 8, 25, 0),
]


def feed_text(case):
    return (GOLDEN / case / "input" / "messages.txt").read_text()


def run_recondecode(kind, text, year, month, refday, platform, tmp_path):
    """recondecode on `text`: (stdout, stderr, exit status)."""
    if not RECONDECODE:
        pytest.skip("TCRECON_RECONDECODE names no recondecode program")
    path = tmp_path / "messages.txt"
    path.write_text(text)
    r = subprocess.run([RECONDECODE, kind, str(path), str(year), str(month), str(refday), str(platform)],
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
