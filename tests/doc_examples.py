"""Runs the tavhost examples of a Markdown document and compares what they print.

usage: doc_examples.py TAVHOST DOCUMENT.md

An example is a fenced block opened with ```tavhost (a script), followed by a fenced block opened
with ```output (its exact standard output; blank lines may stand between the two). Each script runs
as `TAVHOST --check-handles example.tav` in an empty folder of its own. Exits 0 when every example
prints its output and exits 0, 77 when tavhost cannot run scripts at all, 1 otherwise.
"""

import difflib
import os
import pathlib
import re
import subprocess
import sys
import tempfile

TIMEOUT = 60


class DocError(Exception):
    pass


def fenced_blocks(lines):
    """Yields (info, first_line_number, body_lines) for each fenced block."""
    i = 0
    while i < len(lines):
        line = lines[i]
        if line.startswith("```"):
            info = line[3:].strip()
            start = i + 1
            j = start
            while j < len(lines) and not lines[j].startswith("```"):
                j += 1
            if j == len(lines):
                raise DocError(f"line {i + 1}: fenced block is never closed")
            yield info, i + 1, lines[start:j]
            i = j + 1
        else:
            i += 1


def without_comments(text):
    """Blanks out HTML comments, keeping the line count, so that a comment may talk about fences."""
    return re.sub(r"<!--.*?-->", lambda m: "\n" * m.group(0).count("\n"), text, flags=re.S)


def examples(text):
    """Returns [(line, script, expected)] in document order."""
    text = without_comments(text)
    found = []
    pending = None
    for info, line, body in fenced_blocks(text.splitlines()):
        if info == "tavhost":
            if pending:
                raise DocError(f"line {pending[0]}: tavhost example has no output block after it")
            pending = (line, body)
        elif info == "output":
            if not pending:
                raise DocError(f"line {line}: output block follows no tavhost example")
            found.append((pending[0], "".join(l + "\n" for l in pending[1]), "".join(l + "\n" for l in body)))
            pending = None
        elif pending:
            raise DocError(f"line {pending[0]}: tavhost example has no output block after it")
    if pending:
        raise DocError(f"line {pending[0]}: tavhost example has no output block after it")
    return found


def run(tavhost, script):
    with tempfile.TemporaryDirectory(prefix="tav-doc-") as folder:
        path = pathlib.Path(folder, "example.tav")
        path.write_text(script)
        try:
            done = subprocess.run([tavhost, "--check-handles", path.name], cwd=folder, stdin=subprocess.DEVNULL,
                                  capture_output=True, timeout=TIMEOUT)
        except subprocess.TimeoutExpired:
            return -1, "", f"timed out after {TIMEOUT} s\n"
    out = done.stdout.decode("latin-1").replace("\r", "")
    err = done.stderr.decode("latin-1").replace("\r", "")
    return done.returncode, out, err


def main(argv):
    if len(argv) != 3:
        print(__doc__.strip().splitlines()[2], file=sys.stderr)
        return 2
    # The examples run in folders of their own: a relative path to tavhost would not hold there.
    tavhost = os.path.abspath(argv[1]) if os.sep in argv[1] else argv[1]
    doc = pathlib.Path(argv[2])
    try:
        cases = examples(doc.read_text(encoding="utf-8"))
    except DocError as e:
        print(f"{doc}: {e}")
        return 1
    if not cases:
        print(f"{doc}: no ```tavhost examples found")
        return 1

    rc, out, err = run(tavhost, "? 1\n")
    if rc != 0 or out != "1\n":
        print(f"SKIP: {tavhost} does not run scripts (`? 1` printed {out!r}, exit {rc}); "
              f"{len(cases)} examples not checked")
        return 77

    failures = 0
    for line, script, expected in cases:
        rc, out, err = run(tavhost, script)
        if rc == 0 and out == expected:
            print(f"ok   {doc.name}:{line}")
            continue
        failures += 1
        print(f"FAIL {doc.name}:{line} (exit {rc})")
        sys.stdout.writelines(difflib.unified_diff(expected.splitlines(True), out.splitlines(True),
                                                   "documented", "printed"))
        if err:
            print("stderr:\n" + err, end="" if err.endswith("\n") else "\n")
    print(f"{len(cases) - failures} of {len(cases)} examples print what the document says")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
