#!/usr/bin/python3
"""The structures of the C interface as pahole reads them from the built
library's debug information, against the C program's sizeof and offsetof."""
import os
import re
import subprocess
import sys
import tempfile

EXPECTED = {
    "TavrinelFunctionInfo": (896, {"name": 0, "signature": 64, "category": 576, "description": 640}),
    "TavrinelFormulaHint": (136, {"function": 0, "function_index": 64, "argument_index": 68, "prefix": 72}),
}


def pahole_layout(library, name):
    # pahole reads object files, not archives: take the members out first.
    with tempfile.TemporaryDirectory() as folder:
        subprocess.run(["ar", "x", os.path.abspath(library)], cwd=folder, check=True)
        for member in sorted(os.listdir(folder)):
            out = subprocess.run(["pahole", "-C", name, os.path.join(folder, member)],
                                 capture_output=True, text=True).stdout
            if out.strip():
                break
        else:
            sys.exit(f"pahole found no {name} in {library}")
    fields = {}
    for line in out.splitlines():
        m = re.match(r"\s+\S+\s+(\w+)(\[\d+\])?;\s+/\*\s+(\d+)\s+(\d+)\s+\*/", line)
        if m:
            fields[m.group(1)] = int(m.group(3))
    size = int(re.search(r"/\* size: (\d+)", out).group(1))
    return size, fields


def c_layout(program):
    out = subprocess.run([program, "--layout"], capture_output=True, text=True, check=True).stdout
    result = {}
    for line in out.splitlines():
        words = line.split()
        result[words[0]] = (int(words[1]), {words[i]: int(words[i + 1]) for i in range(2, len(words), 2)})
    return result


def main():
    library, program = sys.argv[1], sys.argv[2]
    from_c = c_layout(program)
    bad = 0
    for name, expected in EXPECTED.items():
        for source, got in (("pahole", pahole_layout(library, name)), ("C", from_c[name])):
            if got != expected:
                print(f"{name} from {source}: {got}, expected {expected}")
                bad += 1
    sys.exit(1 if bad else 0)


main()
