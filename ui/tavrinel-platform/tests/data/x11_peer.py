#!/usr/bin/python3
"""Another X client for the window tests.

  delete WINDOW   sends WM_DELETE_WINDOW as a window manager would
  motions N       moves the pointer N times in one burst
  silent-owner    owns CLIPBOARD and never answers
  flood-owner N   owns CLIPBOARD and answers UTF-8 with N bytes by INCR,
                  claiming a size of one byte
  manager         runs as CLIPBOARD_MANAGER: on SAVE_TARGETS it copies the
                  owner's text, takes CLIPBOARD and serves the copy
  wait-xsettings  returns once an XSETTINGS owner publishes its settings
  cursor-image    prints the current cursor image's size, hot spot and a hash
  font-cursor N   the same for shape N of the cursor font, shown in a window
                  of its own under the pointer
  root-listener   takes the root's redirection as a window manager would and
                  prints the client messages sent to the root ("message
                  NAME WINDOW DATA...", atoms by name for _NET_WM_STATE)
  selection-owner NAME
                  prints the window owning selection NAME
  drop WIN MODE URI...
                  drags the URIs onto WIN as a drag-and-drop source and drops
                  them; MODE is "plain" (one property), "incr" (small INCR
                  chunks), "slow-incr" (the same, each chunk half a second
                  after its ask, six seconds in all), "many-types" (the offer in XdndTypeList), "huge N"
                  (N bytes by INCR), "flood N" (the same, announcing one
                  byte), "silent" (never answers the request) or "forged" (first a Drop and a Position with no drag, and a
                  drag from a second window cutting in, then a plain drop);
                  prints "status accept=A" and "finished accepted=A seconds=S"
"""
import hashlib
import select
import time
import sys

from Xlib import X, display, protocol
from Xlib.ext import xtest


def delete(d, window_id):
    window = d.create_resource_object("window", window_id)
    protocols = d.intern_atom("WM_PROTOCOLS")
    delete_atom = d.intern_atom("WM_DELETE_WINDOW")
    event = protocol.event.ClientMessage(
        window=window, client_type=protocols, data=(32, [delete_atom, X.CurrentTime, 0, 0, 0]))
    window.send_event(event, event_mask=0)
    d.sync()


def motions(d, count):
    # Queued before the window reads any of them: one flush at the end.
    for i in range(count):
        xtest.fake_input(d, X.MotionNotify, x=50 + i % 200, y=60 + i % 100)
    d.sync()


def atoms(d, *names):
    return [d.intern_atom(n) for n in names]


def own_clipboard(d):
    w = d.screen().root.create_window(0, 0, 1, 1, 0, X.CopyFromParent)
    clipboard, = atoms(d, "CLIPBOARD")
    w.set_selection_owner(clipboard, X.CurrentTime)
    d.sync()
    print("owner ready", flush=True)
    return w, clipboard


def refuse(e, prop=X.NONE):
    e.requestor.send_event(protocol.event.SelectionNotify(
        time=e.time, requestor=e.requestor, selection=e.selection, target=e.target, property=prop))


def silent_owner(d):
    own_clipboard(d)
    while True:
        d.next_event()


def flood_owner(d, total):
    _, clipboard = own_clipboard(d)
    utf8, incr = atoms(d, "UTF8_STRING", "INCR")
    chunk = b"x" * (256 * 1024 - 64)
    transfers = {}
    while True:
        e = d.next_event()
        if e.type == X.SelectionRequest:
            if e.target != utf8:
                refuse(e)
                continue
            e.requestor.change_attributes(event_mask=X.PropertyChangeMask)
            e.requestor.change_property(e.property, incr, 32, [1])
            transfers[(e.requestor.id, e.property)] = [e.requestor, 0]
            refuse(e, e.property)
            d.flush()
        elif e.type == X.PropertyNotify and e.state == X.PropertyDelete:
            t = transfers.get((e.window.id, e.atom))
            if t is None:
                continue
            n = min(len(chunk), total - t[1])
            t[0].change_property(e.atom, utf8, 8, chunk[:n])
            t[1] += n
            if n == 0:
                del transfers[(e.window.id, e.atom)]
            d.flush()


