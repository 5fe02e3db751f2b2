#!/usr/bin/python3
"""Adds words to the office suite's user dictionary through UNO
(XDictionary.add, which rewrites the dictionary's file) and prints the
median seconds of one addition, or nothing when the suite cannot be reached.

Usage: office_dictionary.py <profile folder> <rounds>"""
import os
import statistics
import subprocess
import sys
import time

profile, rounds = sys.argv[1], int(sys.argv[2])
pipe = "tavrinel_bench_%d" % os.getpid()
office = subprocess.Popen(
    ["soffice", "--headless", "--invisible", "--norestore", "--nologo",
     "-env:UserInstallation=file://" + os.path.abspath(profile),
     "--accept=pipe,name=%s;urp;" % pipe],
    stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
try:
    import uno
    local = uno.getComponentContext()
    resolver = local.ServiceManager.createInstanceWithContext("com.sun.star.bridge.UnoUrlResolver", local)
    ctx = None
    for _ in range(600):
        try:
            ctx = resolver.resolve("uno:pipe,name=%s;urp;StarOffice.ComponentContext" % pipe)
            break
        except Exception:
            time.sleep(0.1)
    if ctx is None:
        sys.exit(0)
    dictionaries = ctx.ServiceManager.createInstanceWithContext("com.sun.star.linguistic2.DictionaryList", ctx)
    # A fresh profile lists its user dictionaries only once asked for them.
    user = dictionaries.getDictionaryByName("standard.dic")
    if user is None:
        writable = [d for d in dictionaries.getDictionaries() if d.getDictionaryType() != 2]
        user = writable[0] if writable else None
    if user is None:
        sys.exit(0)
    for i in range(4096 - user.getCount()):
        user.add("seed%d" % i, False, "")
    times = []
    for i in range(rounds):
        start = time.perf_counter()
        user.add("benchword%d" % i, False, "")
        times.append(time.perf_counter() - start)
    print(statistics.median(times))
finally:
    office.kill()
    office.wait()
