#!/usr/bin/env python3
"""Reads the library graph CMake writes with --graphviz and fails when a
library reaches itself through its links: the layers link one way only.

    check-layers.py GRAPH.dot [--list] [--report REPORT.xml]

--list prints the links between Kelpmill's own libraries, one a line;
--report writes the outcome as a GoogleTest-style report of one case.
Exits 1 and names each cycle found, 2 when the graph cannot be read."""
import re
import sys
from xml.sax.saxutils import quoteattr

NODE = re.compile(r'^\s*"(node\d+)"\s*\[\s*label\s*=\s*"([^"]*)"\s*,\s*shape\s*=\s*(\w+)')
EDGE = re.compile(r'^\s*"(node\d+)"\s*->\s*"(node\d+)"')
LIBRARY_SHAPES = {"octagon", "doubleoctagon", "tripleoctagon", "pentagon", "hexagon"}


def read_graph(path):
    names, shapes, links = {}, {}, {}
    with open(path, encoding="utf-8") as graph:
        for line in graph:
            node = NODE.match(line)
            if node:
                names[node.group(1)] = node.group(2)
                shapes[node.group(1)] = node.group(3)
                continue
            edge = EDGE.match(line)
            if edge:
                links.setdefault(edge.group(1), set()).add(edge.group(2))
    return names, shapes, links


def find_cycles(nodes, links):
    """Each cycle once, as a list of nodes from its first node back to it."""
    cycles, state, path = [], {}, []

    def visit(node):
        state[node] = "open"
        path.append(node)
        for target in sorted(links.get(node, ())):
            if state.get(target) == "open":
                cycles.append(path[path.index(target):] + [target])
            elif target not in state:
                visit(target)
        path.pop()
        state[node] = "done"

    for node in sorted(nodes):
        if node not in state:
            visit(node)
    return cycles


def write_report(path, failure):
    failures = 1 if failure else 0
    body = f"<failure message={quoteattr(failure)}></failure>" if failure else ""
    with open(path, "w", encoding="utf-8") as report:
        report.write(f"""<?xml version="1.0" encoding="UTF-8"?>
<testsuites tests="1" failures="{failures}" errors="0" name="AllTests">
  <testsuite name="Layers" tests="1" failures="{failures}" errors="0">
    <testcase name="NoLibraryCycle" status="run" result="completed" classname="Layers">{body}</testcase>
  </testsuite>
</testsuites>
""")


def main(arguments):
    graph, listing, report = None, False, None
    while arguments:
        argument = arguments.pop(0)
        if argument == "--list":
            listing = True
        elif argument == "--report" and arguments:
            report = arguments.pop(0)
        elif graph is None and not argument.startswith("--"):
            graph = argument
        else:
            graph = None
            break
    if graph is None:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    try:
        names, shapes, links = read_graph(graph)
    except OSError as error:
        failure = f"check-layers: {error}"
    else:
        failure = "" if names else f"check-layers: {graph} holds no targets"
    if failure:
        print(failure, file=sys.stderr)
        if report:
            write_report(report, failure)
        return 2
    if listing:
        for source in sorted(links, key=lambda n: names[n]):
            if shapes.get(source) not in LIBRARY_SHAPES or "::" in names[source]:
                continue
            own = sorted(names[t] for t in links[source]
                         if shapes.get(t) in LIBRARY_SHAPES and "::" not in names[t])
            if own:
                print(f"{names[source]} -> {', '.join(own)}")
    cycles = ["library cycle: " + " -> ".join(names[n] for n in cycle)
              for cycle in find_cycles(names, links)]
    for cycle in cycles:
        print(cycle, file=sys.stderr)
    if report:
        write_report(report, "; ".join(cycles))
    return 1 if cycles else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
