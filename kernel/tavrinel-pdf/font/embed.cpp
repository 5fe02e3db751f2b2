// A registered font as PDF objects: a Type0 font over one CIDFont whose CIDs
// are glyph ids, its descriptor with the embedded program (a subset where the
// font allows one, the whole face otherwise) and a ToUnicode map.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "tavrinel-base/byte_order.h"
#include "tavrinel-font/read.h"
#include "tavrinel-pdf/font/cff.h"
#include "tavrinel-pdf/font/truetype.h"
#include "tavrinel-pdf/font_entry.h"
#include "tavrinel-unicode/utf.h"

namespace tavrinel_pdf::font {

namespace {

using Table = std::optional<std::span<const std::uint8_t>>;

// Entries per bfchar block: readers may refuse longer ones.
constexpr std::size_t bfchar_block = 100;
// The 64-bit FNV-1a offset basis and prime, used by subset_tag.
constexpr std::uint64_t fnv_offset = 0xcbf29ce484222325, fnv_prime = 0x100000001b3;

// A missing or short table reads as 0, so write_font can build its bounding box without checking
// head first.
std::int16_t i16_at(const Table& t, std::size_t at) {
    if (!t || at + 2 > t->size()) return 0;
    return static_cast<std::int16_t>(tavrinel_base::load_be16(t->data() + at));
}

std::string hex4(std::uint32_t v) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%04X", v);
    return buf;
}

// Reads name id 6, the PostScript name, and falls back to the family name without its spaces.
// Either one is then cut down to printable ASCII, '!' to '~', because it becomes part of a PDF
// name.
std::string base_name(const tavrinel_font::Face& face) {
    static constexpr std::uint16_t postscript[] = {6};
    std::string name = face.read_name(postscript).value_or("");
    if (name.empty()) {
        name = face.family;
        std::erase(name, ' ');
    }
    std::erase_if(name, [](char c) { return c < '!' || c > '~'; });
    return name;
}

// Hashes the base name and the used glyph ids, high byte first. The set iterates in ascending
// order, so the same font with the same glyphs gets the same six letters on each run, and a
// different selection will nearly always get others.
std::string subset_tag(const std::string& base, const GlyphSet& used) {
    std::uint64_t hash = fnv_offset;
    auto mix = [&](std::uint8_t b) { hash = (hash ^ b) * fnv_prime; };
    for (char c : base) mix(static_cast<std::uint8_t>(c));
    for (std::uint16_t g : used) mix(static_cast<std::uint8_t>(g >> 8)), mix(static_cast<std::uint8_t>(g));
    std::string tag;
    // Takes the six highest bytes of the hash from the top down, one letter each: a byte of 27
    // gives 27 % 26 = 1, hence 'B'.
    for (int i = 0; i < 6; ++i) tag += static_cast<char>('A' + (hash >> (56 - 8 * i) & 0xFF) % 26);
    return tag;
}

// Builds the inside of the /W array, opening a new bracket wherever the glyph ids stop being
// consecutive: glyphs 3, 4 and 7 give "3 [w3 w4] 7 [w7]". It relies on the ascending order of the
// set.
std::string widths(const tavrinel_font::Face& face, const GlyphSet& used) {
    Table hmtx = first_table(face, "hmtx");
    const float upem = face.units_per_em;
    // The max keeps a metric count of 0 from wrapping around when 1 is subtracted.
    const std::uint32_t last_metric = std::max<std::uint32_t>(face.num_h_metrics, 1) - 1;
    auto width = [&](std::uint16_t glyph) {
        // Glyphs past the last full hmtx record share its advance: with 3 metrics, glyph 10 reads
        // record 2. Each record is 4 bytes with the advance in the first two; one outside the
        // table counts as 0.
        std::size_t index = std::min<std::uint32_t>(glyph, last_metric);
        float advance = hmtx && index * 4 + 2 <= hmtx->size() ? tavrinel_base::load_be16(hmtx->data() + index * 4) : 0;
        return object::num(std::round(10000.0f * (advance * 1000.0f / upem)) / 10000.0f);
    };
    std::string out;
    std::optional<std::uint16_t> previous;
    for (std::uint16_t g : used) {
        if (previous && g == *previous + 1) {
            out += ' ';
        } else {
            if (previous) out += "] ";
            out += std::to_string(g) + " [";
        }
        out += width(g);
        previous = g;
    }
    if (previous) out += "]";
    return out;
}

// Only glyphs with non-empty text are mapped. The collected pointers refer into entry.glyphs,
// which stays unchanged while the map is written.
std::string to_unicode(const FontEntry& entry) {
    std::vector<std::pair<std::uint16_t, const std::string*>> mapped;
    for (const auto& [glyph, text] : entry.glyphs)
        if (text && !text->empty()) mapped.emplace_back(glyph, &*text);
    std::string out =
        "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
        "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
        "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n1 begincodespacerange\n<0000> <FFFF>\n"
        "endcodespacerange\n";
    // The count must precede its block, so it is worked out first: 250 mapped glyphs make blocks
    // of 100, 100 and 50.
    for (std::size_t at = 0; at < mapped.size(); at += bfchar_block) {
        std::size_t n = std::min(bfchar_block, mapped.size() - at);
        out += std::to_string(n) + " beginbfchar\n";
        for (std::size_t i = at; i < at + n; ++i) {
            out += "<" + hex4(mapped[i].first) + "> <";
            // One glyph may stand for several UTF-16 units, as with a ligature or a surrogate
            // pair: U+1F600 is written as D83DDE00.
            for (char16_t unit : tavrinel_unicode::utf::to_utf16(*mapped[i].second)) out += hex4(unit);
            out += ">\n";
        }
        out += "endbfchar\n";
    }
    out += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
    return out;
}

}  // namespace

