/*
 * Builds a shaping plan by choosing script and language in GSUB and GPOS, gathering the features
 * to apply and compiling them into a map. Plan::build() drives it: choose() runs for both tables,
 * the GSUB result helps pick the shaper, and collect_features() fills the planner's map builder.
 * The masks can be read only after compile(), and the switches for GPOS, kerning and mark handling
 * follow from them and from the tables the face has. The planner lasts only for the build; the
 * plan keeps a pointer to the shaper.
 */
#include "tavrinel-shape/plan.h"

#include "tavrinel-font/kern.h"
#include "tavrinel-shape/lang.h"
#include "tavrinel-shape/shape_face.h"
#include "tavrinel-shape/shapers/records.h"

namespace tavrinel_shape::plan {

namespace {

// Binary search of 6-byte (tag, offset) records; the offset of the hit.
std::optional<std::uint16_t> find_record(read::Data t, std::size_t records, std::size_t count, Tag wanted) {
    std::size_t lo = 0, hi = count;
    while (lo < hi) {
        std::size_t mid = (lo + hi) / 2;
        auto tag = t.u32(records + 6 * mid);
        if (!tag) return std::nullopt;
        if (wanted < *tag)
            hi = mid;
        else if (wanted > *tag)
            lo = mid + 1;
        else
            return t.u16(records + 6 * mid + 4);
    }
    return std::nullopt;
}

// Tries the language's own tags in order, then a "dflt" record, then the script's default offset.
// If all are missing or the offset is 0, lang_sys stays unset.
void choose_lang_sys(read::Data t, std::size_t script, std::optional<std::string_view> language, map::TableChoice& c) {
    std::uint16_t count = t.u16(script + 2).value_or(0);
    lang::Tags tags = lang::language_tags(language);
    std::optional<std::uint16_t> found;
    for (Tag l : tags)
        if ((found = find_record(t, script + 4, count, l))) break;
    if (!found) found = find_record(t, script + 4, count, tag("dflt"));
    if (!found) found = t.u16(script);
    if (!found || *found == 0) return;
    std::size_t ls = script + *found;
    c.lang_sys = ls;
    auto required = t.u16(ls + 2);
    std::size_t features = t.u16(6).value_or(0);
    std::uint16_t feature_count = t.u16(features).value_or(0);
    // 0xFFFF is the format's mark for no required feature; an index past the feature list is
    // treated the same.
    if (!required || *required == 0xFFFF || *required >= feature_count) return;
    if (auto tag = t.u32(features + 2 + 6 * std::size_t{*required})) {
        c.required_index = *required;
        c.required_tag = *tag;
    }
}

bool has_kern_subtable(const ShapeFace& face, bool (*test)(const tavrinel_font::kern::Subtable&)) {
    for (const auto& s : tavrinel_font::kern::subtables(face.kern_bytes()))
        if (test(s)) return true;
    return false;
}

// Features added without F_GLOBAL, such as frac, numr, dnom and rtlm, are not switched on for the
// whole text; build() reads their masks back so that they can be set on chosen glyphs.
void collect_features(Planner& p, const std::vector<Feature>& features) {
    using namespace map;
    MapBuilder& m = p.map;
    m.enable_feature(tag("rvrn"));
    // The pause closes the first GSUB stage, so rvrn's lookups run before those of the features
    // added below.
    m.add_gsub_pause();
    if (!p.rtl) {
        m.enable_feature(tag("ltra"));
        m.enable_feature(tag("ltrm"));
    } else {
        m.enable_feature(tag("rtla"));
        m.add_feature(tag("rtlm"), 0, 1);
    }
    m.add_feature(tag("frac"), 0, 1);
    m.add_feature(tag("numr"), 0, 1);
    m.add_feature(tag("dnom"), 0, 1);
    m.enable_feature(tag("rand"), F_RANDOM, 255);
    m.enable_feature(tag("trak"), F_HAS_FALLBACK);
    m.enable_feature(tag("Harf"));
    m.enable_feature(tag("HARF"));
    if (p.shaper->collect_features) p.shaper->collect_features(p);
    m.enable_feature(tag("Buzz"));
    m.enable_feature(tag("BUZZ"));
    for (const char* t : {"abvm", "blwm", "ccmp", "locl"}) m.enable_feature(tag(t));
    m.enable_feature(tag("mark"), F_MANUAL_ZWNJ | F_MANUAL_ZWJ);
    m.enable_feature(tag("mkmk"), F_MANUAL_ZWNJ | F_MANUAL_ZWJ);
    m.enable_feature(tag("rlig"));
    for (const char* t : {"calt", "clig", "curs", "dist"}) m.enable_feature(tag(t));
    m.enable_feature(tag("kern"), F_HAS_FALLBACK);
    m.enable_feature(tag("liga"));
    m.enable_feature(tag("rclt"));
    // A user feature limited to a range is added without F_GLOBAL, and one with tag 0 is ignored.
    for (const Feature& f : features)
        if (f.tag != 0) m.add_feature(f.tag, f.is_global() ? F_GLOBAL : 0, f.value);
    // Comes last so that the shaper's overrides are added after the user's features.
    if (p.shaper->override_features) p.shaper->override_features(p);
}

}  // namespace

map::TableChoice choose(const ShapeFace& face, int table, std::optional<Tag> script,
                        std::optional<std::string_view> language) {
    map::TableChoice c;
    read::Data t = face.table(table);
    auto list = t.u16(4);
    if (!list) return c;
    auto count = t.u16(*list);
    if (!count) return c;
    std::optional<std::uint16_t> offset;
    for (Tag s : lang::script_tags(script))
        if ((offset = find_record(t, *list + 2, *count, s))) {
            c.script = s;
            c.found_script = true;
            break;
        }
    // A default script sets script but leaves found_script false, so a caller can tell a real
    // match from a fallback.
    if (!offset)
        for (Tag s : {tag("DFLT"), tag("dflt"), tag("latn")})
            if ((offset = find_record(t, *list + 2, *count, s))) {
                c.script = s;
                break;
            }
    if (!offset) return c;
    choose_lang_sys(t, *list + *offset, language, c);
    return c;
}

Planner::Planner(const ShapeFace& f, std::optional<Tag> s, bool r, const map::TableChoice (&c)[2], const Shaper& sh)
    : face(f), script(s), rtl(r), choices{c[0], c[1]}, shaper(&sh), map(f, c) {}

Plan Plan::build(const ShapeFace& face, std::optional<Tag> script, bool rtl, std::optional<std::string_view> language,
                 const std::vector<Feature>& features) {
    const map::TableChoice choices[2] = {choose(face, map::GSUB, script, language),
                                         choose(face, map::GPOS, script, language)};
    // Needs the script found in GSUB as well as the requested one, which is why both tables are
    // chosen first.
    const Shaper& shaper = shapers::choose(script, choices[map::GSUB].script);
    Planner planner(face, script, rtl, choices, shaper);
    planner.map.is_simple = !shaper.collect_features && features.empty();
    collect_features(planner, features);

    Plan p;
    // Only the address is kept, so the shaper must outlive the plan.
    p.shaper = &shaper;
    p.rtl = rtl;
    p.script = script;
    planner.map.compile(p.map);

    p.frac_mask = p.map.one_mask(tag("frac"));
    p.numr_mask = p.map.one_mask(tag("numr"));
    p.dnom_mask = p.map.one_mask(tag("dnom"));
    p.rtlm_mask = p.map.one_mask(tag("rtlm"));
    p.kern_mask = p.map.mask(tag("kern"));
    // Fractions need either frac alone or both numr and dnom; one of the last two by itself is not
    // enough.
    p.has_frac = p.frac_mask != 0 || (p.numr_mask != 0 && p.dnom_mask != 0);
    p.requested_kerning = p.kern_mask != 0;
    p.has_gpos_mark = p.map.one_mask(tag("mark")) != 0;
    p.fallback_glyph_classes = !face.has_glyph_classes();

    bool zeroing = shaper.zero_width_marks != ZeroWidthMarks::None;
    // A shaper with a gpos_tag accepts GPOS only if that very script was chosen there. With any
    // other script the plan behaves as if the face had no GPOS.
    bool gpos_usable = face.gpos && (!shaper.gpos_tag || p.map.chosen_script[map::GPOS] == shaper.gpos_tag);
    const map::FeatureMap* kern = p.map.feature(tag("kern"));
    // Kerning comes from one source: a kern feature found in GPOS turns the kern table off.
    if (gpos_usable && kern && kern->index[map::GPOS]) {
        p.apply_gpos = true;
        p.apply_kern = false;
        p.zero_marks = zeroing;
    } else {
        // GPOS can still run here for marks and the like while the kern table supplies the
        // kerning. A format 1 subtable in that table switches off the zeroing of mark widths.
        p.apply_gpos = gpos_usable;
        p.apply_kern = face.kern_offset && shaper.fallback_position;
        p.zero_marks =
            zeroing && !(p.apply_kern && has_kern_subtable(face, [](const auto& s) { return s.format == 1; }));
    }
    // Holds only when nothing else places marks: GPOS is not applied, and no kern subtable in use
    // shifts glyphs across the line.
    p.adjust_mark_positioning_when_zeroing =
        !p.apply_gpos && !(p.apply_kern && has_kern_subtable(face, [](const auto& s) { return s.cross_stream; }));
    p.fallback_mark_positioning = p.adjust_mark_positioning_when_zeroing && shaper.fallback_position;

    p.user_features = features;
    // Runs last because the shaper's hook receives the plan with its map, masks and switches
    // already filled in.
    if (shaper.create_data) p.data = shaper.create_data(p);
    return p;
}

}  // namespace tavrinel_shape::plan
