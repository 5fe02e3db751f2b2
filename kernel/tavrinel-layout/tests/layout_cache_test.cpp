// The kept layouts must be exactly what laying the paragraph out again
// gives: inputs that differ in any field the layout reads are different
// entries, and the cache stays bounded by the passes that use it.
#include "tavrinel-layout/layout_cache.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "model_builder.h"
#include "tavrinel-base/job_thread.h"
#include "tavrinel-layout/layout_cache_pack.h"
#include "tavrinel-layout/tables/table_cache.h"
#include "testing/font_bundle.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace tavrinel_layout;
using layout_test::store;
using paragraph::InlineObject;
using paragraph::LayoutCache;
using paragraph::ParagraphLayout;
using paragraph::ParagraphStyle;
using paragraph::TextRun;
using tavrinel_core::units::Length;

constexpr font::FontId CARLITO = 7, SANS = 19;
constexpr std::int64_t INCH = 914400;

struct Input {
    std::string text = "AVAT To layout a \xEF\xBF\xBC paragraph\tof hyphenation words";
    std::vector<TextRun> runs = {{std::nullopt, Length{152400}, {}, CARLITO, false, 0, 0}};
    std::vector<InlineObject> objects = {{17, Length{INCH / 4}, Length{INCH / 8}}};
    ParagraphStyle style;
    Input() {
        runs[0].end = text.size();
        style.width = Length{2 * INCH};
        style.skip_blank_runs = true;
    }
};

bool same(const ParagraphLayout& a, const ParagraphLayout& b) {
    if (a.height != b.height || a.lines.size() != b.lines.size()) return false;
    for (std::size_t i = 0; i < a.lines.size(); ++i) {
        const auto &x = a.lines[i], &y = b.lines[i];
        if (x.glyphs != y.glyphs || x.carets != y.carets || x.objects != y.objects || x.start != y.start ||
            x.end != y.end || x.width != y.width || x.y != y.y || x.baseline != y.baseline || x.height != y.height)
            return false;
    }
    return true;
}

ParagraphLayout fresh(const Input& in) {
    return paragraph::layout_paragraph_with_objects(store(), in.text, in.runs, in.objects, in.style);
}

// Each case changes one input the layout reads; every one must lay out anew.
const std::vector<std::pair<const char*, std::function<void(Input&)>>> CASES = {
    {"text", [](Input& in) { in.text[1] = 'W'; }},
    {"run face", [](Input& in) { in.runs[0].font = SANS; }},
    {"run size", [](Input& in) { in.runs[0].size = Length{190500}; }},
    {"run rise", [](Input& in) { in.runs[0].rise = Length{25400}; }},
    {"run kerning", [](Input& in) { in.runs[0].kern = true; }},
    {"run split",
     [](Input& in) {
         in.runs.push_back(in.runs[0]);
         in.runs[0].end = 4, in.runs[1].start = 4, in.runs[1].size = Length{254000};
     }},
    {"object width", [](Input& in) { in.objects[0].width = Length{INCH}; }},
    {"object height", [](Input& in) { in.objects[0].height = Length{INCH}; }},
    {"object place", [](Input& in) { in.objects[0].pos = 0; }},
    {"width", [](Input& in) { in.style.width = Length{INCH}; }},
    {"left indent", [](Input& in) { in.style.left_indent = Length{INCH / 2}; }},
    {"right indent", [](Input& in) { in.style.right_indent = Length{INCH * 5 / 4}; }},
    {"first indent", [](Input& in) { in.style.first_indent = Length{INCH / 2}; }},
    {"centred", [](Input& in) { in.style.align = paragraph::ALIGN_CENTER; }},
    {"justified", [](Input& in) { in.style.align = paragraph::ALIGN_JUSTIFY; }},
    {"exact lines", [](Input& in) { in.style.spacing_rule = paragraph::EXACT, in.style.spacing_value = Length{INCH}; }},
    {"line percent", [](Input& in) { in.style.spacing_rule = paragraph::PERCENT, in.style.spacing_factor = 200; }},
    {"tab stop",
     [](Input& in) {
         in.style.tab_stops.push_back({Length{INCH * 3 / 2}, '.', paragraph::TAB_RIGHT});
     }},
    {"default tab", [](Input& in) { in.style.default_tab = Length{INCH * 7 / 10}; }},
    {"line inset",
     [](Input& in) {
         in.style.line_insets.push_back({Length{INCH / 2}, Length{INCH / 2}});
     }},
    {"right to left", [](Input& in) { in.style.rtl = true; }},
};