def manager(d):
    w = d.screen().root.create_window(0, 0, 1, 1, 0, X.CopyFromParent, event_mask=X.PropertyChangeMask)
    mgr, clipboard, save, utf8, targets, prop = atoms(
        d, "CLIPBOARD_MANAGER", "CLIPBOARD", "SAVE_TARGETS", "UTF8_STRING", "TARGETS", "PEER_DATA")
    w.set_selection_owner(mgr, X.CurrentTime)
    d.sync()
    print("manager ready", flush=True)
    text = None
    while True:
        e = d.next_event()
        if e.type != X.SelectionRequest:
            continue
        if e.selection == mgr and e.target == save:
            w.convert_selection(clipboard, utf8, prop, X.CurrentTime)
            d.flush()
            while True:
                n = d.next_event()
                if n.type == X.SelectionNotify:
                    break
            got = w.get_full_property(prop, X.AnyPropertyType) if n.property != X.NONE else None
            text = bytes(got.value) if got is not None else b""
            w.set_selection_owner(clipboard, X.CurrentTime)
            refuse(e, e.property)
            d.flush()
            print("saved", text.decode("utf-8", "replace"), flush=True)
        elif e.selection == clipboard and text is not None and e.target in (utf8, targets):
            if e.target == targets:
                e.requestor.change_property(e.property, d.intern_atom("ATOM"), 32, [targets, utf8])
            else:
                e.requestor.change_property(e.property, utf8, 8, text)
            refuse(e, e.property)
            d.flush()
        else:
            refuse(e)
            d.flush()


def print_cursor(d, root):
    image = d.xfixes_get_cursor_image(root)
    digest = hashlib.sha1(bytes(str(list(image.cursor_image)), "ascii")).hexdigest()[:16]
    print("cursor", image.width, image.height, image.xhot, image.yhot, digest, flush=True)


def cursor_image(d):
    d.xfixes_query_version()
    print_cursor(d, d.screen().root)


def font_cursor(d, shape):
    d.xfixes_query_version()
    root = d.screen().root
    font = d.open_font("cursor")
    cursor = font.create_glyph_cursor(font, shape, shape + 1, (0, 0, 0), (65535, 65535, 65535))
    w = root.create_window(3000, 1500, 200, 200, 0, X.CopyFromParent, cursor=cursor, override_redirect=True)
    w.map()
    d.sync()
    root.warp_pointer(3100, 1600)
    d.sync()
    print_cursor(d, root)


def wait_xsettings(d):
    selection, settings = atoms(d, "_XSETTINGS_S0", "_XSETTINGS_SETTINGS")
    for _ in range(600):
        owner = d.get_selection_owner(selection)
        if owner != X.NONE and owner.get_full_property(settings, X.AnyPropertyType) is not None:
            return
        time.sleep(0.1)
    print("timeout waiting for xsettings", flush=True)


def client_message(d, target, source, type_name, l):
    event = protocol.event.ClientMessage(
        window=target, client_type=d.intern_atom(type_name), data=(32, [source.id] + l))
    target.send_event(event, event_mask=0)
    d.flush()


def next_event_within(d, seconds):
    end = time.monotonic() + seconds
    while d.pending_events() == 0:
        left = end - time.monotonic()
        if left <= 0:
            return None
        select.select([d], [], [], min(left, 0.2))
    return d.next_event()


