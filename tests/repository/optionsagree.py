#!/usr/bin/env python3
"""Checks that a program's options are described alike wherever they are
described: its own --help (run as a process), the OPTIONS section of its man
page and, where given, the README's table of its options.

For every option the three must agree on its long name, its short name, the
name of its value (FILE, DEG, NAME=FROM:TO ...) and its default: the value
after "(default" in --help and in the man page, and the first word of the
README table's default column. An option whose --help names no default may
have none anywhere else either: its README column starts with a word (none,
opaque, by OUTPUT's extension ...), not a value.

Usage: optionsagree.py PROGRAM MAN_PAGE [README]
Exit status 1 with one line per difference.
"""

import re
import shlex
import subprocess
import sys

TAG = re.compile(r"^(?:(-[A-Za-z0-9]), )?(--[a-z][a-z0-9-]*)(?: (\S+))?$")
DEFAULT = re.compile(r"\(default ([^,;)\s]+)")


class Option:
    def __init__(self, short, value, description, where):
        self.short = short or ""
        self.value = value or ""
        self.description = " ".join(description.split())
        self.where = where

    def default(self):
        match = DEFAULT.search(self.description)
        return match.group(1) if match else None


def help_options(program):
    run = subprocess.run([program, "--help"], capture_output=True, text=True, timeout=60)
    if run.returncode != 0:
        raise SystemExit(f"FAIL: {program} --help exited with {run.returncode}: {run.stderr.strip()}")
    options = {}
    current = None
    for line in run.stdout.splitlines():
        # An option's line: the option, two spaces or more, its description
        match = re.match(r"^( {2,6})(\S.*?) {2,}(\S.*)$", line)
        tag = TAG.match(match.group(2)) if match else None
        if tag:
            current = options[tag.group(2)] = Option(tag.group(1), tag.group(3), match.group(3), "--help")
            current.indent = len(match.group(1))
        elif current and line.startswith(" " * (current.indent + 4)) and line.strip():
            current.description += " " + " ".join(line.split())
        else:
            current = None
    return options


def troff_text(line):
    """The words a line of a man page shows, font changes and escapes gone;
    a macro line's arguments are joined as the macro joins them."""
    replacements = {r"\-": "-", r"\(de": "°", r"\(+-": "±", r"\(mu": "×", r"\(en": "–", r"\e": "\\",
                    r"\&": "", r"\fI": "", r"\fB": "", r"\fR": "", r"\fP": ""}
    if line.startswith("."):
        macro, _, rest = line.partition(" ")
        try:
            words = shlex.split(rest.replace("\\", "\\\\"))
        except ValueError:
            words = rest.split()
        separator = "" if macro in (".BI", ".BR", ".IR", ".IB", ".RB", ".RI") else " "
        line = separator.join(words)
    for escape, text in replacements.items():
        line = line.replace(escape, text)
    return line


def man_options(page):
    with open(page, encoding="utf-8") as file:
        lines = file.read().splitlines()
    options = {}
    in_options = False
    current = None
    expect_tag = False
    for line in lines:
        if line.startswith(".SH"):
            in_options = line.split(None, 1)[1:] == ["OPTIONS"]
            current = None
            continue
        if not in_options:
            continue
        if line.startswith(".TP"):
            expect_tag = True
            current = None
        elif expect_tag:
            expect_tag = False
            tag = TAG.match(troff_text(line))
            if tag:
                current = options[tag.group(2)] = Option(tag.group(1), tag.group(3), "", "the man page")
        elif line.startswith((".SS", ".PP", ".P ", ".LP")) or line == ".P":
            current = None
        elif current and not line.startswith('.\\"'):
            current.description += " " + troff_text(line)
    for option in options.values():
        option.description = " ".join(option.description.split())
    return options


def readme_options(readme):
    """The rows of the README's table headed "| option | values | default |"."""
    with open(readme, encoding="utf-8") as file:
        lines = file.read().splitlines()
    options = {}
    for index, line in enumerate(lines):
        if re.match(r"^\|\s*option\s*\|\s*values\s*\|\s*default\s*\|$", line):
            break
    else:
        raise SystemExit(f"FAIL: {readme} has no table headed | option | values | default |")
    for line in lines[index + 2:]:
        if not line.startswith("|"):
            break
        cells = [cell.strip() for cell in line.strip().strip("|").split("|")]
        tags = [TAG.match(tag) for tag in re.findall(r"`([^`]+)`", cells[0])]
        tags = [tag for tag in tags if tag]
        # "`-h`, `--help`": a short name in a cell of its own
        shorts = re.findall(r"`(-[A-Za-z0-9])`", cells[0])
        defaults = [cells[2]] if len(tags) == 1 else [d.strip() for d in cells[2].split(",")]
        if len(defaults) != len(tags):
            defaults = [cells[2]] * len(tags)
        for tag, default in zip(tags, defaults):
            option = Option(tag.group(1) or (shorts[0] if len(tags) == 1 and shorts else ""), tag.group(3),
                            cells[1], "the README")
            option.readme_default = default.replace("`", "")
            options[tag.group(2)] = option
    return options


def readme_default(option):
    """The value a README default column gives, or None for words."""
    first = re.split(r"[\s,:]", option.readme_default.strip(), maxsplit=1)[0]
    if re.match(r"^([-+−]?[0-9.]+|[0-9A-F]{6})$", first):
        return first.replace("−", "-")
    return None


def compare(sources):
    """sources: (name, {option: Option}) pairs, --help's first."""
    differences = []
    help_name, help_table = sources[0]
    names = sorted(set().union(*(table.keys() for _, table in sources)))
    for name in names:
        present = [(where, table[name]) for where, table in sources if name in table]
        absent = [where for where, table in sources if name not in table]
        if absent:
            differences.append(f"{name}: in {', '.join(w for w, _ in present)}, missing from {', '.join(absent)}")
            continue
        for field, label in (("short", "short name"), ("value", "value name")):
            seen = {getattr(option, field) for _, option in present}
            if len(seen) > 1:
                differences.append(f"{name}: the {label} differs: "
                                   + ", ".join(f"{where} '{getattr(option, field)}'" for where, option in present))
        defaults = []
        for where, option in present:
            defaults.append((where, readme_default(option) if hasattr(option, "readme_default") else option.default()))
        if len({default for _, default in defaults}) > 1:
            differences.append(f"{name}: the default differs: "
                               + ", ".join(f"{where} {default or 'none'}" for where, default in defaults))
    return differences


def main(argv):
    if len(argv) not in (3, 4):
        print("Usage: optionsagree.py PROGRAM MAN_PAGE [README]", file=sys.stderr)
        return 2
    sources = [("--help", help_options(argv[1])), ("the man page", man_options(argv[2]))]
    if len(argv) == 4:
        sources.append(("the README", readme_options(argv[3])))
    for where, table in sources:
        if not table:
            print(f"FAIL: no option found in {where}")
            return 1
    differences = compare(sources)
    for difference in differences:
        print(f"FAIL: {difference}")
    if differences:
        return 1
    count = len(sources[0][1])
    print(f"{count} options, described alike in {', '.join(where for where, _ in sources)}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
