#!/usr/bin/python3
"""The options the pages give, held against the game's own --help.

    check_options.py [--root DIR] GAME PAGE...

GAME is the built or installed program; each PAGE is a guide in Markdown
(.md) or a man page (.6, .6.in or .6.gz). A page is read as its reader
reads it:

- a guide's options are its list items that begin with an option, such as
  "- `--scan-seconds S`: how long ..." or "- `--one-switch`, `--two-switch`
  or `--hold-to-scan` starts ...";
- a man page's options are the tags of its OPTIONS section.

Every option --help gives must be there, and nothing --help does not give.
An item or tag about one option that says "from 0.5 to 10" ("da 0,5 a 10")
and "2 by default" ("2 if not given", "se non si dice nulla, 2") must say
what --help says, and each option with a range or a default must have both
said somewhere on the page.

Every command line of the game a page gives, in its code or its examples,
must be one the game takes: each is run with no window system, where the
game reads its line and, if it takes it, stops at the window.

Paths are shown relative to DIR. Exits with 1 and a line for each fault.
"""

import argparse
import gzip
import os
import re
import shlex
import subprocess
import sys
from dataclasses import dataclass, field

NUMBER = r"\d+(?:[.,]\d+)?"
RANGES = [re.compile(rf"\b[Ff]rom ({NUMBER}) to ({NUMBER})\b"),
          re.compile(rf"\b[Dd]a ({NUMBER}) a ({NUMBER})\b")]
# What a default may be: a number, a number of steps, or keys.
DEFAULT_VALUE = r"(\d+ steps?|twice the step|il doppio del passo|[\w.,]+)"
DEFAULTS = [re.compile(rf"\bby default {DEFAULT_VALUE}"),
            re.compile(rf"{DEFAULT_VALUE} by default\b"),
            re.compile(rf"{DEFAULT_VALUE} if not given\b"),
            re.compile(rf"\bse non si dice nulla, {DEFAULT_VALUE}")]
LONG_OPTION = re.compile(r"(?<![\w-])--[a-z][a-z-]*[a-z]")
# The game's name as a command, not as part of a file name.
COMMAND = re.compile(r"(?:^|(?<=[\s=]))trova-la-vilp(?=\s|$)(.*)")
# Where no window can open: a line the game takes ends there, with exit
# status 1, after it has been read.
NO_WINDOW_SYSTEM = "vilp-none"


@dataclass
class Option:
    names: list
    value: str = ""
    range: tuple = None    # as written, such as ("0,5", "10")
    default: str = None    # as written

    @property
    def name(self):
        return self.names[-1]

    def facts(self):
        facts = []
        if self.range:
            facts.append(f"{self.range[0]} to {self.range[1]}")
        if self.default:
            facts.append(f"default {self.default}")
        return f" ({', '.join(facts)})" if facts else ""


@dataclass
class Entry:
    """An item or tag of a page about one or more options."""
    names: list
    values: dict           # name -> its value as shown, "" for none
    text: str              # what the item says, as plain text
    ranges: list = field(default_factory=list)
    default: str = None


def number(text):
    return float(text.replace(",", "."))


def canonical_default(text):
    """A default as a comparable value: a number, ("steps", n), or keys."""
    if text in ("twice the step", "il doppio del passo"):
        return ("steps", 2.0)
    if m := re.fullmatch(r"(\d+) steps?", text):
        return ("steps", float(m.group(1)))
    if re.fullmatch(NUMBER, text):
        return number(text)
    return text.lower()


def first_range(text):
    for pattern in RANGES:
        if m := pattern.search(text):
            return m.group(1), m.group(2)
    return None


def first_default(text):
    found = [m for pattern in DEFAULTS if (m := pattern.search(text))]
    if not found:
        return None
    return min(found, key=lambda m: m.start()).group(1).rstrip(".,")


# --help -------------------------------------------------------------------

def read_help(game):
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}
    run = subprocess.run([game, "--help"], capture_output=True, text=True, env=env, timeout=30)
    if run.returncode != 0:
        sys.exit(f"{game} --help exited with {run.returncode}: {run.stderr.strip()}")
    options = []
    lines = run.stdout.splitlines()
    if "Options:" not in lines:
        sys.exit(f"{game} --help has no 'Options:' heading:\n{run.stdout}")
    # Qt's help: "  -h, --help    text", wrapped onto lines indented further.
    descriptions = []
    for line in lines[lines.index("Options:") + 1:]:
        if m := re.match(r"^  (-\S.*?)(?:\s{2,}(.*))?$", line):
            signature, text = m.group(1), m.group(2) or ""
            value = ""
            if v := re.search(r" <(.+)>$", signature):
                value, signature = v.group(1), signature[:v.start()]
            options.append(Option(names=[n.strip() for n in signature.split(",")], value=value))
            descriptions.append(text)
        elif line.startswith("    ") and options:
            descriptions[-1] += " " + line.strip()
        elif line.strip():
            break
    for option, text in zip(options, descriptions):
        option.range = first_range(text)
        option.default = first_default(text)
    if not options:
        sys.exit(f"{game} --help lists no options:\n{run.stdout}")
    return options


