"""Runs the tavhost examples of a Markdown document and compares what they print.

usage: doc_examples.py TAVHOST DOCUMENT.md [--trace] [--debugstr] [--only-traced] [--with-printers]

An example is a fenced block opened with ```tavhost (a script), followed by a fenced block opened
with ```output (its exact standard output; blank lines may stand between the two), and optionally
by a fenced block opened with ```trace: the lines the diagnostic library writes for it. Each script
runs as `TAVHOST --check-handles example.tav` in an empty folder of its own. An example opened with
```tavhost no-printer is written for a machine without a printer.

--trace        TAVHOST runs the diagnostic library: an example's trace lines must be those of its
               ```trace block, apart from the times ("(12.3 us)"). Without it, the library is the
               product, and an example with a trace block must write no trace line at all.
--debugstr     the trace lines are those of Wine's debug channel (WINEDEBUG=+debugstr: the texts
               of OutputDebugStringA) on standard error; otherwise standard error is the lines.
--only-traced  run only the examples that have a ```trace block.
--with-printers  TAVHOST runs where printers are installed: leave out the no-printer examples.

Exits 0 when every example prints its output (and its trace lines) and exits 0, 77 when tavhost
cannot run scripts at all, 1 otherwise.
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
    """Returns [(line, script, expected, trace lines or None, no-printer)] in document order."""
    text = without_comments(text)
    found = []
    pending = None
    last_output = None  # the block just before: an example's output, which a trace block may follow
    for info, line, body in fenced_blocks(text.splitlines()):
        follows_output, last_output = last_output, None
        words = info.split()
        if words[:1] == ["tavhost"]:
            if pending:
                raise DocError(f"line {pending[0]}: tavhost example has no output block after it")
            if not set(words[1:]) <= {"no-printer"}:
                raise DocError(f"line {line}: unknown words after tavhost: {info}")
            pending = (line, body, "no-printer" in words[1:])
        elif info == "output":
            if not pending:
                raise DocError(f"line {line}: output block follows no tavhost example")
            found.append((pending[0], "".join(l + "\n" for l in pending[1]), "".join(l + "\n" for l in body), None,
                          pending[2]))
            pending = None
            last_output = line
        elif info == "trace":
            if follows_output is None:
                raise DocError(f"line {line}: trace block follows no example's output block")
            found[-1] = found[-1][:3] + (list(body),) + found[-1][4:]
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


DEBUGSTR = re.compile(r':debugstr:OutputDebugStringA "(.*)"$')
WINE_ESCAPES = {"n": "\n", "r": "\r", "t": "\t", '"': '"', "\\": "\\"}


def unescape_wine(text):
    """The bytes of a string as Wine's debug channel quotes it (\\n, \\", \\\\, \\xNN)."""
    out, i = [], 0
    while i < len(text):
        c = text[i]
        if c == "\\" and i + 1 < len(text):
            n = text[i + 1]
            if n == "x" and re.fullmatch(r"[0-9a-fA-F]{2}", text[i + 2:i + 4]):
                out.append(chr(int(text[i + 2:i + 4], 16)))
                i += 4
                continue
            if n in WINE_ESCAPES:
                out.append(WINE_ESCAPES[n])
                i += 2
                continue
        out.append(c)
        i += 1
    return "".join(out)


def trace_lines(err, debugstr):
    """The diagnostic library's lines in a run's standard error."""
    if not debugstr:
        return err.splitlines()
    lines = []
    for line in err.splitlines():
        m = DEBUGSTR.search(line)
        if m:
            # One string per line, with its own line end.
            lines.extend(unescape_wine(m.group(1)).splitlines())
    return lines


TIME = re.compile(r"\(\d+\.\d us\)$")


def without_times(lines):
    return [TIME.sub("(N us)", line) for line in lines]


def main(argv):
    options = {a for a in argv[1:] if a.startswith("--")}
    args = [a for a in argv[1:] if not a.startswith("--")]
    if len(args) != 2 or not options <= {"--trace", "--debugstr", "--only-traced", "--with-printers"}:
        print(__doc__.strip().splitlines()[2], file=sys.stderr)
        return 2
    traced, debugstr = "--trace" in options, "--debugstr" in options
    # The examples run in folders of their own: a relative path to tavhost would not hold there.
    tavhost = os.path.abspath(args[0]) if os.sep in args[0] else args[0]
    doc = pathlib.Path(args[1])
    try:
        cases = examples(doc.read_text(encoding="utf-8"))
    except DocError as e:
        print(f"{doc}: {e}")
        return 1
    if "--only-traced" in options:
        cases = [c for c in cases if c[3] is not None]
    if "--with-printers" in options:
        cases = [c for c in cases if not c[4]]
    if not cases:
        print(f"{doc}: no ```tavhost examples found")
        return 1

    rc, out, err = run(tavhost, "? 1\n")
    if rc != 0 or out != "1\n":
        print(f"SKIP: {tavhost} does not run scripts (`? 1` printed {out!r}, exit {rc}); "
              f"{len(cases)} examples not checked")
        return 77

    failures = 0
    for line, script, expected, trace, _ in cases:
        rc, out, err = run(tavhost, script)
        wrote = trace_lines(err, debugstr) if trace is not None else []
        want = trace if traced and trace is not None else []
        if rc == 0 and out == expected and without_times(wrote) == without_times(want):
            print(f"ok   {doc.name}:{line}")
            continue
        failures += 1
        print(f"FAIL {doc.name}:{line} (exit {rc})")
        sys.stdout.writelines(difflib.unified_diff(expected.splitlines(True), out.splitlines(True),
                                                   "documented", "printed"))
        if without_times(wrote) != without_times(want):
            print("trace lines, times aside:")
            sys.stdout.writelines(difflib.unified_diff([l + "\n" for l in without_times(want)],
                                                       [l + "\n" for l in without_times(wrote)],
                                                       "documented" if traced else "none from the product",
                                                       "written"))
        if err:
            print("stderr:\n" + err, end="" if err.endswith("\n") else "\n")
    print(f"{len(cases) - failures} of {len(cases)} examples print what the document says")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
