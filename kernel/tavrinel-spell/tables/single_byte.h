#pragma once
// Upper halves (bytes 0x80 to 0xFF) of the 8-bit code pages; the lower half
// of each is ASCII.

namespace tavrinel_spell::tables {

extern const char16_t KOI8_R[128];      // RFC 1489
extern const char16_t CP1251[128];      // Windows-1251; 0x98 unassigned, U+FFFD
extern const char16_t ISO8859_5[128];   // ISO/IEC 8859-5
extern const char16_t ISO8859_15[128];  // ISO/IEC 8859-15

}  // namespace tavrinel_spell::tables
