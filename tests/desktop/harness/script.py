"""What every desktop test script does around its play: it checks its
arguments, notes each fault as it finds it and plays on, and ends with 1
when it found any.

    binary, mode = script.arguments("GAME_BINARY", options=("--no-service", "--stand-in"))
    script.fault("cover 5 took 2 s to open")     # printed at once, kept
    script.finish("every pick was said")         # exits: 1 with faults, else 0
"""

import os
import sys

from . import facts

faults = []


def arguments(*names, options=()):
    """The script's arguments, one for each name, then, where `options` are
    given, one of them or nothing (None). Anything else prints the usage and
    ends the script. GAME_BINARY names the game, whose build's facts are
    read where the environment names none (facts.py)."""
    given = sys.argv[1:]
    option = None
    if options and len(given) == len(names) + 1 and given[-1] in options:
        option = given.pop()
    if len(given) != len(names):
        usage = " ".join(names) + (f" [{' | '.join(options)}]" if options else "")
        print(f"usage: {os.path.basename(sys.argv[0])} {usage}", file=sys.stderr)
        sys.exit(2)
    if "GAME_BINARY" in names:
        # A game of a build has the build's facts beside it.
        facts.look_beside(given[names.index("GAME_BINARY")])
    return (*given, option) if options else tuple(given)


def fault(message):
    print("FAULT:", message, flush=True)
    faults.append(message)


def finish(success):
    """Ends the script: with the number of faults and 1, or with `success`
    and 0."""
    if faults:
        print(f"{len(faults)} fault(s)")
        sys.exit(1)
    print(success)
    sys.exit(0)
