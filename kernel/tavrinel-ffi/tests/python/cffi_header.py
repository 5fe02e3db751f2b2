"""The C header as cffi's ABI mode reads it: preprocessed, without the
standard headers (cffi's own types) and without the layout checks and
pragmas that only a compiler takes."""
import subprocess

import cffi


def declarations(header, compiler):
    own = "".join(line for line in open(header, encoding="utf-8") if not line.startswith("#include"))
    text = subprocess.run([compiler, "-E", "-P", "-x", "c", "-"], input=own, capture_output=True, text=True,
                          check=True).stdout
    return "\n".join(line for line in text.splitlines() if not line.startswith(("#", "_Static_assert")))


def load(library, header, compiler):
    """The library in ABI mode with the header's declarations: (ffi, lib)."""
    ffi = cffi.FFI()
    ffi.cdef(declarations(header, compiler))
    return ffi, ffi.dlopen(library)
