#!/usr/bin/python3
"""Writes the seed corpora of the start centre's fuzz targets from the frames'
and the broker-recents payloads' edge cases. Run from this folder."""

import os
import struct


def write(name, files):
    os.makedirs(f"corpus/{name}", exist_ok=True)
    for file_name, data in files.items():
        with open(f"corpus/{name}/{file_name}", "wb") as f:
            f.write(data)


def path(text):
    units = text.encode("utf-16-le")
    return struct.pack("<I", len(units)) + units


def entry(p, app=0, flags=3):
    return path(p) + bytes([app]) + struct.pack("<QQ", 1_700_000_000, 42) + bytes([flags])


HEADER = b"ZQHB" + struct.pack("<I", 2)


def reply(job_id, status, applied, entries, left_out=0):
    return HEADER + struct.pack("<QBIII", job_id, status, applied, len(entries), left_out) + b"".join(entries)


def job(job_id, profile, actions):
    return HEADER + struct.pack("<Q", job_id) + path(profile) + struct.pack("<I", len(actions)) + b"".join(actions)


write("hub-broker-recents", {
    "reply-ok": reply(9, 0, 1, [entry("/d/a.docx")]),
    "reply-left-out": reply(9, 0, 1, [entry("/d/a.docx")], 12),
    "reply-broker": reply(9, 1, 2, []),
    "reply-limit": reply(9, 3, 0, []),
    "reply-16-bytes": reply(9, 0, 0, [])[:16],
    "reply-status-2": reply(9, 2, 0, []),
    "reply-duplicate": reply(9, 0, 2, [entry("/a"), entry("/a")]),
    "reply-app-11": reply(9, 0, 1, [entry("/a", app=11)]),
    "reply-flags-4": reply(9, 0, 1, [entry("/a", flags=4)]),
    "reply-trailing": reply(9, 0, 1, [entry("/a")]) + b"\x00",
    "job-empty": job(1, "/p", []),
    "job-actions": job(2, "/профиль", [b"\x00" + entry("/d/a.docx"), b"\x01" + entry("/d/b.xlsx", 1, 1),
                                       b"\x02" + path("/d/c")]),
    "job-bad-tag": job(3, "/p", [b"\x03" + path("/d/c")]),
    "path-bytes": b"/\x80\xff\xed\xa0\x80",
})

LIMIT = 65_536
write("hub-worker-frames", {
    "empty-frame": struct.pack("<I", 0),
    "short": struct.pack("<I", 5) + b"hello",
    "at-limit": struct.pack("<I", LIMIT) + b"a" * LIMIT,
    "above-limit": struct.pack("<I", LIMIT + 1),
    "false-gigabyte": struct.pack("<I", 0xFFFFFFFF) + b"xy",
    "trailing": struct.pack("<I", 1) + b"ab",
    "cut-length": b"\x01\x00",
    "cut-payload": struct.pack("<I", 9) + b"abc",
})


def text(s):
    b = s.encode()
    return struct.pack("<I", len(b)) + b


def value_list(pairs):
    return struct.pack("<I", len(pairs)) + b"".join(text(k) + text(v) for k, v in sorted(pairs))


SETTINGS = b"ZQHS" + struct.pack("<I", 2)


def settings_job(seq, p, pairs):
    units = p.encode("utf-16-le")
    return SETTINGS + struct.pack("<QI", seq, len(units)) + units + value_list(pairs)


def settings_reply(seq, status, pairs):
    return SETTINGS + struct.pack("<QB", seq, status) + value_list(pairs)


