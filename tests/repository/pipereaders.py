#!/usr/bin/env python3
"""Finds pipes into a reader that may stop before its writer is done, in the
shell scripts of the source tree that run under `set -o pipefail`.

A reader such as `head`, `grep -q` or `awk '... { exit }'` may exit while the
command before it still writes; that command then dies of SIGPIPE (exit status
141), and pipefail makes the whole pipeline fail, or not, depending on which
process the scheduler ran first. Read the output into a variable first (a
here-string has no writer to kill), or let the reader read to the end.

Checked: every shell script (a .sh or .bash name, or a #! line naming sh or
bash) that sets pipefail, and every quoted string of a CMake file that does.
Build folders (those holding a CMakeCache.txt) and hidden folders are left out.

Usage: pipereaders.py SOURCE_DIR     exit status 1 and one line per pipe found
       pipereaders.py --self-test    checks the scanner against its cases
"""

import os
import re
import shlex
import subprocess
import sys

PIPEFAIL = re.compile(r"\bset\s+(?:[-+]\w+\s+)*-\w*o\s+pipefail\b")


def reader_stops_early(command):
    """Whether the command, as the reader of a pipe, may exit before its input
    ends. command is the text between the pipe and the end of the command."""
    try:
        words = shlex.split(command, posix=True)
    except ValueError:
        words = command.split()
    while words and (re.match(r"^[A-Za-z_][A-Za-z0-9_]*=", words[0]) or words[0] in ("!", "command", "exec")):
        words = words[1:]
    if not words:
        return None
    name = os.path.basename(words[0])
    arguments = words[1:]
    if name in ("head", "read", "true", "false", ":"):
        return name
    if name in ("grep", "egrep", "fgrep"):
        for argument in arguments:
            if argument == "--":
                break
            if argument.startswith("--"):
                if argument.split("=")[0] in ("--quiet", "--silent", "--max-count", "--files-with-matches",
                                               "--files-without-match"):
                    return name + " " + argument
            elif argument.startswith("-") and re.search(r"[qlLm]", argument[1:].split("=")[0]):
                return name + " " + argument
        return None
    if name in ("awk", "gawk", "mawk", "nawk"):
        program = next((a for a in arguments if not a.startswith("-")), "")
        # An exit in the END block comes after the last line has been read.
        without_end = remove_blocks(program, r"\bEND\s*\{")
        if re.search(r"\b(exit|nextfile)\b", without_end):
            return name + " ... exit"
        return None
    if name in ("sed", "gsed"):
        scripts = [a for a in arguments if not a.startswith("-")][:1]
        scripts += [arguments[i + 1] for i, a in enumerate(arguments[:-1]) if a in ("-e", "--expression")]
        for script in scripts:
            if re.search(r"(?:^|[;{}\n$/0-9])\s*[qQ]\s*[0-9]*\s*(?:$|[;}\n])", script):
                return name + " ... q"
        return None
    if name == "cmp":
        return name
    if name == "dd" and any(a.startswith("count=") for a in arguments):
        return "dd count="
    return None


def remove_blocks(text, opening):
    """text without each block that opening starts, braces balanced."""
    result = []
    position = 0
    for match in re.finditer(opening, text):
        if match.start() < position:
            continue
        result.append(text[position:match.start()])
        depth = 0
        index = match.end() - 1
        while index < len(text):
            if text[index] == "{":
                depth += 1
            elif text[index] == "}":
                depth -= 1
                if depth == 0:
                    break
            index += 1
        position = index + 1
    result.append(text[position:])
    return "".join(result)


