#!/usr/bin/env python3
"""Lists the include rings between files of src/: groups of files that reach each other
through their #include lines. A file x.cpp and its header x.h count as one file x.

usage: scripts/include_rings.py [--skip FOLDER ...]   (FOLDER relative to src/, e.g. catalogue)

Exits 1 when a ring is left that lies not wholly inside the skipped folders.
"""
import argparse
import re
import sys
from pathlib import Path

SRC = Path(__file__).resolve().parent.parent / "src"
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def unit(path: Path) -> str:
    rel = path.relative_to(SRC)
    return str(rel.with_suffix("")) if rel.suffix in (".h", ".cpp") else str(rel)


def graph():
    files = [p for p in SRC.rglob("*") if p.suffix in (".h", ".cpp")]
    known = {str(p.relative_to(SRC)) for p in files}
    edges = {}
    for p in files:
        u = unit(p)
        edges.setdefault(u, set())
        for name in INCLUDE.findall(p.read_text(encoding="utf-8", errors="replace")):
            beside = str((p.parent / name).relative_to(SRC)) if (p.parent / name).exists() else None
            target = name if name in known else beside
            if target is None:
                continue  # outside src (generated or third-party)
            v = unit(SRC / target)
            if v != u:
                edges[u].add(v)
    return edges


def rings(edges):
    # Tarjan's strongly connected components, iteratively.
    index, low, on, stack, out, counter = {}, {}, set(), [], [], [0]
    for root in sorted(edges):
        if root in index:
            continue
        work = [(root, iter(sorted(edges[root])))]
        index[root] = low[root] = counter[0]
        counter[0] += 1
        stack.append(root)
        on.add(root)
        while work:
            v, it = work[-1]
            for w in it:
                if w not in index:
                    index[w] = low[w] = counter[0]
                    counter[0] += 1
                    stack.append(w)
                    on.add(w)
                    work.append((w, iter(sorted(edges.get(w, ())))))
                    break
                if w in on:
                    low[v] = min(low[v], index[w])
            else:
                work.pop()
                if work:
                    low[work[-1][0]] = min(low[work[-1][0]], low[v])
                if low[v] == index[v]:
                    group = []
                    while True:
                        w = stack.pop()
                        on.discard(w)
                        group.append(w)
                        if w == v:
                            break
                    if len(group) > 1:
                        out.append(sorted(group))
    return sorted(out)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--skip", nargs="*", default=[])
    args = parser.parse_args()
    skip = tuple(s.rstrip("/") + "/" for s in args.skip)
    edges = graph()
    left = 0
    for group in rings(edges):
        skipped = all(u.startswith(skip) for u in group) if skip else False
        if not skipped:
            left += 1
        print(("skipped: " if skipped else "ring: ") + " ".join(group))
        if not skipped:
            for u in group:
                inside = sorted(v for v in edges[u] if v in group)
                print(f"    {u} -> {' '.join(inside)}")
    return 1 if left else 0


if __name__ == "__main__":
    sys.exit(main())