TEST(LayoutCache, EveryInputTheLayoutReadsMakesItsOwnEntry) {
    REQUIRE_BUNDLE();
    const Input base;
    const ParagraphLayout base_layout = fresh(base);
    LayoutCache cache;
    ASSERT_TRUE(same(*cache.layout(store(), base.text, base.runs, base.objects, base.style), base_layout));
    for (const auto& [name, change] : CASES) {
        Input in;
        change(in);
        const ParagraphLayout want = fresh(in);
        EXPECT_FALSE(same(want, base_layout)) << name << " does not change the layout";
        EXPECT_TRUE(same(*cache.layout(store(), in.text, in.runs, in.objects, in.style), want)) << name;
        EXPECT_TRUE(same(*cache.layout(store(), base.text, base.runs, base.objects, base.style), base_layout))
            << "after " << name;
    }
    EXPECT_EQ(cache.size(), CASES.size() + 1);
}

TEST(LayoutCache, AWholePassKeepsOnlyWhatItAskedFor) {
    REQUIRE_BUNDLE();
    LayoutCache cache;
    Input a, b;
    b.text = "another paragraph";
    b.runs[0].end = b.text.size();
    b.objects.clear();
    (void)cache.layout(store(), a.text, a.runs, a.objects, a.style);
    (void)cache.layout(store(), b.text, b.runs, b.objects, b.style);
    cache.begin_full_pass();
    const auto kept = cache.layout(store(), b.text, b.runs, b.objects, b.style);
    cache.end_full_pass();
    EXPECT_EQ(cache.size(), 1u);
    EXPECT_EQ(cache.layout(store(), b.text, b.runs, b.objects, b.style), kept) << "kept, not laid out again";
}

TEST(LayoutCache, PartialPassesStartOverPastTheBound) {
    REQUIRE_BUNDLE();
    LayoutCache cache;
    Input in;
    in.objects.clear();
    cache.begin_full_pass();
    (void)cache.layout(store(), in.text, in.runs, in.objects, in.style);
    cache.end_full_pass();
    // Edits of one paragraph, each a text the cache has not seen.
    std::size_t most = 0;
    for (int i = 0; i < 1100; ++i) {
        in.text = "edit " + std::to_string(i);
        in.runs[0].end = in.text.size();
        (void)cache.layout(store(), in.text, in.runs, in.objects, in.style);
        cache.end_partial_pass();
        most = std::max(most, cache.size());
    }
    EXPECT_LE(most, 2u + 1024u);
    EXPECT_LT(cache.size(), 1100u);
}

// Typing makes a new text of one paragraph at each keystroke; the texts
// before it are never asked again and must not pile up until the bound
// (a long paragraph's layout is large). What a partial pass asked for, and
// what the whole pass left, stays: laid out again it would cost a keystroke.
TEST(LayoutCache, APartialPassLetsGoTheLayoutsItNoLongerAsksFor) {
    REQUIRE_BUNDLE();
    enum class Then { Nothing, AskAgain, PassElsewhere };
    struct Case {
        const char* name;
        int edits;         // texts of the edited paragraph, one partial pass each
        Then then;         // one more partial pass, asking the last text or not
        std::size_t size;  // layouts kept at the end
        bool last_kept;    // the last text's layout returned, not laid out again
    };
    const Case cases[] = {
        {"one edit", 1, Then::Nothing, 3, true},
        {"typing", 300, Then::Nothing, 3, true},
        {"typing, the text asked on", 300, Then::AskAgain, 3, true},
        {"typing, then a pass elsewhere", 300, Then::PassElsewhere, 2, false},
    };
    for (const Case& c : cases) {
        LayoutCache cache;
        Input base;
        base.objects.clear();
        Input other = base;
        other.text = "an untouched paragraph the partial passes never reach";
        other.runs[0].end = other.text.size();
        cache.begin_full_pass();
        const auto base_laid = cache.layout(store(), base.text, base.runs, base.objects, base.style);
        const auto other_laid = cache.layout(store(), other.text, other.runs, other.objects, other.style);
        cache.end_full_pass();
        Input edited = base;
        std::shared_ptr<const ParagraphLayout> last;
        for (int i = 0; i < c.edits; ++i) {
            edited.text = base.text + std::string(static_cast<std::size_t>(i) + 1, 'x');
            edited.runs[0].end = edited.text.size();
            last = cache.layout(store(), edited.text, edited.runs, edited.objects, edited.style);
            cache.end_partial_pass();
        }
        if (c.then == Then::AskAgain) {
            EXPECT_EQ(cache.layout(store(), edited.text, edited.runs, edited.objects, edited.style), last) << c.name;
        }
        if (c.then != Then::Nothing) cache.end_partial_pass();
        EXPECT_EQ(cache.size(), c.size) << c.name;
        EXPECT_EQ(cache.layout(store(), edited.text, edited.runs, edited.objects, edited.style) == last, c.last_kept)
            << c.name;
        EXPECT_EQ(cache.layout(store(), base.text, base.runs, base.objects, base.style), base_laid) << c.name;
        EXPECT_EQ(cache.layout(store(), other.text, other.runs, other.objects, other.style), other_laid) << c.name;
    }
}