def pipes(text):
    """Yields (line number, reader command) for each pipe of the shell text:
    a | or |& outside quotes, comments, here-documents and arithmetic, at any
    depth of command substitution."""
    # The contexts: "code" (the script or a $( ) inside it), "sq", "dq",
    # "arith" ($(( )) or (( ))); code keeps its count of open parentheses.
    stack = [["code", 0]]
    line = 1
    heredocs = []
    index = 0
    length = len(text)
    word_start = True
    while index < length:
        char = text[index]
        kind = stack[-1][0]
        if char == "\n":
            line += 1
            index += 1
            word_start = True
            while heredocs:
                terminator, strip_tabs = heredocs.pop(0)
                while index < length:
                    end = text.find("\n", index)
                    end = length if end < 0 else end
                    body = text[index:end]
                    index = end + 1
                    line += 1
                    if (body.lstrip("\t") if strip_tabs else body) == terminator:
                        break
            continue
        if kind == "sq":
            if char == "'":
                stack.pop()
            index += 1
            continue
        if char == "\\":
            if text.startswith("\n", index + 1):
                line += 1
            index += 2
            word_start = False
            continue
        if kind == "dq":
            if char == '"':
                stack.pop()
                index += 1
            elif text.startswith("$((", index):
                stack.append(["arith", 0])
                index += 3
            elif text.startswith("$(", index):
                stack.append(["code", 0])
                index += 2
                word_start = True
            else:
                index += 1
            continue
        if kind == "arith":
            if char == "(":
                stack[-1][1] += 1
            elif text.startswith("))", index) and stack[-1][1] == 0:
                stack.pop()
                index += 2
                continue
            elif char == ")":
                stack[-1][1] -= 1
            index += 1
            continue
        # Code.
        if char == "#" and word_start:
            end = text.find("\n", index)
            index = length if end < 0 else end
            continue
        if char == "'":
            stack.append(["sq", 0])
        elif char == '"':
            stack.append(["dq", 0])
        elif text.startswith("$((", index) or (word_start and text.startswith("((", index)):
            skip = 3 if char == "$" else 2
            stack.append(["arith", 0])
            index += skip
            continue
        elif text.startswith("$(", index):
            stack.append(["code", 0])
            index += 2
            word_start = True
            continue
        elif text.startswith("${", index):
            index = closing_brace(text, index + 1) + 1
            word_start = False
            continue
        elif char == "(":
            stack[-1][1] += 1
        elif char == ")":
            if stack[-1][1] == 0 and len(stack) > 1:
                stack.pop()
            else:
                stack[-1][1] -= 1
        elif text.startswith("<<<", index):
            index += 3
            word_start = True
            continue
        elif char == "<" and text.startswith("<<", index):
            match = re.match(r"<<(-?)\s*(['\"]?)([A-Za-z_][A-Za-z0-9_]*)\2", text[index:])
            if match:
                heredocs.append((match.group(3), match.group(1) == "-"))
                index += match.end()
                continue
        elif char == "|" and text.startswith("||", index):
            index += 2
            word_start = True
            continue
        elif char == "|":
            start = index + (2 if text.startswith("|&", index) else 1)
            yield line, reader_text(text, start)
        word_start = char in " \t;&|(){}<>"
        index += 1


def closing_brace(text, opening):
    """The index of the } that closes the { at opening."""
    depth = 0
    for index in range(opening, len(text)):
        if text[index] == "{":
            depth += 1
        elif text[index] == "}":
            depth -= 1
            if depth == 0:
                return index
    return len(text)


def reader_text(text, start):
    """The command that starts at start (a pipe may end its line), up to the
    next operator outside quotes: | ; & a newline, or the ) that closes it."""
    while True:
        blank = re.match(r"(?:[ \t]|\\?\n)*", text[start:]).end()
        start += blank
        if not text.startswith("#", start):
            break
        end = text.find("\n", start)
        start = len(text) if end < 0 else end
    end = start
    quote = None
    depth = 0
    while end < len(text):
        char = text[end]
        if quote:
            if char == "\\" and quote == '"':
                end += 2
                continue
            if char == quote:
                quote = None
        elif char == "\\":
            end += 2
            continue
        elif char in "'\"":
            quote = char
        elif char == "(":
            depth += 1
        elif char == ")":
            if depth == 0:
                break
            depth -= 1
        elif char in "|;&\n" and depth == 0:
            break
        end += 1
    return text[start:end].replace("\\\n", " ").strip()


def cmake_shell_snippets(text):
    """(line, text) of each double-quoted CMake string that sets pipefail."""
    for match in re.finditer(r'"((?:[^"\\]|\\.)*)"', text, re.S):
        body = match.group(1)
        if PIPEFAIL.search(body.replace('\\"', '"')):
            yield text.count("\n", 0, match.start()) + 1, body.replace('\\"', '"').replace("\\\\", "\\")


def is_shell_script(path):
    if path.endswith((".sh", ".bash")):
        return True
    try:
        with open(path, "rb") as file:
            first = file.readline(200)
    except OSError:
        return False
    return first.startswith(b"#!") and re.search(rb"\b(ba|da)?sh\b", first) is not None