# Guides -------------------------------------------------------------------

# The options a list item begins with: "`--a`", "`--a S`, `--b` or `--c`".
LEADING_OPTIONS = re.compile(r"^`(-[^`]+)`((?:(?:,\s*|\s+(?:or|and|o|e)\s+)`-[^`]+`)*)")


def option_span(span):
    """"--scan-seconds S" as ("--scan-seconds", "S")."""
    name, _, value = span.strip().partition(" ")
    return name, value.strip()


def read_guide(text):
    entries, code = [], []
    items, fenced, open_item = [], False, False
    for line in text.splitlines():
        if line.lstrip().startswith("```"):
            fenced = not fenced
            open_item = False
            continue
        if fenced:
            code.append(line)
            continue
        code.extend(re.findall(r"`([^`]+)`", line))
        if m := re.match(r"^\s*(?:[-*]|\d+\.)\s+(.*)", line):
            items.append(m.group(1))
            open_item = True
        elif open_item and line.startswith(" ") and line.strip():
            items[-1] += " " + line.strip()
        else:
            open_item = False  # a blank line, a heading or a paragraph ends the item
    for item in items:
        m = LEADING_OPTIONS.match(item)
        if not m:
            continue
        spans = [m.group(1)] + re.findall(r"`(-[^`]+)`", m.group(2))
        pairs = [option_span(s) for s in spans]
        plain = item.replace("`", "")
        entries.append(Entry(names=[n for n, _ in pairs], values=dict(pairs), text=plain,
                             ranges=[first_range(plain)] if first_range(plain) else [],
                             default=first_default(plain)))
    return entries, code, text


# Man pages ----------------------------------------------------------------

def roff_text(text):
    text = text.replace("\\-", "-").replace("\\&", "").replace("\\e", "\\").replace("\\ ", " ")
    return re.sub(r"\\f[BIRP]", "", text)


def roff_line(line):
    """One line of the page as its reader sees it, or None for layout."""
    if not line.startswith("."):
        return roff_text(line)
    macro, _, rest = line[1:].partition(" ")
    args = [a if q is None else q.replace('""', '"')
            for q, a in ((m.group(1), m.group(2))
                         for m in re.finditer(r'"((?:[^"]|"")*)"|(\S+)', rest))]
    args = [roff_text(a) for a in args]
    if macro in ("B", "I", "SM"):
        return " ".join(args)
    if macro in ("BR", "BI", "IB", "IR", "RB", "RI"):
        return "".join(args)
    if macro in ("SH", "SS"):
        return "\n" + " ".join(args) + "\n"
    return None


def read_man(text):
    entries, code, plain = [], [], []
    section, tag_next, entry, nofill = "", False, None, False
    for line in text.splitlines():
        if line.startswith((".SH", ".SS")):
            if line.startswith(".SH"):
                section = roff_line(line).strip()
            entry = None
        if line.startswith(".nf"):
            nofill = True
        elif line.startswith(".fi"):
            nofill = False
        seen = roff_line(line)
        if seen is not None:
            plain.append(seen)
            if nofill:
                code.append(seen)
        if section != "OPTIONS":
            continue
        if line.startswith(".TP"):
            tag_next, entry = True, None
        elif line.startswith((".PP", ".SH", ".SS")):
            entry = None
        elif seen is not None and tag_next:
            tag_next = False
            # "-h, --help", but "--switch-keys KEY[,KEY]" is one option.
            pairs = [option_span(part) for part in re.split(r",\s+(?=-)", seen)]
            entry = Entry(names=[n for n, _ in pairs], values=dict(pairs), text="")
            entries.append(entry)
        elif seen is not None and entry is not None:
            entry.text += " " + seen
    for entry in entries:
        entry.text = entry.text.strip()
        if r := first_range(entry.text):
            entry.ranges.append(r)
        entry.default = first_default(entry.text)
    return entries, code, "\n".join(plain)


# The checks -----------------------------------------------------------------