// Packed and unpacked, a layout is the same in every field, whatever its
// values; cut short, the bytes unpack to nothing.
TEST(LayoutPack, UnpacksExactlyWhatWasPacked) {
    REQUIRE_BUNDLE();
    std::vector<std::pair<std::string, ParagraphLayout>> layouts = {{"empty", {}}};
    layouts.emplace_back("base", fresh(Input{}));
    for (const auto& [name, change] : CASES) {
        Input in;
        change(in);
        layouts.emplace_back(name, fresh(in));
    }
    ParagraphLayout extreme;
    extreme.height = Length{INT64_MIN};
    for (const std::int64_t v : {INT64_MIN, std::int64_t{-1}, std::int64_t{0}, INT64_MAX}) {
        paragraph::Line line;
        line.glyphs = {{Length{v}, Length{v}, Length{-v / 2}, SIZE_MAX, 0xC0000001u, 65535},
                       {Length{1}, Length{INT64_MAX}, Length{v}, 0, 0, 0},
                       {Length{v}, Length{INT64_MIN}, Length{v}, SIZE_MAX / 3, 7, 3}};
        line.carets = {{SIZE_MAX, Length{v}}, {0, Length{INT64_MIN}}, {5, Length{INT64_MAX}}};
        line.objects = {{SIZE_MAX, Length{v}, Length{INT64_MAX}, Length{INT64_MIN}}};
        line.start = SIZE_MAX, line.end = 0;
        line.width = line.y = line.baseline = line.height = line.ascent = line.descent = Length{v};
        line.break_kind = breaks::BreakKind::Emergency;
        line.break_left = 255, line.break_right = 1;
        extreme.lines.push_back(line);
    }
    layouts.emplace_back("extreme values", extreme);
    for (const auto& [name, layout] : layouts) {
        const std::vector<std::uint8_t> bytes = paragraph::pack(layout);
        const auto back = paragraph::unpack(bytes);
        ASSERT_TRUE(back) << name;
        EXPECT_TRUE(same(*back, layout)) << name;
        for (std::size_t i = 0; i < back->lines.size(); ++i) {
            const auto &x = back->lines[i], &y = layout.lines[i];
            EXPECT_TRUE(x.ascent == y.ascent && x.descent == y.descent && x.break_kind == y.break_kind &&
                        x.break_left == y.break_left && x.break_right == y.break_right)
                << name << ", line " << i;
        }
        for (std::size_t cut = 0; cut < bytes.size(); ++cut)
            EXPECT_FALSE(paragraph::unpack(std::span(bytes).first(cut))) << name << ", cut at " << cut;
    }
}

