/*
 * Runs the hb-shape command on one segment of a text and turns its JSON into ShapedGlyph values
 * that tests can compare with the layout's own. A Request, usually built by request(), names the
 * segment by byte offsets; hb_shape() cuts the surrounding context with context_start() and
 * context_end(), builds the command line and reads the pipe to its end before parsing. The command
 * must be on the PATH, which have_hb_shape() checks.
 */
#pragma once
// hb-shape's answer for a segment, with the features and context the
// layout's segment shaping uses, scaled to EMU as the layout scales.
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tavrinel-layout/shape.h"
#include "testing/font_bundle.h"

namespace layout_test {

using tavrinel_core::units::Length;
using tavrinel_layout::font::FontId;
using tavrinel_layout::shape::ShapedGlyph;
namespace font = tavrinel_layout::font;

inline bool have_hb_shape() {
    return std::system("hb-shape --version > /dev/null 2>&1") == 0;
}

// Steps back up to five code points, skipping UTF-8 continuation bytes so the cut never splits a
// character. In "aéb", one step from offset 3 lands on 2, inside é, and moves on to 1.
inline std::size_t context_start(std::string_view text, std::size_t at) {
    for (int n = 0; n < 5 && at > 0; ++n) {
        --at;
        while (at > 0 && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) --at;
    }
    return at;
}

inline std::size_t context_end(std::string_view text, std::size_t at) {
    for (int n = 0; n < 5 && at < text.size(); ++n) {
        ++at;
        while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) ++at;
    }
    return at;
}

// start and end are byte offsets into text, end exclusive. font indexes both the bundled file
// names and the store's faces, so the two must share one order.
struct Request {
    FontId font;
    std::string text;
    std::size_t start, end;
    const char* script;
    std::optional<std::string> lang;
    bool rtl, kern;
};

// hb-shape's answer in font units, scaled and rounded as the layout scales.
inline std::vector<ShapedGlyph> hb_shape(const Request& r, Length size) {
    const std::string_view t = r.text;
    const std::size_t before = context_start(t, r.start), after = context_end(t, r.end);
    // Glyphs must print as numbers for the %ld parse below, and clusters must count bytes, since
    // r.start is added to them to give offsets in the whole text.
    std::string cmd = "hb-shape --no-glyph-names --utf8-clusters --output-format=json --features=kern=";
    cmd += r.kern ? "1" : "0";
    cmd += ",liga=0,clig=0 --script=" + std::string(r.script) + " --direction=" + (r.rtl ? "rtl" : "ltr");
    if (r.lang) cmd += " --language=" + *r.lang;
    cmd += " --text-before='" + std::string(t.substr(before, r.start - before)) + "'";
    cmd += " --text-after='" + std::string(t.substr(r.end, after - r.end)) + "'";
    cmd += " " TAVRINEL_FONTS_BUILD_DIR "/" + std::string(font::BUNDLE_FONTS[r.font]);
    cmd += " '" + std::string(t.substr(r.start, r.end - r.start)) + "' 2>/dev/null";
    FILE* pipe = ::popen(cmd.c_str(), "r");
    std::string out;
    char buf[4096];
    while (std::size_t n = std::fread(buf, 1, sizeof buf, pipe)) out.append(buf, n);
    ::pclose(pipe);
    const auto upem = store().faces[r.font].units_per_em;
    std::vector<ShapedGlyph> glyphs;
    for (std::size_t at = out.find("{\"g\":"); at != std::string::npos; at = out.find("{\"g\":", at + 1)) {
        long g, cl, dx, dy, ax;
        if (std::sscanf(out.c_str() + at, "{\"g\":%ld,\"cl\":%ld,\"dx\":%ld,\"dy\":%ld,\"ax\":%ld", &g, &cl, &dx, &dy,
                        &ax) != 5)
            break;
        // With 2048 units per em and a size of 152400, an advance of 1024 becomes 76200.
        auto units = [&](long v) { return size.mul_div(v, upem); };
        glyphs.push_back({r.start + static_cast<std::size_t>(cl), units(ax), units(dx), units(dy), r.font,
                          static_cast<std::uint16_t>(g)});
    }
    return glyphs;
}

inline Request request(FontId font, std::string text, std::string_view segment, const char* script,
                       std::optional<std::string> lang, bool rtl, bool kern) {
    // Takes the first occurrence, and must run before text is moved from.
    const std::size_t at = text.find(segment);
    return {font, std::move(text), at, at + segment.size(), script, std::move(lang), rtl, kern};
}

}  // namespace layout_test
