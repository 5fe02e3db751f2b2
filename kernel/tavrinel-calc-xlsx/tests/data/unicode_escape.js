// Python's "unicode_escape" of a text, the form every peer script prints,
// so their lines compare with the C++ tests' own.
module.exports = function esc(s) {
  let r = "";
  for (const ch of String(s)) {
    const cp = ch.codePointAt(0);
    if (ch === "\\") r += "\\\\";
    else if (ch === "\n") r += "\\n";
    else if (ch === "\t") r += "\\t";
    else if (ch === "\r") r += "\\r";
    else if (cp < 0x20 || (cp >= 0x7f && cp < 0x100)) r += "\\x" + cp.toString(16).padStart(2, "0");
    else if (cp < 0x7f) r += ch;
    else if (cp < 0x10000) r += "\\u" + cp.toString(16).padStart(4, "0");
    else r += "\\U" + cp.toString(16).padStart(8, "0");
  }
  return r;
};
