#!/usr/bin/env python3
"""The window game's start, timed from outside: exec -> the first picture (the intro), exec -> the
title showing and exec -> the title in (its entrance played), the resident memory on the title
(VmRSS, /proc/PID/status, a second after it is in) and the largest resident size of the whole run
(/usr/bin/time -v, in runs of their own, since the wrapper delays the start). Medians of RUNS runs on
a data folder of a player past the tutorial, so that the title comes after the intro; a first start
before them makes the data folder's files (the kept pictures among them).

usage: scripts/startup_figures.py GAME [RUNS] [DISPLAY]
  GAME     the release build's program (build/release/numivo)
  RUNS     how many starts (default 10)
  DISPLAY  an X display to use (default: a private Xvfb on :93 is started and stopped)
"""
import os
import re
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time


def prepare_data(game, folder):
    script = os.path.join(folder, "past_tutorial.txt")
    with open(script, "w") as f:
        f.write("pref-set tutorial True\nquit\n")
    subprocess.run([game, "--headless", "--data", folder, "--script", script], check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def one_start(game, folder, env, timed=False):
    args = (["/usr/bin/time", "-v"] if timed else []) + [game, "--data", folder, "--log-startup"]
    started = time.time() * 1000.0
    proc = subprocess.Popen(args, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    moments, rss_kib, lines = {}, None, []
    deadline = time.time() + 20
    while time.time() < deadline:
        line = proc.stderr.readline()
        if not line:
            break
        lines.append(line)
        m = re.search(r"start-up (\w+) ms=([\d.]+) unix_ms=(\d+)", line)
        if not m:
            continue
        moments[m.group(1)] = int(m.group(3)) - started
        if m.group(1) == "title_in":
            time.sleep(1.0)
            game_pid = find_child(proc.pid) if timed else proc.pid
            with open(f"/proc/{game_pid}/status") as status:
                rss_kib = int(re.search(r"VmRSS:\s+(\d+)", status.read()).group(1))
            os.kill(game_pid, signal.SIGTERM)
            break
    _, rest = proc.communicate(timeout=20)
    lines.append(rest)
    m = re.search(r"Maximum resident set size \(kbytes\): (\d+)", rest)
    max_kib = int(m.group(1)) if m else None
    if "title_in" not in moments:
        sys.stderr.write("".join(lines))
        raise SystemExit("the title never came in")
    return moments, rss_kib, max_kib


def find_child(pid):
    # /usr/bin/time's one child is the game.
    with open(f"/proc/{pid}/task/{pid}/children") as f:
        return int(f.read().split()[0])


def main():
    if len(sys.argv) < 2:
        raise SystemExit(__doc__)
    game = os.path.abspath(sys.argv[1])
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 10
    env = dict(os.environ)
    xvfb = None
    if len(sys.argv) > 3:
        env["DISPLAY"] = sys.argv[3]
    else:
        xvfb = subprocess.Popen(["Xvfb", ":93", "-screen", "0", "1280x1024x24"], stderr=subprocess.DEVNULL)
        env["DISPLAY"] = ":93"
        time.sleep(1.0)
    folder = tempfile.mkdtemp(prefix="numivo-start-")
    try:
        prepare_data(game, folder)
        one_start(game, folder, env)  # the first start makes the data folder's files
        results = [one_start(game, folder, env) for _ in range(runs)]
        peaks = [one_start(game, folder, env, timed=True)[2] for _ in range(3)]
    finally:
        if xvfb:
            xvfb.terminate()
            xvfb.wait()
        shutil.rmtree(folder, ignore_errors=True)
    for key in ("first_picture", "title_shown", "title_in"):
        values = [r[0][key] for r in results]
        print(f"exec -> {key}: median {statistics.median(values):.0f} ms "
              f"(min {min(values):.0f}, max {max(values):.0f})")
    rss = [r[1] / 1024 for r in results if r[1]]
    peak = [p / 1024 for p in peaks if p]
    print(f"VmRSS on the title: median {statistics.median(rss):.1f} MiB")
    print(f"max resident (time -v, 3 runs): median {statistics.median(peak):.1f} MiB")


if __name__ == "__main__":
    main()
