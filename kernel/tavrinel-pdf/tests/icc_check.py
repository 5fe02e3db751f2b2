#!/usr/bin/python3
"""Checks the built-in sRGB profile with two readers that are not ours: PIL's
ImageCms (lcms) loads it and names it, and lcms's transicc maps sRGB colours
through it to within 1/255 of lcms's own sRGB. Prints one line per fault."""
import subprocess
import sys

from PIL import ImageCms

path = sys.argv[1]
faults = []

profile = ImageCms.ImageCmsProfile(path)
if ImageCms.getProfileDescription(profile).strip() != "sRGB IEC61966-2.1 (Quobrix)":
    faults.append("description: %r" % ImageCms.getProfileDescription(profile))
if ImageCms.getProfileCopyright(profile).strip() != "No copyright, use freely":
    faults.append("copyright: %r" % ImageCms.getProfileCopyright(profile))
info = profile.profile
if info.version != 2.1 or info.xcolor_space.strip() != "RGB" or info.connection_space.strip() != "XYZ":
    faults.append("header: %r %r %r" % (info.version, info.xcolor_space, info.connection_space))
if info.device_class != "mntr":
    faults.append("class: %r" % info.device_class)

colours = [(r, g, b) for r in (0, 1, 10, 41, 42, 128, 200, 254, 255) for g in (0, 64, 255) for b in (0, 99, 255)]
text = "".join("%d %d %d\n" % c for c in colours)
for direction in (("-i", path, "-o", "*sRGB"), ("-i", "*sRGB", "-o", path)):
    out = subprocess.run(["transicc", *direction, "-n"], input=text, capture_output=True, text=True, check=True)
    mapped = [list(map(float, line.split())) for line in out.stdout.splitlines() if line.strip()]
    if len(mapped) != len(colours):
        faults.append("transicc gave %d lines for %d colours" % (len(mapped), len(colours)))
        continue
    for want, got in zip(colours, mapped):
        if max(abs(w - g) for w, g in zip(want, got)) > 1.0:
            faults.append("transicc %s: %s became %s" % (" ".join(direction), want, got))

for f in faults:
    print(f)
sys.exit(1 if faults else 0)
