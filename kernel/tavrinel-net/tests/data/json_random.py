#!/usr/bin/python3
# Random JSON documents and what python3's json makes of them, one pair of
# lines each: the document's bytes in hex, then its canonical form (keys
# sorted, numbers as written, strings escaped as json.dumps does with
# ensure_ascii), "ERR" when python refuses it or "DUP" when a key repeats.
# Documents python reads but the strict reader must refuse on other grounds
# (NaN, lone surrogates, deep nesting) are left out.
import json
import random
import sys

rng = random.Random(int(sys.argv[2]) if len(sys.argv) > 2 else 7)
ALPHABET = ['a', 'b', 'z', ' ', '"', '\\', '/', '\n', '\t', '\x01', '\x1f', 'é', 'ж', '€', '\U0001F600', '\u2028']


class Num(str):
    pass


class Duplicate(Exception):
    pass


def pairs(items):
    keys = [k for k, _ in items]
    if len(set(keys)) != len(keys):
        raise Duplicate()
    return dict(items)


def text():
    return ''.join(rng.choice(ALPHABET) for _ in range(rng.randrange(0, 6)))


def number():
    sign = rng.choice(['', '', '-'])
    whole = rng.choice(['0', str(rng.randrange(1, 10**rng.randrange(1, 22)))])
    frac = rng.choice(['', '', '.' + str(rng.randrange(0, 1000))])
    exp = rng.choice(['', '', 'e', 'E']) 
    if exp:
        exp += rng.choice(['', '+', '-']) + str(rng.randrange(0, 400))
    return sign + whole + frac + exp


def space():
    return ''.join(rng.choice(' \t\n\r') for _ in range(rng.choice([0, 0, 0, 1, 2])))


def write_string(s):
    out = ['"']
    for ch in s:
        c = ord(ch)
        if ch in '"\\':
            out.append('\\' + ch)
        elif c < 0x20 or (rng.random() < 0.2):
            if c >= 0x10000:
                c -= 0x10000
                out.append('\\u%04x\\u%04X' % (0xD800 + (c >> 10), 0xDC00 + (c & 0x3FF)))
            else:
                out.append(rng.choice(['\\u%04x', '\\u%04X']) % c)
        elif ch == '/' and rng.random() < 0.5:
            out.append('\\/')
        else:
            out.append(ch)
    out.append('"')
    return ''.join(out)


def value(depth, dup):
    kind = rng.randrange(7 if depth < 6 else 4)
    if kind == 0:
        return rng.choice(['true', 'false', 'null'])
    if kind == 1:
        return number()
    if kind in (2, 3):
        return write_string(text())
    if kind in (4, 5):
        n = rng.randrange(0, 5)
        keys = [text() for _ in range(n)]
        if dup and n and rng.random() < 0.3:
            keys.append(rng.choice(keys))
        members = [space() + write_string(k) + space() + ':' + space() + value(depth + 1, dup) + space() for k in keys]
        return '{' + ','.join(members) + space() + '}'
    items = [space() + value(depth + 1, dup) + space() for _ in range(rng.randrange(0, 5))]
    return '[' + ','.join(items) + space() + ']'


def canon(v):
    if isinstance(v, Num):
        return str.__str__(v)
    if v is True:
        return 'true'
    if v is False:
        return 'false'
    if v is None:
        return 'null'
    if isinstance(v, str):
        return json.dumps(v, ensure_ascii=True)
    if isinstance(v, list):
        return '[' + ','.join(canon(x) for x in v) + ']'
    return '{' + ','.join(json.dumps(k, ensure_ascii=True) + ':' + canon(v[k]) for k in sorted(v)) + '}'


def strict_ok(v):
    if isinstance(v, str):
        return all(not (0xD800 <= ord(c) <= 0xDFFF) for c in v)
    if isinstance(v, list):
        return all(strict_ok(x) for x in v)
    if isinstance(v, dict):
        return all(strict_ok(k) and strict_ok(x) for k, x in v.items())
    return True


def refuse(constant):
    raise ValueError(constant)


count = int(sys.argv[1])
made = 0
while made < count:
    doc = (space() + value(0, rng.random() < 0.1) + space()).encode('utf-8')
    if rng.random() < 0.15 and doc:
        b = bytearray(doc)
        at = rng.randrange(len(b))
        b[at] = rng.choice(b'{}[],:"\\0123456789.eE+-tfnu x\x00\xff\x80')
        doc = bytes(b)
    try:
        v = json.loads(doc.decode('utf-8'), parse_int=Num, parse_float=Num, object_pairs_hook=pairs,
                       parse_constant=refuse)
        if not strict_ok(v):
            continue
        expected = canon(v)
    except Duplicate:
        try:
            again = json.loads(doc.decode('utf-8'), parse_int=Num, parse_float=Num)
            if not strict_ok(again):
                continue
            expected = 'DUP'
        except ValueError:
            expected = 'ERR'  # a repeated key before a fault further on
    except (ValueError, UnicodeDecodeError, RecursionError):
        expected = 'ERR'
    print(doc.hex() or '-')
    print(expected)
    made += 1
