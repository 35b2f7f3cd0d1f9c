#!/usr/bin/env python3
"""The guide names only what the tree holds: every path and every code name that docs/house.md
and README.md write between backticks exists. A rename that leaves the guide behind fails here,
with the file, the line and what is missing.

What a span between backticks is, and how it is checked (the first rule that fits):
  1. Output and comment lines are not checked: a span that starts with "# " or "* ", or has
     no letter at all.
  2. A span that starts with "//" is a comment a source must hold word for word.
  3. A span of one word that holds "/" or ends in a file extension is a PATH: a file or folder
     from the tree's top; else one whose path ends so (a guide names abi.h inside its room);
     else the same with .cpp, .c, .sh or .py added (fuzz/commands_fuzz is the target of
     fuzz/commands_fuzz.cpp). "{h,cpp}" stands for each of its names, "*" for at least one.
     Not in the tree by design, so not checked: what a build or the package makes (a path
     under build/, a name ending in .dll, .so, .exe, .zip, .pdf, .bmp or .p12, a name with a
     capital placeholder such as VERSION), absolute paths and paths from a variable ($WL/...).
  4. A span of one word made of a name, names joined by "::" or "." (a test's Suite.Name) and
     an optional call form "(...)" is a NAME: each name in it must be an identifier of the
     code of a C or C++ source (its comments left out; its strings count, where environment
     variables are named), a word of a script or CMake file, or the name of a file or folder
     without its extension (a family such as geometry). "Raw..." stands for a name that starts
     so, "...OrNull" for one that ends so.
  5. An option of the tree's own programs (a word that starts with "--") must be written in a
     source, script or CMake file; -DNAME=VALUE is the NAME of a CMake option. Other words
     with one "-" are the compiler's and linker's flags, not checked. $NAME is a NAME, and so
     is the NAME of NAME=VALUE. A word of names joined by "-" (a preset such as native-release,
     a program such as clang-format) must be written in a source, script or CMake file.
  6. Any other span is a command line or a code fragment: each word of a command line is
     checked by the rules above; the names in a fragment (one with brackets, "->", "::", "!" or
     ";") are taken out of its punctuation and string literals and checked as NAMEs.
     Words in capitals that stand for a value (N, PATH, FILE, DIR, URL, ...), numbers, one-letter
     names and C++ keywords are not checked.
The sources are those of src/, host/, tests/, bench/, fuzz/, scripts/, cmake/, the
CMakeLists.txt files and CMakePresets.json, as git lists them (tracked and new), or every file
there without git.

  tests/guide_check.py            prints what is missing; "PASS guide" or "FAIL guide" last
"""
import os
import re
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
GUIDES = ["docs/house.md", "README.md"]
SOURCE_FOLDERS = ["src", "host", "tests", "bench", "fuzz", "scripts", "cmake"]
CODE_EXTENSIONS = (".c", ".cc", ".cpp", ".h", ".hpp", ".inc")
PATH_EXTENSIONS = (".h", ".cpp", ".c", ".inc", ".md", ".txt", ".sh", ".py", ".bash", ".cmake",
                   ".json", ".tav", ".rc", ".clang-format")
BUILT = (".dll", ".so", ".exe", ".zip", ".pdf", ".bmp", ".p12")
ADDED_EXTENSIONS = (".cpp", ".c", ".sh", ".py")
PLACEHOLDERS = {"N", "M", "PATH", "FILE", "DIR", "DLL", "URL", "KEY", "CERT", "OTHER", "TRACE",
                "ROWS", "ARGS", "PATTERN", "NAME", "VALUE", "VERSION", "SECONDS", "BUNDLE"}
KEYWORDS = set("""alignas alignof auto bool break case catch char class const constexpr continue
decltype default delete do double else enum explicit extern false float for friend goto if inline
int long namespace new noexcept nullptr operator private protected public return short signed
sizeof static struct switch template this throw true try typedef typename union unsigned using
virtual void volatile while""".split())
IDENTIFIER = r"[A-Za-z_][A-Za-z0-9_]*"


