#!/usr/bin/python3
"""A model of the body text in python (units as characters, splits and
joins, breaks and tabs as their placeholders, the selection, and undo steps
with their merge rule) replays random keys, typing, pasting, undo, redo and
selections through ctypes and must agree with the interface after each call:
the paragraphs, their texts and both undo labels.
Usage: input_model.py <libtavrinel.so> [calls] [seed]"""
import random
import sys

import tavrinel_ctypes as t

LABELS = {"type": "ввод", "backspace": "удаление", "delete": "удаление", "selection": "удаление", "paste": "вставку",
          "enter": "новый абзац", "object": "вставку объекта"}
# Kinds whose steps the editor lets run on into the step before.
HISTORY_LIMIT = 1000
WHITE = " \t\u00a0"
PIECES = ["a", "b", "ж", "щё", " ", "  ", "é", "\t", "xy", "\n", "мир "]


class Model:
    def __init__(self):
        self.paras = [[]]
        self.anchor = self.focus = (0, 0)
        self.undo, self.redo = [], []
        self.last_typed = None

    def state(self):
        return ([list(p) for p in self.paras], self.anchor, self.focus)

    def restore(self, state):
        paras, self.anchor, self.focus = state
        self.paras = [list(p) for p in paras]

    def collapsed(self):
        return self.anchor == self.focus

    def record(self, kind, merge, before, after_state):
        """A step: its kind, the selections around it and the document on each side."""
        self.redo.clear()
        sel_before = before[1:]
        if merge and self.undo and self.undo[-1]["kind"] == kind and self.undo[-1]["after"][1:] == sel_before:
            self.undo[-1]["after"] = after_state
            return
        self.undo.append({"kind": kind, "before": before, "after": after_state})
        if len(self.undo) > HISTORY_LIMIT:
            self.undo.pop(0)

    def run(self, kind, merge, body):
        before = self.state()
        body()
        after = self.state()
        if after[0] != before[0]:
            self.record(kind, merge, before, after)

    def clear_selection(self):
        (ap, ao), (fp, fo) = sorted([self.anchor, self.focus])
        if (ap, ao) != (fp, fo):
            head, tail = self.paras[ap][:ao], self.paras[fp][fo:]
            self.paras[ap:fp + 1] = [head + tail]
        self.anchor = self.focus = (ap, ao)

    def insert_units(self, text):
        for i, piece in enumerate(text.split("\n")):
            p, o = self.focus
            if i:
                self.paras[p:p + 1] = [self.paras[p][:o], self.paras[p][o:]]
                p, o = p + 1, 0
            self.paras[p][o:o] = list(piece)
            self.anchor = self.focus = (p, o + len(piece))

    def type(self, text):
        merge = self.collapsed() and self.last_typed is not None and "\n" not in text and not (
            self.last_typed in WHITE and not (text == "" or text[0] in WHITE))
        self.run("type", merge, lambda: (self.clear_selection(), self.insert_units(text)))
        self.last_typed = None if text == "" or "\n" in text else text[-1]

    def paste(self, text):
        self.last_typed = None
        self.run("paste", False, lambda: (self.clear_selection(), self.insert_units(text)))

    def insert_object(self, char):
        self.last_typed = None
        self.run("object", False, lambda: (self.clear_selection(), self.insert_units(char)))

    def delete_selection(self):
        self.last_typed = None
        self.run("selection", False, self.clear_selection)

    def backspace(self):
        if not self.collapsed():
            return self.delete_selection()
        self.last_typed = None
        p, o = self.focus

        def body():
            if o > 0:
                del self.paras[p][o - 1]
                self.anchor = self.focus = (p, o - 1)
            elif p > 0:
                joint = len(self.paras[p - 1])
                self.paras[p - 1:p + 1] = [self.paras[p - 1] + self.paras[p]]
                self.anchor = self.focus = (p - 1, joint)
        self.run("backspace", True, body)

    def delete(self):
        if not self.collapsed():
            return self.delete_selection()
        self.last_typed = None
        p, o = self.focus

        def body():
            if o < len(self.paras[p]):
                del self.paras[p][o]
            elif p + 1 < len(self.paras):
                self.paras[p:p + 2] = [self.paras[p] + self.paras[p + 1]]
        self.run("delete", True, body)

    def enter(self):
        self.last_typed = None

        def body():
            self.clear_selection()
            p, o = self.focus
            self.paras[p:p + 1] = [self.paras[p][:o], self.paras[p][o:]]
            self.anchor = self.focus = (p + 1, 0)
        self.run("enter", False, body)

    def replay(self, undo):
        self.last_typed = None
        source, target = (self.undo, self.redo) if undo else (self.redo, self.undo)
        if not source:
            return 0
        step = source.pop()
        self.restore(step["before"] if undo else step["after"])
        target.append(step)
        return 1

    def select(self, index, start, end):
        if index >= len(self.paras) or not start <= end <= len(self.paras[index]):
            return False
        self.last_typed = None
        self.anchor, self.focus = (index, start), (index, end)
        return True

    def texts(self):
        return ["".join(p) for p in self.paras]

    def labels(self):
        return (LABELS[self.undo[-1]["kind"]] if self.undo else "", LABELS[self.redo[-1]["kind"]] if self.redo else "")


