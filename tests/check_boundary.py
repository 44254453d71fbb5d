#!/usr/bin/env python3
"""The core reaches the host only through the platform layer.

  check_boundary.py SOURCE_DIR CXX CORE_OBJECTS PLATFORM_OBJECTS

CORE_OBJECTS and PLATFORM_OBJECTS are files listing object files, one a line.

1. No core source or header includes SDL, a POSIX header, the C form of
   stdio or a C++ header that reaches files, streams, threads or clocks.
   <cstdio> is allowed: the core formats text with snprintf and reads numbers
   with sscanf, and any call that opens a file or writes to a stream shows up
   as a symbol in step 2.
2. Every symbol a core object leaves undefined is defined by the core, by the
   platform library, by the compiler's own runtime (libstdc++, libgcc and its
   start-up object, asked from the compiler itself, so that templates and
   unwinding need no list), or is one of the C library's pure functions
   below.
"""
import re
import subprocess
import sys
from pathlib import Path

CORE_FOLDERS = ["startup", "setdata", "display", "ui", "fkiss", "sound"]
OUTSIDE_CORE = {"src/startup/main.cpp"}

FORBIDDEN_INCLUDE = re.compile(
    r"^\s*#\s*include\s*[<\"]("
    r"SDL[^>\"]*|unistd\.h|fcntl\.h|sys/[^>\"]*|dirent\.h|signal\.h|csignal|"
    r"pthread\.h|poll\.h|termios\.h|dlfcn\.h|spawn\.h|stdio\.h|time\.h|ctime|"
    r"fstream|iostream|istream|ostream|filesystem|thread|mutex|chrono|"
    r"condition_variable|future"
    r")[>\"]")

# C library functions that only compute, and exit for a fatal start-up error.
ALLOWED = {
    "memchr", "memcmp", "memcpy", "memmove", "memset",
    "strchr", "strcspn", "strlen", "strtol", "tolower",
    "snprintf", "__isoc99_sscanf", "exit",
    # Emitted by the compiler for globals with destructors.
    "__cxa_atexit",
}


def symbols(args):
    out = subprocess.run(["nm", "--format=posix"] + args, check=True,
                         capture_output=True, text=True).stdout
    names = set()
    for line in out.splitlines():
        parts = line.split()
        if len(parts) >= 2 and not line.endswith(":"):
            names.add(parts[0].split("@")[0])
    return names


def runtime_symbols(cxx):
    def path(name):
        return subprocess.run([cxx, "-print-file-name=" + name], check=True,
                              capture_output=True, text=True).stdout.strip()
    names = symbols(["-D", "--defined-only",
                     path("libstdc++.so"), path("libgcc_s.so.1")])
    names |= symbols(["--defined-only", path("libgcc.a"), path("crtbeginS.o")])
    return names


def read_list(file):
    return [line for line in Path(file).read_text().splitlines() if line]


def main():
    source, cxx, core_list, platform_list = sys.argv[1:5]
    failures = []

    root = Path(source)
    for folder in CORE_FOLDERS:
        for file in sorted((root / "src" / folder).rglob("*")):
            rel = file.relative_to(root).as_posix()
            if file.suffix not in (".cpp", ".h") or rel in OUTSIDE_CORE:
                continue
            for number, line in enumerate(file.read_text().splitlines(), 1):
                if FORBIDDEN_INCLUDE.match(line):
                    failures.append(f"{rel}:{number}: {line.strip()}")

    core = read_list(core_list)
    defined = symbols(["--defined-only"] + core + read_list(platform_list))
    defined |= runtime_symbols(cxx)
    for obj in core:
        for name in sorted(symbols(["-u", obj]) - defined - ALLOWED):
            failures.append(f"{obj}: uses {name}")

    for failure in failures:
        print(failure)
    if failures:
        print("the core reaches the host outside src/platform/")
        return 1
    print(f"{len(core)} core objects keep to the platform layer")
    return 0


if __name__ == "__main__":
    sys.exit(main())
