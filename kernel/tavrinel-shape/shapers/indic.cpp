/*
 * Shapes Indic text one syllable at a time, in steps hung between the GSUB features. setup_masks
 * gives every character a category and a position, setup_syllables cuts the run by a grammar,
 * initial_reordering sorts each syllable around its base, and final_reordering places left matras,
 * reph and pre-base forms once the basic features have run. The steps talk through the category,
 * position, syllable and mask fields of the glyphs, so their order is fixed. What depends on
 * script and font is worked out once in create_data and read back through the plan.
 */
#include "tavrinel-shape/shapers/indic.h"

#include <algorithm>
#include <array>
#include <span>
#include <vector>

#include "tavrinel-shape/map.h"
#include "tavrinel-shape/shape_face.h"
#include "tavrinel-shape/shapers/syllabic.h"
#include "tavrinel-shape/shapers/vowel_constraints.h"
#include "tavrinel-shape/shapers/would_substitute.h"
#include "tavrinel-shape/unicode.h"
#include "tavrinel-unicode/props.h"

namespace tavrinel_shape::shapers::indic {

namespace {

using buffer::Buffer;
using buffer::Info;
using syllabic::Re;

// Stored with each syllable. Symbol and non-Indic clusters skip the initial reordering, and a
// broken cluster is the kind handed to the dotted circle insertion.
enum Kind : std::uint8_t {
    CONSONANT_SYLLABLE,
    VOWEL_SYLLABLE,
    STANDALONE_CLUSTER,
    SYMBOL_CLUSTER,
    BROKEN_CLUSTER,
    NON_INDIC_CLUSTER,
};

// One row per script: tag, virama, where the reph goes, how it is spelled, whether an old-style
// script tag exists, and which side of the base gets blwf. Telugu, for example, forms a reph only
// with an explicit ZWJ and gives blwf to glyphs after the base alone.
constexpr Config CONFIGS[] = {
    {tag("Deva"), 0x094D, BeforePost, RephMode::Implicit, true, BelowForms::PreAndPost},
    {tag("Beng"), 0x09CD, AfterSub, RephMode::Implicit, true, BelowForms::PreAndPost},
    {tag("Guru"), 0x0A4D, BeforeSub, RephMode::Implicit, true, BelowForms::PreAndPost},
    {tag("Gujr"), 0x0ACD, BeforePost, RephMode::Implicit, true, BelowForms::PreAndPost},
    {tag("Orya"), 0x0B4D, AfterMain, RephMode::Implicit, true, BelowForms::PreAndPost},
    {tag("Taml"), 0x0BCD, AfterPost, RephMode::Implicit, true, BelowForms::PreAndPost},
    {tag("Telu"), 0x0C4D, AfterPost, RephMode::Explicit, true, BelowForms::PostOnly},
    {tag("Knda"), 0x0CCD, AfterPost, RephMode::Implicit, true, BelowForms::PostOnly},
    {tag("Mlym"), 0x0D4D, AfterMain, RephMode::LogicalRepha, true, BelowForms::PreAndPost},
};
// Scripts outside the table (the universal shaper borrows this one).
constexpr Config DEFAULT_CONFIG{0, 0, BeforePost, RephMode::Implicit, false, BelowForms::PreAndPost};

// A feature that is not global acts only on glyphs whose mask set_masks or the final reordering
// has set.
struct FeatureEntry {
    const char* tag;
    bool global;
};
// Order matters: collect_features puts a pause after each entry, so a feature sees the finished
// result of those before it.
constexpr FeatureEntry BASIC_FEATURES[] = {
    {"nukt", true},  {"akhn", true},  {"rphf", false}, {"rkrf", true}, {"pref", false}, {"blwf", false},
    {"abvf", false}, {"half", false}, {"pstf", false}, {"vatu", true}, {"cjct", true},
};
constexpr std::uint32_t FEATURE_FLAGS = map::F_PER_SYLLABLE | map::F_MANUAL_ZWNJ | map::F_MANUAL_ZWJ;

// Fragments used in several places are cloned and some are moved at their last use, so a new rule
// that needs a moved fragment must come before that move or clone it earlier.
syllabic::Grammar build_grammar() {
    using namespace syllabic;
    Re c = set({Consonant, Ra});
    Re n = seq({opt(seq({opt(set({Zwnj})), set({RegisterShifter})})), opt(seq({set({Nukta}), opt(set({Nukta}))}))});
    Re z = set({Zwnj, Zwj});
    Re sm = set({SyllableModifier, PostModifier});
    Re reph = alt({seq({set({Ra}), set({Halant})}), set({Repha})});
    Re cn = seq({c.clone(), opt(set({Zwj})), opt(n.clone())});
    Re matra_group = seq({star(z.clone()), alt({set({Matra}), seq({opt(sm.clone()), set({PostMatra})})}),
                          opt(set({Nukta})), opt(set({Halant}))});
    Re syllable_tail =
        seq({opt(seq({opt(z.clone()), sm.clone(), opt(sm.clone()), opt(set({Zwnj}))})), star(set({VedicAccent}))});
    // A ZWJ may follow the halant here but a ZWNJ may not. Consonant, halant, ZWNJ, consonant
    // therefore splits after the ZWNJ, which only the final group accepts.
    Re halant_group = seq({opt(z.clone()), set({Halant}), opt(seq({set({Zwj}), opt(set({Nukta}))}))});
    Re final_halant_group = alt({halant_group.clone(), seq({set({Halant}), set({Zwnj})})});
    Re halant_or_matra_group = alt({std::move(final_halant_group), star(std::move(matra_group))});
    Re complex_tail = seq({star(seq({std::move(halant_group), cn.clone()})), opt(set({ConsonantMedial})),
                           std::move(halant_or_matra_group), syllable_tail.clone()});
    Re leading = opt(set({Repha, ConsonantWithStacker}));

    Grammar g;
    g.emplace_back(seq({leading.clone(), cn.clone(), complex_tail.clone()}), CONSONANT_SYLLABLE);
    g.emplace_back(
        seq({opt(reph.clone()), set({IndependentVowel}), opt(n.clone()), alt({set({Zwj}), complex_tail.clone()})}),
        VOWEL_SYLLABLE);
    g.emplace_back(
        seq({alt({seq({leading.clone(), set({Placeholder})}), seq({opt(reph.clone()), set({DottedCircle})})}),
             opt(n.clone()), complex_tail.clone()}),
        STANDALONE_CLUSTER);
    g.emplace_back(seq({set({Symbol}), opt(set({Nukta})), std::move(syllable_tail)}), SYMBOL_CLUSTER);
    g.emplace_back(set({PostModifier}), NON_INDIC_CLUSTER);
    // Every part is optional: this takes marks that have no base to sit on.
    g.emplace_back(seq({opt(std::move(reph)), opt(std::move(n)), std::move(complex_tail)}), BROKEN_CLUSTER);
    // Catches any glyph the other rules leave over, so the whole run is divided into syllables.
    g.emplace_back(any(), NON_INDIC_CLUSTER);
    return g;
}

// Built on first use and shared by all runs; initialization of a local static is thread-safe.
const syllabic::Automaton& grammar() {
    static const syllabic::Automaton g(build_grammar());
    return g;
}

// Taken once per pause and handed down: the cast is not free.
const Data& data(const plan::Plan& plan) {
    // Returned when the plan has no data or data of another type, so callers get a usable
    // reference without checking.
    static const Data none;
    const Data* d = dynamic_cast<const Data*>(plan.data.get());
    return d ? *d : none;
}

// c must be below 64, or the shift is undefined; is_one_of tests this before it shifts.
constexpr std::uint64_t bit(std::uint8_t c) {
    return std::uint64_t{1} << c;
}
// Everything that can serve as a base, hence also independent vowels, placeholders and the dotted
// circle.
constexpr std::uint64_t CONSONANTS = bit(Consonant) | bit(IndependentVowel) | bit(Placeholder) | bit(DottedCircle) |
                                     bit(Ra) | bit(ConsonantMedial) | bit(ConsonantWithStacker);
constexpr std::uint64_t JOINERS = bit(Zwnj) | bit(Zwj);
constexpr std::uint64_t MATRAS = bit(Matra) | bit(PostMatra);

// Membership tests fail for a ligated glyph: its category no longer says
// what it is.
bool is_one_of(const Info& g, std::uint64_t set) {
    if (g.glyph_props & buffer::LIGATED) return false;
    return g.shaper_category < 64 && (set >> g.shaper_category & 1);
}
bool is_consonant(const Info& g) {
    return is_one_of(g, CONSONANTS);
}
bool is_joiner(const Info& g) {
    return is_one_of(g, JOINERS);
}
bool is_halant(const Info& g) {
    return is_one_of(g, bit(Halant));
}
// True for a ligature that no multiple substitution has split since; used to tell whether a reph
// or pre-base form really came about.
bool ligated_only(const Info& g) {
    return (g.glyph_props & buffer::LIGATED) && !(g.glyph_props & buffer::MULTIPLIED);
}

// Zero stands for no virama: none configured, no cmap, or no glyph in the font. Callers skip their
// virama work on zero.
std::uint32_t virama_glyph(const Data& d, const ShapeFace& face) {
    if (!d.config.virama || !face.has_cmap()) return 0;
    return face.nominal_glyph(d.config.virama).value_or(0);
}

bool would(const plan::Plan& plan, const ShapeFace& face, const Data& d, Tag feature,
           std::initializer_list<std::uint32_t> glyphs) {
    return syllabic::would_substitute(plan, face, feature, std::span(glyphs.begin(), glyphs.size()), d.zero_context);
}

// Answers of the font for glyph pairs, kept for one run: syllables of a run
// start with the same few pairs over and over. Direct-mapped; a collision
// only asks the font again.
class PairAnswers {
  public:
    // ask runs only on a miss, and its answer must depend on a and b alone. The key does not name
    // a feature, so one instance serves one feature only.
    template <class Ask>
    bool get(std::uint32_t a, std::uint32_t b, Ask ask) {
        // The added one keeps the pair of two zeros apart from an empty slot, whose key is 0.
        std::uint64_t key = (std::uint64_t{a} << 32 | b) + 1;
        // The shift by 23 leaves the top nine bits of a 32-bit hash, which is 0 to 511. A larger
        // SLOTS needs a smaller shift as well, or the new slots stay empty.
        Slot& slot = slots_[(a * 0x9E3779B1u ^ b * 0x85EBCA77u) >> 23 & (SLOTS - 1)];
        if (slot.key != key) slot = {key, ask()};
        return slot.answer;
    }

