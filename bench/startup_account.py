#!/usr/bin/python3
"""The account of start-up: where the time from exec to the first frame
goes, for the game and the bare window side by side.

    startup_account.py RUNS GAME_ACCOUNT BARE_ACCOUNT FIRST_FRAME [-- GAME_ARGUMENTS...]

Starts each program RUNS times, taking turns, through first-frame --marks,
and reads the notes the benchmark's copies write (startup_account.cpp).
Every moment of the window's thread from exec to the first frame goes to
one phase: the innermost watched function it was in, or else the part of
main() it was in. A phase's wall time is the median over the runs, and so
are its processor times: the whole process's (every thread) and the
window's thread's alone; wall time beyond the thread's own is time it
waited or was not running. Then each D-Bus call sent before the first
frame, from the median run of the game: when it was sent, in which phase,
and when it was answered. Prints the table, then key=value lines for
bench/run.
"""

import os
import statistics
import subprocess
import sys
import tempfile

# The phases, in the order of the table; the first four are the parts of
# main(), the others the watched functions inside them.
PHASES = [
    ("loader", "dynamic loader and libraries"),
    ("before", "main() before QApplication"),
    ("qapplication", "QApplication (platform, X connection)"),
    ("xserver", "waiting for the X server's replies"),
    ("loading", "plugins and libraries loaded later"),
    ("accessibility", "accessibility bridge"),
    ("waiting", "waiting for Qt's other threads"),
    ("fonts", "fonts (fontconfig, FreeType)"),
    ("style", "style (Fusion)"),
    ("pictures", "pictures decoded and scaled"),
    ("widgets", "widgets and the program's own"),
    ("show", "show(): the native window"),
    ("paint", "first paint, until the frame is seen"),
]
NESTED = {"xserver", "loading", "accessibility", "waiting", "fonts", "style", "pictures", "show"}


def read(path):
    notes = []
    with open(path) as f:
        for line in f:
            parts = line.split(None, 6)
            if len(parts) < 7:
                continue
            wall, process, thread, kind, where, what, detail = parts
            notes.append((int(wall), int(process), int(thread), kind, where, what, detail.strip()))
    notes.sort(key=lambda n: n[0])
    return notes


def account(notes):
    """Each phase's wall, process CPU and thread CPU in ms, the total, and
    the D-Bus calls sent before the frame."""
    started = next(n[0] for n in notes if n[5] == "started")
    frame = next((n[0] for n in notes if n[5] == "frame"), None)
    if frame is None:
        return None
    totals = {key: [0.0, 0.0, 0.0] for key, _ in PHASES}
    main = [n for n in notes if n[4] == "m" and n[0] <= frame]
    if not main:
        return None
    first = main[0]
    # Exec to main(): the loader; the process's processor time so far is its.
    totals["loader"] = [(first[0] - started) / 1e6, first[1] / 1e6, first[2] / 1e6]
    base = "before"
    stack = []
    previous = first
    dbus = []
    for n in main[1:] + [(frame, None, None, "P", "m", "frame", "")]:
        phase = stack[-1] if stack else base
        t = totals[phase]
        t[0] += (n[0] - previous[0]) / 1e6
        if n[1] is not None:
            t[1] += (n[1] - previous[1]) / 1e6
            t[2] += (n[2] - previous[2]) / 1e6
            previous = n
        else:
            previous = n
        kind, what = n[3], n[5]
        if what == "qapplication":
            base = "qapplication" if kind == "B" else "widgets"
        elif what == "exec":
            base = "paint"
        elif what in NESTED and kind == "B":
            stack.append(what)
        elif what in NESTED and kind == "E" and what in stack:
            # Left: whatever it had entered since has been left too.
            del stack[stack.index(what):]
    # Each call, and the phase the window's thread was in when it was sent.
    calls = []
    for n in notes:
        if n[5] == "dbus-call" and n[0] <= frame:
            phase = "?"
            for key, (begin, end) in phases_at(main, frame):
                if begin <= n[0] <= end:
                    phase = key
            answer = next((a[0] for a in notes if a[5] == "dbus-answer" and a[6] == n[6] and a[0] >= n[0]),
                          None)
            calls.append((n[6], (n[0] - started) / 1e6, phase,
                          None if answer is None else (answer - started) / 1e6))
    # Fonts read by another thread meanwhile (the game's font thread):
    # beside the window's thread, not in its account.
    beside = 0.0
    begun = None
    for n in notes:
        if n[4] == "o" and n[5] == "fonts" and n[0] <= frame:
            if n[3] == "B" and begun is None:
                begun = n[0]
            elif n[3] == "E" and begun is not None:
                beside += (n[0] - begun) / 1e6
                begun = None
    if begun is not None:
        beside += (frame - begun) / 1e6
    totals["beside"] = [beside, 0.0, 0.0]
    return totals, (frame - started) / 1e6, calls


