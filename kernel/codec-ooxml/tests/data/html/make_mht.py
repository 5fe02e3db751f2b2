#!/usr/bin/python3
"""Writes MHT archives built with python's email package into a folder, each
NAME.mht beside NAME.html, the bytes python's own parser decodes from its
text/html part, and NAME.enc, the part's transfer encoding."""
import email
import email.policy
import os
import sys
from email.mime.multipart import MIMEMultipart
from email import encoders
from email.mime.nonmultipart import MIMENonMultipart
from email.mime.text import MIMEText

HTML = ("<html><head><title>t</title></head><body><p class=\"x\">Съешь же ещё этих мягких булок = "
        "<b>bold</b> &amp; more</p><p>" + "a long line " * 12 + "</p></body></html>")


def text_part(body, encoding):
    part = MIMENonMultipart("text", "html", charset="utf-8")
    if encoding == "8bit":
        part.set_payload(body.encode("utf-8"))
        part["Content-Transfer-Encoding"] = "8bit"
    else:
        part.set_payload(body.encode("utf-8"))
        (encoders.encode_quopri if encoding == "quoted-printable" else encoders.encode_base64)(part)
    return part


def archive(encoding, plain_first, bare_boundary, policy):
    root = MIMEMultipart("related", boundary="----=_NextPart_01D9.A1B2")
    if plain_first:
        root.attach(MIMEText("not the html part <p>", "plain", "utf-8"))
    root.attach(text_part(HTML, encoding))
    data = root.as_bytes(policy=policy)
    if bare_boundary:
        data = data.replace(b'boundary="----=_NextPart_01D9.A1B2"', b"boundary=----=_NextPart_01D9.A1B2")
    return data


CASES = {
    "qp-quoted-lf": ("quoted-printable", True, False, email.policy.default),
    "qp-bare-crlf": ("quoted-printable", False, True, email.policy.SMTP),
    "base64-quoted-crlf": ("base64", True, False, email.policy.SMTP),
    "base64-bare-lf": ("base64", False, True, email.policy.default),
    "8bit-quoted-lf": ("8bit", True, False, email.policy.default),
}

out = sys.argv[1]
for name, (encoding, plain_first, bare, policy) in CASES.items():
    data = archive(encoding, plain_first, bare, policy)
    message = email.message_from_bytes(data)
    html = [p for p in message.walk() if p.get_content_type() == "text/html"][0]
    with open(os.path.join(out, name + ".mht"), "wb") as f:
        f.write(data)
    with open(os.path.join(out, name + ".html"), "wb") as f:
        f.write(html.get_payload(decode=True))
    with open(os.path.join(out, name + ".enc"), "w") as f:
        f.write(encoding)