  private:
    // Enough for the distinct syllable starts of a long paragraph.
    static constexpr std::size_t SLOTS = 512;
    struct Slot {
        std::uint64_t key = 0;
        bool answer = false;
    };
    std::array<Slot, SLOTS> slots_{};
};

// Takes one glyph out and puts it in at index to, shifting those between by one: 0 to 2 turns A B
// C into B C A. Clusters are not merged here; a caller that needs it does so itself.
void move(Buffer& b, std::size_t from, std::size_t to) {
    if (from < to)
        std::rotate(b.info.begin() + from, b.info.begin() + from + 1, b.info.begin() + to + 1);
    else if (to < from)
        std::rotate(b.info.begin() + to, b.info.begin() + from, b.info.begin() + from + 1);
}

// Refines the position taken from the character by asking what the font does with it next to a
// virama. Only glyphs still marked BaseConsonant are touched; find_base depends on the result.
void consonant_positions(const plan::Plan& plan, const ShapeFace& face, Buffer& b) {
    const Data& d = data(plan);
    std::uint32_t v = virama_glyph(d, face);
    // Without a virama glyph the font cannot be asked, and each consonant remains a possible base.
    if (!v) return;
    // A run repeats its consonants: ask the font once per glyph.
    std::vector<std::pair<std::uint32_t, std::uint8_t>> known;
    for (std::size_t i = 0; i < b.len; ++i) {
        Info& g = b.info[i];
        if (g.shaper_position != BaseConsonant) continue;
        std::uint32_t c = g.codepoint;
        auto seen = std::find_if(known.begin(), known.end(), [&](const auto& k) { return k.first == c; });
        if (seen != known.end()) {
            g.shaper_position = seen->second;
            continue;
        }
        // Both orders are asked since newer Indic fonts list the halant before the consonant and
        // older ones after it.
        auto hit = [&](const char* t) {
            return would(plan, face, d, tag(t), {v, c}) || would(plan, face, d, tag(t), {c, v});
        };
        // Below is tested first, so a consonant with both below and post forms counts as below.
        if (hit("blwf") || hit("vatu"))
            g.shaper_position = BelowConsonant;
        else if (hit("pstf") || hit("pref"))
            g.shaper_position = PostConsonant;
        known.emplace_back(c, g.shaper_position);
    }
}

// base is what find_base returns if it finds no consonant, and limit is the lowest index that it
// looks at.
struct Reph {
    std::size_t base, limit;
    bool has_reph;
};

// Decides from the font whether the syllable opens with a reph. Without one, base is end, meaning
// none, and limit is start.
Reph find_reph(const plan::Plan& plan, const ShapeFace& face, const Data& d, const Buffer& b, std::size_t start,
               std::size_t end, PairAnswers& rphf) {
    Reph r{end, start, false};
    const auto& info = b.info;
    // With start 4 and Ra, halant, Ka, take(2) gives limit 6 and base 4. Joiners behind the reph
    // are skipped too, so the search for the base stays clear of them.
    auto take = [&](std::size_t length) {
        r.limit = start + length;
        while (r.limit < end && is_joiner(info[r.limit])) ++r.limit;
        r.base = start;
        r.has_reph = true;
    };
    RephMode mode = d.config.reph_mode;
    // A third glyph is required: Ra and halant alone have nothing to carry the reph. A zero mask
    // means the plan has no rphf to apply.
    if (d.masks[RPHF] && end >= start + 3 && mode != RephMode::LogicalRepha) {
        // In implicit mode a joiner after the halant prevents the reph; in explicit mode a ZWJ
        // there is what requests it.
        bool ask = mode == RephMode::Implicit ? !is_joiner(info[start + 2]) : info[start + 2].shaper_category == Zwj;
        if (ask) {
            std::uint32_t a = info[start].codepoint, h = info[start + 1].codepoint, j = info[start + 2].codepoint;
            auto pair = [&] { return would(plan, face, d, tag("rphf"), {a, h}); };
            // The pair goes through the cache. The three-glyph question does not, because its
            // answer also depends on the joiner.
            if (rphf.get(a, h, pair) || (mode == RephMode::Explicit && would(plan, face, d, tag("rphf"), {a, h, j})))
                take(2);
        }
    } else if (mode == RephMode::LogicalRepha && info[start].shaper_category == Repha) {
        take(1);
    }
    return r;
}

// Walks back from the end, past consonants with below or post forms, to the first that has
// neither. In Ka, halant, Ra with a below-form Ra, Ra is noted first and then Ka replaces it.
// Needs end > start, as the loop steps back before it reads.
std::size_t find_base(const Buffer& b, std::size_t start, std::size_t end, const Reph& r) {
    const auto& info = b.info;
    std::size_t base = r.base;
    std::size_t i = end;
    bool seen_below = false;
    do {
        --i;
        if (is_consonant(info[i])) {
            std::uint8_t p = info[i].shaper_position;
            // A post form is passed over only while no below form has been seen to its right;
            // otherwise it is the base itself.
            if (p != BelowConsonant && (p != PostConsonant || seen_below)) {
                base = i;
                break;
            }
            if (p == BelowConsonant) seen_below = true;
            base = i;
        } else if (start < i && info[i].shaper_category == Zwj && info[i - 1].shaper_category == Halant) {
            break;
        }
    } while (i > r.limit);
    return base;
}

// Gives nuktas, halants, joiners and the like the position of the glyph they follow, so that the
// stable sort carries them along with it.
void attach_marks(Buffer& b, std::size_t start, std::size_t end) {
    auto& info = b.info;
    std::uint8_t last = Start;
    constexpr std::uint64_t attached =
        bit(Nukta) | bit(Halant) | bit(Zwnj) | bit(Zwj) | bit(RegisterShifter) | bit(ConsonantMedial);
    for (std::size_t i = start; i < end; ++i) {
        std::uint8_t c = info[i].shaper_category;
        if (c < 64 && (attached >> c & 1)) {
            info[i].shaper_position = last;
            // A halant after a left matra must not travel left with it. It takes the position of
            // the nearest earlier glyph that is not a left matra.
            if (c == Halant && last == PreMatra)
                for (std::size_t j = i; j > start; --j)
                    if (info[j - 1].shaper_position != PreMatra) {
                        info[i].shaper_position = info[j - 1].shaper_position;
                        break;
                    }
        } else if (info[i].shaper_position != Modifier) {
            // A modifier typed right before a post matra shares its position, which keeps the two
            // together in the sort.
            if (c == PostMatra && i > start && info[i - 1].shaper_category == SyllableModifier)
                info[i - 1].shaper_position = info[i].shaper_position;
            last = info[i].shaper_position;
        }
    }
}

// Reverses the order of the left matras, with last included, but keeps the marks of each behind
// it. M1 n M2 first becomes M2 n M1; turning each group back then gives M2 M1 n.
void flip_left_matras(Buffer& b, std::size_t first, std::size_t last) {
    b.reverse_range(first, last + 1);
    std::size_t i = first;
    for (std::size_t j = first; j <= last; ++j)
        if (b.info[j].shaper_category == Matra || b.info[j].shaper_category == PostMatra) {
            b.reverse_range(i, j + 1);
            i = j + 1;
        }
}

// Sorts the syllable by position and merges the clusters of what moved
// across or behind the base; returns the base found again.
std::size_t sort_syllable(const Data& d, Buffer& b, std::size_t start, std::size_t end) {
    auto& info = b.info;
    std::uint8_t syllable = info[start].syllable;
    // The syllable field is borrowed for each glyph's old offset, from which the cluster merge
    // below learns what moved. The real value is put back before returning.
    for (std::size_t i = start; i < end; ++i) info[i].syllable = static_cast<std::uint8_t>(i - start);
    // Stable insertion: syllables are short, and this needs no scratch memory.
    for (std::size_t k = start + 1; k < end; ++k) {
        if (info[k - 1].shaper_position <= info[k].shaper_position) continue;
        Info moved = info[k];
        std::size_t j = k;
        // Stops at equal positions, so a halant that took its consonant's position stays behind
        // it.
        for (; j > start && info[j - 1].shaper_position > moved.shaper_position; --j) info[j] = info[j - 1];
        info[j] = moved;
    }
    // end means not found. The search stops at the base, so only matras in front of it are
    // counted.
    std::size_t base = end, first_matra = end, last_matra = end;
    for (std::size_t i = start; i < end; ++i) {
        if (info[i].shaper_position == BaseConsonant) {
            base = i;
            break;
        }
        if (info[i].shaper_position == PreMatra) {
            if (first_matra == end) first_matra = i;
            last_matra = i;
        }
    }
    if (first_matra < last_matra) flip_left_matras(b, first_matra, last_matra);
    if (d.is_old_spec) {
        // The old spec also moved a halant before the sort, which the offsets do not record, so
        // everything from the base on becomes one cluster.
        b.merge_clusters(base, end);
    } else {
        // Follows each cycle of moved glyphs and merges the span it covers. If the glyphs at 1 and
        // 2 changed places, the cycle from 1 visits 2 and returns, giving lo 1, hi 2 and a merge
        // of 1 up to 3. Glyphs before the base are left out of the span.
        for (std::size_t i = base; i < end; ++i) {
            if (info[i].syllable == 255) continue;
            std::size_t lo = i, hi = i, j = start + info[i].syllable;
            while (j != i) {
                lo = std::min(lo, j);
                hi = std::max(hi, j);
                std::size_t next = start + info[j].syllable;
                info[j].syllable = 255;
                j = next;
            }
            b.merge_clusters(std::max(base, lo), hi + 1);
        }
    }
    for (std::size_t i = start; i < end; ++i) info[i].syllable = syllable;
    return base;
}

// Runs after the sort, since the features a glyph gets depend on its side of the base. With the
// base at 3 of five glyphs, 0 to 2 get the pre-base masks and 4 the post-base ones.
void set_masks(const plan::Plan& plan, const ShapeFace& face, const Data& d, Buffer& b, std::size_t start,
               std::size_t end, std::size_t base) {
    auto& info = b.info;
    // attach_marks gave the halant the position of its Ra, so the loop covers the whole reph
    // sequence.
    for (std::size_t i = start; i < end && info[i].shaper_position == RaToBecomeReph; ++i)
        info[i].mask |= d.masks[RPHF];
    std::uint32_t pre = d.masks[HALF];
    if (!d.is_old_spec && d.config.below_forms == BelowForms::PreAndPost) pre |= d.masks[BLWF];
    for (std::size_t i = start; i < base; ++i) info[i].mask |= pre;
    std::uint32_t post = d.masks[BLWF] | d.masks[ABVF] | d.masks[PSTF];
    for (std::size_t i = base + 1; i < end; ++i) info[i].mask |= post;

    // In old-spec Devanagari a Ra and halant before the base may take the below form, unless a ZWJ
    // follows to ask for the half form.
    if (d.is_old_spec && plan.script == tag("Deva"))
        for (std::size_t i = start; i + 1 < base; ++i)
            if (info[i].shaper_category == Ra && info[i + 1].shaper_category == Halant &&
                (i + 2 == base || info[i + 2].shaper_category != Zwj)) {
                info[i].mask |= d.masks[BLWF];
                info[i + 1].mask |= d.masks[BLWF];
            }

    // Only the first pair behind the base that the font accepts is marked, so a syllable has at
    // most one pre-base form.
    if (d.masks[PREF] && base + 2 < end)
        for (std::size_t i = base + 1; i + 1 < end; ++i)
            if (would(plan, face, d, tag("pref"), {info[i].codepoint, info[i + 1].codepoint})) {
                info[i].mask |= d.masks[PREF];
                info[i + 1].mask |= d.masks[PREF];
                break;
            }

    for (std::size_t i = start + 1; i < end; ++i) {
        if (!is_joiner(info[i])) continue;
        bool non_joiner = info[i].shaper_category == Zwnj;
        std::size_t j = i;
        do {
            // A ZWNJ takes half away from every glyph back to and including the preceding
            // consonant, so its halant stays visible. For a ZWJ the walk changes nothing.
            --j;
            if (non_joiner) info[j].mask &= ~d.masks[HALF];
        } while (j > start && !is_consonant(info[j]));
    }
}

// Finds reph and base, turns them into positions, sorts by these and then sets the masks. Each
// step reads what the one before wrote.
void initial_reorder_syllable(const plan::Plan& plan, const ShapeFace& face, const Data& d, Buffer& b,
                              std::size_t start, std::size_t end, PairAnswers& rphf) {
    auto& info = b.info;
    // Kannada Ra, halant, ZWJ becomes Ra, ZWJ, halant. find_base stops at a halant followed by
    // ZWJ; after the swap it can go on to Ra, and the next consonant can hang below it.
    if (plan.script == tag("Knda") && end >= start + 3 && is_one_of(info[start], bit(Ra)) &&
        is_one_of(info[start + 1], bit(Halant)) && is_one_of(info[start + 2], bit(Zwj))) {
        b.merge_clusters(start + 1, start + 3);
        std::swap(info[start + 1], info[start + 2]);
    }
    Reph r = find_reph(plan, face, d, b, start, end, rphf);
    std::size_t base = find_base(b, start, end, r);
    bool has_reph = r.has_reph;
    // No other consonant was found, so the Ra is itself the base and not a reph. A limit three
    // past the start, as after Ra, halant, ZWJ, keeps the reph.
    if (has_reph && base == start && r.limit - base <= 2) has_reph = false;

    // Consonants before the base must sort before it whatever form the font offers. Lower
    // positions, such as that of a left matra, are kept.
    for (std::size_t i = start; i < base; ++i)
        info[i].shaper_position = std::min<std::uint8_t>(PreConsonant, info[i].shaper_position);
    if (base < end) info[base].shaper_position = BaseConsonant;
    if (has_reph) info[start].shaper_position = RaToBecomeReph;

    if (d.is_old_spec) {
        bool no_double_halants = plan.script == tag("Knda");
        // Moves the first halant after the base behind the last consonant, the order old-spec
        // fonts expect: Ka, halant, Ta becomes Ka, Ta, halant. For Kannada a later halant prevents
        // this. It must precede attach_marks, which goes by neighbours.
        for (std::size_t i = base + 1; i < end; ++i) {
            if (info[i].shaper_category != Halant) continue;
            std::size_t j = end - 1;
            for (; j > i; --j)
                if (is_consonant(info[j]) || (no_double_halants && info[j].shaper_category == Halant)) break;
            if (info[j].shaper_category != Halant && j > i) move(b, i, j);
            break;
        }
    }

    attach_marks(b, start, end);
    std::size_t last = base;
    for (std::size_t i = base + 1; i < end; ++i) {
        if (is_consonant(info[i])) {
            // Whatever stands between the previous consonant or matra and this consonant moves
            // with this one. In Ka, halant, Ra with Ra below, the halant changes from the base's
            // position to BelowConsonant.
            for (std::size_t j = last + 1; j < i; ++j)
                if (info[j].shaper_position < Modifier) info[j].shaper_position = info[i].shaper_position;
            last = i;
        } else if (info[i].shaper_category == Matra || info[i].shaper_category == PostMatra) {
            last = i;
        }
    }

    base = sort_syllable(d, b, start, end);
    set_masks(plan, face, d, b, start, end, base);
}

// The base of a syllable after the basic forms were applied.
std::size_t final_base(const plan::Plan& plan, const Data& d, Buffer& b, std::size_t start, std::size_t end,
                       bool& try_pref) {
    auto& info = b.info;
    // Substitutions may have shortened the syllable, so the base is sought again as the first
    // glyph at or past BaseConsonant.
    std::size_t base = start;
    for (; base < end; ++base) {
        if (info[base].shaper_position < BaseConsonant) continue;
        if (try_pref && base + 1 < end) {
            for (std::size_t i = base + 1; i < end; ++i) {
                if (!(info[i].mask & d.masks[PREF])) continue;
                // If the pair marked for pref did not ligate, the font has no pre-base form for
                // it. Its consonant becomes the base, and clearing try_pref cancels the later
                // move.
                bool formed = (info[i].glyph_props & buffer::SUBSTITUTED) && ligated_only(info[i]);
                if (!formed) {
                    base = i;
                    while (base < end && is_halant(info[base])) ++base;
                    if (base < end) info[base].shaper_position = BaseConsonant;
                    try_pref = false;
                }
                break;
            }
            if (base == end) break;
        }
        // In Malayalam a below-form consonant still standing unligated after a halant was not
        // joined by the font, so the base moves on to it.
        if (plan.script == tag("Mlym"))
            for (std::size_t i = base + 1; i < end; ++i) {
                while (i < end && is_joiner(info[i])) ++i;
                if (i == end || !is_halant(info[i])) break;
                ++i;
                while (i < end && is_joiner(info[i])) ++i;
                if (i < end && is_consonant(info[i]) && info[i].shaper_position == BelowConsonant) {
                    base = i;
                    info[base].shaper_position = BaseConsonant;
                }
            }
        if (start < base && info[base].shaper_position > BaseConsonant) --base;
        break;
    }
    if (base == end && start < base && is_one_of(info[base - 1], bit(Zwj))) --base;
    // A nukta or halant belongs to the glyph before it and cannot be the base.
    if (base < end)
        while (start < base && is_one_of(info[base], bit(Nukta) | bit(Halant))) --base;
    return base;
}

// Brings left matras back from the syllable start towards the base, behind the last halant still
// visible. Matra, Ka, halant, Ta with the base at 3 gives new_pos 2 and the order Ka, halant,
// matra, Ta.
void reorder_pre_base_matras(const plan::Plan& plan, Buffer& b, std::size_t start, std::size_t end, std::size_t& base) {
    auto& info = b.info;
    if (!(start + 1 < end && start < base)) return;
    std::size_t new_pos = base == end ? base - 2 : base - 1;
    if (plan.script != tag("Mlym") && plan.script != tag("Taml")) {
        for (;;) {
            while (new_pos > start && !is_one_of(info[new_pos], MATRAS | bit(Halant))) --new_pos;
            if (is_halant(info[new_pos]) && info[new_pos].shaper_position != PreMatra) {
                // A ZWJ after the halant asks for a half form, which the matra has to stay in
                // front of, so the search goes on to the left.
                if (new_pos + 1 < end && info[new_pos + 1].shaper_category == Zwj && new_pos > start) {
                    --new_pos;
                    continue;
                }
            } else {
                // Setting new_pos to start means no move; only the clusters are merged below.
                new_pos = start;
            }
            break;
        }
    }
    if (start < new_pos && info[new_pos].shaper_position != PreMatra) {
        for (std::size_t i = new_pos; i > start; --i) {
            if (info[i - 1].shaper_position != PreMatra) continue;
            std::size_t old_pos = i - 1;
            // Taking out a glyph to the left of the base shifts the base down by one.
            if (old_pos < base && base <= new_pos) --base;
            move(b, old_pos, new_pos);
            b.merge_clusters(new_pos, std::min(end, base + 1));
            // The next matra found stood to the left of this one, so it goes in one place earlier
            // and their order is kept.
            --new_pos;
        }
    } else {
        // The matra stays where the sort put it, already ahead of glyphs typed before it, so it
        // shares a cluster with all up to the base.
        for (std::size_t i = start; i < base; ++i)
            if (info[i].shaper_position == PreMatra) {
                b.merge_clusters(i, std::min(end, base + 1));
                break;
            }
    }
}

// After the first halant between the reph and the base (and a joiner after it).
std::optional<std::size_t> after_first_halant(const Buffer& b, std::size_t start, std::size_t base) {
    // The result is the index of the halant or joiner itself. Once the reph is taken from the
    // start, the rest shifts left, and a reph moved to that index lands right behind it.
    std::size_t p = start + 1;
    while (p < base && !is_halant(b.info[p])) ++p;
    if (p < base && is_halant(b.info[p])) {
        if (p + 1 < base && is_joiner(b.info[p + 1])) ++p;
        return p;
    }
    return std::nullopt;
}

// Tries the halant first, then the place the script's configuration names, and last the end of the
// syllable. AfterPost skips the middle steps; positions without a step of their own fall through
// to the end.
std::size_t reph_target(const Data& d, const Buffer& b, std::size_t start, std::size_t end, std::size_t base) {
    const auto& info = b.info;
    Position pos = d.config.reph_position;
    if (pos != AfterPost) {
        if (auto p = after_first_halant(b, start, base)) return *p;
        if (pos == AfterMain) {
            std::size_t p = base;
            while (p + 1 < end && info[p + 1].shaper_position <= AfterMain) ++p;
            if (p < end) return p;
        }
        if (pos == AfterSub) {
            std::size_t p = base;
            while (p + 1 < end && info[p + 1].shaper_position != PostConsonant &&
                   info[p + 1].shaper_position != AfterPost && info[p + 1].shaper_position != Modifier)
                ++p;
            if (p < end) return p;
        }
    }
    if (auto p = after_first_halant(b, start, base)) return *p;
    // Syllable modifiers stay last, so the reph stops before them.
    std::size_t p = end - 1;
    while (p > start && info[p].shaper_position == Modifier) --p;
    // After a matra and halant the reph goes before the halant to meet the matra.
    if (is_halant(info[p]))
        for (std::size_t i = base + 1; i < p; ++i)
            if (info[i].shaper_category == Matra || info[i].shaper_category == PostMatra) --p;
    return p;
}

// Moves the ligated pre-base form in front of the base. Only the first glyph with the pref mask is
// considered. With start and base at 0 and the form at 1, it goes to 0 and the base becomes 1.
void reorder_pre_base_ra(const plan::Plan& plan, const Data& d, Buffer& b, std::size_t start, std::size_t end,
                         std::size_t& base) {
    auto& info = b.info;
    for (std::size_t i = base + 1; i < end; ++i) {
        if (!(info[i].mask & d.masks[PREF])) continue;
        if (ligated_only(info[i])) {
            std::size_t new_pos = base;
            if (plan.script != tag("Mlym") && plan.script != tag("Taml"))
                while (new_pos > start && !is_one_of(info[new_pos - 1], MATRAS | bit(Halant))) --new_pos;
            // The form lands after a halant and also after the joiner that belongs to it.
            if (new_pos > start && is_halant(info[new_pos - 1]) && new_pos < end && is_joiner(info[new_pos])) ++new_pos;
            b.merge_clusters(new_pos, i + 1);
            move(b, i, new_pos);
            if (new_pos <= base && base < i) ++base;
        }
        break;
    }
}

void final_reorder_syllable(const plan::Plan& plan, const Data& d, std::uint32_t v, Buffer& b, std::size_t start,
                            std::size_t end) {
    auto& info = b.info;
    // A virama that was ligated and then split again is a plain halant once more. Clearing the
    // flags lets is_halant recognize it in the steps below.
    if (v)
        for (std::size_t i = start; i < end; ++i)
            if (info[i].codepoint == v && (info[i].glyph_props & buffer::LIGATED) &&
                (info[i].glyph_props & buffer::MULTIPLIED)) {
                info[i].shaper_category = Halant;
                info[i].glyph_props &= static_cast<std::uint16_t>(~(buffer::LIGATED | buffer::MULTIPLIED));
            }

    bool try_pref = d.masks[PREF] != 0;
    std::size_t base = final_base(plan, d, b, start, end, try_pref);
    // The matras move before the reph, and both steps adjust base, which the next one relies on.
    reorder_pre_base_matras(plan, b, start, end, base);

    // A reph made of Ra and halant counts only if it ligated, while a Repha character counts only
    // if it did not. Otherwise the glyphs stay in place.
    if (start + 1 < end && info[start].shaper_position == RaToBecomeReph &&
        ((info[start].shaper_category == Repha) != ligated_only(info[start]))) {
        std::size_t target = reph_target(d, b, start, end, base);
        b.merge_clusters(start, target + 1);
        move(b, start, target);
        if (start < base && base <= target) --base;
    }

    if (try_pref && base + 1 < end) reorder_pre_base_ra(plan, d, b, start, end, base);

    // A left matra that opens the syllable gets init at the start of the buffer, or when the
    // general category of the glyph before it lies outside 1 to 12.
    if (info[start].shaper_position == PreMatra) {
        std::uint8_t gc = start ? info[start - 1].category() : 0;
        if (start == 0 || !(gc >= 1 && gc <= 12)) info[start].mask |= d.masks[INIT];
    }
}

bool is_scalar(std::uint32_t u) {
    return u < 0x110000 && !(u >= 0xD800 && u <= 0xDFFF);
}

}  // namespace

// The order here is the order of execution. Syllables come first because locl and ccmp are already
// limited to them, and the initial reordering works on the glyphs these two leave.
void collect_features(plan::Planner& p) {
    auto& m = p.map;
    m.add_gsub_pause(setup_syllables);
    m.enable_feature(tag("locl"), map::F_PER_SYLLABLE);
    m.enable_feature(tag("ccmp"), map::F_PER_SYLLABLE);
    m.add_gsub_pause(initial_reordering);
    for (const auto& f : BASIC_FEATURES) {
        m.add_feature(tag(f.tag), FEATURE_FLAGS | (f.global ? map::F_GLOBAL : 0), 1);
        m.add_gsub_pause();
    }
    // init and the presentation features follow this pause, as the init mask is only set in the
    // final reordering.
    m.add_gsub_pause(final_reordering);
    m.add_feature(tag("init"), FEATURE_FLAGS, 1);
    for (const char* t : {"pres", "abvs", "blws", "psts", "haln"}) m.enable_feature(tag(t), FEATURE_FLAGS);
}

void override_features(plan::Planner& p) {
    // Value 0 for the whole run turns liga off.
    p.map.add_feature(tag("liga"), map::F_GLOBAL, 0);
    // Syllable numbers are needed by every per-syllable feature above, so they are cleared last.
    p.map.add_gsub_pause(syllabic::clear_syllables);
}

std::unique_ptr<const plan::ShaperData> create_data(const plan::Plan& plan) {
    auto d = std::make_unique<Data>();
    // The order must match the indexes RPHF to INIT, by which the other functions read masks.
    const char* const mask_tags[MASK_COUNT] = {"rphf", "pref", "blwf", "abvf", "half", "pstf", "init"};
    for (std::size_t k = 0; k < MASK_COUNT; ++k) d->masks[k] = plan.one_mask(tag(mask_tags[k]));
    d->config = DEFAULT_CONFIG;
    for (const Config& c : CONFIGS)
        if (plan.script == c.script) d->config = c;
    auto chosen = plan.map.chosen_script[map::GSUB];
    // Script tags of the newer spec end in 2, as dev2 does against deva. If the font offered no
    // script, the old spec is assumed.
    d->is_old_spec = d->config.has_old_spec && (!chosen || (*chosen & 0xFF) != '2');
    d->zero_context = d->is_old_spec && plan.script != tag("Mlym");
    return d;
}

void preprocess_text(const plan::Plan& plan, const ShapeFace&, Buffer& b) {
    syllabic::vowel_constraints(b, plan.script);
}

std::optional<plan::Decomposition> decompose(const plan::Plan&, std::uint32_t u) {
    // Kept whole: fonts have these letters and the nukta forms break them.
    if (u == 0x0931 || u == 0x09DC || u == 0x09DD || u == 0x0B94) return std::nullopt;
    if (!is_scalar(u) || !unicode::may_decompose(u)) return std::nullopt;
    auto d = tavrinel_unicode::props::decompose(static_cast<char32_t>(u));
    if (!d) return std::nullopt;
    // A character that decomposes to a single one has 0 as its second part.
    return plan::Decomposition{d->first, d->second.value_or(0)};
}

std::optional<std::uint32_t> compose(const plan::Plan&, std::uint32_t a, std::uint32_t b) {
    // A pair that begins with a mark is never composed, so split matras remain in their parts.
    if (!is_scalar(a) || unicode::is_mark_category(unicode::general_category(a))) return std::nullopt;
    // Unicode excludes this letter from composition, so the lookup below would not give it.
    if (a == 0x09AF && b == 0x09BC) return 0x09DF;
    if (!is_scalar(b) || !unicode::may_compose_after(b)) return std::nullopt;
    auto c = tavrinel_unicode::props::compose(static_cast<char32_t>(a), static_cast<char32_t>(b));
    if (!c) return std::nullopt;
    return *c;
}

// Must run while codepoint still holds the character: the reordering steps read the same field as
// a glyph.
void setup_masks(const plan::Plan&, const ShapeFace&, Buffer& b) {
    for (std::size_t i = 0; i < b.len; ++i) {
        auto [c, p] = categories(b.info[i].codepoint);
        b.info[i].shaper_category = c;
        b.info[i].shaper_position = p;
    }
}

void setup_syllables(const plan::Plan&, const ShapeFace&, Buffer& b) {
    std::vector<std::uint8_t> cats(b.len);
    for (std::size_t i = 0; i < b.len; ++i) cats[i] = b.info[i].shaper_category;
    syllabic::record_syllables(b, cats, grammar(), BROKEN_CLUSTER);
}

void initial_reordering(const plan::Plan& plan, const ShapeFace& face, Buffer& b) {
    if (b.len == 0) return;
    // Positions must be settled before any syllable is sorted. Dotted circles may lengthen the
    // buffer, so they go in before the loop computes any bounds.
    consonant_positions(plan, face, b);
    syllabic::insert_dotted_circles(face, b, BROKEN_CLUSTER, DottedCircle, Repha, true);
    const Data& d = data(plan);
    // Lives for this one call, so answers from one font never reach another.
    PairAnswers rphf;
    for (std::size_t start = 0; start < b.len;) {
        std::size_t end = syllabic::syllable_end(b, start);
        std::uint8_t k = syllabic::kind(b.info[start]);
        if (k == CONSONANT_SYLLABLE || k == VOWEL_SYLLABLE || k == STANDALONE_CLUSTER || k == BROKEN_CLUSTER)
            initial_reorder_syllable(plan, face, d, b, start, end, rphf);
        start = end;
    }
}

// Unlike the initial pass, this visits syllables of every kind. Glyphs move only within their
// syllable, so end stays valid as the next start.
void final_reordering(const plan::Plan& plan, const ShapeFace& face, Buffer& b) {
    const Data& d = data(plan);
    std::uint32_t v = virama_glyph(d, face);
    for (std::size_t start = 0; start < b.len;) {
        std::size_t end = syllabic::syllable_end(b, start);
        final_reorder_syllable(plan, d, v, b, start, end);
        start = end;
    }
}

}  // namespace tavrinel_shape::shapers::indic