write("hub-settings-frame", {
    "job-read": settings_job(1, "/p/settings.tsv", []),
    "job-changes": settings_job(2, "/p/settings.tsv", [("theme", "dark"), ("welcome", "done")]),
    "job-favourite": settings_job(3, "/p/settings.tsv", [("template.favorite." + "a" * 64, "1")]),
    "job-seq-0": settings_job(0, "/p/settings.tsv", []),
    "job-trailing": settings_job(4, "/p", [("a", "1")]) + b"x",
    "job-n-769": SETTINGS + struct.pack("<QI", 5, 2) + b"/\x00" + struct.pack("<I", 769),
    "reply-done": settings_reply(7, 0, [("theme", "light")]),
    "reply-failed": settings_reply(7, 1, []),
    "reply-16-bytes": settings_reply(7, 0, [])[:16],
    "reply-duplicate": SETTINGS + struct.pack("<QB", 7, 0) + struct.pack("<I", 2) + text("a") + text("1")
                       + text("a") + text("2"),
})


def list_head(letter, version, seq, status):
    return b"ZQH" + letter + struct.pack("<IQB", version, seq, status)


def stamp(length=1, secs=2, nanos=3):
    return struct.pack("<QQIQQ", length, secs, nanos, 0, 0)


def file_reply(letter, version, seq, status, present, payload=b""):
    s = stamp() if present else bytes(36)
    return list_head(letter, version, seq, status) + bytes([1 if present else 0]) + s \
        + struct.pack("<I", len(payload)) + payload


def folder_entry(p, kind=1, size=4):
    return path(p) + bytes([kind]) + struct.pack("<QQ", 1_700_000_000, size)


def catalog_entry(root, p, fmt=1):
    return bytes([root]) + path(p) + bytes([fmt]) + text("Title") + text("") * 5 \
        + struct.pack("<QQ", 10, 20) + bytes(32)


def recent(p, flags=3):
    return path(p) + struct.pack("<QQ", 1_700_000_000, 9) + bytes([flags])


write("hub-reply-frames", {
    "preview-ready": file_reply(b"P", 1, 7, 0, True, b"\x01\x02"),
    "preview-unchanged": file_reply(b"P", 1, 7, 9, True),
    "content-text": file_reply(b"C", 2, 7, 0, True, "текст".encode()),
    "content-bad-utf8": file_reply(b"C", 2, 7, 0, True, b"\xd0"),
    "folder-two": list_head(b"F", 1, 7, 0) + struct.pack("<I", 2) + folder_entry("/d/a.docx")
                  + folder_entry("/d/sub", 0, 0),
    "folder-other-folder": list_head(b"F", 1, 7, 0) + struct.pack("<I", 1) + folder_entry("/e/a.docx"),
    "catalog-entry-issue": list_head(b"T", 2, 7, 0) + struct.pack("<I", 1) + catalog_entry(0, "/t/a.dotx")
                           + struct.pack("<I", 1) + path("/o") + b"\x06",
    "catalog-root-index": list_head(b"T", 2, 7, 0) + struct.pack("<I", 1) + catalog_entry(2, "/t/a.dotx")
                          + struct.pack("<I", 0),
    "recents-one": list_head(b"R", 1, 7, 0) + struct.pack("<I", 1) + recent("/d/a.xlsx"),
    "recents-flags-4": list_head(b"R", 1, 7, 0) + struct.pack("<I", 1) + recent("/d/a.xlsx", 4),
    "settings-done": settings_reply(7, 0, [("theme", "dark")]),
    "settings-other-seq": settings_reply(8, 0, []),
})


def version(n):
    return struct.pack("<QQIQQQQ", n, 1_700_000_000, 5, 0, 0, 77, 0)


def record(name, title, sidecar=None, kind=0):
    out = path("/r/" + name) + bytes([kind]) + struct.pack("<I", len(title.encode())) + title.encode() + b"\0"
    out += version(4) + struct.pack("<QQQ", 0, 0, 12)
    if sidecar is None:
        return out + b"\0"
    return out + b"\1" + version(len(sidecar)) + struct.pack("<I", len(sidecar)) + sidecar