// Objects are added from the innermost outwards, because each dictionary names the number of the
// one before: program, descriptor, CIDFont, ToUnicode, and at last the Type0 dictionary under the
// reserved number.
void write_font(object::Objects& objects, const FontEntry& entry) {
    const tavrinel_font::Face& face = entry.face;
    GlyphSet used;
    // Glyphs without text count too: they still need an outline and a width, though to_unicode
    // leaves them out.
    for (const auto& [glyph, text] : entry.glyphs) used.insert(glyph);
    // A face with both glyf and CFF is treated as TrueType. This flag must agree across the
    // subsetter, the stream dictionary, the FontFile key and the CIDFont subtype.
    const bool cff = !face.has_table({'g', 'l', 'y', 'f'}) && face.has_table({'C', 'F', 'F', ' '});
    const std::string base = base_name(face);
    const std::string font_name = object::name(subset_tag(base, used) + "+" + base);
    const float upem = face.units_per_em;
    auto scaled = [&](float v) { return object::num(v * 1000.0f / upem); };

    auto program = cff ? subset_cff(face, used) : subset_truetype(face, used);
    if (!program) program = whole_font(face);
    const std::uint64_t file = objects.add_stream(
        cff ? std::string("/Subtype /OpenType") : "/Length1 " + std::to_string(program->size()), *program, true);

    Table head = first_table(face, "head"), post = first_table(face, "post"), os2 = first_table(face, "OS/2");
    float italic = 0;
    // italicAngle is a signed 16.16 number, so the cast to int32 has to come before the float:
    // 0xFFF40000 becomes -12.
    if (post && post->size() >= 8)
        italic = static_cast<float>(static_cast<std::int32_t>(tavrinel_base::load_be32(post->data() + 4))) / 65536.0f;
    // sCapHeight sits at bytes 88 and 89 and exists from OS/2 version 2 on; for older or shorter
    // tables the ascender stands in.
    const bool has_cap_height = os2 && os2->size() >= 90 && tavrinel_base::load_be16(os2->data()) >= 2;
    const float cap_height = has_cap_height ? i16_at(os2, 88) : face.ascender;
    const int weight = std::clamp<int>(face.weight_class, 100, 900);
    // Estimates the stem width from the weight, in integer arithmetic: 400 gives 10 + 6600 / 80 =
    // 92 and 700 gives 175. The clamp above keeps the result between 10 and 230.
    const int stem_v = 10 + (weight * 22 - 2200) / 80;
    // Flag 4 marks the font as symbolic and 68 adds the italic bit, 64. Bytes 36 to 43 of head
    // hold the bounding box as xMin, yMin, xMax, yMax.
    const std::uint64_t descriptor = objects.add(
        "<< /Type /FontDescriptor /FontName " + font_name + " /Flags " + (italic != 0 ? "68" : "4") + " /FontBBox [" +
        scaled(i16_at(head, 36)) + " " + scaled(i16_at(head, 38)) + " " + scaled(i16_at(head, 40)) + " " +
        scaled(i16_at(head, 42)) + "] /ItalicAngle " + object::num(italic) + " /Ascent " + scaled(face.ascender) +
        " /Descent " + scaled(face.descender) + " /CapHeight " + scaled(cap_height) + " /StemV " +
        std::to_string(stem_v) + (cff ? " /FontFile3 " : " /FontFile2 ") + std::to_string(file) + " 0 R >>");

    // With /DW 0 a glyph missing from /W would have no width, so widths must cover the whole used
    // set. The identity CIDToGIDMap is written for TrueType only, where it makes CIDs equal glyph
    // ids.
    const std::uint64_t cid_font = objects.add(
        std::string("<< /Type /Font /Subtype /") + (cff ? "CIDFontType0" : "CIDFontType2") + " /BaseFont " + font_name +
        " /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> /FontDescriptor " +
        std::to_string(descriptor) + " 0 R /DW 0 /W [" + widths(face, used) + "]" +
        (cff ? "" : " /CIDToGIDMap /Identity") + " >>");

    const std::string cmap = to_unicode(entry);
    const std::uint64_t unicode = objects.add_stream("", object::bytes_of(cmap), true);

    objects.set(entry.object, "<< /Type /Font /Subtype /Type0 /BaseFont " + font_name +
                                  " /Encoding /Identity-H /DescendantFonts [" + std::to_string(cid_font) +
                                  " 0 R] /ToUnicode " + std::to_string(unicode) + " 0 R >>");
}

}  // namespace tavrinel_pdf::font
