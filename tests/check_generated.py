#!/usr/bin/env python3
"""The bundled demo set and the end-to-end test sets are what their generators
write: both are run into a fresh folder and every file is compared byte for
byte with the committed one. The two test archives must hold their set's
files as they are. Files that no generator writes (the demo's preview script)
are named here.

usage: check_generated.py SOURCE_DIR MAKE_DEMO MAKE_TEST_SETS WORK_DIR
"""
import filecmp
import os
import shutil
import subprocess
import sys
import zipfile

HAND_WRITTEN = {"demo": {"preview.script"}, "tests/e2e/sets": {"archives"}}
ARCHIVES = {"odd4.zip": "odd4", "pal8.zip": "pal8"}


def compare(generated, committed, skip, problems):
    ours = set(os.listdir(generated))
    theirs = set(os.listdir(committed)) - skip
    for name in sorted(theirs - ours):
        problems.append(f"{committed}/{name}: committed but not generated")
    for name in sorted(ours - theirs):
        problems.append(f"{committed}/{name}: generated but not committed")
    for name in sorted(ours & theirs):
        a, b = os.path.join(generated, name), os.path.join(committed, name)
        if os.path.isdir(a):
            compare(a, b, set(), problems)
        elif not filecmp.cmp(a, b, shallow=False):
            problems.append(f"{b}: differs from what the generator writes")


def main():
    source, make_demo, make_test_sets, work = sys.argv[1:5]
    shutil.rmtree(work, ignore_errors=True)
    demo, sets = os.path.join(work, "demo"), os.path.join(work, "sets")
    os.makedirs(demo)
    os.makedirs(sets)
    for command in ([make_demo, demo + "/"], [make_test_sets, sets + "/"]):
        run = subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        if run.returncode != 0:
            print(f"{os.path.basename(command[0])} failed ({run.returncode}): {run.stderr}")
            return 1
    problems = []
    compare(demo, os.path.join(source, "demo"), HAND_WRITTEN["demo"], problems)
    committed_sets = os.path.join(source, "tests/e2e/sets")
    compare(sets, committed_sets, HAND_WRITTEN["tests/e2e/sets"], problems)
    for archive, folder in ARCHIVES.items():
        path = os.path.join(committed_sets, "archives", archive)
        with zipfile.ZipFile(path) as z:
            members = {n: z.read(n) for n in z.namelist()}
        generated = os.path.join(sets, folder)
        files = sorted(os.listdir(generated)) if os.path.isdir(generated) else []
        if sorted(members) != files:
            problems.append(f"{path}: holds {sorted(members)}, the set has {files}")
            continue
        for name in files:
            with open(os.path.join(sets, folder, name), "rb") as f:
                if f.read() != members[name]:
                    problems.append(f"{path}: {name} differs from the generated set")
    for p in problems:
        print(p)
    if problems:
        print("regenerate (see the generators' first comments) or fix the generator")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
