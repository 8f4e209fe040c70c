#!/usr/bin/python3
"""Checks debian/copyright against every file of the source tree, pictures
included:

- it is in the machine-readable format, and every license it names has its
  text in a License paragraph;
- every file falls in a Files paragraph, and every Files pattern matches a
  file (a pattern nothing matches is a leftover);
- where licensecheck finds a license or a copyright holder in a file, they
  are the ones its paragraph states;
- a binary file (a picture), which states neither, is claimed by a paragraph
  of its own, not just by the catch-all "Files: *": whoever adds a picture
  says where it comes from.

The files are those of the tree, less what its .gitignore files leave out.

    check-copyright.py SOURCE_DIR
"""

import fnmatch
import os
import re
import subprocess
import sys

from debian.copyright import Copyright, NotMachineReadableError, globs_to_re

# The texts of the licenses, as licensecheck reads them. Such a file is the
# license, not a work under it, and debian/copyright does not list it; its
# holder is the license's author.
LICENSE_TEXTS = {"LICENSE": "GPL-3"}
# The statement itself, which names every license and holder.
STATEMENT = "debian/copyright"


def ignore_rules(root):
    """The patterns of every .gitignore in the tree, as (folder, pattern,
    anchored, folders_only). They are read here rather than asked of git, so
    that a copy of the tree without git's data (a fresh test system, a
    package build) is checked the same way. Only what the project's own
    .gitignore files use is understood; a negation fails loudly."""
    rules = []
    for folder, dirs, files in os.walk(root):
        dirs[:] = [d for d in dirs if d != ".git"]
        if ".gitignore" not in files:
            continue
        base = os.path.relpath(folder, root)
        with open(os.path.join(folder, ".gitignore"), encoding="utf-8") as f:
            for line in f:
                pattern = line.strip()
                if not pattern or pattern.startswith("#"):
                    continue
                if pattern.startswith("!"):
                    sys.exit(f"FAIL: {base}/.gitignore negates a pattern, which this check does not read")
                folders_only = pattern.endswith("/")
                pattern = pattern.strip("/")
                anchored = line.strip().startswith("/") or "/" in pattern
                rules.append(("" if base == "." else base, pattern, anchored, folders_only))
    return rules


def ignored(path, is_folder, rules):
    for base, pattern, anchored, folders_only in rules:
        if folders_only and not is_folder:
            continue
        if base and not path.startswith(base + "/"):
            continue
        relative = path[len(base) + 1:] if base else path
        if fnmatch.fnmatchcase(relative if anchored else os.path.basename(relative), pattern):
            return True
    return False


def source_files(root):
    """The files a release holds: those of the tree, less what .gitignore
    leaves out (build folders and what a package build leaves in debian/)."""
    rules = ignore_rules(root)
    found = []
    for folder, dirs, files in os.walk(root):
        relative = os.path.relpath(folder, root)
        prefix = "" if relative == "." else relative + "/"
        dirs[:] = sorted(d for d in dirs if d != ".git" and not ignored(prefix + d, True, rules))
        found += [prefix + f for f in files if f != ".git" and not ignored(prefix + f, False, rules)]
    return sorted(found)


def is_binary(path):
    with open(path, "rb") as f:
        return b"\0" in f.read(8192)


def licensecheck(root, files):
    """What licensecheck finds in each file: {file: (license, holder)}."""
    found = {}
    result = subprocess.run(["licensecheck", "--machine", "--copyright", "--shortname-scheme=spdx",
                             "--lines=0", "--check=.", "--ignore=^$", "--", *files],
                            cwd=root, capture_output=True, check=True)
    for line in result.stdout.decode("utf-8", "replace").splitlines():
        name, license_, holder = (line.split("\t") + ["", ""])[:3]
        found[name] = (license_, holder)
    return found


def holders_of(statements):
    """The holders licensecheck names ("2026 A / 2007 B"), each without its
    years or the comment marks after it. Only statements that start with a
    year count: a line of prose or code that merely mentions copyright
    yields other "statements", such as this one's."""
    holders = []
    for statement in statements.split(" / "):
        if re.match(r"\s*\d{4}\b", statement):
            holder = re.sub(r"^[\s\d,\-–]+", "", statement)
            holders.append(re.sub(r"\s*(-->|\*/|#)?\s*$", "", holder).strip())
    return holders


def main():
    if len(sys.argv) != 2:
        sys.exit(f"usage: {sys.argv[0]} SOURCE_DIR")
    root = sys.argv[1]
    faults = []

    with open(os.path.join(root, "debian", "copyright"), encoding="utf-8") as f:
        try:
            copyright = Copyright(f, strict=True)
        except (NotMachineReadableError, ValueError) as error:
            sys.exit(f"FAIL: debian/copyright is not in the machine-readable format: {error}")

    paragraphs = list(copyright.all_files_paragraphs())
    with_text = {p.license.synopsis for p in copyright.all_license_paragraphs()}
    for paragraph in paragraphs:
        license_ = paragraph.license
        if license_ is None:
            faults.append(f"Files: {' '.join(paragraph.files)} has no License")
        elif not license_.text.strip() and license_.synopsis not in with_text:
            faults.append(f"the license {license_.synopsis} has no text in debian/copyright")

    files = source_files(root)
    found = licensecheck(root, files)
    for name in files:
        paragraph = copyright.find_files_paragraph(name)
        if paragraph is None:
            faults.append(f"{name}: no Files paragraph covers it")
            continue
        if name == STATEMENT:
            continue
        if name in LICENSE_TEXTS:
            if found.get(name, ("UNKNOWN",))[0] != LICENSE_TEXTS[name]:
                faults.append(f"{name}: licensecheck does not read it as the text of {LICENSE_TEXTS[name]}")
            continue
        stated = paragraph.license.synopsis
        binary = is_binary(os.path.join(root, name))
        license_, statement = found.get(name, ("UNKNOWN", ""))
        if license_ not in ("UNKNOWN", stated):
            faults.append(f"{name}: licensecheck finds {license_}, debian/copyright says {stated}")
        # In a picture, what licensecheck takes for a statement is stray bytes.
        for holder in [] if binary else holders_of(statement):
            if holder not in paragraph.copyright:
                faults.append(f"{name}: licensecheck finds the holder '{holder}', debian/copyright "
                              f"says '{paragraph.copyright}'")
        if binary and paragraph.files == ("*",):
            faults.append(f"{name}: a binary file only the catch-all 'Files: *' claims; "
                          f"give it a paragraph that says what it is")

    for paragraph in paragraphs:
        for pattern in paragraph.files:
            if not any(globs_to_re([pattern]).match(name) for name in files):
                faults.append(f"the pattern '{pattern}' in debian/copyright matches no file")

    for fault in faults:
        print("FAIL:", fault)
    if faults:
        sys.exit(1)
    # (A picture's stray bytes can break licensecheck's lines: count by file.)
    licensed = sum(1 for name in files if name not in (STATEMENT, *LICENSE_TEXTS)
                   and found.get(name, ("UNKNOWN",))[0] != "UNKNOWN")
    print(f"debian/copyright covers all {len(files)} files; licensecheck finds a license in "
          f"{licensed} of them, each as debian/copyright states it, and each of the "
          f"{sum(is_binary(os.path.join(root, n)) for n in files)} binary files has a paragraph of its own")


if __name__ == "__main__":
    main()