def drop(d, target_id, mode, args):
    target = d.create_resource_object("window", target_id)
    source = d.screen().root.create_window(0, 0, 1, 1, 0, X.CopyFromParent, event_mask=X.PropertyChangeMask)
    selection, uri_list, incr, copy, type_list, atom = atoms(
        d, "XdndSelection", "text/uri-list", "INCR", "XdndActionCopy", "XdndTypeList", "ATOM")
    aware = target.get_full_property(d.intern_atom("XdndAware"), atom)
    print("aware %s" % (aware.value[0] if aware is not None and len(aware.value) else "none"), flush=True)
    huge = int(args.pop(0)) if mode in ("huge", "flood") else 0
    data = ("\r\n".join(args) + "\r\n").encode() if not huge else b"#" * huge
    source.set_selection_owner(selection, X.CurrentTime)
    if mode == "forged":
        # Neither belongs to a drag: the target must not read or answer.
        client_message(d, target, source, "XdndDrop", [0, X.CurrentTime, 0, 0])
        client_message(d, target, source, "XdndPosition", [0, 0, X.CurrentTime, copy])
    version = 5 << 24
    if mode == "many-types":
        others = atoms(d, "text/plain", "UTF8_STRING", "STRING", "TEXT")
        source.change_property(type_list, atom, 32, others + [uri_list])
        client_message(d, target, source, "XdndEnter", [version | 1, 0, 0, 0])
    else:
        client_message(d, target, source, "XdndEnter", [version, uri_list, 0, 0])
    if mode == "forged":
        # Another client's messages while this drag is under way.
        other = d.screen().root.create_window(0, 0, 1, 1, 0, X.CopyFromParent)
        client_message(d, target, other, "XdndPosition", [0, 0, X.CurrentTime, copy])
        client_message(d, target, other, "XdndDrop", [0, X.CurrentTime, 0, 0])
        client_message(d, target, other, "XdndLeave", [0, 0, 0, 0])
    status = None
    end = time.monotonic() + 60
    while status is None:
        if time.monotonic() > end:
            print("peer timeout", flush=True)
            return
        # A real source sends a position on every move, so the target hears
        # again while the pointer is over it; once a second stands in for that.
        client_message(d, target, source, "XdndPosition", [0, 100 << 16 | 100, X.CurrentTime, copy])
        again = time.monotonic() + 1
        while status is None:
            e = next_event_within(d, again - time.monotonic())
            if e is None:
                break
            if e.type == X.ClientMessage and e.client_type == d.intern_atom("XdndStatus"):
                status = e.data[1][1] & 1
                print("status accept=%d" % status, flush=True)
    client_message(d, target, source, "XdndDrop", [0, X.CurrentTime, 0, 0])
    start = time.monotonic()
    # A request's length is 16 bits of 4-byte units without BIG-REQUESTS.
    chunk = 7 if mode in ("incr", "slow-incr") else 256 * 1024 - 64
    transfer = None
    while True:
        e = next_event_within(d, 60)
        if e is None:
            print("peer timeout", flush=True)
            return
        if e.type == X.SelectionRequest and mode != "silent":
            if e.target != uri_list:
                refuse(e)
            elif mode in ("incr", "slow-incr", "huge", "flood"):
                e.requestor.change_attributes(event_mask=X.PropertyChangeMask)
                e.requestor.change_property(e.property, incr, 32, [1 if mode == "flood" else len(data)])
                transfer = [e.requestor, e.property, 0]
                refuse(e, e.property)
            else:
                e.requestor.change_property(e.property, uri_list, 8, data)
                refuse(e, e.property)
            d.flush()
        elif (e.type == X.PropertyNotify and e.state == X.PropertyDelete and transfer is not None
              and e.window.id == transfer[0].id and e.atom == transfer[1]):
            if mode == "slow-incr":
                # A source slow but alive: the whole list takes longer than
                # the silence a target allows between chunks.
                time.sleep(0.5)
            n = min(chunk, len(data) - transfer[2])
            transfer[0].change_property(transfer[1], uri_list, 8, data[transfer[2]:transfer[2] + n])
            transfer[2] += n
            if n == 0:
                transfer = None
            d.flush()
        elif e.type == X.ClientMessage and e.client_type == d.intern_atom("XdndFinished"):
            accepted = e.data[1][1] & 1
            print("finished accepted=%d seconds=%.1f" % (accepted, time.monotonic() - start), flush=True)
            return


def root_listener(d):
    root = d.screen().root
    root.change_attributes(event_mask=X.SubstructureRedirectMask | X.SubstructureNotifyMask)
    d.sync()
    print("listening", flush=True)
    state = d.intern_atom("_NET_WM_STATE")
    while True:
        e = d.next_event()
        if e.type != X.ClientMessage:
            continue
        data = list(e.data[1])
        if e.client_type == state:
            data = [data[0]] + [d.get_atom_name(a) if a else "0" for a in data[1:3]] + data[3:]
        print("message", d.get_atom_name(e.client_type), hex(e.window.id), *data, flush=True)


def main():
    d = display.Display()
    if sys.argv[1] == "delete":
        delete(d, int(sys.argv[2], 0))
    elif sys.argv[1] == "motions":
        motions(d, int(sys.argv[2]))
    elif sys.argv[1] == "silent-owner":
        silent_owner(d)
    elif sys.argv[1] == "flood-owner":
        flood_owner(d, int(sys.argv[2]))
    elif sys.argv[1] == "manager":
        manager(d)
    elif sys.argv[1] == "wait-xsettings":
        wait_xsettings(d)
    elif sys.argv[1] == "cursor-image":
        cursor_image(d)
    elif sys.argv[1] == "font-cursor":
        font_cursor(d, int(sys.argv[2]))
    elif sys.argv[1] == "root-listener":
        root_listener(d)
    elif sys.argv[1] == "selection-owner":
        owner = d.get_selection_owner(d.intern_atom(sys.argv[2]))
        print(hex(owner.id) if owner != X.NONE else "0x0", flush=True)
    elif sys.argv[1] == "drop":
        drop(d, int(sys.argv[2], 0), sys.argv[3], sys.argv[4:])


main()
