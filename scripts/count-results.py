#!/usr/bin/env python3
"""Adds up the GoogleTest XML reports of the given folders and prints
'N passed, M failed'.

    count-results.py [--exits CTEST-JUNIT.xml]... FOLDER=NAME,NAME... ...

Each FOLDER=NAMES names the executables whose reports (FOLDER/NAME.xml) are
expected. An executable that ran but left no readable report counts as one
failure. --exits gives the JUnit report ctest wrote (--output-junit) of a
run, kept in the folder of that run's reports: an executable it names as
failed (a non-zero exit, a crash after its report was written, a timeout)
whose own report in that folder holds no failing case counts as one failure
too, so a failed run never closes with "0 failed".

Each failing case is named, with the first line of its message, just above
the closing line, where a log cut short in the middle still shows it. A
report whose messages hold bytes that are not UTF-8 (texts of other code
pages) is still read."""
import os
import sys
import xml.etree.ElementTree as ET


def read_xml(path):
    """The root of the XML file, or None when it is missing or unreadable.
    Bytes that are not UTF-8 are read as replacement characters."""
    try:
        with open(path, "rb") as report:
            text = report.read().decode("utf-8", errors="replace")
        return ET.fromstring(text.encode("utf-8"))
    except (OSError, ET.ParseError):
        return None


def failure_line(case):
    """Suite.Name and the first line of the case's message."""
    name = f"{case.get('classname', '')}.{case.get('name', '')}".lstrip(".")
    found = case.find("failure")
    if found is None:
        found = case.find("error")
    message = (found.get("message") or found.text or "").strip().splitlines()
    return f"failed: {name}" + (f": {message[0][:200]}" if message else "")


def failed_exits(path):
    """The names of the tests a ctest JUnit report gives as not passed; None
    when the report cannot be read."""
    root = read_xml(path)
    if root is None:
        return None
    names = set()
    for case in root.iter("testcase"):
        status = case.get("status", "")
        if status not in ("run", "notrun", "disabled") or case.find("failure") is not None:
            names.add(case.get("name", ""))
    return names


def main(arguments):
    exits = []
    folders = []
    while arguments:
        argument = arguments.pop(0)
        if argument == "--exits":
            if not arguments:
                print("count-results: --exits needs a file", file=sys.stderr)
                return 2
            exits.append(arguments.pop(0))
        else:
            folders.append(argument)

    passed = failed = skipped = 0
    problems = []
    exited = {}  # folder: the names that failed there
    for path in exits:
        names = failed_exits(path)
        if names is None:
            problems.append(f"no exit codes from {path}: ctest did not finish")
            failed += 1
        else:
            exited.setdefault(os.path.realpath(os.path.dirname(path)), set()).update(names)

    for argument in folders:
        folder, _, expected = argument.partition("=")
        exited_here = exited.get(os.path.realpath(folder), set())
        for name in (n for n in expected.split(",") if n):
            root = read_xml(os.path.join(folder, name + ".xml"))
            if root is None:
                problems.append(f"no report from {name}: it crashed or did not run")
                failed += 1
                continue
            cases_failed = 0
            for case in root.iter("testcase"):
                if case.find("failure") is not None or case.find("error") is not None:
                    cases_failed += 1
                    problems.append(failure_line(case))
                elif case.get("result") == "skipped" or case.find("skipped") is not None:
                    skipped += 1
                else:
                    passed += 1
            failed += cases_failed
            if name in exited_here and cases_failed == 0:
                problems.append(f"{name} failed after a report without failures")
                failed += 1

    for problem in problems:
        print(problem, file=sys.stderr)
    line = f"{passed} passed, {failed} failed"
    if skipped:
        line += f", {skipped} skipped"
    print(line)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