def check_page(label, entries, code, text, options, help_name):
    faults = []
    by_name = {name: option for option in options for name in option.names}

    for entry in entries:
        for name in entry.names:
            option = by_name.get(name)
            if option is None:
                faults.append(f"{label}: {name} is there, but {help_name} does not give it")
            elif bool(entry.values[name]) != bool(option.value):
                shown = f"{name} {entry.values[name]}".strip()
                given = f"{name} <{option.value}>" if option.value else name
                faults.append(f"{label}: {shown} is there, but {help_name} gives it as {given}")
    for option in options:
        for name in option.names:
            if not any(name in entry.names for entry in entries):
                faults.append(f"{label}: {name} is not there, but {help_name} gives it{option.facts()}")

    # What an item about one option says of its range and default.
    for option in options:
        own = [e for e in entries if e.names and all(by_name.get(n) is option for n in e.names)]
        if not any(set(option.names) & set(e.names) for e in entries):
            continue  # already told missing
        ranges = [r for e in own for r in e.ranges]
        defaults = [e.default for e in own if e.default]
        name = option.name
        for low, high in ranges:
            if option.range is None:
                faults.append(f"{label}: {name} is from {low} to {high} there, "
                              f"but {help_name} gives it no range")
            elif (number(low), number(high)) != tuple(map(number, option.range)):
                faults.append(f"{label}: {name} is from {low} to {high} there, "
                              f"but {help_name} gives {option.range[0]} to {option.range[1]}")
        if option.range and not ranges:
            faults.append(f"{label}: {name} has no range there, "
                          f"but {help_name} gives {option.range[0]} to {option.range[1]}")
        for default in defaults:
            if option.default is None:
                faults.append(f"{label}: {name} is {default} by default there, "
                              f"but {help_name} gives it no default")
            elif canonical_default(default) != canonical_default(option.default):
                faults.append(f"{label}: {name} is {default} by default there, "
                              f"but {help_name} gives {option.default}")
        if option.default and not defaults:
            faults.append(f"{label}: {name} has no default there, but {help_name} gives {option.default}")

    # An option in the code or the prose, outside the options list.
    mentioned = set()
    for piece in code:
        if COMMAND.search(piece) or piece.startswith("-"):
            mentioned.update(LONG_OPTION.findall(piece))
    if label.endswith((".6", ".6.in", ".6.gz")):
        mentioned.update(LONG_OPTION.findall(text))
    listed = {name for entry in entries for name in entry.names}
    for name in sorted(mentioned - by_name.keys() - listed):
        faults.append(f"{label}: {name} is named there, but {help_name} does not give it")
    return faults


def command_lines(code):
    lines = []
    for piece in code:
        if m := COMMAND.search(piece):
            try:
                lines.append(shlex.split(m.group(1), comments=True))
            except ValueError:
                lines.append([m.group(1)])
    return lines


def check_command(label, game, arguments):
    shown = "trova-la-vilp " + " ".join(arguments) if arguments else "trova-la-vilp"
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
    env["QT_QPA_PLATFORM"] = NO_WINDOW_SYSTEM
    run = subprocess.run([game, *arguments], capture_output=True, text=True, env=env, timeout=30)
    answers = {"--help", "-h", "--version", "-v"} & set(arguments)
    if run.returncode == 2:
        why = run.stderr.strip().removeprefix("trova-la-vilp: ").removesuffix(" (try --help)")
        return [f"{label}: `{shown}` is refused: {why}"]
    if answers and run.returncode == 0:
        return []
    if not answers and run.returncode == 1 and "cannot open the game window" in run.stderr:
        return []
    return [f"{label}: `{shown}` exited with {run.returncode}: {run.stderr.strip()}"]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", default=os.getcwd(), help="show paths relative to this folder")
    parser.add_argument("game")
    parser.add_argument("pages", nargs="+")
    args = parser.parse_args()

    options = read_help(args.game)
    help_name = "trova-la-vilp --help"
    faults, commands, labels = [], {}, []
    for page in args.pages:
        label = os.path.relpath(page, args.root)
        if label.startswith(".."):
            label = page
        labels.append(label)
        opener = gzip.open if page.endswith(".gz") else open
        with opener(page, "rt", encoding="utf-8") as f:
            text = f.read()
        entries, code, plain = read_guide(text) if page.endswith(".md") else read_man(text)
        faults += check_page(label, entries, code, plain, options, help_name)
        for line in command_lines(code):
            commands.setdefault(tuple(line), label)
    for line, label in commands.items():
        faults += check_command(label, args.game, list(line))

    for fault in faults:
        print(fault)
    if faults:
        return 1
    pages = ", ".join(labels)
    print(f"{help_name} gives {len(options)} options: {', '.join(o.name for o in options)}; "
          f"{pages} {'give' if len(labels) > 1 else 'gives'} the same, and the game takes "
          f"{'each of the' if len(commands) != 1 else 'the'} {len(commands)} command "
          f"line{'s' if len(commands) != 1 else ''} shown there")
    return 0


if __name__ == "__main__":
    sys.exit(main())
