#!/usr/bin/python3
"""The plain-text buffer against a bytearray: random inserts, deletes and
copies through ctypes and through cffi, each call's code the one the model
predicts and the text equal after each call; then the identifiers of
buffers made in turn.
Usage: plain_buffer_model.py <libtavrinel.so> <tavrinel.h> <C compiler> [calls] [seed]"""
import ctypes
import random
import sys
import time
import uuid

import cffi_header
import tavrinel_ctypes as t

PIECES = ["a", "bc", "ё", "€", "😀", "xyz", "\n", "щи "]


def boundary(model, offset):
    return offset <= len(model) and (offset == len(model) or (model[offset] & 0xC0) != 0x80)


def insert_code(model, offset, data, null_data):
    if null_data and data:
        return 1
    if not boundary(model, offset):
        return 2
    try:
        bytes(data).decode("utf-8")
    except UnicodeDecodeError:
        return 2
    return 0


def delete_code(model, start, end):
    if end < start or not boundary(model, start) or not boundary(model, end):
        return 2
    return 0


class Ctypes:
    name = "ctypes"

    def __init__(self, path):
        self.lib = t.load(path)

    def new(self, kind):
        return self.lib.tavrinel_document_new(kind)

    def free(self, d):
        self.lib.tavrinel_document_free(d)

    def insert(self, d, offset, data, null_data):
        if null_data:
            return self.lib.tavrinel_document_insert_text(d, offset, None, len(data))
        buffer = (ctypes.c_uint8 * max(len(data), 1)).from_buffer_copy(bytes(data) or b"\0")
        return self.lib.tavrinel_document_insert_text(d, offset, buffer, len(data))

    def delete(self, d, start, end):
        return self.lib.tavrinel_document_delete_text(d, start, end)

    def copy(self, d, capacity):
        length = ctypes.c_uint64(0)
        buffer = (ctypes.c_uint8 * max(capacity, 1))()
        code = self.lib.tavrinel_document_copy_text(d, buffer, capacity, ctypes.byref(length))
        return code, length.value, bytes(buffer)[:min(capacity, length.value)]

    def ident(self, d):
        out = (ctypes.c_uint8 * 16)()
        return self.lib.tavrinel_document_id(d, out), bytes(out)

    def length(self, d):
        return self.lib.tavrinel_document_text_len(d)


class Cffi:
    name = "cffi"

    def __init__(self, path, header, compiler):
        self.ffi, self.lib = cffi_header.load(path, header, compiler)

    def new(self, kind):
        return self.lib.tavrinel_document_new(kind)

    def free(self, d):
        self.lib.tavrinel_document_free(d)

    def insert(self, d, offset, data, null_data):
        pointer = self.ffi.NULL if null_data else self.ffi.from_buffer("uint8_t[]", bytearray(data) or bytearray(1))
        return self.lib.tavrinel_document_insert_text(d, offset, pointer, len(data))

    def delete(self, d, start, end):
        return self.lib.tavrinel_document_delete_text(d, start, end)

    def copy(self, d, capacity):
        length = self.ffi.new("uint64_t*")
        buffer = self.ffi.new("uint8_t[]", max(capacity, 1))
        code = self.lib.tavrinel_document_copy_text(d, buffer, capacity, length)
        return code, length[0], bytes(self.ffi.buffer(buffer, min(capacity, length[0])))

    def ident(self, d):
        out = self.ffi.new("uint8_t[16]")
        return self.lib.tavrinel_document_id(d, out), bytes(self.ffi.buffer(out, 16))

    def length(self, d):
        return self.lib.tavrinel_document_text_len(d)


def offset(rng, model):
    roll = rng.random()
    if roll < 0.02:
        return (1 << 64) - 1 - rng.randrange(4)
    if roll < 0.06:
        return len(model) + 1 + rng.randrange(3)
    return rng.randrange(len(model) + 1)


def replay(api, calls, rng):
    d = api.new(rng.choice([1, 2, 3, 4, 8]))
    assert d, "no buffer"
    model = bytearray()
    codes = {}
    for step in range(calls):
        roll = rng.random()
        if roll < 0.5:
            data = bytearray(rng.choice(PIECES).encode("utf-8"))
            if rng.random() < 0.05:
                data = bytearray([rng.choice([0x80, 0xC3, 0xFF, 0xE2])]) + data
            if rng.random() < 0.03:
                data = bytearray()
            null_data = rng.random() < 0.02
            at = offset(rng, model)
            want = insert_code(model, at, data, null_data)
            got = api.insert(d, at, data, null_data)
            what = ("insert", at, bytes(data), null_data)
            if want == 0:
                model[at:at] = data
        elif roll < 0.9:
            start = offset(rng, model)
            end = start + rng.randrange(6) if rng.random() < 0.9 else offset(rng, model)
            end = min(end, (1 << 64) - 1)
            want = delete_code(model, start, end)
            got = api.delete(d, start, end)
            what = ("delete", start, end)
            if want == 0:
                del model[start:end]
        else:
            capacity = len(model) if rng.random() < 0.7 else rng.randrange(len(model) + 2)
            code, length, text = api.copy(d, capacity)
            want = 0 if capacity >= len(model) else 4
            got = code
            what = ("copy", capacity)
            assert length == len(model), (api.name, step, what, length, len(model))
            if code == 0:
                assert text == bytes(model), (api.name, step, what)
        assert got == want, (api.name, step, what, got, want)
        codes[got] = codes.get(got, 0) + 1
        assert api.length(d) == len(model), (api.name, step, what)
    code, length, text = api.copy(d, len(model))
    assert code == 0 and text == bytes(model), (api.name, "final copy")
    api.free(d)
    # A freed buffer is no buffer: code 1, length 0.
    assert api.delete(d, 0, 0) == 1 and api.length(d) == 0, (api.name, "freed")
    return codes


def identifiers(api):
    before = time.time()
    first, second = api.new(1), api.new(2)
    after = time.time()
    a, b = api.ident(first), api.ident(second)
    assert a[0] == 0 and b[0] == 0
    assert a[1] < b[1], (api.name, a[1].hex(), b[1].hex())
    for raw in (a[1], b[1]):
        u = uuid.UUID(bytes=raw)
        assert u.version == 7 and u.variant == uuid.RFC_4122, (api.name, str(u))
        ms = int.from_bytes(raw[:6], "big")
        assert before - 1 <= ms / 1000 <= after + 1, (api.name, ms, before)
    api.free(first)
    api.free(second)


def main():
    library, header, compiler = sys.argv[1:4]
    calls = int(sys.argv[4]) if len(sys.argv) > 4 else 20000
    seed = int(sys.argv[5]) if len(sys.argv) > 5 else 1
    for api in (Ctypes(library), Cffi(library, header, compiler)):
        codes = replay(api, calls, random.Random(seed))
        identifiers(api)
        print(f"{api.name}: {calls} calls, codes {dict(sorted(codes.items()))}")


main()
