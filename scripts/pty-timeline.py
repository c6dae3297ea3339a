#!/usr/bin/env python3
"""Runs a command with standard output and standard error each on a
pseudo-terminal of its own, as a user at a terminal sees it, and time-stamps
every line (a line ends with a newline or a carriage return).

Prints the longest silence on standard output (from the start to the first
line, between two lines, or from the last line to the exit) and whether the
node builder's "BSP:" lines on standard error come map by map: each run from
0.0% to 100.0% without another map's lines in between.

Usage: scripts/pty-timeline.py [--log FILE] COMMAND [ARG...]
The log holds one line per console line: seconds since the start, the
stream (out or err) and the text. The exit status is the command's.
"""
import os
import pty
import re
import select
import subprocess
import sys
import time


def split_lines(pending):
    """Complete lines of `pending` (ending in \\n or \\r) and the rest."""
    lines = []
    start = 0
    for i, c in enumerate(pending):
        if c in "\r\n":
            if i > start:
                lines.append(pending[start:i])
            start = i + 1
    return lines, pending[start:]


def bsp_runs_interleaved(err_lines):
    """True when one map's BSP lines are broken by another map's: a run
    opens with 0.0% and closes with 100.0% (the figures between may step
    back, since the seg count grows during the build)."""
    inside = False
    for _, text in err_lines:
        m = re.search(r"BSP:\s*([0-9.]+)%", text)
        if not m:
            continue
        value = float(m.group(1))
        if value == 0.0:
            if inside:
                return True
            inside = True
        elif not inside:
            return True
        elif value == 100.0:
            inside = False
    return inside


def main(argv):
    log_path = None
    if len(argv) > 2 and argv[1] == "--log":
        log_path = argv[2]
        argv = argv[2:]
    if len(argv) < 2:
        print(__doc__, file=sys.stderr)
        return 2
    out_master, out_slave = pty.openpty()
    err_master, err_slave = pty.openpty()
    start = time.monotonic()
    child = subprocess.Popen(argv[1:], stdin=subprocess.DEVNULL, stdout=out_slave,
                             stderr=err_slave, close_fds=True)
    os.close(out_slave)
    os.close(err_slave)
    streams = {out_master: ["out", ""], err_master: ["err", ""]}
    lines = {"out": [], "err": []}
    log = []
    while streams:
        ready, _, _ = select.select(list(streams), [], [], 1.0)
        for fd in ready:
            try:
                data = os.read(fd, 65536)
            except OSError:  # the terminal's other end closed
                data = b""
            now = time.monotonic() - start
            name, pending = streams[fd]
            if not data:
                if pending:
                    lines[name].append((now, pending))
                    log.append((now, name, pending))
                os.close(fd)
                del streams[fd]
                continue
            complete, rest = split_lines(pending + data.decode("utf-8", "replace"))
            streams[fd][1] = rest
            for text in complete:
                lines[name].append((now, text))
                log.append((now, name, text))
    status = child.wait()
    end = time.monotonic() - start

    times = [0.0] + [t for t, _ in lines["out"]] + [end]
    longest, at = 0.0, 0.0
    for a, b in zip(times, times[1:]):
        if b - a > longest:
            longest, at = b - a, a
    if log_path:
        with open(log_path, "w") as f:
            for t, name, text in log:
                f.write(f"{t:9.3f} {name} {text}\n")
    print(f"run_seconds={end:.3f} out_lines={len(lines['out'])} err_lines={len(lines['err'])}")
    print(f"longest_stdout_silence={longest:.3f} starting_at={at:.3f}")
    print("bsp_interleaved=" + ("yes" if bsp_runs_interleaved(lines["err"]) else "no"))
    return status


if __name__ == "__main__":
    sys.exit(main(sys.argv))
