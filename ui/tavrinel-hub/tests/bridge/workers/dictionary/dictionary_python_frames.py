# Random dictionary job and scan-reply frames written from their byte
# layout alone, one hex frame a line: "job <hex>" or "reply <hex>".
import random
import struct
import sys

rng = random.Random(int(sys.argv[1]))
LETTERS = "abcdefghijklmnopqrstuvwxyzабвгдеёжзийклмнопрстуфхцчшщъыьэюя"


def text(s):
    b = s.encode()
    return struct.pack("<I", len(b)) + b


def word():
    return "".join(rng.choice(LETTERS) for _ in range(rng.randint(1, 12)))


def source(words):
    body = "".join(w + "\n" for w in words).encode()
    out = b"\x01" + struct.pack("<QQ", rng.getrandbits(64), 0)
    if body:
        stamp = [rng.getrandbits(40) for _ in range(7)]
        stamp[2] = len(body)
        stamp[6] = 0
        out += b"\x01" + struct.pack("<7Q", *stamp)
    else:
        out += b"\x00"
    return out + struct.pack("<I", len(body)) + body


def token():
    attempt = rng.random() < 0.5
    def fp(size):
        return struct.pack("<7Q", rng.getrandbits(40), rng.getrandbits(40), size,
                           rng.getrandbits(40), rng.getrandbits(40), rng.getrandbits(40), 0) + rng.randbytes(32)
    w = fp(rng.randint(28, 1000)) + bytes([1 if attempt else 0]) + (fp(84) if attempt else b"")
    return struct.pack("<I", len(w)) + w


def intent_id():
    return "-".join(str(rng.randint(1, 10**9)) for _ in range(3))


def item():
    out = text(intent_id()) + token()
    k = rng.randint(0, 2)
    if k == 0:
        return out + b"\x00" + text(word())
    if k == 1:
        return out + b"\x01" + struct.pack("<I", rng.randint(1, 4096))
    return out + b"\x02"


def head(number, index):
    p = ("/home/u/" + word()).encode("utf-16-le")
    return b"ZQHD" + struct.pack("<IQBI", 2, number, index, len(p)) + p


for _ in range(200):
    number = rng.randint(1, 2**64 - 1)
    index = rng.randint(0, 3)
    frame = head(number, index)
    if index == 1:
        words = list(dict.fromkeys(word() for _ in range(rng.randint(0, 20))))
        frame += source(words)
        if words and rng.random() < 0.5:
            picked = rng.sample(words, rng.randint(1, len(words)))
            frame += b"\x01" + struct.pack("<I", len(picked)) + b"".join(text(w) for w in picked)
        else:
            frame += b"\x00" + text(word())
        has = rng.random() < 0.5
        frame += text(intent_id()) + (b"\x01" + token() if has else b"\x00")
        frame += bytes([1 if has and rng.random() < 0.5 else 0, rng.randint(0, 1)])
    elif index == 3:
        it = item()
        damaged = it.endswith(b"\x02") and it[-1] == 2
        frame += struct.pack("<QQ", rng.getrandbits(64), 0) + it + bytes([0 if damaged else rng.randint(0, 1)])
    print("job", frame.hex())

for _ in range(200):
    number = rng.randint(1, 2**64 - 1)
    if rng.random() < 0.3:
        frame = b"ZQHD" + struct.pack("<IQBBBB", 2, number, rng.choice([1, 3]), 0, 0, rng.randint(0, 2))
    else:
        names = sorted(set(word() for _ in range(rng.randint(0, 5))), key=lambda s: s.encode())
        items = [item() for _ in range(rng.randint(0, 4))]
        frame = b"ZQHD" + struct.pack("<IQBBBB", 2, number, 0, 0, 1, 0) + source([word() + str(i) for i in range(rng.randint(0, 9))])
        frame += struct.pack("<I", len(names)) + b"".join(text(n) for n in names)
        frame += struct.pack("<I", len(items)) + b"".join(items)
        system = sorted(set(word() for _ in range(rng.randint(0, 5))), key=lambda s: s.encode())
        frame += struct.pack("<I", len(system)) + b"".join(text(n) for n in system)
    print("reply", frame.hex())
