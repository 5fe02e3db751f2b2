/*
 * Builds one constant Shaper record per script family and picks among them. Each record combines
 * the normalization, mark and positioning settings with the hooks of its shaper, and hooks that
 * are not assigned keep the Shaper defaults. Syllable and reordering steps do not appear here for
 * Khmer and Myanmar, because their collect_features installs them as GSUB pauses. choose looks at
 * the script first, then at the GSUB script tag, and returns a reference to one of these shared
 * records.
 */
#include "tavrinel-shape/shapers/records.h"

#include <algorithm>

#include "tavrinel-shape/shapers/arabic.h"
#include "tavrinel-shape/shapers/hangul.h"
#include "tavrinel-shape/shapers/hebrew.h"
#include "tavrinel-shape/shapers/indic.h"
#include "tavrinel-shape/shapers/khmer.h"
#include "tavrinel-shape/shapers/myanmar.h"
#include "tavrinel-shape/shapers/thai.h"
#include "tavrinel-shape/shapers/universal.h"

namespace tavrinel_shape::shapers {

namespace {

using plan::NormalizationMode;
using plan::Shaper;
using plan::ZeroWidthMarks;

// Sets the four plain settings only; the lambdas below add hooks to the returned copy before it
// becomes const.
constexpr Shaper record(NormalizationMode n, ZeroWidthMarks z, std::optional<Tag> gpos_tag, bool fallback_position) {
    Shaper s;
    s.normalization = n;
    s.zero_width_marks = z;
    s.gpos_tag = gpos_tag;
    s.fallback_position = fallback_position;
    return s;
}

constexpr auto Auto = NormalizationMode::Auto;
constexpr auto NoNormalization = NormalizationMode::None;
constexpr auto ComposedNoShortCircuit = NormalizationMode::ComposedDiacriticsNoShortCircuit;
constexpr auto Late = ZeroWidthMarks::ByGdefLate;
constexpr auto Early = ZeroWidthMarks::ByGdefEarly;
constexpr auto NoZeroing = ZeroWidthMarks::None;

// Scripts the universal shaper handles when the font has a table for them.
constexpr Tag UNIVERSAL_SCRIPTS[] = {
    tag("Tibt"), tag("Mong"), tag("Sinh"), tag("Buhd"), tag("Hano"), tag("Tglg"), tag("Tagb"), tag("Limb"), tag("Tale"),
    tag("Bugi"), tag("Khar"), tag("Sylo"), tag("Tfng"), tag("Bali"), tag("Nkoo"), tag("Phag"), tag("Cham"), tag("Kali"),
    tag("Lepc"), tag("Rjng"), tag("Saur"), tag("Sund"), tag("Egyp"), tag("Java"), tag("Kthi"), tag("Mtei"), tag("Lana"),
    tag("Tavt"), tag("Batk"), tag("Brah"), tag("Mand"), tag("Cakm"), tag("Plrd"), tag("Shrd"), tag("Takr"), tag("Dupl"),
    tag("Gran"), tag("Khoj"), tag("Sind"), tag("Mahj"), tag("Mani"), tag("Modi"), tag("Hmng"), tag("Phlp"), tag("Sidd"),
    tag("Tirh"), tag("Ahom"), tag("Mult"), tag("Adlm"), tag("Bhks"), tag("Marc"), tag("Newa"), tag("Gonm"), tag("Soyo"),
    tag("Zanb"), tag("Dogr"), tag("Gong"), tag("Rohg"), tag("Maka"), tag("Medf"), tag("Sogo"), tag("Sogd"), tag("Elym"),
    tag("Nand"), tag("Hmnp"), tag("Wcho"), tag("Chrs"), tag("Diak"), tag("Kits"), tag("Yezi"), tag("Cpmn"), tag("Ougr"),
    tag("Tnsa"), tag("Toto"), tag("Vith"), tag("Kawi"), tag("Nagm"), tag("Gara"), tag("Gukh"), tag("Krai"), tag("Onao"),
    tag("Sunu"), tag("Todr"), tag("Tutg"), tag("Berf"), tag("Sidt"), tag("Tayo"), tag("Tols"),
};
// Has to be changed together with the table, so an entry lost or added by accident stops the
// build.
static_assert(std::size(UNIVERSAL_SCRIPTS) == 88);

constexpr Tag INDIC_SCRIPTS[] = {
    tag("Beng"), tag("Deva"), tag("Gujr"), tag("Guru"), tag("Knda"), tag("Mlym"), tag("Orya"), tag("Taml"), tag("Telu"),
};

bool one_of(Tag t, std::initializer_list<Tag> tags) {
    return std::find(tags.begin(), tags.end(), t) != tags.end();
}

}  // namespace

const Shaper DEFAULT_SHAPER = record(Auto, Late, std::nullopt, true);
const Shaper ARABIC_SHAPER = [] {
    Shaper s = record(Auto, Late, std::nullopt, true);
    s.collect_features = arabic::collect_features;
    s.create_data = arabic::create_data;
    s.postprocess_glyphs = arabic::postprocess_glyphs;
    s.setup_masks = arabic::setup_masks;
    s.reorder_marks = arabic::reorder_marks;
    return s;
}();
const Shaper HANGUL_SHAPER = [] {
    Shaper s = record(NoNormalization, NoZeroing, std::nullopt, true);
    s.collect_features = hangul::collect_features;
    s.override_features = hangul::override_features;
    s.preprocess_text = hangul::preprocess_text;
    s.setup_masks = hangul::setup_masks;
    return s;
}();
const Shaper HEBREW_SHAPER = [] {
    Shaper s = record(Auto, Late, tag("hebr"), true);
    s.compose = hebrew::compose;
    s.reorder_marks = hebrew::reorder_marks;
    return s;
}();
// Carries setup_masks but neither setup_syllables nor the two reordering functions: those are not
// fields assigned on the record.
const Shaper INDIC_SHAPER = [] {
    Shaper s = record(ComposedNoShortCircuit, NoZeroing, std::nullopt, false);
    s.collect_features = indic::collect_features;
    s.override_features = indic::override_features;
    s.create_data = indic::create_data;
    s.preprocess_text = indic::preprocess_text;
    s.decompose = indic::decompose;
    s.compose = indic::compose;
    s.setup_masks = indic::setup_masks;
    return s;
}();
const Shaper KHMER_SHAPER = [] {
    Shaper s = record(ComposedNoShortCircuit, NoZeroing, std::nullopt, false);
    s.collect_features = khmer::collect_features;
    s.override_features = khmer::override_features;
    s.decompose = khmer::decompose;
    s.compose = khmer::compose;
    s.setup_masks = khmer::setup_masks;
    return s;
}();
const Shaper MYANMAR_SHAPER = [] {
    Shaper s = record(ComposedNoShortCircuit, Early, std::nullopt, false);
    s.collect_features = myanmar::collect_features;
    s.setup_masks = myanmar::setup_masks;
    return s;
}();
// Has no hooks at all, and differs from DEFAULT_SHAPER in doing no normalization, no zeroing of
// marks and no fallback positioning.
const Shaper ZAWGYI_SHAPER = record(NoNormalization, NoZeroing, std::nullopt, false);
const Shaper THAI_SHAPER = [] {
    Shaper s = record(Auto, Late, std::nullopt, false);
    s.preprocess_text = thai::preprocess_text;
    return s;
}();
// Borrows indic::preprocess_text and khmer::compose, so a change to either also reaches every
// script shaped here. The plan's shaper data comes from universal::create_data, so the borrowed
// hooks cannot count on finding indic::Data in it.
const Shaper UNIVERSAL_SHAPER = [] {
    Shaper s = record(ComposedNoShortCircuit, Early, std::nullopt, false);
    s.collect_features = universal::collect_features;
    s.create_data = universal::create_data;
    s.setup_masks = universal::setup_masks;
    s.preprocess_text = indic::preprocess_text;
    s.compose = khmer::compose;
    return s;
}();

// The order of tests matters little between scripts, since each tag belongs to one branch, but
// inside the Indic branch it decides the result. A missing script, or one that no branch names,
// gets DEFAULT_SHAPER. The result refers to an object with static lifetime, so callers may keep
// the reference.
const Shaper& choose(std::optional<Tag> script, std::optional<Tag> g) {
    if (!script) return DEFAULT_SHAPER;
    Tag s = *script;
    // False when GSUB chose no script tag, so a font without one still gets the script's own
    // shaper rather than the default.
    auto chose = [&](std::initializer_list<Tag> tags) { return g && one_of(*g, tags); };
    if (s == tag("Arab")) return ARABIC_SHAPER;
    // Only DFLT sends Syriac to the default shaper; latn, which does so for Indic and the
    // universal scripts, is not in this test.
    if (s == tag("Syrc")) return chose({tag("DFLT")}) ? DEFAULT_SHAPER : ARABIC_SHAPER;
    if (s == tag("Thai") || s == tag("Laoo")) return THAI_SHAPER;
    if (s == tag("Hang")) return HANGUL_SHAPER;
    if (s == tag("Hebr")) return HEBREW_SHAPER;
    if (s == tag("Khmr")) return KHMER_SHAPER;
    if (s == tag("Qaag")) return ZAWGYI_SHAPER;
    if (std::find(std::begin(INDIC_SCRIPTS), std::end(INDIC_SCRIPTS), s) != std::end(INDIC_SCRIPTS)) {
        if (chose({tag("DFLT"), tag("latn")})) return DEFAULT_SHAPER;
        // A tag keeps its last character in the low byte, so this accepts tags such as dev3, which
        // go to the universal shaper. dev2 and deva fall through to INDIC_SHAPER, as does a
        // missing tag.
        if (g && (*g & 0xFF) == '3') return UNIVERSAL_SHAPER;
        return INDIC_SHAPER;
    }
    // The old mymr tag counts as a reason for the default shaper here, next to DFLT and latn. A
    // font that offers mym2 gets MYANMAR_SHAPER.
    if (s == tag("Mymr")) return chose({tag("DFLT"), tag("latn"), tag("mymr")}) ? DEFAULT_SHAPER : MYANMAR_SHAPER;
    // Scripts in the table also go to the universal shaper when g is empty; it takes an explicit
    // DFLT or latn to fall back to the default.
    if (std::find(std::begin(UNIVERSAL_SCRIPTS), std::end(UNIVERSAL_SCRIPTS), s) != std::end(UNIVERSAL_SCRIPTS))
        return chose({tag("DFLT"), tag("latn")}) ? DEFAULT_SHAPER : UNIVERSAL_SHAPER;
    return DEFAULT_SHAPER;
}

}  // namespace tavrinel_shape::shapers