// Over its budget for layouts held ready the cache packs those farthest from
// the focus block, and over its budget for all it lets the farthest go; one
// asked for again is unpacked or laid out anew and equals its first layout.
TEST(LayoutCache, OverBudgetTheFarthestArePackedOrGoAndComeBackEqual) {
    REQUIRE_BUNDLE();
    constexpr std::size_t COUNT = 16;
    std::vector<Input> paragraphs(COUNT);
    for (std::size_t i = 0; i < COUNT; ++i) {
        Input& in = paragraphs[i];
        in.text = "paragraph " + std::string(1, char('a' + i)) + " of words long enough to wrap onto lines";
        in.runs[0].end = in.text.size();
        in.objects.clear();
    }
    paragraphs[3].style.align = paragraph::ALIGN_JUSTIFY;
    paragraphs[4].runs[0].rise = Length{25400};
    paragraphs[5].text = "paragraph f \xEF\xBF\xBC holding an object among words that wrap onto lines";
    paragraphs[5].runs[0].end = paragraphs[5].text.size();
    paragraphs[5].objects = {{12, Length{INCH / 4}, Length{INCH / 8}}};
    auto ask = [&](LayoutCache& cache, std::size_t i) {
        cache.at_block(i);
        const Input& in = paragraphs[i];
        return cache.layout(store(), in.text, in.runs, in.objects, in.style);
    };
    std::size_t one = 0;
    for (std::size_t i = 0; i < COUNT; ++i) {
        LayoutCache unbounded(SIZE_MAX, SIZE_MAX);
        (void)ask(unbounded, i);
        one = std::max(one, unbounded.bytes());
    }
    struct Case {
        const char* name;
        std::size_t focus;
        std::size_t ready, all;  // budgets, in ready paragraphs
        std::size_t near;        // every paragraph this close to the focus stays ready
        bool some_laid_again;    // asked for again, some are laid out anew
    };
    const Case cases[] = {
        {"packed, at the start", 0, 4, SIZE_MAX, 2, false},  {"packed, at the end", COUNT - 1, 4, SIZE_MAX, 2, false},
        {"packed, in the middle", 7, 5, SIZE_MAX, 1, false}, {"packed and let go", 7, 4, 5, 1, true},
        {"room for all", 3, COUNT, COUNT, COUNT, false},
    };
    for (const Case& c : cases) {
        const std::size_t all = c.all == SIZE_MAX ? SIZE_MAX : c.all * one;
        LayoutCache cache(c.ready * one, all);
        cache.focus_on(c.focus);
        cache.begin_full_pass();
        std::vector<std::shared_ptr<const ParagraphLayout>> first;
        for (std::size_t i = 0; i < COUNT; ++i) first.push_back(ask(cache, i));
        cache.end_full_pass();
        EXPECT_EQ(cache.laid_out(), COUNT) << c.name;
        EXPECT_LE(cache.ready_bytes(), c.ready * one) << c.name;
        EXPECT_LE(cache.bytes(), all) << c.name;
        // Asked in a copy, so what one answer holds anew changes nothing else.
        std::vector<bool> ready(COUNT);
        for (std::size_t i = 0; i < COUNT; ++i) {
            LayoutCache look = cache;
            ready[i] = ask(look, i) == first[i];
        }
        const auto distance = [&](std::size_t i) { return i > c.focus ? i - c.focus : c.focus - i; };
        for (std::size_t i = 0; i < COUNT; ++i)
            if (distance(i) <= c.near) EXPECT_TRUE(ready[i]) << c.name << ": " << i;
        if (c.ready < COUNT) EXPECT_LT(std::ranges::count(ready, true), std::ptrdiff_t(COUNT)) << c.name;
        const std::size_t before = cache.laid_out();
        for (std::size_t i = 0; i < COUNT; ++i) {
            if (ready[i]) continue;
            const auto again = ask(cache, i);
            EXPECT_NE(again, first[i]) << c.name << ": " << i;
            EXPECT_TRUE(same(*again, *first[i])) << c.name << ": " << i;
            EXPECT_LE(cache.ready_bytes(), c.ready * one) << c.name;
            EXPECT_LE(cache.bytes(), all) << c.name;
        }
        EXPECT_EQ(cache.laid_out() > before, c.some_laid_again) << c.name;
    }
}

