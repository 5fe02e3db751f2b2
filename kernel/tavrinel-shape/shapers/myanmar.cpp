/*
 * Splits Myanmar text into syllables and sorts each one into visual order. setup_masks gives every
 * glyph a category, setup_syllables matches the grammar against those, and reorder turns
 * categories into positions, sorts by them and then flips the left vowels. Those three steps of
 * reorder depend on each other: the sort needs the positions, and the flip needs the sort to have
 * brought the left vowels together. collect_features fixes when the pauses run among the features.
 */
#include "tavrinel-shape/shapers/myanmar.h"

#include <algorithm>
#include <vector>

#include "tavrinel-shape/map.h"
#include "tavrinel-shape/shapers/indic_categories.h"
#include "tavrinel-shape/shapers/syllabic.h"

namespace tavrinel_shape::shapers::myanmar {

namespace {

using buffer::Buffer;
using namespace indic;
using syllabic::Re;

enum Kind : std::uint8_t { CONSONANT_SYLLABLE = 0, BROKEN_CLUSTER = 2, NON_MYANMAR_CLUSTER = 3 };

syllabic::Grammar build_grammar() {
    using namespace syllabic;
    Re j = set({Zwnj, Zwj});
    Re sm = set({SyllableModifier, PostModifier});
    Re kinzi = seq({set({Ra}), set({Asat}), set({Halant})});
    Re c = set({Consonant, Ra});
    Re medial_group = seq({
        opt(set({MedialYa})),
        opt(set({Asat})),
        opt(set({MedialRa})),
        opt(seq({alt({seq({set({MedialWa}), opt(set({MedialHa})), opt(set({MedialLa}))}),
                      seq({set({MedialHa}), opt(set({MedialLa}))}), set({MedialLa})}),
                 opt(set({Asat}))})),
    });
    Re nukta_asat = opt(seq({set({Nukta}), opt(set({Asat}))}));
    Re main_vowel_group = seq({star(seq({set({VowelPre}), opt(set({VariationSelector}))})), star(set({VowelAbove})),
                               star(set({VowelBelow})), star(set({VedicAccent})), nukta_asat.clone()});
    Re post_vowel_group = seq({set({VowelPost}), opt(set({MedialHa})), opt(set({MedialLa})), star(set({Asat})),
                               star(set({VowelAbove})), star(set({VedicAccent})), nukta_asat.clone()});
    Re tone_group =
        alt({sm.clone(), seq({set({Tone}), star(set({VedicAccent})), opt(set({Nukta})), opt(set({Asat}))})});
    Re complex_tail = seq({star(set({Asat})), std::move(medial_group), std::move(main_vowel_group),
                           star(std::move(post_vowel_group)), star(std::move(tone_group)), opt(j.clone())});
    // Both a stacked consonant (Halant + letter, repeatable) and a final bare Halant are allowed
    // here. Everything in complex_tail is optional, so the tail may be empty.
    Re syllable_tail =
        seq({star(seq({set({Halant}), alt({c.clone(), set({IndependentVowel})}), opt(set({VariationSelector}))})),
             alt({set({Halant}), std::move(complex_tail)})});
    Grammar g;
    g.emplace_back(seq({opt(alt({kinzi.clone(), set({ConsonantWithStacker})})),
                        set({Consonant, IndependentVowel, Placeholder, DottedCircle, Ra}),
                        opt(set({VariationSelector})), syllable_tail.clone()}),
                   CONSONANT_SYLLABLE);
    // A lone joiner or PostModifier would also fit the BROKEN_CLUSTER rule below. This entry,
    // placed ahead of it, gives such a character a kind that gets no dotted circle and no
    // reordering.
    g.emplace_back(alt({std::move(j), set({PostModifier})}), NON_MYANMAR_CLUSTER);
    g.emplace_back(seq({opt(std::move(kinzi)), opt(set({VariationSelector})), std::move(syllable_tail)}),
                   BROKEN_CLUSTER);
    g.emplace_back(any(), NON_MYANMAR_CLUSTER);
    return g;
}

const syllabic::Automaton& grammar() {
    static const syllabic::Automaton g(build_grammar());
    return g;
}

// A ligated glyph no longer stands for a single letter, so it cannot be the base, whatever its
// category says.
bool is_consonant(const buffer::Info& g) {
    if (g.glyph_props & buffer::LIGATED) return false;
    switch (g.shaper_category) {
        case Consonant:
        case IndependentVowel:
        case Placeholder:
        case DottedCircle:
        case Ra:
        case ConsonantMedial:
        case ConsonantWithStacker:
            return true;
        default:
            return false;
    }
}

// Gives every glyph of the syllable a position for sort_by_position. With Ra Asat Halant
// Consonant, the first three get AfterMain and the consonant BaseConsonant, so the sort yields
// Consonant Ra Asat Halant. A shorter syllable cannot hold a kinzi, hence the length test before
// the reads.
void assign_positions(Buffer& b, std::size_t start, std::size_t end) {
    bool has_kinzi = end >= start + 3 && b.info[start].shaper_category == Ra &&
                     b.info[start + 1].shaper_category == Asat && b.info[start + 2].shaper_category == Halant;
    std::size_t limit = has_kinzi ? start + 3 : start;
    std::size_t base = limit;
    while (base < end && !is_consonant(b.info[base])) ++base;
    // With no consonant found, the first glyph acts as base. If a kinzi starts the syllable, its
    // first glyph is then overwritten with BaseConsonant and the next two are placed by the loop
    // below.
    if (base == end) base = start;
    if (has_kinzi)
        for (std::size_t i = start; i < limit; ++i) b.info[i].shaper_position = AfterMain;
    for (std::size_t i = limit; i < base; ++i) b.info[i].shaper_position = PreConsonant;
    if (base < end) b.info[base].shaper_position = BaseConsonant;
    Position p = AfterMain;
    for (std::size_t i = base + 1; i < end; ++i) {
        buffer::Info& g = b.info[i];
        switch (g.shaper_category) {
            case MedialRa:
                g.shaper_position = PreConsonant;
                continue;
            case VowelPre:
                g.shaper_position = PreMatra;
                continue;
            case VariationSelector:
                // A selector shares the position of the glyph it follows, so the stable sort keeps
                // the two together. i - 1 is never before base.
                g.shaper_position = b.info[i - 1].shaper_position;
                continue;
            default:
                break;
        }
        // p only moves forward: AfterMain, BelowConsonant, AfterSub. A VedicAccent right after the
        // below vowels gets BeforeSub, which sorts ahead of them: Consonant VowelBelow VedicAccent
        // Tone ends as Consonant VedicAccent VowelBelow Tone. Once p is AfterSub, later glyphs
        // stay in typed order, apart from the categories handled in the switch.
        if (p == AfterMain) {
            if (g.shaper_category == VowelBelow) p = BelowConsonant;
            g.shaper_position = p;
        } else if (p == BelowConsonant) {
            if (g.shaper_category == VedicAccent) {
                g.shaper_position = BeforeSub;
            } else if (g.shaper_category == VowelBelow) {
                g.shaper_position = BelowConsonant;
            } else {
                p = AfterSub;
                g.shaper_position = p;
            }
        } else {
            g.shaper_position = AfterSub;
        }
    }
}

// Stable insertion sort by position, merging the clusters a glyph crosses.
void sort_by_position(Buffer& b, std::size_t start, std::size_t end) {
    // The strict comparison leaves equal positions in typed order, which selectors and repeated
    // signs rely on. The clusters are merged before the rotation, while j to i is still the
    // stretch about to change.
    for (std::size_t i = start + 1; i < end; ++i) {
        std::size_t j = i;
        while (j > start && b.info[j - 1].shaper_position > b.info[i].shaper_position) --j;
        if (j == i) continue;
        b.merge_clusters(j, i + 1);
        std::rotate(b.info.begin() + j, b.info.begin() + i, b.info.begin() + i + 1);
    }
}

// Several left vowels are typed in the reverse of their visual order. For vowel A, selector S,
// vowel B, the full reversal gives B S A, and reversing each group that ends in a vowel gives B A
// S. Without that second step S would follow B. A single PreMatra glyph needs no work.
void flip_left_vowels(Buffer& b, std::size_t start, std::size_t end) {
    std::size_t first = end, last = end;
    for (std::size_t i = start; i < end; ++i)
        if (b.info[i].shaper_position == PreMatra) {
            if (first == end) first = i;
            last = i;
        }
    if (first == end || first >= last) return;
    b.reverse_range(first, last + 1);
    // Back into order behind each vowel: what followed it (a selector) still does.
    std::size_t i = first;
    for (std::size_t j = first; j <= last; ++j)
        if (b.info[j].shaper_category == VowelPre) {
            b.reverse_range(i, j + 1);
            i = j + 1;
        }
}

}  // namespace

// Unlike Khmer, locl and ccmp run before reorder here, so they see typed order and may already
// have formed ligatures by the time is_consonant looks for a base.
void collect_features(plan::Planner& p) {
    auto& m = p.map;
    m.add_gsub_pause(setup_syllables);
    m.enable_feature(tag("locl"), map::F_PER_SYLLABLE);
    m.enable_feature(tag("ccmp"), map::F_PER_SYLLABLE);
    m.add_gsub_pause(reorder);
    // A pause after each feature gives it a stage of its own, so each one works on the finished
    // output of the one before.
    for (const char* t : {"rphf", "pref", "blwf", "pstf"}) {
        m.enable_feature(tag(t), map::F_MANUAL_ZWJ | map::F_PER_SYLLABLE);
        m.add_gsub_pause();
    }
    m.add_gsub_pause(syllabic::clear_syllables);
    for (const char* t : {"pres", "abvs", "blws", "psts"}) m.enable_feature(tag(t), map::F_MANUAL_ZWJ);
}

// Reads codepoint as a Unicode value, so it must run before glyph ids replace it. The category
// stays on the glyph for setup_syllables and reorder.
void setup_masks(const plan::Plan&, const ShapeFace&, Buffer& b) {
    for (std::size_t i = 0; i < b.len; ++i) b.info[i].shaper_category = categories(b.info[i].codepoint).first;
}

void setup_syllables(const plan::Plan&, const ShapeFace&, Buffer& b) {
    std::vector<std::uint8_t> cats(b.len);
    for (std::size_t i = 0; i < b.len; ++i) cats[i] = b.info[i].shaper_category;
    syllabic::record_syllables(b, cats, grammar(), BROKEN_CLUSTER);
}

void reorder(const plan::Plan&, const ShapeFace& face, Buffer& b) {
    syllabic::insert_dotted_circles(face, b, BROKEN_CLUSTER, DottedCircle, std::nullopt, false);
    for (std::size_t start = 0; start < b.len;) {
        std::size_t end = syllabic::syllable_end(b, start);
        std::uint8_t k = syllabic::kind(b.info[start]);
        if (k == CONSONANT_SYLLABLE || k == BROKEN_CLUSTER) {
            assign_positions(b, start, end);
            sort_by_position(b, start, end);
            flip_left_vowels(b, start, end);
        }
        start = end;
    }
}

}  // namespace tavrinel_shape::shapers::myanmar
