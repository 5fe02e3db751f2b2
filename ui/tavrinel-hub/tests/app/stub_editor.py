#!/usr/bin/python3
"""An editor as the start centre starts it: records its arguments (as hex
of their bytes), QUOBRIX_PROFILE and its working folder into
<profile>/launched-<pid>.txt, and writes one line to standard error."""
import os
import sys

profile = os.environ.get("QUOBRIX_PROFILE", "")
lines = ["profile " + profile]
lines += ["arg " + os.fsencode(a).hex() for a in sys.argv[1:]]
sys.stderr.write("stub editor started\n")
sys.stderr.flush()
target = os.path.join(profile, "launched-%d.txt" % os.getpid())
with open(target + ".part", "w") as f:
    f.write("\n".join(lines) + "\n")
os.rename(target + ".part", target)
