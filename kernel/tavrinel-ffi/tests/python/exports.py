#!/usr/bin/python3
"""The shared library exports exactly the functions the C header declares,
nothing more (no C++ symbol, no helper) and nothing less.
Usage: exports.py <libtavrinel.so> <tavrinel.h> <C compiler>"""
import re
import subprocess
import sys


def declared(header, compiler):
    text = subprocess.run([compiler, "-E", "-P", "-x", "c", header], capture_output=True, text=True,
                          check=True).stdout
    return set(re.findall(r"\b(tavrinel_\w+)\s*\(", text))


def exported(library):
    out = subprocess.run(["nm", "-D", "--defined-only", library], capture_output=True, text=True, check=True).stdout
    return {line.split()[-1] for line in out.splitlines() if line.strip()}


def main():
    library, header, compiler = sys.argv[1:4]
    want, got = declared(header, compiler), exported(library)
    faults = [f"exported but not declared: {n}" for n in sorted(got - want)]
    faults += [f"declared but not exported: {n}" for n in sorted(want - got)]
    print("\n".join(faults) if faults else f"ok ({len(got)} functions)")
    sys.exit(1 if faults else 0)


main()
