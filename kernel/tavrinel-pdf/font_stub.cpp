// Stands in for font embedding until subsetting lands: each font goes in
// whole (a plain SFNT file as it is) with its widths and ToUnicode map, so
// pages with text stay readable, searchable and checkable meanwhile.
#include <cstdio>

#include "tavrinel-pdf/font_entry.h"
#include "tavrinel-unicode/utf.h"

namespace tavrinel_pdf::font {

namespace {

// Writes at least four hex digits, the width the <0000> <FFFF> code space asks for; glyph ids and
// UTF-16 units never need more.
std::string code(std::uint32_t unit) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%04X", unit);
    return buf;
}

}  // namespace

// Has the same signature as the write_font in font/embed.cpp, so a program can link only one of
// the two. Here too each object is added before the one that names its number, and the reserved
// Type0 number is filled last.
void write_font(object::Objects& objects, const FontEntry& entry) {
    const tavrinel_font::Face& face = entry.face;
    const bool cff = !face.has_table({'g', 'l', 'y', 'f'}) && face.has_table({'C', 'F', 'F', ' '});
    // The name carries no subset tag, since the program is never reduced; a face without a
    // PostScript name is called "Font".
    const std::string base = object::name(face.postscript_name().value_or("Font"));
    const float upem = face.units_per_em;

    // A face inside a collection has no file of its own to embed here.
    const std::span<const std::uint8_t> bytes = face.bytes();
    // The size test comes first because the view reads four bytes.
    const bool single = bytes.size() >= 4 && std::string_view(reinterpret_cast<const char*>(bytes.data()), 4) != "ttcf";
    std::string program_entry;
    // For a collection program_entry stays empty, so the descriptor has no font file key and the
    // reader must find a substitute.
    if (single) {
        const std::string dict = cff ? "/Subtype /OpenType" : "/Length1 " + std::to_string(bytes.size());
        program_entry = std::string(cff ? " /FontFile3 " : " /FontFile2 ") +
                        std::to_string(objects.add_stream(dict, bytes, true)) + " 0 R";
    }
    // Box and italic angle are fixed at zero and the ascender doubles as cap height. The stem
    // width 92 is what font/embed.cpp computes for weight 400.
    const std::uint64_t descriptor = objects.add(
        "<< /Type /FontDescriptor /FontName " + base + " /Flags 4 /FontBBox [0 0 0 0] /ItalicAngle 0 /Ascent " +
        object::num(face.ascender * 1000.0f / upem) + " /Descent " + object::num(face.descender * 1000.0f / upem) +
        " /CapHeight " + object::num(face.ascender * 1000.0f / upem) + " /StemV 92" + program_entry + " >>");

    std::string widths;
    // Every glyph gets its own array, consecutive or not: glyphs 5 and 6 give "5 [500] 6 [500] "
    // when both are half an em wide. Glyphs without text are included, because /DW 0 would leave
    // them without width.
    for (const auto& [glyph, text] : entry.glyphs)
        widths += std::to_string(glyph) + " [" + object::num(face.advance(glyph) * 1000.0f / upem) + "] ";
    // Drops the trailing space; the test matters because pop_back on an empty string is undefined.
    if (!widths.empty()) widths.pop_back();
    const std::uint64_t cid = objects.add(
        std::string("<< /Type /Font /Subtype /") + (cff ? "CIDFontType0" : "CIDFontType2") + " /BaseFont " + base +
        " /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> /FontDescriptor " +
        std::to_string(descriptor) + " 0 R /DW 0 /W [" + widths + "]" + (cff ? "" : " /CIDToGIDMap /Identity") + " >>");

    std::string cmap =
        "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n/CIDSystemInfo << /Registry (Adobe) "
        "/Ordering (UCS) /Supplement 0 >> def\n/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n1 "
        "begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
    // Each mapped glyph has a block of its own, so the count is a constant 1 and no block grows
    // too long.
    for (const auto& [glyph, text] : entry.glyphs) {
        if (!text || text->empty()) continue;
        cmap += "1 beginbfchar\n<" + code(glyph) + "> <";
        for (char16_t unit : tavrinel_unicode::utf::to_utf16(*text)) cmap += code(unit);
        cmap += ">\nendbfchar\n";
    }
    cmap += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
    const std::uint64_t to_unicode = objects.add_stream("", object::bytes_of(cmap), true);

    objects.set(entry.object, "<< /Type /Font /Subtype /Type0 /BaseFont " + base +
                                  " /Encoding /Identity-H /DescendantFonts [" + std::to_string(cid) +
                                  " 0 R] /ToUnicode " + std::to_string(to_unicode) + " 0 R >>");
}

}  // namespace tavrinel_pdf::font