V = b"ZQHV" + struct.pack("<I", 1)
write("hub-recovery-frames", {
    "list-empty": V + struct.pack("<QBBI", 9, 0, 0, 0),
    "list-two": V + struct.pack("<QBBI", 9, 0, 0, 2) + record("12.kzx", "Документ")
    + record("13.kzx", "T", b"T\r\n/d/T.kzx\n"),
    "list-failed": V + struct.pack("<QBBI", 9, 1, 0, 0),
    "delete-ok": V + struct.pack("<QBBB", 9, 0, 1, 0),
    "delete-none": V + struct.pack("<QBBB", 9, 3, 1, 255),
    "record": record("14-vizaza.xlsx", "Книга", kind=1),
})


CLAIM = ("QUOBRIX-SUPPORT-BUILD\t1\nversion\t0.9.4\nsource_commit\t" + "1" * 40 + "\nsource_tree_sha256\t" + "2" * 64
         + "\ntarget\tx86_64-unknown-linux-gnu\ntavrinel-hub\t" + "a" * 64 + "\n").encode()
write("hub-support-claim", {
    "matching": CLAIM,
    "mismatch": CLAIM.replace(b"a" * 64, b"b" * 64),
    "crlf": CLAIM.replace(b"\n", b"\r\n"),
    "seventh-line": CLAIM + b"x\n",
    "tab-in-value": CLAIM.replace(b"linux-gnu", b"linux-gnu\tx"),
})


def support_text(b):
    return struct.pack("<I", len(b)) + b


def support_snapshot(claim=True, events=bytes([0, 1, 2, 3, 4])):
    out = support_text(b"c" * 64) + bytes([3 if claim else 0])
    if claim:
        out += (support_text(b"0.9.4") + support_text(b"1" * 40) + support_text(b"2" * 64)
                + support_text(b"x86_64-unknown-linux-gnu"))
    return (out + struct.pack("<QI", 7, len(events)) + events + bytes([4, 1, 1]) + struct.pack("<III", 12, 2, 0)
            + bytes([1, 1]) + struct.pack("<III", 6, 1, 0))


def support_job(kind, path, snapshot, events=1, digest=b"d" * 64):
    units = path.encode("utf-16-le")
    return (b"ZQHD" + struct.pack("<IQBI", 2, 5, kind, len(units)) + units + bytes([events]) + snapshot
            + support_text(digest))


write("hub-support-job", {
    "prepare": support_job(0, "", support_snapshot(False, bytes([0])), 0),
    "save": support_job(1, "/home/u/quobrix-support.zip", support_snapshot()),
    "verify": support_job(2, "/t/п.zip", support_snapshot(False)),
    "kind-3": support_job(3, "/t/p.zip", support_snapshot()),
    "odd-path": support_job(1, "/t/p.zip", support_snapshot())[:17] + struct.pack("<I", 3) + b"/\x00t",
    "upper-digest": support_job(1, "/t/p.zip", support_snapshot(), 1, b"D" * 64),
})
write("hub-support-reply", {
    "prepared": b"ZQHD" + struct.pack("<IQB", 2, 9, 0) + support_snapshot(),
    "prepared-no-claim": b"ZQHD" + struct.pack("<IQB", 2, 9, 0) + support_snapshot(False, b""),
    "saved": b"ZQHD" + struct.pack("<IQB", 2, 9, 2),
    "different": b"ZQHD" + struct.pack("<IQB", 2, 9, 4),
    "18-bytes": b"ZQHD" + struct.pack("<IQBB", 2, 9, 4, 0),
    "code-11": b"ZQHD" + struct.pack("<IQB", 2, 9, 11),
})

def dictionary_head(number, index, folder="/d"):
    units = folder.encode("utf-16-le")
    return b"ZQHD" + struct.pack("<IQBI", 2, number, index, len(units)) + units


def dictionary_text(s):
    b = s.encode()
    return struct.pack("<I", len(b)) + b


DICTIONARY_SOURCE = b"\x01" + struct.pack("<QQ", 77, 0) + b"\x00" + struct.pack("<I", 0)

