/*
 * Shapes scripts through one shared syllable grammar: characters get categories, the categories
 * are cut into syllables, and glyphs are reordered inside each syllable. collect_features fixes
 * the sequence by placing the callbacks as pauses between GSUB features. The state passed between
 * them lives in the glyphs: shaper_category, the syllable byte, the feature masks and the
 * SUBSTITUTED flag. setup_masks must therefore assign categories before setup_syllables runs, and
 * the reordering must finish before the syllable bytes are cleared.
 */
#include "tavrinel-shape/shapers/universal.h"

#include <algorithm>
#include <iterator>
#include <vector>

#include "tavrinel-shape/map.h"
#include "tavrinel-shape/shapers/syllabic.h"
#include "tavrinel-shape/unicode.h"
#include "tavrinel-unicode/universal_tables.h"

namespace tavrinel_shape::shapers::universal {

namespace {

using buffer::Buffer;
using buffer::Info;
using syllabic::Re;

// The value is stored in the low four bits of the syllable byte, so it has to stay below 16.
enum Kind : std::uint8_t {
    VIRAMA_TERMINATED = 1,
    SAKOT_TERMINATED = 2,
    STANDARD = 3,
    NUMBER_JOINER_TERMINATED = 4,
    NUMERAL = 5,
    SYMBOL = 6,
    HIEROGLYPH = 7,
    BROKEN = 8,
    NON_CLUSTER = 9,
};

// The named pieces are cloned where they are used again and moved at their last use.
syllabic::Grammar build_grammar() {
    using namespace syllabic;
    Re h = set({H, IS, Sk, HVM});
    Re cm_run = seq({star(set({CMAbv})), star(set({CMBlw}))});
    // A halant-like glyph followed by B, or a SUB, adds a consonant to the same cluster; each may
    // bring its own run of modifiers.
    Re consonant_modifiers =
        seq({cm_run.clone(), star(seq({alt({seq({h.clone(), set({B})}), set({SUB})}), cm_run.clone()}))});
    Re medial_consonants = seq({opt(set({MPre})), opt(set({MAbv})), opt(set({MBlw})), opt(set({MPst}))});
    Re dependent_vowels =
        alt({seq({star(set({VPre})), star(set({VAbv})), star(set({VBlw})), star(set({VPst}))}), set({H})});
    Re vowel_modifiers =
        seq({opt(set({HVM})), star(set({VMPre})), star(set({VMAbv})), star(set({VMBlw})), star(set({VMPst}))});
    Re final_consonants = seq({star(set({FAbv})), star(set({FBlw})), star(set({FPst}))});
    Re final_modifiers = alt({seq({star(set({FMAbv})), star(set({FMBlw}))}), opt(set({FMPst}))});
    Re start = seq({opt(set({R, CS})), set({B, GB})});
    Re middle = seq({consonant_modifiers.clone(), std::move(medial_consonants), std::move(dependent_vowels),
                     std::move(vowel_modifiers), star(seq({set({Sk}), set({B})}))});
    // Every part can be empty, so a lone B already forms a STANDARD syllable.
    Re complex_tail = seq({middle.clone(), std::move(final_consonants), std::move(final_modifiers)});
    Re hn_n = seq({set({HN}), set({N})});
    // Must end in HN. For N HN N this tail reaches only the second glyph, so NUMERAL wins with the
    // longer match.
    Re number_joiner_tail = seq({star(hn_n.clone()), set({HN})});
    Re numeral_tail = plus(hn_n.clone());
    Re symbol_tail = alt({seq({plus(set({SMAbv})), star(set({SMBlw}))}), plus(set({SMBlw}))});
    Re virama_tail = seq({consonant_modifiers.clone(), set({IS, RK})});
    Re sakot_tail = seq({middle.clone(), set({Sk})});
    Re tail = alt({complex_tail.clone(), sakot_tail.clone(), std::move(symbol_tail), virama_tail.clone()});
    Re zwnj = opt(set({ZWNJ}));
    Re glyph = seq({set({G}), opt(set({HR})), opt(set({HM})), star(set({SE}))});

    // Length decides first and order second. A lone GB fits both STANDARD and SYMBOL, and goes to
    // STANDARD because that rule is added earlier.
    Grammar g;
    g.emplace_back(seq({start.clone(), std::move(virama_tail), zwnj.clone()}), VIRAMA_TERMINATED);
    g.emplace_back(seq({start.clone(), std::move(sakot_tail), zwnj.clone()}), SAKOT_TERMINATED);
    g.emplace_back(seq({start.clone(), std::move(complex_tail), zwnj.clone()}), STANDARD);
    g.emplace_back(seq({set({N}), number_joiner_tail.clone(), zwnj.clone()}), NUMBER_JOINER_TERMINATED);
    g.emplace_back(seq({set({N}), opt(numeral_tail.clone()), zwnj.clone()}), NUMERAL);
    g.emplace_back(seq({set({O, GB, SB}), opt(tail.clone()), zwnj.clone()}), SYMBOL);
    g.emplace_back(
        seq({star(set({SB})), glyph.clone(), star(seq({set({J}), star(set({SB})), opt(glyph.clone())})), zwnj.clone()}),
        HIEROGLYPH);
    // BROKEN also matches a lone FMPst through its optional final modifier. Standing ahead of it,
    // this rule wins the tie, so the glyph gets no dotted circle.
    g.emplace_back(set({FMPst}), NON_CLUSTER);
    // A tail that lacks its base. As the tail may be empty, a lone R is broken too.
    g.emplace_back(seq({opt(set({R})), alt({std::move(tail), std::move(number_joiner_tail), std::move(numeral_tail)}),
                        std::move(zwnj)}),
                   BROKEN);
    // Takes a single glyph, so it wins only where no other rule matches anything.
    g.emplace_back(any(), NON_CLUSTER);
    return g;
}

// Compiled on the first call and shared afterwards; C++ makes the initialisation of a local static
// thread-safe.
const syllabic::Automaton& grammar() {
    static const syllabic::Automaton g(build_grammar());
    return g;
}

// A plan with no data, or with another shaper's data, yields a default Data, so callers need no
// null test.
const Data& data(const plan::Plan& plan) {
    static const Data none;
    const Data* d = dynamic_cast<const Data*>(plan.data.get());
    return d ? *d : none;
}

constexpr Tag JOINING_SCRIPTS[] = {
    tag("Adlm"), tag("Arab"), tag("Chrs"), tag("Mand"), tag("Mani"), tag("Mong"), tag("Nkoo"),
    tag("Ougr"), tag("Phag"), tag("Phlp"), tag("Rohg"), tag("Sogd"), tag("Syrc"),
};

// A halant that was absorbed into a ligature no longer counts, so it neither stops a repha nor
// limits how far a pre-base vowel moves.
bool is_halant(const Info& g) {
    return (g.shaper_category == H || g.shaper_category == HVM || g.shaper_category == IS) &&
           !(g.glyph_props & buffer::LIGATED);
}

bool is_post_base(const Info& g) {
    switch (g.shaper_category) {
        case VPre:
        case VMPre:
        case FAbv:
        case FBlw:
        case FPst:
        case MAbv:
        case MBlw:
        case MPst:
        case MPre:
        case VAbv:
        case VBlw:
        case VPst:
        case VMAbv:
        case VMBlw:
        case VMPst:
        case FMAbv:
        case FMBlw:
        case FMPst:
            return true;
        default:
            return is_halant(g);
    }
}

void rphf_masks(const Data& d, Buffer& b) {
    if (!d.rphf_mask) return;
    for (std::size_t start = 0; start < b.len;) {
        std::size_t end = syllabic::syllable_end(b, start);
        // An R at the front needs the mask on itself alone; otherwise up to three leading glyphs
        // get it, and a syllable of two gets min(3, 2) = 2.
        std::size_t limit = b.info[start].shaper_category == R ? 1 : std::min<std::size_t>(3, end - start);
        for (std::size_t i = start; i < start + limit; ++i) b.info[i].mask |= d.rphf_mask;
        start = end;
    }
}

// Treats syllables like joining letters, revising the previous one when a joining one follows.
// Three in a row go ISOL, then INIT FINA, then INIT MEDI FINA.
void topographical_masks(const plan::Plan& plan, Buffer& b) {
    enum Form { INIT, ISOL, MEDI, FINA, NONE };
    std::uint32_t masks[4] = {plan.one_mask(tag("init")), plan.one_mask(tag("isol")), plan.one_mask(tag("medi")),
                              plan.one_mask(tag("fina"))};
    std::uint32_t all = 0;
    for (auto& m : masks) {
        // A form whose mask is just the global mask has no bit of its own. Left in `all`, it would
        // make the updates below clear the global bits as well.
        if (m == plan.map.global_mask) m = 0;
        all |= m;
    }
    if (!all) return;
    Form last = NONE;
    std::size_t last_start = 0;
    for (std::size_t start = 0; start < b.len;) {
        std::size_t end = syllabic::syllable_end(b, start);
        std::uint8_t k = syllabic::kind(b.info[start]);
        // These kinds neither take a form nor join, so the next syllable starts again at ISOL.
        if (k == HIEROGLYPH || k == NON_CLUSTER) {
            last = NONE;
        } else {
            bool join = last == FINA || last == ISOL;
            if (join) {
                Form previous = last == FINA ? MEDI : INIT;
                for (std::size_t i = last_start; i < start; ++i)
                    b.info[i].mask = (b.info[i].mask & ~all) | masks[previous];
            }
            last = join ? FINA : ISOL;
            for (std::size_t i = start; i < end; ++i) b.info[i].mask = (b.info[i].mask & ~all) | masks[last];
        }
        last_start = start;
        start = end;
    }
}

void reorder_syllable(Buffer& b, std::size_t start, std::size_t end) {
    auto& info = b.info;
    // The repha moves right to just before the first post-base glyph, or to the end if there is
    // none: R B VPst becomes B R VPst. Halants count as post-base.
    if (info[start].shaper_category == R && end - start > 1) {
        for (std::size_t i = start + 1; i < end; ++i) {
            bool post_base = is_post_base(info[i]);
            if (!post_base && i != end - 1) continue;
            std::size_t target = post_base ? i - 1 : i;
            b.merge_clusters(start, target + 1);
            std::rotate(info.begin() + start, info.begin() + start + 1, info.begin() + target + 1);
            break;
        }
    }
    // j is the slot after the latest halant, where pre-base vowels go: in B H B VPre, j is 2 and
    // the result is B H VPre B.
    std::size_t j = start;
    for (std::size_t i = start; i < end; ++i) {
        if (is_halant(info[i])) {
            j = i + 1;
        } else if ((info[i].shaper_category == VPre || info[i].shaper_category == VMPre) && info[i].lig_comp() == 0 &&
                   j < i) {
            // Only the first part of a multiple substitution moves.
            b.merge_clusters(j, i + 1);
            std::rotate(info.begin() + j, info.begin() + i, info.begin() + i + 1);
        }
    }
}

}  // namespace

Category category(std::uint32_t u) {
    using tavrinel_unicode::universal_tables::UNIVERSAL_CATEGORY;
    const auto* end = UNIVERSAL_CATEGORY + tavrinel_unicode::universal_tables::UNIVERSAL_CATEGORY_COUNT;
    // Finds the first range whose last value is not below u, which relies on the table being
    // sorted. If u is also below that range's first value, it falls in a gap and gets O.
    const auto* row = std::lower_bound(UNIVERSAL_CATEGORY, end, u,
                                       [](const tavrinel_unicode::Range& r, std::uint32_t cp) { return r.last < cp; });
    if (row == end || u < row->first) return O;
    return static_cast<Category>(row->value);
}

// Each pause callback sees the result of the features added before it, so the order of these calls
// is the shaping algorithm itself.
void collect_features(plan::Planner& p) {
    auto& m = p.map;
    constexpr std::uint32_t basic = map::F_MANUAL_ZWJ | map::F_PER_SYLLABLE;
    m.add_gsub_pause(setup_syllables);
    for (const char* t : {"locl", "ccmp", "nukt"}) m.enable_feature(tag(t), map::F_PER_SYLLABLE);
    m.enable_feature(tag("akhn"), basic);
    // Clearing right before rphf makes a SUBSTITUTED flag in record_rphf mean that rphf replaced
    // the glyph. The second clear does the same for pref.
    m.add_gsub_pause(clear_substitution_flags);
    m.add_feature(tag("rphf"), basic, 1);
    m.add_gsub_pause(record_rphf);
    m.add_gsub_pause(clear_substitution_flags);
    m.enable_feature(tag("pref"), basic);
    m.add_gsub_pause(record_pref);
    for (const char* t : {"rkrf", "abvf", "blwf", "half", "pstf", "vatu", "cjct"}) m.enable_feature(tag(t), basic);
    m.add_gsub_pause(reorder);
    // Has to follow reorder, which still walks syllables; the features added from here on are not
    // confined to them.
    m.add_gsub_pause(syllabic::clear_syllables);
    for (const char* t : {"isol", "init", "medi", "fina"}) m.add_feature(tag(t), 0, 1);
    m.add_gsub_pause();
    for (const char* t : {"abvs", "blws", "haln", "pres", "psts"}) m.enable_feature(tag(t), map::F_MANUAL_ZWJ);
}

std::unique_ptr<const plan::ShaperData> create_data(const plan::Plan& plan) {
    auto d = std::make_unique<Data>();
    if (plan.script &&
        std::find(std::begin(JOINING_SCRIPTS), std::end(JOINING_SCRIPTS), *plan.script) != std::end(JOINING_SCRIPTS)) {
        arabic::ActionMasks masks{};
        const char* const tags[7] = {"isol", "fina", "fin2", "fin3", "medi", "med2", "init"};
        // The position in `tags` is the index into the masks, so the order must match what the
        // Arabic code expects.
        for (std::size_t k = 0; k < 7; ++k) masks[k] = plan.one_mask(tag(tags[k]));
        d->joining = masks;
    }
    d->rphf_mask = plan.one_mask(tag("rphf"));
    return d;
}

void setup_masks(const plan::Plan& plan, const ShapeFace&, Buffer& b) {
    const Data& d = data(plan);
    if (d.joining) arabic::setup_masks_inner(*d.joining, plan.script, b);
    // Reads codepoint as a character, so it has to run before glyph ids replace the characters.
    for (std::size_t i = 0; i < b.len; ++i) b.info[i].shaper_category = category(b.info[i].codepoint);
}

void setup_syllables(const plan::Plan& plan, const ShapeFace&, Buffer& b) {
    // CGJ-like characters, and a ZWNJ before a mark, are invisible to the grammar.
    std::vector<std::uint8_t> cats;
    // Maps each entry of `cats` to its buffer index. For B, CGJ, VPst it holds 0 and 2; the two
    // entries form one syllable, and the CGJ between them receives its byte too.
    std::vector<std::size_t> from;
    for (std::size_t i = 0; i < b.len; ++i) {
        std::uint8_t c = b.info[i].shaper_category;
        if (c == CGJ) continue;
        if (c == ZWNJ) {
            // Looks past CGJ for the next visible glyph. Kept in, a ZWNJ ahead of a mark would end
            // the syllable there and part the mark from its base.
            std::size_t k = i + 1;
            while (k < b.len && b.info[k].shaper_category == CGJ) ++k;
            if (k < b.len && unicode::is_mark_category(b.info[k].category())) continue;
        }
        cats.push_back(c);
        from.push_back(i);
    }
    syllabic::record_syllables(b, cats, grammar(), BROKEN, from);
    const Data& d = data(plan);
    // Both mask passes step by syllable bytes, so they come after recording. Scripts with joining
    // data got their positional masks in setup_masks, hence the test.
    rphf_masks(d, b);
    if (!d.joining) topographical_masks(plan, b);
}

void clear_substitution_flags(const plan::Plan&, const ShapeFace&, Buffer& b) {
    for (std::size_t i = 0; i < b.len; ++i) b.info[i].glyph_props &= static_cast<std::uint16_t>(~buffer::SUBSTITUTED);
}

void record_rphf(const plan::Plan& plan, const ShapeFace&, Buffer& b) {
    std::uint32_t mask = data(plan).rphf_mask;
    if (!mask) return;
    for (std::size_t start = 0; start < b.len;) {
        std::size_t end = syllabic::syllable_end(b, start);
        // Stops at the first glyph without the rphf mask, so only the leading candidates are
        // examined. The one that was replaced becomes R, which reorder_syllable looks for at the
        // start.
        for (std::size_t i = start; i < end && (b.info[i].mask & mask); ++i)
            if (b.info[i].glyph_props & buffer::SUBSTITUTED) {
                b.info[i].shaper_category = R;
                break;
            }
        start = end;
    }
}

void record_pref(const plan::Plan&, const ShapeFace&, Buffer& b) {
    for (std::size_t start = 0; start < b.len;) {
        std::size_t end = syllabic::syllable_end(b, start);
        for (std::size_t i = start; i < end; ++i)
            if (b.info[i].glyph_props & buffer::SUBSTITUTED) {
                // Relabelled as a pre-base vowel, so reorder_syllable moves the glyph forward
                // along with the real ones.
                b.info[i].shaper_category = VPre;
                break;
            }
        start = end;
    }
}

void reorder(const plan::Plan&, const ShapeFace& face, Buffer& b) {
    // Comes first so that the circle, given category B, serves as the missing base. A broken R
    // VPst becomes R circle VPst here, and reordering then makes it circle R VPst.
    syllabic::insert_dotted_circles(face, b, BROKEN, B, R, false);
    for (std::size_t start = 0; start < b.len;) {
        std::size_t end = syllabic::syllable_end(b, start);
        std::uint8_t k = syllabic::kind(b.info[start]);
        if (k == VIRAMA_TERMINATED || k == SAKOT_TERMINATED || k == STANDARD || k == BROKEN)
            reorder_syllable(b, start, end);
        start = end;
    }
}

}  // namespace tavrinel_shape::shapers::universal