def phases_at(main, frame):
    """(phase, (begin, end)) for each stretch of the window's thread."""
    base = "before"
    stack = []
    stretches = []
    begin = main[0][0]
    for n in main[1:] + [(frame, None, None, "P", "m", "frame", "")]:
        stretches.append((stack[-1] if stack else base, (begin, n[0])))
        begin = n[0]
        kind, what = n[3], n[5]
        if what == "qapplication":
            base = "qapplication" if kind == "B" else "widgets"
        elif what == "exec":
            base = "paint"
        elif what in NESTED and kind == "B":
            stack.append(what)
        elif what in NESTED and kind == "E" and what in stack:
            del stack[stack.index(what):]
    return stretches


def run(first_frame, program, arguments, folder, i):
    path = os.path.join(folder, f"{os.path.basename(program)}-{i}.marks")
    subprocess.run([first_frame, "--marks", path, "--", program, *arguments],
                   stdout=subprocess.DEVNULL, check=False)
    return account(read(path)) if os.path.exists(path) else None


def main():
    runs = int(sys.argv[1])
    game, bare, first_frame = sys.argv[2:5]
    arguments = sys.argv[6:] if sys.argv[5:6] == ["--"] else []
    results = {"game": [], "bare": []}
    with tempfile.TemporaryDirectory(prefix="vilp-account-") as folder:
        for i in range(runs):
            for side, program, args in (("game", game, arguments), ("bare", bare, [])):
                done = run(first_frame, program, args, folder, i)
                if done:
                    results[side].append(done)
    if not results["game"] or not results["bare"]:
        print("startup_account: no first frame seen", file=sys.stderr)
        return 1

    def median(side, key, column):
        return statistics.median(r[0][key][column] for r in results[side])

    print(f"{'Phase, median of %d' % runs:<44} {'game: wall / CPU / thread':<26} {'bare window: same':<26}")
    print(f"{'-' * 44} {'-' * 26} {'-' * 26}")
    for key, title in PHASES:
        cells = []
        for side in ("game", "bare"):
            cells.append("%6.2f / %5.2f / %5.2f ms" % tuple(median(side, key, c) for c in range(3)))
        print(f"{title:<44} {cells[0]:<26} {cells[1]:<26}")
    print(f"{'(fonts read in another thread meanwhile)':<44} "
          f"{'%6.2f ms' % median('game', 'beside', 0):<26} {'%6.2f ms' % median('bare', 'beside', 0):<26}")
    frames = {side: statistics.median(r[1] for r in results[side]) for side in results}
    print(f"{'exec to first frame (median)':<44} {'%6.2f ms' % frames['game']:<26} {'%6.2f ms' % frames['bare']:<26}")
    for side in ("game", "bare"):
        ordered = sorted(results[side], key=lambda r: r[1])
        calls = ordered[len(ordered) // 2][2]
        name = "the game" if side == "game" else "the bare window"
        print(f"\nD-Bus calls of {name} before its first frame (its median run):")
        if not calls:
            print("  none")
        for what, sent, phase, answer in calls:
            if answer is None:
                answered = "not while it ran"
            else:
                answered = "at %.2f ms" % answer
            print(f"  {what:<58} sent at {sent:6.2f} ms, in {phase:<13} answered {answered}")
    print()
    for side in ("game", "bare"):
        for key, _ in PHASES:
            print(f"account_{side}_{key}_ms={median(side, key, 0):.2f} account_{side}_{key}_cpu_ms={median(side, key, 1):.2f}")
        print(f"account_{side}_frame_ms={frames[side]:.2f}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
