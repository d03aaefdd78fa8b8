#!/usr/bin/env python3
"""SQLite's rollback journal against WAL for the ledger file, in the two respects that decide it:
what a reader finds after a writer was killed inside a big change, and what one payment's commit
costs (synchronous=FULL). Run in a folder on the disk to be measured:
    python3 bench/ledger/journal-modes.py [FOLDER]
Seen on the development machine (SQLite 3.40.1, local ext4):
    DELETE  after a kill inside a transaction: files [ledger, ledger-journal]; reader fails:
            attempt to write a readonly database
    WAL     after a kill inside a transaction: files [ledger, -shm, -wal]; reader reads: 1 row(s)
    DELETE  200 single-payment commits: 1.05 ms each (18.6 ms while the machine was busy)
    WAL     200 single-payment commits: 0.55 ms each (4.3 ms while the machine was busy)
A payment is typed by hand: either is fast enough, speed decides nothing here.
WAL would let readers read after a crash, but its index lives in shared memory that only
processes of one computer share: on a folder that several computers reach over the network
(what the data folder is meant to allow) it breaks. The ledger keeps the rollback journal; a
reader puts a copy of file and journal right in a folder of its own instead (LedgerDatabase),
and a club with several writing computers uses the PostgreSQL server.
"""
import os
import signal
import sqlite3
import subprocess
import sys
import time

folder = sys.argv[1] if len(sys.argv) > 1 else '.'


def clean(path):
    for f in (path, path + '-journal', path + '-wal', path + '-shm'):
        if os.path.exists(f):
            os.remove(f)


def crash(mode, path):
    clean(path)
    c = sqlite3.connect(path, isolation_level=None)
    c.execute(f'PRAGMA journal_mode={mode}')
    c.execute('CREATE TABLE t (x INTEGER, pad TEXT)')
    c.execute('INSERT INTO t VALUES (1, zeroblob(100))')
    c.close()
    # A change larger than the cache spills into the file before it is committed.
    child = f"""
import os, signal, sqlite3
c = sqlite3.connect({path!r}, isolation_level=None)
c.execute('PRAGMA cache_size=10')
c.execute('BEGIN IMMEDIATE')
for i in range(3000):
    c.execute("INSERT INTO t VALUES (?, hex(randomblob(200)))", (i,))
os.kill(os.getpid(), signal.SIGKILL)
"""
    subprocess.run([sys.executable, '-c', child])
    files = sorted(f for f in os.listdir(os.path.dirname(path)) if f.startswith(os.path.basename(path)))
    try:
        r = sqlite3.connect(f'file:{path}?mode=ro', uri=True)
        result = f'reader reads: {r.execute("SELECT count(*) FROM t").fetchone()[0]} row(s)'
    except sqlite3.Error as e:
        result = f'reader fails: {e}'
    print(f'{mode:7} after a kill inside a transaction: files {files}; {result}')
    clean(path)


def speed(mode, path, n=200):
    clean(path)
    c = sqlite3.connect(path, isolation_level=None)
    c.execute(f'PRAGMA journal_mode={mode}')
    c.execute('PRAGMA synchronous=FULL')
    c.execute('CREATE TABLE t (x INTEGER)')
    start = time.perf_counter()
    for i in range(n):
        c.execute('BEGIN IMMEDIATE')
        c.execute('INSERT INTO t VALUES (?)', (i,))
        c.execute('COMMIT')
    print(f'{mode:7} {n} single-payment commits: {(time.perf_counter() - start) * 1000 / n:.2f} ms each')
    c.close()
    clean(path)


path = os.path.abspath(os.path.join(folder, 'journal-modes.sqlite'))
for mode in ('DELETE', 'WAL'):
    crash(mode, path)
for mode in ('DELETE', 'WAL'):
    speed(mode, path)
print('SQLite', sqlite3.sqlite_version)