def source_files(root):
    try:
        listed = subprocess.run(["git", "-C", root, "ls-files", "-z", "--cached", "--others", "--exclude-standard"],
                                check=True, capture_output=True).stdout
        for name in sorted(set(listed.decode().split("\0")) - {""}):
            path = os.path.join(root, name)
            if os.path.isfile(path):
                yield name, path
        return
    except (OSError, subprocess.CalledProcessError):
        pass
    for folder, folders, files in os.walk(root):
        folders[:] = sorted(f for f in folders if not f.startswith(".")
                            and not os.path.exists(os.path.join(folder, f, "CMakeCache.txt")))
        for name in sorted(files):
            path = os.path.join(folder, name)
            yield os.path.relpath(path, root), path


def findings(root):
    found = []
    for name, path in source_files(root):
        base = os.path.basename(name)
        is_cmake = base == "CMakeLists.txt" or base.endswith(".cmake")
        if not is_cmake and not is_shell_script(path):
            continue
        with open(path, encoding="utf-8", errors="replace") as file:
            text = file.read()
        if not PIPEFAIL.search(text):
            continue
        snippets = cmake_shell_snippets(text) if is_cmake else [(1, text)]
        for first_line, snippet in snippets:
            for line, reader in pipes(snippet):
                verdict = reader_stops_early(reader)
                if verdict:
                    found.append(f"{name}:{first_line + line - 1}: a pipe into `{reader}` ({verdict} may stop"
                                 " reading before the writer ends; under pipefail the writer's SIGPIPE fails it)")
    return found


# The scanner's cases: a script, and the readers it must report.
CASES = [
    ("ldconfig -p | awk '/libc/ { print $NF; exit }'", ["awk ... exit"]),
    ("ldconfig -p | awk '/libc/ && !p { p = $NF } END { if (!p) exit 1; print p }'", []),
    ("zcat a.gz | grep -q x", ["grep -q"]),
    ("zcat a.gz | grep -qxF x", ["grep -qxF"]),
    ("zcat a.gz | grep --quiet x", ["grep --quiet"]),
    ("zcat a.gz | grep -m1 x", ["grep -m1"]),
    ("zcat a.gz | grep -c x", []),
    ("zcat a.gz | grep -v x | sort -u", []),
    ("seq 100000 | head -n 1", ["head"]),
    ("x=$(seq 100000 | head -n 1)", ["head"]),
    ('echo "$(seq 100000 | sed 1q)"', ["sed ... q"]),
    ("seq 100000 | sed -n '/5/{p;q}'", ["sed ... q"]),
    ("seq 100000 | sed 's/q/x/'", []),
    ("seq 10 | read -r first", ["read"]),
    ("seq 10 | while read -r line; do :; done", []),
    ("grep -q x <<<\"$(seq 100000)\"", []),
    ("a || b && c", []),
    ("awk '$1 == 1 || $2 == 2 { exit }' file", []),
    ("grep -E 'a|b' file | grep -q c", ["grep -q"]),
    ("echo \"a | head\"", []),
    ("echo 'a | head' # x | head", []),
    ("echo $(( 1 | 2 ))", []),
    ("cat <<EOF\nx | head\nEOF\nseq 9 | head -n 1", ["head"]),
    ("seq 9 |\n    grep -q 5", ["grep -q"]),
    ("seq 9 \\\n    | head -c 3", ["head"]),
    ("case $1 in -h|--help) exit 0 ;; esac", []),
    ("echo ${#x} | cmp -s - file", ["cmp"]),
]


def self_test():
    failures = 0
    for script, expected in CASES:
        actual = [v for v in (reader_stops_early(r) for _, r in pipes(script)) if v]
        if [a.split()[0] for a in actual] != [e.split()[0] for e in expected]:
            print(f"FAIL: {script!r}: found {actual}, expected {expected}")
            failures += 1
    cmake = 'add_test(NAME t COMMAND bash -c "set -o pipefail; ldd \\"$1\\" | grep -q Qt6Widgets" sh x)\n'
    cmake_found = [reader_stops_early(r) for _, snippet in cmake_shell_snippets(cmake) for _, r in pipes(snippet)]
    if cmake_found != ["grep -q"]:
        print(f"FAIL: the CMake snippet gave {cmake_found}, expected ['grep -q']")
        failures += 1
    if failures:
        return 1
    print(f"{len(CASES) + 1} cases as expected")
    return 0


def main(argv):
    if argv[1:] == ["--self-test"]:
        return self_test()
    if len(argv) != 2:
        print(__doc__.strip().splitlines()[-2], file=sys.stderr)
        return 2
    found = findings(argv[1])
    for finding in found:
        print(finding)
    if found:
        return 1
    print("no script pipes into a reader that may stop early under pipefail")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