// What goes packed is chosen by the block each layout was last asked at:
// one asked again elsewhere is as far as it is now, not where it was filed.
TEST(LayoutCache, TheFarthestByWhereEachWasLastAskedArePacked) {
    REQUIRE_BUNDLE();
    constexpr std::size_t KEPT = 6, ADDED = 3;
    std::vector<Input> paragraphs(KEPT + ADDED);
    for (std::size_t i = 0; i < paragraphs.size(); ++i) {
        Input& in = paragraphs[i];
        in.text = "paragraph " + std::string(1, char('a' + i)) + " of words long enough to wrap onto lines";
        in.runs[0].end = in.text.size();
        in.objects.clear();
    }
    auto ask = [&](LayoutCache& cache, std::size_t i, std::size_t block) {
        cache.at_block(block);
        const Input& in = paragraphs[i];
        return cache.layout(store(), in.text, in.runs, in.objects, in.style);
    };
    struct Case {
        const char* name;
        std::size_t focus;
        std::array<std::size_t, KEPT> first, second;  // the kept paragraphs' blocks in the two passes
        std::array<std::size_t, ADDED> added;         // the added ones', in the second pass
    };
    const Case cases[] = {
        {"where they were", 0, {0, 1, 2, 100, 101, 102}, {0, 1, 2, 100, 101, 102}, {20, 21, 22}},
        {"the near moved far, the far near", 0, {10, 11, 12, 100, 101, 102}, {200, 201, 202, 0, 1, 2}, {20, 21, 22}},
        {"across the focus", 50, {0, 1, 2, 60, 61, 62}, {100, 99, 98, 49, 50, 51}, {30, 31, 70}},
        {"the far moved nearer, still far", 0, {100, 101, 102, 300, 301, 302}, {0, 1, 2, 150, 151, 152}, {20, 21, 22}},
    };
    for (const Case& c : cases) {
        // Room held ready for exactly the first pass's layouts.
        std::size_t room = 0;
        {
            LayoutCache probe(SIZE_MAX, SIZE_MAX);
            for (std::size_t i = 0; i < KEPT; ++i) (void)ask(probe, i, c.first[i]);
            room = probe.ready_bytes();
        }
        LayoutCache cache(room, SIZE_MAX);
        cache.focus_on(c.focus);
        cache.begin_full_pass();
        for (std::size_t i = 0; i < KEPT; ++i) (void)ask(cache, i, c.first[i]);
        cache.end_full_pass();
        cache.begin_full_pass();
        std::vector<std::shared_ptr<const ParagraphLayout>> held;
        std::vector<std::size_t> blocks(c.second.begin(), c.second.end());
        blocks.insert(blocks.end(), c.added.begin(), c.added.end());
        for (std::size_t i = 0; i < blocks.size(); ++i) held.push_back(ask(cache, i, blocks[i]));
        cache.end_full_pass();
        EXPECT_LE(cache.ready_bytes(), room) << c.name;
        std::vector<bool> ready(blocks.size());
        for (std::size_t i = 0; i < blocks.size(); ++i) {
            LayoutCache look = cache;
            ready[i] = ask(look, i, blocks[i]) == held[i];
        }
        EXPECT_LT(std::ranges::count(ready, true), std::ptrdiff_t(blocks.size())) << c.name;
        const auto distance = [&](std::size_t i) {
            return blocks[i] > c.focus ? blocks[i] - c.focus : c.focus - blocks[i];
        };
        for (std::size_t i = 0; i < blocks.size(); ++i)
            for (std::size_t j = 0; j < blocks.size(); ++j)
                if (ready[i] && !ready[j])
                    EXPECT_LE(distance(i), distance(j)) << c.name << ": " << i << " ready, " << j << " packed";
    }
}

