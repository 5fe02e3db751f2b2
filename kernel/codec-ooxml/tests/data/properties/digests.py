# Recomputes the property digests from their definition: for each list, the
# SHA-256 of its first part's bytes and the binding digest of all its parts.
# Input lines: "list HEX" then "ROLE HEXNAME HEXBYTES" per part.
import hashlib
import struct
import sys

ORDER = {"core": 0, "app": 1, "custom": 2}


def binding(parts):
    joined = b""
    for role, name, data in sorted(parts, key=lambda p: (ORDER[p[0]], p[1])):
        for field in (role.encode(), name, data):
            joined += struct.pack("<Q", len(field)) + field
    return hashlib.sha256(joined).hexdigest()


lists = []
with open(sys.argv[1]) as f:
    for line in f:
        words = line.split(" ")
        words[-1] = words[-1].rstrip("\n")
        if words[0] == "list":
            lists.append((bytes.fromhex(words[1]), []))
        else:
            lists[-1][1].append((words[0], bytes.fromhex(words[1]), bytes.fromhex(words[2])))
with open(sys.argv[2], "w") as out:
    for first, parts in lists:
        out.write(hashlib.sha256(first).hexdigest() + " " + binding(parts) + "\n")
