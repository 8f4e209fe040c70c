#!/usr/bin/python3
"""check_options.py still sees a page fall behind --help.

    tst_check_options.py GAME SOURCE_DIR

Each case copies the real guides and man page, puts one fault into one of
them, and expects check_options.py to fail naming that page, the option and
what --help gives. The untouched copies must pass, so a case fails for its
own fault only.
"""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
PAGES = ["docs/guide.md", "docs/guida.md", "packaging/trova-la-vilp.6.in"]
GAME = SOURCE = None

# (name, page, [(text, changed text), ...], the line the check must print)
CASES = [
    ("guide lacks an option", "docs/guida.md",
     [("- `--scan-loops N`, solo con", "- Il numero di giri, solo con"),
      ("`--ignore-repeat-seconds S`, `--scan-loops N` e", "`--ignore-repeat-seconds S` e")],
     "docs/guida.md: --scan-loops is not there, but trova-la-vilp --help gives it (0 to 20, default 3)"),
    ("guide lacks a short name", "docs/guide.md",
     [("- `--help` or `-h` lists", "- `--help` lists")],
     "docs/guide.md: -h is not there, but trova-la-vilp --help gives it"),
    ("guide gives an option the game lacks", "docs/guide.md",
     [("- `--no-voice` starts with the voice off;", "- `--no-voice` starts with the voice off;\n- `--quiet` too;")],
     "docs/guide.md: --quiet is there, but trova-la-vilp --help does not give it"),
    ("guide's option bullet gone", "docs/guide.md",
     [("- `--hold-seconds S`, with any way", "- The hold, with any way")],
     "docs/guide.md: --hold-seconds has no range there, but trova-la-vilp --help gives 0 to 5\n"
     "docs/guide.md: --hold-seconds has no default there, but trova-la-vilp --help gives 0"),
    ("man page range differs", "packaging/trova-la-vilp.6.in",
     [("From 0.5 to 10 seconds, 2 if not given.", "From 0.5 to 12 seconds, 2 if not given.")],
     "packaging/trova-la-vilp.6.in: --scan-seconds is from 0.5 to 12 there, but trova-la-vilp --help gives 0.5 to 10"),
    ("Italian range read with its comma", "docs/guida.md",
     [("Da 0,5 a 20 secondi", "Da 1,5 a 20 secondi")],
     "docs/guida.md: --first-step-seconds is from 1,5 to 20 there, but trova-la-vilp --help gives 0.5 to 20"),
    ("guide's range gone", "docs/guide.md",
     [("From 0 to 5 seconds; 0.5 by default.", "0.5 by default.")],
     "docs/guide.md: --ignore-repeat-seconds has no range there, but trova-la-vilp --help gives 0 to 5"),
    ("guide's default differs", "docs/guide.md",
     [("A whole number from 0 to 20; 3 by default;", "A whole number from 0 to 20; 5 by default;")],
     "docs/guide.md: --scan-loops is 5 by default there, but trova-la-vilp --help gives 3"),
    ("a default in steps differs", "packaging/trova-la-vilp.6.in",
     [("twice the step if not given", "4 if not given")],
     "packaging/trova-la-vilp.6.in: --first-step-seconds is 4 by default there, but trova-la-vilp --help gives 2 steps"),
    ("switch keys' default differs", "docs/guida.md",
     [("se non si dice nulla, `space,return`.", "se non si dice nulla, `space,tab`.")],
     "docs/guida.md: --switch-keys is space,tab by default there, but trova-la-vilp --help gives space,return"),
    ("man page tag lacks the value", "packaging/trova-la-vilp.6.in",
     [('.BI \\-\\-scan\\-loops " N"', ".B \\-\\-scan\\-loops")],
     "packaging/trova-la-vilp.6.in: --scan-loops is there, but trova-la-vilp --help gives it as --scan-loops <N>"),
    ("man page names an option elsewhere", "packaging/trova-la-vilp.6.in",
     [(".RB [ \\-\\-fullscreen ]", ".RB [ \\-\\-fullscreen ]\n.RB [ \\-\\-slow ]")],
     "packaging/trova-la-vilp.6.in: --slow is named there, but trova-la-vilp --help does not give it"),
    ("example out of range", "docs/guide.md",
     [("trova-la-vilp --one-switch --scan-seconds 3 ", "trova-la-vilp --one-switch --scan-seconds 30 ")],
     "docs/guide.md: `trova-la-vilp --one-switch --scan-seconds 30 --first-step-seconds 8 --fullscreen` is refused: "
     "--scan-seconds takes seconds from 0.5 to 10, not '30'"),
    ("menu entry's options do not go together", "packaging/trova-la-vilp.6.in",
     [("Exec=trova\\-la\\-vilp \\-\\-two\\-switch \\-\\-switch\\-keys 1,2 \\-\\-hold\\-seconds 0,3",
       "Exec=trova\\-la\\-vilp \\-\\-two\\-switch \\-\\-scan\\-loops 2")],
     "packaging/trova-la-vilp.6.in: `trova-la-vilp --two-switch --scan-loops 2` is refused: "
     "--scan-loops does not go with --two-switch: it goes with --one-switch"),
]


def check(root):
    run = subprocess.run(["/usr/bin/python3", os.path.join(HERE, "check_options.py"), "--root", root, GAME,
                          *(os.path.join(root, page) for page in PAGES)],
                         capture_output=True, text=True, timeout=60)
    return run.returncode, run.stdout + run.stderr


class CheckOptions(unittest.TestCase):
    def setUp(self):
        self.root = tempfile.mkdtemp(prefix="vilp-options-")
        self.addCleanup(shutil.rmtree, self.root)
        for page in PAGES:
            os.makedirs(os.path.join(self.root, os.path.dirname(page)), exist_ok=True)
            shutil.copy(os.path.join(SOURCE, page), os.path.join(self.root, page))

    def test_pages_as_they_are_pass(self):
        status, output = check(self.root)
        self.assertEqual(status, 0, output)

    def test_one_fault_is_named(self):
        for name, page, changes, expected in CASES:
            with self.subTest(name):
                path = os.path.join(self.root, page)
                with open(path, encoding="utf-8") as f:
                    text = f.read()
                changed = text
                for old, new in changes:
                    self.assertEqual(changed.count(old), 1, f"{page} no longer holds {old!r} once: mend the case")
                    changed = changed.replace(old, new)
                with open(path, "w", encoding="utf-8") as f:
                    f.write(changed)
                try:
                    status, output = check(self.root)
                finally:
                    with open(path, "w", encoding="utf-8") as f:
                        f.write(text)
                self.assertEqual(status, 1, output)
                # The fault put in, and no other.
                self.assertEqual(output.strip(), expected)


if __name__ == "__main__":
    GAME, SOURCE = sys.argv[1], sys.argv[2]
    unittest.main(argv=sys.argv[:1], verbosity=2)