// A partial pass (a keystroke's) over its budget hands what it packs to
// another thread: until the cache settles, those layouts are still answered
// as they were; afterwards they come back packed, and unpacked equal.
TEST(LayoutCache, APartialPassPacksOnAnotherThread) {
    REQUIRE_BUNDLE();
    constexpr std::size_t KEPT = 8, ADDED = 4;
    std::vector<Input> paragraphs(KEPT + ADDED);
    for (std::size_t i = 0; i < paragraphs.size(); ++i) {
        Input& in = paragraphs[i];
        in.text = "paragraph " + std::string(1, char('a' + i)) + " of words long enough to wrap onto lines";
        in.runs[0].end = in.text.size();
        in.objects.clear();
    }
    auto ask = [&](LayoutCache& cache, std::size_t i) {
        cache.at_block(i);
        const Input& in = paragraphs[i];
        return cache.layout(store(), in.text, in.runs, in.objects, in.style);
    };
    std::size_t one = 0;
    for (std::size_t i = 0; i < paragraphs.size(); ++i) {
        LayoutCache unbounded(SIZE_MAX, SIZE_MAX);
        (void)ask(unbounded, i);
        one = std::max(one, unbounded.bytes());
    }
    const std::size_t budget = 4 * one;
    LayoutCache cache(budget, SIZE_MAX);
    cache.focus_on(0);
    cache.begin_full_pass();
    std::vector<std::shared_ptr<const ParagraphLayout>> first;
    for (std::size_t i = 0; i < KEPT; ++i) first.push_back(ask(cache, i));
    cache.end_full_pass();
    const auto answered_as_first = [&](std::size_t i) {
        LayoutCache look = cache;
        return ask(look, i) == first[i];
    };
    std::vector<bool> ready_before(KEPT);
    for (std::size_t i = 0; i < KEPT; ++i) ready_before[i] = answered_as_first(i);
    ASSERT_GT(std::ranges::count(ready_before, true), 0);

    // Typing at the far end: new layouts there push the ready ones at the start out.
    cache.focus_on(KEPT + ADDED - 1);
    for (std::size_t i = KEPT; i < KEPT + ADDED; ++i) (void)ask(cache, i);
    EXPECT_LE(cache.ready_bytes(), budget);
    for (std::size_t i = 0; i < KEPT; ++i)
        if (ready_before[i]) EXPECT_TRUE(answered_as_first(i)) << i << " packed on the pass's own thread";

    cache.settle();
    EXPECT_LE(cache.ready_bytes(), budget);
    std::size_t packed = 0;
    for (std::size_t i = 0; i < KEPT; ++i) {
        if (!ready_before[i] || answered_as_first(i)) continue;
        ++packed;
        LayoutCache look = cache;
        const auto again = ask(look, i);
        EXPECT_TRUE(same(*again, *first[i])) << i;
    }
    EXPECT_GT(packed, 0u);
    // The pass ends with what came back held packed, and a whole pass after it finds every layout.
    cache.end_partial_pass();
    const std::size_t made = cache.laid_out();
    cache.begin_full_pass();
    for (std::size_t i = 0; i < KEPT; ++i) EXPECT_TRUE(same(*ask(cache, i), *first[i])) << i;
    cache.end_full_pass();
    EXPECT_EQ(cache.laid_out(), made);
}

// A whole pass frees the layouts it packs on its own thread, as it goes, so
// that its next layouts reuse their room: with the other thread held up,
// every layout the pass asked for is either still held ready or freed.
TEST(LayoutCache, AWholePassFreesWhatItPacksOnItsOwnThread) {
    REQUIRE_BUNDLE();
    constexpr std::size_t COUNT = 16;
    std::vector<Input> paragraphs(COUNT);
    for (std::size_t i = 0; i < COUNT; ++i) {
        Input& in = paragraphs[i];
        in.text = "paragraph " + std::string(1, char('a' + i)) + " of words long enough to wrap onto lines";
        in.runs[0].end = in.text.size();
        in.objects.clear();
    }
    auto ask = [&](LayoutCache& cache, std::size_t i) {
        cache.at_block(i);
        const Input& in = paragraphs[i];
        return cache.layout(store(), in.text, in.runs, in.objects, in.style);
    };
    std::size_t one = 0;
    for (std::size_t i = 0; i < COUNT; ++i) {
        LayoutCache unbounded(SIZE_MAX, SIZE_MAX);
        (void)ask(unbounded, i);
        one = std::max(one, unbounded.bytes());
    }
    // Held up until the pass has ended; a failure below lets it go.
    std::promise<void> release;
    ASSERT_TRUE(tavrinel_base::job_thread().running());
    tavrinel_base::job_thread().hand([held = release.get_future()] { held.wait(); });
    LayoutCache cache(4 * one, SIZE_MAX);
    cache.focus_on(0);
    cache.begin_full_pass();
    std::vector<std::weak_ptr<const ParagraphLayout>> laid;
    for (std::size_t i = 0; i < COUNT; ++i) laid.push_back(ask(cache, i));
    cache.end_full_pass();
    std::size_t freed = 0;
    for (std::size_t i = 0; i < COUNT; ++i) {
        freed += laid[i].expired();
        LayoutCache look = cache;
        EXPECT_TRUE(laid[i].expired() || ask(look, i) == laid[i].lock()) << i << ": packed, freed elsewhere";
    }
    release.set_value();
    EXPECT_GT(freed, 0u);
}

