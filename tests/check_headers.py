#!/usr/bin/env python3
"""Each subsystem offers the others exactly what they use.

  check_headers.py SOURCE_DIR [--report]

For every subsystem X (a folder of src/ other than platform/):
1. Files outside src/X/ include only src/X/X.h of it.
2. Every name declared at the top level of X.h (and of the headers of src/X/
   that X.h includes) is used by a source file outside src/X/ (an enum
   counts as used when one of its values is).
The rest of a subsystem's declarations belong in its internal headers, which
its own files and its tests include. Tests, benchmarks and fuzz targets are
not counted as users: they may look inside.

With --report, prints per subsystem how many names X.h declares and how
many of them are used outside, and passes.
"""
import re
import sys
from pathlib import Path

SUBSYSTEMS = ["startup", "setdata", "display", "ui", "fkiss", "sound"]

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.M)
ENUM = re.compile(r"\benum\s+(?:class\s+)?([A-Za-z_]\w*)[^{;]*\{([^}]*)\}")
IDENT = re.compile(r"[A-Za-z_][A-Za-z0-9_]*")
KEYWORDS = {
    "const", "constexpr", "extern", "inline", "static", "unsigned", "signed",
    "volatile", "struct", "class", "enum", "union", "using", "typedef",
    "template", "typename", "operator", "noexcept", "std", "void", "int",
    "char", "bool", "long", "short", "float", "double", "auto",
}


def strip(text):
    """The text without comments, string and character literals, or
    preprocessor lines."""
    text = re.sub(r"//[^\n]*|/\*.*?\*/", " ", text, flags=re.S)
    text = re.sub(r'"(?:\\.|[^"\\\n])*"', '""', text)
    text = re.sub(r"'(?:\\.|[^'\\\n])*'", "''", text)
    return re.sub(r"^\s*#[^\n]*", " ", text, flags=re.M)


def collapse(text):
    """Brace blocks at any depth become {} (bodies, members, enumerators)."""
    out, depth = [], 0
    for ch in text:
        if ch == "{":
            if depth == 0:
                out.append("{}")
            depth += 1
        elif ch == "}":
            depth -= 1
        elif depth == 0:
            out.append(ch)
    return "".join(out)


def top_level(text, opener="([<", closer=")]>"):
    depth = 0
    for i, ch in enumerate(text):
        if ch in opener:
            depth += 1
        elif ch in closer:
            depth -= 1
        yield i, ch, depth


def statements(text):
    """Top-level declarations: split at ';' and after a function body."""
    current = ""
    for part in re.split(r"(;|\{\})", collapse(strip(text))):
        if part == ";":
            yield current
            current = ""
        elif part == "{}":
            if "(" in current and not re.match(r"\s*(struct|class|enum|union)\b", current):
                yield current
                current = ""
            else:
                current += " {} "
        else:
            current += part
    if current.strip():
        yield current


def declared_names(statement):
    s = re.sub(r"\btemplate\s*<[^>]*>", " ", statement).strip()
    if not s or s.startswith("namespace") or s.startswith("static_assert"):
        return []
    m = re.match(r"(?:typedef\b.*?)?\b(struct|class|union|enum(?:\s+class)?)\s+([A-Za-z_]\w*)", s)
    if m and not s.startswith("extern"):
        # A forward declaration names another subsystem's type.
        return [m.group(2)] if "{}" in s or m.group(1).startswith("enum") else []
    m = re.match(r"using\s+([A-Za-z_]\w*)\s*=", s)
    if m:
        return [m.group(1)]
    if s.startswith("typedef"):
        return IDENT.findall(s)[-1:]
    # A function: the name before the first top-level parenthesis.
    for i, ch, depth in top_level(s, "<[", ">]"):
        if ch == "(" and depth == 0:
            head = IDENT.findall(s[:i])
            return head[-1:] if head else []
    # Variables: each declarator, without its initialiser or bounds.
    names, start = [], 0
    pieces = []
    for i, ch, depth in top_level(s):
        if ch == "," and depth == 0:
            pieces.append(s[start:i])
            start = i + 1
    pieces.append(s[start:])
    for piece in pieces:
        piece = piece.split("=")[0]
        piece = re.sub(r"\[[^\]]*\]", " ", piece)
        words = [w for w in IDENT.findall(piece) if w not in KEYWORDS]
        if words:
            names.append(words[-1])
    return names


def public_headers(root, folder):
    first = root / "src" / folder / f"{folder}.h"
    seen, todo = [], [first]
    while todo:
        header = todo.pop()
        if header in seen or not header.exists():
            continue
        seen.append(header)
        for name in INCLUDE.findall(header.read_text()):
            target = (header.parent / name).resolve()
            if not target.exists():
                target = (root / "src" / name).resolve()
            if target.parent == first.parent.resolve():
                todo.append(target)
    return seen


def main():
    root = Path(sys.argv[1]).resolve()
    report = "--report" in sys.argv
    sources = sorted(p for p in (root / "src").rglob("*") if p.suffix in (".cpp", ".h"))
    words = {p: set(IDENT.findall(strip(p.read_text()))) for p in sources}
    failures = []
    for folder in SUBSYSTEMS:
        home = root / "src" / folder
        headers = public_headers(root, folder)
        header_paths = {h.resolve() for h in headers}
        outside = [p for p in sources if home not in p.parents]
        for p in outside:
            for name in INCLUDE.findall(p.read_text()):
                for target in ((p.parent / name).resolve(), (root / "src" / name).resolve()):
                    if target.exists():
                        if home in target.parents and target not in header_paths:
                            failures.append(f"{p.relative_to(root)} includes "
                                            f"{target.relative_to(root)}, internal to {folder}/")
                        break
        used = set().union(*(words[p] for p in outside)) if outside else set()
        names = []
        for header in headers:
            for statement in statements(header.read_text()):
                names += declared_names(statement)
        enumerators = {}
        for header in headers:
            for m in ENUM.finditer(strip(header.read_text())):
                enumerators[m.group(1)] = set(IDENT.findall(re.sub(r"=[^,]*", "", m.group(2))))
        unused = [n for n in dict.fromkeys(names)
                  if n not in used and not (enumerators.get(n, set()) & used)]
        total = len(dict.fromkeys(names))
        print(f"{folder}: {total} names public, {total - len(unused)} used outside")
        if not report:
            for name in unused:
                failures.append(f"src/{folder}/{folder}.h: {name} is not used outside {folder}/")
    for failure in failures:
        print(failure)
    if failures and not report:
        print("a public header offers more than the other subsystems use")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
