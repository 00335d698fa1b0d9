#!/usr/bin/env python3
"""Tests the test command's own scripts, count-results.py and
check-layers.py, on small reports and graphs, and writes a GoogleTest-style
report of its cases to the path given.

    test-scripts.py REPORT.xml"""
import os
import subprocess
import sys
import tempfile
from xml.sax.saxutils import quoteattr

HERE = os.path.dirname(os.path.abspath(__file__))


def gtest_report(failures):
    cases = "".join(
        f'<testcase name="c{i}" status="run" result="completed" classname="s">'
        + ("<failure message='x'></failure>" if i < failures else "")
        + "</testcase>"
        for i in range(3))
    return f'<?xml version="1.0"?><testsuites><testsuite name="s">{cases}</testsuite></testsuites>'


def ctest_junit(failed):
    cases = "".join(
        f'<testcase name="{name}" status="{"fail" if name in failed else "run"}">'
        + ('<failure message=""/>' if name in failed else "") + "</testcase>"
        for name in ("one", "two"))
    return f'<?xml version="1.0"?><testsuite>{cases}</testsuite>'


def run(script, *arguments):
    done = subprocess.run([sys.executable, os.path.join(HERE, script), *arguments],
                          capture_output=True, text=True)
    return done.returncode, done.stdout.strip(), done.stderr


def graph(edges):
    names = sorted({n for edge in edges for n in edge})
    ids = {name: f"node{i}" for i, name in enumerate(names)}
    lines = ["digraph g {"]
    lines += [f'    "{ids[n]}" [ label = "{n}", shape = octagon ];' for n in names]
    lines += [f'    "{ids[a]}" -> "{ids[b]}"  // {a} -> {b}' for a, b in edges]
    return "\n".join(lines + ["}"]) + "\n"


def main(report):
    results = []
    with tempfile.TemporaryDirectory() as folder:
        def write(name, text):
            path = os.path.join(folder, name)
            with open(path, "w", encoding="utf-8") as out:
                out.write(text)
            return path

        write("one.xml", gtest_report(0))
        # A message in another code page: GBK bytes, which are not UTF-8.
        with open(os.path.join(folder, "gbk.xml"), "wb") as out:
            out.write(gtest_report(1).replace("message='x'", "message='\xbd\xa8 x'")
                      .encode("latin-1"))
        write("two.xml", gtest_report(1))
        other = os.path.join(folder, "other")
        os.mkdir(other)
        write("other/one.xml", gtest_report(0))
        exits_pass = write("exits-pass.xml", ctest_junit(set()))
        exits_one = write("exits-one.xml", ctest_junit({"one", "two"}))
        cases = [
            # name, script and arguments, expected exit code and last line, and
            # what the error output holds
            ("ReportsAreAddedUp", ["count-results.py", "--exits", exits_pass, f"{folder}=one,two"],
             1, "5 passed, 1 failed"),
            ("AFailedExitAfterAPassingReportFails",
             ["count-results.py", "--exits", exits_one, f"{folder}=one,two"],
             1, "5 passed, 2 failed"),
            ("AllPassedWhenEveryExitPassed", ["count-results.py", "--exits", exits_pass, f"{folder}=one"],
             0, "3 passed, 0 failed"),
            ("AReportInAnotherCodePageIsCounted", ["count-results.py", f"{folder}=gbk"],
             1, "2 passed, 1 failed"),
            ("FailingCasesAreNamedAboveTheTotal",
             ["count-results.py", f"{folder}=two"], 1, "2 passed, 1 failed", "failed: s.c0: x\n"),
            ("AMissingReportFails", ["count-results.py", f"{folder}=one,gone"],
             1, "3 passed, 1 failed"),
            ("AnExitCountsOnlyInItsOwnFolder",
             ["count-results.py", "--exits", exits_one, f"{other}=one"],
             0, "3 passed, 0 failed"),
            ("MissingExitCodesFail",
             ["count-results.py", "--exits", os.path.join(folder, "none.xml"), f"{folder}=one"],
             1, "3 passed, 1 failed"),
            ("OneWayLayersPass",
             ["check-layers.py", write("good.dot", graph([("app", "base"), ("app", "files"),
                                                         ("files", "base")]))],
             0, ""),
            ("ACycleFails",
             ["check-layers.py", write("bad.dot", graph([("app", "files"), ("files", "base"),
                                                        ("base", "files")]))],
             1, ""),
        ]
        for name, command, code, line, *err in cases:
            got_code, output, got_err = run(*command)
            got_line = output.splitlines()[-1] if output else ""
            failure = ""
            if got_code != code or got_line != line:
                failure = f"exit {got_code} and {got_line!r}, expected {code} and {line!r}"
            elif err and err[0] not in got_err:
                failure = f"error output {got_err!r} lacks {err[0]!r}"
            results.append((name, failure))

    failures = sum(1 for _, failure in results if failure)
    with open(report, "w", encoding="utf-8") as out:
        out.write('<?xml version="1.0" encoding="UTF-8"?>\n')
        out.write(f'<testsuites tests="{len(results)}" failures="{failures}" name="AllTests">\n')
        out.write(f'  <testsuite name="Scripts" tests="{len(results)}" failures="{failures}">\n')
        for name, failure in results:
            body = f"<failure message={quoteattr(failure)}></failure>" if failure else ""
            out.write(f'    <testcase name="{name}" status="run" result="completed" '
                      f'classname="Scripts">{body}</testcase>\n')
        out.write("  </testsuite>\n</testsuites>\n")
    for name, failure in results:
        print(f"{name}: {failure or 'ok'}")
    return 1 if failures else 0


if __name__ == "__main__":
    if len(sys.argv) != 2:
        print(__doc__.strip(), file=sys.stderr)
        sys.exit(2)
    sys.exit(main(sys.argv[1]))
