#!/usr/bin/python3
"""Peer of bench_session_fetch: the same query through pyodbc (python3-pyodbc) on the same
data source, read with fetchmany(2000). With --keep every row is kept, as a result grid
keeps them. Prints rows and the seconds the fetch took. Logon from LUMARA_TEST_DSN,
LUMARA_TEST_USER and LUMARA_TEST_PASSWORD."""
import os
import sys
import time

import pyodbc


def main():
    args = sys.argv[1:]
    keep = bool(args) and args[0] == "--keep"
    if keep:
        args = args[1:]
    if len(args) != 1:
        print("usage: pyodbc_fetch.py [--keep] SQL", file=sys.stderr)
        return 2
    # The demo fixtures' plain names and password; nothing here comes from a user.
    connect = "DSN=%s;UID=%s;PWD=%s" % (
        os.environ["LUMARA_TEST_DSN"], os.environ["LUMARA_TEST_USER"],
        os.environ["LUMARA_TEST_PASSWORD"])
    conn = pyodbc.connect(connect, autocommit=True)
    start = time.perf_counter()
    cursor = conn.cursor()
    cursor.execute(args[0])
    rows = 0
    kept = []
    while True:
        block = cursor.fetchmany(2000)
        if not block:
            break
        rows += len(block)
        if keep:
            kept.extend(block)
    took = time.perf_counter() - start
    print("rows=%d fetch_seconds=%.3f" % (rows, took))
    conn.close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
