/*
 * Finds Khmer syllables with a small grammar and rearranges each into visual order. setup_masks
 * stores a category on every glyph, setup_syllables runs the grammar over those categories, and
 * reorder moves glyphs and switches features on per glyph. The last two run as GSUB pauses in the
 * order collect_features adds them, and each step reads what the one before left in the glyph
 * info. decompose and compose serve normalization and share no state with the rest.
 */
#include "tavrinel-shape/shapers/khmer.h"

#include <algorithm>
#include <vector>

#include "tavrinel-shape/map.h"
#include "tavrinel-shape/shapers/indic_categories.h"
#include "tavrinel-shape/shapers/syllabic.h"
#include "tavrinel-shape/unicode.h"
#include "tavrinel-unicode/props.h"

namespace tavrinel_shape::shapers::khmer {

namespace {

using buffer::Buffer;
using namespace indic;
using syllabic::Re;

enum Kind : std::uint8_t { CONSONANT_SYLLABLE = 0, BROKEN_CLUSTER = 1, NON_KHMER_CLUSTER = 2 };

syllabic::Grammar build_grammar() {
    using namespace syllabic;
    Re c = set({Consonant, IndependentVowel, Ra});
    Re j = set({Zwnj, Zwj});
    Re cn = seq({c.clone(), opt(seq({opt(j.clone()), set({Robatic})}))});
    Re xg = star(seq({star(j.clone()), set({XGroup})}));
    Re vowels = seq({opt(set({VowelPre})), xg.clone(), opt(set({VowelBelow})), xg.clone(),
                     opt(seq({opt(j.clone()), set({VowelAbove})})), xg.clone(), opt(set({VowelPost}))});
    // After any number of Halant + consonant pairs, a syllable ends in a bare Halant or in vowels
    // and signs. Every part of the second branch is optional, so tail can also match nothing.
    Re tail = seq({
        opt(set({Robatic})),
        star(seq({set({Halant}), cn.clone()})),
        alt({set({Halant}), seq({xg.clone(), std::move(vowels), xg.clone(), opt(seq({set({Halant}), c.clone()})),
                                 star(set({YGroup}))})}),
    });
    Grammar g;
    g.emplace_back(seq({alt({std::move(cn), set({Placeholder}), set({DottedCircle})}), tail.clone()}),
                   CONSONANT_SYLLABLE);
    g.emplace_back(std::move(tail), BROKEN_CLUSTER);
    g.emplace_back(any(), NON_KHMER_CLUSTER);
    return g;
}

const syllabic::Automaton& grammar() {
    static const syllabic::Automaton g(build_grammar());
    return g;
}

bool is_scalar(std::uint32_t u) {
    return u < 0x110000 && !(u >= 0xD800 && u <= 0xDFFF);
}

// Moves glyph `from` to position `to` (< from), shifting the ones between up.
void move_back(Buffer& b, std::size_t to, std::size_t from, std::size_t count) {
    std::rotate(b.info.begin() + to, b.info.begin() + from, b.info.begin() + from + count);
}

// One forward pass that moves glyphs back to start. Consonant Halant Ra VowelPre first becomes
// Halant Ra Consonant VowelPre, then VowelPre Halant Ra Consonant.
void reorder_syllable(const plan::Plan& plan, Buffer& b, std::size_t start, std::size_t end) {
    std::uint32_t following = plan.mask(tag("blwf")) | plan.mask(tag("abvf")) | plan.mask(tag("pstf"));
    // Has to precede the moves, while the leading glyph is still at start: it alone goes without
    // these masks, and the others carry theirs along when moved.
    for (std::size_t i = start + 1; i < end; ++i) b.info[i].mask |= following;
    std::uint32_t pref = plan.mask(tag("pref")), cfar = plan.mask(tag("cfar"));
    unsigned coengs = 0;
    for (std::size_t i = start + 1; i < end; ++i) {
        // Pairs without Ra are counted, and after three of them a later Halant + Ra stays where it
        // is. A moved pair sets the count to 2, which leaves room for one more pair without Ra.
        if (b.info[i].shaper_category == Halant && i + 1 < end && coengs <= 2) {
            if (b.info[i + 1].shaper_category != Ra) {
                ++coengs;
                continue;
            }
            b.info[i].mask |= pref;
            b.info[i + 1].mask |= pref;
            // Merged before the move, over every glyph the pair crosses, so that the whole stretch
            // shares one cluster.
            b.merge_clusters(start, i + 2);
            move_back(b, start, i, 2);
            if (cfar)
                for (std::size_t k = i + 2; k < end; ++k) b.info[k].mask |= cfar;
            coengs = 2;
        } else if (b.info[i].shaper_category == VowelPre) {
            b.merge_clusters(start, i + 1);
            move_back(b, start, i, 1);
        }
    }
}

}  // namespace

void collect_features(plan::Planner& p) {
    auto& m = p.map;
    m.add_gsub_pause(setup_syllables);
    m.add_gsub_pause(reorder);
    m.enable_feature(tag("locl"), map::F_PER_SYLLABLE);
    m.enable_feature(tag("ccmp"), map::F_PER_SYLLABLE);
    // Added without F_GLOBAL: they act only where reorder_syllable has set their mask.
    for (const char* t : {"pref", "blwf", "abvf", "pstf", "cfar"})
        m.add_feature(tag(t), map::F_PER_SYLLABLE | map::F_MANUAL_ZWJ | map::F_MANUAL_ZWNJ, 1);
    // Syllable marks must last through the F_PER_SYLLABLE features above. The features below lack
    // that flag, so they may match across syllables.
    m.add_gsub_pause(syllabic::clear_syllables);
    for (const char* t : {"pres", "abvs", "blws", "psts"})
        m.enable_feature(tag(t), map::F_MANUAL_ZWNJ | map::F_MANUAL_ZWJ);
}

void override_features(plan::Planner& p) {
    p.map.enable_feature(tag("clig"));
    // Khmer fonts form their ligatures by their own features.
    p.map.add_feature(tag("liga"), map::F_GLOBAL, 0);
}

void setup_masks(const plan::Plan&, const ShapeFace&, Buffer& b) {
    for (std::size_t i = 0; i < b.len; ++i) b.info[i].shaper_category = categories(b.info[i].codepoint).first;
}

void setup_syllables(const plan::Plan&, const ShapeFace&, Buffer& b) {
    std::vector<std::uint8_t> cats(b.len);
    for (std::size_t i = 0; i < b.len; ++i) cats[i] = b.info[i].shaper_category;
    syllabic::record_syllables(b, cats, grammar(), BROKEN_CLUSTER);
}

void reorder(const plan::Plan& plan, const ShapeFace& face, Buffer& b) {
    // Insertion can lengthen the buffer, so it comes before the walk over syllables.
    syllabic::insert_dotted_circles(face, b, BROKEN_CLUSTER, DottedCircle, Repha, false);
    for (std::size_t start = 0; start < b.len;) {
        std::size_t end = syllabic::syllable_end(b, start);
        std::uint8_t k = syllabic::kind(b.info[start]);
        if (k == CONSONANT_SYLLABLE || k == BROKEN_CLUSTER) reorder_syllable(plan, b, start, end);
        start = end;
    }
}

// U+17BE, for example, gives U+17C1 followed by U+17BE itself. Other characters take their Unicode
// decomposition, with 0 as the second part when there is only one.
std::optional<plan::Decomposition> decompose(const plan::Plan&, std::uint32_t u) {
    switch (u) {
        case 0x17BE:
        case 0x17BF:
        case 0x17C0:
        case 0x17C4:
        case 0x17C5:
            // Split vowels: the pre-base part first.
            return plan::Decomposition{0x17C1, u};
        default:
            break;
    }
    if (!is_scalar(u)) return std::nullopt;
    auto d = tavrinel_unicode::props::decompose(static_cast<char32_t>(u));
    if (!d) return std::nullopt;
    return plan::Decomposition{d->first, d->second.value_or(0)};
}

std::optional<std::uint32_t> compose(const plan::Plan&, std::uint32_t a, std::uint32_t b) {
    // A mark in first place never composes. U+17C1 is a mark, so this is what keeps the split
    // vowels apart. The scalar check on a runs first, ahead of the category lookup.
    if (!is_scalar(a) || unicode::is_mark_category(unicode::general_category(a)) || !is_scalar(b)) return std::nullopt;
    auto c = tavrinel_unicode::props::compose(static_cast<char32_t>(a), static_cast<char32_t>(b));
    if (!c) return std::nullopt;
    return *c;
}

}  // namespace tavrinel_shape::shapers::khmer