def random_text(rng):
    return "".join(rng.choice(PIECES) for _ in range(rng.randint(1, 3)))


def step(rng, lib, doc, model):
    """One random call on both; what it was."""
    roll = rng.random()
    h = doc.handle
    if roll < 0.30:
        text = random_text(rng)
        return f"type {text!r}", doc.type(text), model.type(text)
    if roll < 0.36:
        text = random_text(rng)
        return f"paste {text!r}", doc.paste(text), model.paste(text)
    if roll < 0.48:
        return "Backspace", lib.tavrinel_doc_key(h, 1, 0), model.backspace()
    if roll < 0.55:
        return "Delete", lib.tavrinel_doc_key(h, 2, 0), model.delete()
    if roll < 0.63:
        flags = rng.choice([0, 0, 0, 1, 2, 3])
        done = model.enter() if flags == 0 else model.insert_object("\u2028" if flags == 1 else "\f")
        return f"Enter {flags}", lib.tavrinel_doc_key(h, 3, flags), done
    if roll < 0.66:
        shift = rng.random() < 0.3
        if not shift:
            model.insert_object("\t")
        return f"Tab {shift}", lib.tavrinel_doc_key(h, 4, 1 if shift else 0), None
    if roll < 0.76:
        changed = t.c_uint8(0)
        status = lib.tavrinel_doc_undo(h, t.byref(changed))
        want = model.replay(True)
        return f"undo {changed.value}/{want}", status if changed.value == want else f"changed {changed.value}", None
    if roll < 0.82:
        changed = t.c_uint8(0)
        status = lib.tavrinel_doc_redo(h, t.byref(changed))
        want = model.replay(False)
        return f"redo {changed.value}/{want}", status if changed.value == want else f"changed {changed.value}", None
    if roll < 0.97:
        index = rng.randrange(len(model.paras) + 1)
        length = len(model.paras[index]) if index < len(model.paras) else 0
        start, end = rng.randint(0, length + 1), rng.randint(0, length + 1)
        ok = model.select(index, start, end)
        status = lib.tavrinel_doc_select_para(h, index, start, end)
        return f"select {index} {start}..{end}", 0 if (status == 0) == ok else f"status {status}", None
    # Text the interface must refuse before anything changes.
    bad = rng.choice([b"ok\xd0", b"\x80", b"ab\xff\xff"])
    status = lib.tavrinel_doc_insert_text(h, bad, len(bad))
    message = t.last_error(lib)
    return f"bad text {bad!r}", 0 if status == -3 and message == "текст не UTF-8 / text is not UTF-8" else message, None


def main():
    lib = t.library()
    calls = int(sys.argv[2]) if len(sys.argv) > 2 else 5000
    seed = int(sys.argv[3]) if len(sys.argv) > 3 else 2026
    rng = random.Random(seed)
    doc, model = t.Doc(lib), Model()
    for n in range(calls):
        what, status, _ = step(rng, lib, doc, model)
        if status != 0:
            print(f"call {n}, {what}: status {status}: {t.last_error(lib)}")
            sys.exit(1)
        got, want = doc.texts(), model.texts()
        labels = (doc.undo_label(), doc.redo_label())
        if got != want or labels != model.labels():
            print(f"call {n}, {what}:\n  got  {got} {labels}\n  want {want} {model.labels()}")
            sys.exit(1)
    doc.close()
    print("ok")


main()