// Kept rows hold the font ids and glyphs of the store they were laid out
// with: asked with another store, the table is laid out again.
TEST(TableCache, AnotherFontStoreLaysTheTableOutAgain) {
    REQUIRE_BUNDLE();
    namespace tm = tavrinel_text_model;
    tm::Table table;
    table.grid = {tm::Length{2 * INCH}};
    tm::TableRow row;
    tm::TableCell cell;
    cell.blocks.push_back(layout_test::para({layout_test::text("kept words")}));
    row.cells.push_back(std::move(cell));
    table.rows.push_back(std::move(row));
    const tm::Document doc = layout_test::doc_with();
    font::FontStore empty;
    document::Ctx bundle_ctx(doc, store()), empty_ctx(doc, empty);
    document::TableCache cache;
    const auto first = cache.rows(bundle_ctx, table, Length{2 * INCH});
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(cache.rows(bundle_ctx, table, Length{2 * INCH}), first) << "kept for the same store";
    const auto other = cache.rows(empty_ctx, table, Length{2 * INCH});
    ASSERT_NE(other, nullptr);
    EXPECT_NE(other, first);
}

// A keystroke in a cell is a new state of the whole table: the rows of the
// states before it go at the end of the next partial pass, not at the bound.
TEST(TableCache, APartialPassLetsGoTheRowsOfTheTablesEarlierStates) {
    REQUIRE_BUNDLE();
    namespace tm = tavrinel_text_model;
    enum class Then { Nothing, AskAgain, PassElsewhere };
    struct Case {
        const char* name;
        int edits;  // texts of the cell, one partial pass each
        Then then;
        std::size_t size;  // rows of table states kept at the end
        bool last_kept;
    };
    const Case cases[] = {
        {"one edit", 1, Then::Nothing, 3, true},
        {"typing in a cell", 300, Then::Nothing, 3, true},
        {"typing, the table asked on", 300, Then::AskAgain, 3, true},
        {"typing, then a pass elsewhere", 300, Then::PassElsewhere, 2, false},
    };
    auto table_of = [](const std::string& words) {
        tm::Table table;
        table.grid = {tm::Length{2 * INCH}};
        tm::TableRow row;
        tm::TableCell cell;
        cell.blocks.push_back(layout_test::para({layout_test::text(words)}));
        row.cells.push_back(std::move(cell));
        table.rows.push_back(std::move(row));
        return table;
    };
    const tm::Document doc = layout_test::doc_with();
    document::Ctx ctx(doc, store());
    for (const Case& c : cases) {
        document::TableCache cache;
        const tm::Table other = table_of("a table the partial passes never reach");
        tm::Table edited = table_of("kept words");
        cache.begin_full_pass();
        const auto other_rows = cache.rows(ctx, other, Length{2 * INCH});
        (void)cache.rows(ctx, edited, Length{2 * INCH});
        cache.end_full_pass();
        std::shared_ptr<const std::vector<document::RowBox>> last;
        for (int i = 0; i < c.edits; ++i) {
            // Edited in place, as the editor does: the same table, another text.
            edited.rows[0].cells[0].blocks[0] =
                layout_test::para({layout_test::text("kept words" + std::string(std::size_t(i) + 1, 'x'))});
            last = cache.rows(ctx, edited, Length{2 * INCH});
            cache.end_partial_pass();
        }
        if (c.then == Then::AskAgain) EXPECT_EQ(cache.rows(ctx, edited, Length{2 * INCH}), last) << c.name;
        if (c.then != Then::Nothing) cache.end_partial_pass();
        // The whole pass's rows of the edited table's first state stay with
        // the other table's: a whole pass asked them.
        EXPECT_EQ(cache.size(), c.size) << c.name;
        EXPECT_EQ(cache.rows(ctx, edited, Length{2 * INCH}) == last, c.last_kept) << c.name;
        EXPECT_EQ(cache.rows(ctx, other, Length{2 * INCH}), other_rows) << c.name;
    }
}

}  // namespace TAVRINEL_FILE_LOCAL
