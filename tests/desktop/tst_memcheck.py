#!/usr/bin/python3
"""The real game under valgrind's memcheck, on a private desktop, for a short
session played by keys: start, a miss each way, a find, "Prova Ancora", and a
close through the window's close button. memcheck sees what the sanitizers do
not, reads of memory that was never written among them.

Any error whose stack holds a frame of the game's own code fails the test.
Errors wholly inside the system's libraries are listed by count only; the
suppressions file names the known ones, each with its reason.

    tst_memcheck.py GAME_BINARY SUPPRESSIONS
"""

import os
import sys
import xml.etree.ElementTree as ElementTree

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import script  # noqa: E402
from harness.session import Session  # noqa: E402

# Everything runs some twenty times slower under memcheck.
SLOWDOWN = 20


def frames(error):
    for frame in error.iter("frame"):
        yield {child.tag: child.text or "" for child in frame}


def is_ours(frame, binary):
    # The game links its own code statically and nothing else, so a frame in
    # the binary is a frame of the game's code; all but main(), which every
    # stack passes through on its way into the libraries.
    return os.path.realpath(frame.get("obj", "")) == binary and frame.get("fn") != "main"


def describe(error):
    kind = error.findtext("kind")
    what = error.findtext("what") or error.findtext("xwhat/text") or ""
    # Where the memory lies, for a read or write outside a block.
    where = error.findtext("auxwhat") or error.findtext("xauxwhat/text")
    if where:
        what += f" ({where})"
    stack = "\n".join(f"    {f.get('fn', '?')} ({f.get('file', f.get('obj', '?'))}:{f.get('line', '')})"
                      for f in frames(error))
    return f"{kind}: {what}\n{stack}"


def main():
    binary, suppressions = (os.path.realpath(a) for a in script.arguments("GAME_BINARY", "SUPPRESSIONS"))

    with Session(accessibility=True) as session:
        report = os.path.join(session.root, "memcheck.xml")
        from harness import player as playing  # after the session: pyatspi connects on import

        player = playing.Player(session, binary, timeout_scale=SLOWDOWN, wrapper=[
            "valgrind", "--tool=memcheck", "--xml=yes", f"--xml-file={report}", f"--suppressions={suppressions}",
            "--num-callers=40", "--error-limit=no", "--leak-check=full", "--show-leak-kinds=definite"])
        try:
            playing.play_hunts(player, latency_limit=None, max_hunts=4)
            # Closed as by the title bar's button, once the screen reader has
            # answered for every key.
            player.pump(1.0)
            code = player.game.quit(30 * SLOWDOWN)
        finally:
            player.close()
        if code != 0:
            script.fault(f"the game ended with {code}, not 0, after its window was closed")
        if player.game.errors():
            print("the game and valgrind wrote:", player.game.stderr_tail())
        tree = ElementTree.parse(report)

    errors = tree.getroot().findall("error")
    ours = [e for e in errors if any(is_ours(f, binary) for f in frames(e))]
    used = {pair.findtext("name"): pair.findtext("count")
            for counts in tree.getroot().iter("suppcounts") for pair in counts.iter("pair")}
    print(f"memcheck: {len(errors)} error(s) reported, {len(ours)} with a frame of the game's code; "
          f"suppressed: {used or 'none'}")
    for error in errors:
        if error not in ours:
            print("inside the libraries (not a failure):\n" + describe(error))
    for error in ours:
        script.fault("memcheck error in the game's code:\n" + describe(error))
    script.finish("memcheck found no error in the game's code")


if __name__ == "__main__":
    main()