def tree_files():
    try:
        out = subprocess.run(["git", "ls-files", "--cached", "--others", "--exclude-standard"],
                             cwd=ROOT, capture_output=True, text=True, check=True).stdout
        files = [f for f in out.splitlines() if os.path.exists(os.path.join(ROOT, f))]
    except (OSError, subprocess.CalledProcessError):
        files = []
        for folder, dirs, names in os.walk(ROOT):
            dirs[:] = [d for d in dirs if d not in (".git", "build")]
            files += [os.path.relpath(os.path.join(folder, n), ROOT) for n in names]
    return sorted(files)


LITERAL = r'R"([^(]*)\(.*?\)\1"|"(\\.|[^"\\\n])*"|\'(\\.|[^\'\\\n])*\''


def code_of(text):
    """C or C++ text without its comments, string and character literals."""
    return re.sub(r'//[^\n]*|/\*.*?\*/|' + LITERAL, " ", text, flags=re.S)


def code_and_strings_of(text):
    """C or C++ text without its comments; a literal's text stays."""
    return re.sub(r'(//[^\n]*|/\*.*?\*/)|(' + LITERAL + ')',
                  lambda m: " " if m.group(1) else m.group(2), text, flags=re.S)


class Tree:
    def __init__(self):
        self.files = tree_files()
        self.paths = set(self.files)
        for f in self.files:  # every folder on the way to a file
            parts = f.split("/")
            for k in range(1, len(parts)):
                self.paths.add("/".join(parts[:k]))
        self.stems = {os.path.splitext(os.path.basename(p))[0] for p in self.paths}
        self.names = set()
        self.text = []
        for f in self.files:
            if f == "tests/guide_check.py":  # its own words are examples, not the tree's
                continue
            top = f.split("/")[0]
            if top not in SOURCE_FOLDERS and os.path.basename(f) not in ("CMakeLists.txt", "CMakePresets.json"):
                continue
            try:
                with open(os.path.join(ROOT, f), encoding="utf-8", errors="replace") as h:
                    text = h.read()
            except OSError:
                continue
            self.text.append(text)
            self.names.update(re.findall(IDENTIFIER, code_and_strings_of(text) if f.endswith(CODE_EXTENSIONS) else text))
        self.text = "\n".join(self.text)

    def has_path(self, p):
        p = p.rstrip("/")
        if p in self.paths:
            return True
        if any(q.endswith("/" + p) for q in self.paths):
            return True
        return any(self.has_path_plain(p + e) for e in ADDED_EXTENSIONS)

    def has_path_plain(self, p):
        return p in self.paths or any(q.endswith("/" + p) for q in self.paths)

    def has_pattern(self, p):
        rx = "^(.*/)?" + re.escape(p.rstrip("/")).replace(r"\*", "[^/]*") + "$"
        return any(re.match(rx, q) for q in self.paths)

    def has_name(self, n):
        if n.startswith("...") or n.endswith("..."):
            part = n.strip(".")
            return any(x.endswith(part) if n.startswith("...") else x.startswith(part) for x in self.names)
        return n in self.names or n in self.stems


def expand_braces(p):
    m = re.search(r"\{([^{}]*)\}", p)
    if not m:
        return [p]
    return [q for alt in m.group(1).split(",") for q in expand_braces(p[:m.start()] + alt + p[m.end():])]


def is_path(word):
    return "/" in word or word.endswith(PATH_EXTENSIONS + BUILT) or re.search(r"\.\{[^}]*\}$", word)


def built_or_outside(word):
    return (word.startswith(("build/", "/", "$", "~")) or word.rstrip("/").endswith(BUILT)
            or any(re.search(r"(^|[^A-Za-z])" + p + r"([^A-Za-z]|$)", word) for p in PLACEHOLDERS - {"N"}))