write("hub-dictionary-job", {
    "scan": dictionary_head(5, 0),
    "ensure": dictionary_head(5, 2),
    "add": dictionary_head(5, 1) + DICTIONARY_SOURCE + b"\x00" + dictionary_text("слово")
    + dictionary_text("1-2-3") + bytes([0, 0, 0]),
    "add-trailing": dictionary_head(5, 1) + DICTIONARY_SOURCE + b"\x00" + dictionary_text("w")
    + dictionary_text("1-2-3") + bytes([0, 0, 0, 0]),
    "index-4": dictionary_head(5, 4),
})


def dictionary_reply(number, status, kind, confirmed, conflict, payload=b""):
    return b"ZQHD" + struct.pack("<IQBBBB", 2, number, status, kind, confirmed, conflict) + payload


write("hub-dictionary-reply", {
    "failed": dictionary_reply(5, 1, 1, 0, 2),
    "ensured": dictionary_reply(5, 0, 2, 1, 0),
    "scan-missing": dictionary_reply(5, 0, 0, 1, 0, b"\x00\x00" + struct.pack("<III", 0, 0, 0)),
    "scan-names": dictionary_reply(5, 0, 0, 1, 0, DICTIONARY_SOURCE + struct.pack("<I", 2) + dictionary_text("en_US")
                                   + dictionary_text("ru_RU") + struct.pack("<I", 0)),
    "16-bytes": dictionary_reply(5, 0, 0, 1, 0)[:16],
})


def recents_change(kind, time, p):
    return bytes([kind]) + struct.pack("<Q", time) + path(p)


def recents_job(seq, file, roots, changes, history=()):
    head = b"ZQHR" + struct.pack("<IQ", 1, seq)
    head += (b"\x01" + path(file)) if file else b"\x00"
    head += struct.pack("<I", len(roots)) + b"".join(path(r) for r in roots)
    head += struct.pack("<I", len(changes)) + b"".join(changes)
    return head + struct.pack("<I", len(history)) + b"".join(history)


write("hub-recents-frames", {
    "refresh": recents_job(3, "/p/hub-folders.tsv", ["/h/Documents", "/h/Desktop"], []),
    "changes": recents_job(3, "/p/hub-recent.tsv", [], [recents_change(0, 5, "/h/a.docx"),
                                                        recents_change(2, 6, "/h/b.xlsx"),
                                                        recents_change(3, 0, "/h/c.docx")]),
    "memory": recents_job(3, None, [], [recents_change(1, 5, "/h/a.docx")], [recents_change(0, 4, "/h/a.docx")]),
    "remove-with-time": recents_job(3, None, [], [recents_change(3, 5, "/h/a.docx")]),
    "file-and-history": recents_job(3, "/p/l.tsv", [], [], [recents_change(0, 4, "/h/a.docx")]),
    "list-file": b"/h/a.docx\t0\t5\n/h/b.xlsx\t1\n/h/c.docx\t-\t0\r\n\n/h/a.docx\t1\t+50\n",
    "broker-line": b"/h/a.docx\twrite\tA\t100\t1\t0\n",
})


def folder_job(token, folder):
    return b"ZQHF" + struct.pack("<IQ", 1, token) + path(folder)


write("hub-folder-job", {
    "docs": folder_job(7, "/h/Documents"),
    "token-0": folder_job(0, "/h"),
    "trailing": folder_job(7, "/h") + b"\x00",
    "odd": b"ZQHF" + struct.pack("<IQI", 1, 7, 3) + b"abc",
})


def grid(name, cells):
    def text(s):
        b = s.encode()
        return struct.pack("<I", len(b)) + b
    return b"\x01" + text(name) + b"".join(text(c) for c in cells)


write("hub-preview-payload", {
    "page": b"\x00" + struct.pack("<III", 1, 2, 1) + bytes(8),
    "page-481": b"\x00" + struct.pack("<III", 1, 481, 1) + bytes(481 * 4),
    "grid": grid("Лист", ["a"] + [""] * 58 + ["угол"]),
    "grid-trailing": grid("Лист", [""] * 60) + b"\x00",
    "grid-short": grid("Лист", [""] * 59),
    "kind-2": b"\x02",
})
