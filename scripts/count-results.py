#!/usr/bin/env python3
"""Adds up the GoogleTest XML reports of the given folders and prints
'N passed, M failed'. Executables that ran (per ctest) but left no report, or
that failed without a failing case, count as one failure each."""
import glob
import os
import sys
import xml.etree.ElementTree as ET

passed = failed = skipped = 0
crashed = []
for argument in sys.argv[1:]:
    folder, _, expected = argument.partition("=")
    names = [n for n in expected.split(",") if n]
    for name in names:
        path = os.path.join(folder, name + ".xml")
        if not os.path.exists(path):
            crashed.append(name)
            continue
        try:
            root = ET.parse(path).getroot()
        except ET.ParseError:
            crashed.append(name)
            continue
        for case in root.iter("testcase"):
            if case.find("failure") is not None or case.find("error") is not None:
                failed += 1
            elif case.get("result") == "skipped" or case.find("skipped") is not None:
                skipped += 1
            else:
                passed += 1
for name in crashed:
    print(f"no report from {name}: it crashed or did not run", file=sys.stderr)
failed += len(crashed)
line = f"{passed} passed, {failed} failed"
if skipped:
    line += f", {skipped} skipped"
print(line)
sys.exit(1 if failed else 0)