def check_path(tree, word):
    if built_or_outside(word):
        return []
    missing = []
    for p in expand_braces(word):
        found = tree.has_pattern(p) if "*" in p else tree.has_path(p)
        if not found:
            missing.append(p)
    return missing


def check_names(tree, names):
    return [n for n in names
            if len(n.strip(".")) > 1 and n not in KEYWORDS and n not in PLACEHOLDERS and not tree.has_name(n)]


def check_word(tree, word):
    """What a word of a span names that the tree lacks."""
    word = word.strip(",;")
    if not word or not re.search(r"[A-Za-z]", word):
        return []
    if word.startswith("-"):
        m = re.match(r"-D(" + IDENTIFIER + ")=", word)
        if m:
            return check_names(tree, [m.group(1)])
        if not word.startswith("--") or word == "--":
            return []
        option = word.split("=")[0]
        return [] if option in tree.text else [option]
    if any(part in PLACEHOLDERS for part in re.split(r"[^A-Za-z0-9_]", word)):
        return []
    if re.fullmatch(r"[A-Za-z0-9_]+(-[A-Za-z0-9_]+)+", word):
        return [] if re.search(r"(?<![A-Za-z0-9_-])" + re.escape(word) + r"(?![A-Za-z0-9_-])", tree.text) else [word]
    if word.startswith("$"):
        return check_names(tree, re.findall(IDENTIFIER, word.split("/")[0]))
    m = re.match(r"(" + IDENTIFIER + ")=", word)
    if m:
        return check_names(tree, [m.group(1)])
    if is_path(word) and re.fullmatch(r"[A-Za-z0-9_.\-/*{},@]+", word):
        return check_path(tree, word)
    if word in PLACEHOLDERS:
        return []
    m = re.fullmatch(r"((?:\.\.\.)?" + IDENTIFIER + r"(?:(?:::|\.)" + IDENTIFIER + r")*(?:\.\.\.)?)(\(.*\))?", word)
    if m:
        parts = re.findall(r"(?:\.\.\.)?" + IDENTIFIER + r"(?:\.\.\.)?", m.group(1))
        inside = re.findall(IDENTIFIER, code_of(m.group(2) or ""))
        return check_names(tree, parts + inside)
    # A fragment: its names, out of their punctuation and string literals.
    return check_names(tree, re.findall(r"(?:\.\.\.)?" + IDENTIFIER + r"(?:\.\.\.)?", code_of(word)))


def check_span(tree, span):
    span = " ".join(span.split())
    if not re.search(r"[A-Za-z]", span) or span.startswith(("# ", "* ")):
        return []
    if span.startswith("//"):
        return [] if span in tree.text else [span]
    if " " not in span:
        return check_word(tree, span)
    if re.search(r"[(){};!]|->|::", span):
        # a code fragment: its names
        return check_names(tree, re.findall(r"(?:\.\.\.)?" + IDENTIFIER + r"(?:\.\.\.)?", code_of(span)))
    missing = []
    for word in span.split():
        missing += check_word(tree, word)
    return missing


def spans(path):
    """(line, span) for every span between backticks, a code span may run over a line break."""
    with open(os.path.join(ROOT, path), encoding="utf-8") as h:
        text = h.read()
    for m in re.finditer(r"(`+)(.+?)\1", text, flags=re.S):
        yield text.count("\n", 0, m.start()) + 1, m.group(2).strip()


def main():
    tree = Tree()
    misses = 0
    for guide in GUIDES:
        for line, span in spans(guide):
            missing = check_span(tree, span)
            if missing:
                misses += 1
                print(f"{guide}:{line}: `{span}`: not in the tree: {', '.join(missing)}")
    if misses:
        print(f"{misses} spans of the guides name what the tree does not hold")
        print("FAIL guide")
        return 1
    print("PASS guide")
    return 0


if __name__ == "__main__":
    sys.exit(main())
