// The paged cell map reads and writes as one ordered map would, and its
// copies share pages: a write after a copy copies only the page it touches,
// and every copy keeps reading as it was when taken.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "tavrinel-ffi/sheet/cell_pages.h"

namespace TAVRINEL_FILE_LOCAL {

using Pages = tavrinel_ffi::sheet::CellPages<std::string>;
using Key = Pages::key_type;
using Reference = std::map<Key, std::string>;

constexpr std::uint32_t ROWS_SPAN = 200;  // several pages of rows
// Past the grid: such rows share the last page.
constexpr std::uint32_t FAR_ROW = 2'000'000;

// Sheets 0 to 2, six columns and 200 rows keep the keys few, so writes often meet entries already
// held. About one draw in fifty goes to rows 2000000 to 2000002.
Key draw_key(std::mt19937& rng) {
    const std::uint32_t row = rng() % 50 == 0 ? FAR_ROW + rng() % 3 : std::uint32_t(rng() % ROWS_SPAN);
    return Key{rng() % 3, row, std::uint32_t(rng() % 6)};
}

// A failed ASSERT returns from this function only, so the calling test goes on to its next step.
void expect_same(const Pages& pages, const Reference& ref, const std::string& where) {
    ASSERT_EQ(pages.size(), ref.size()) << where;
    ASSERT_EQ(pages.to_map(), ref) << where;
    // The kept extent of each sheet follows every write.
    for (std::uint64_t s = 0; s < 4; ++s) {
        // An extent is one past the furthest row and column held, each taken on its own: entries
        // at (5, 2) and (1, 4) give {6, 5}. Sheet 3 is never drawn, so it checks that a sheet
        // without entries gives {0, 0}.
        std::pair<std::uint64_t, std::uint64_t> reached{0, 0};
        for (const auto& [key, value] : ref)
            if (std::get<0>(key) == s) {
                reached.first = std::max<std::uint64_t>(reached.first, std::uint64_t(std::get<1>(key)) + 1);
                reached.second = std::max<std::uint64_t>(reached.second, std::uint64_t(std::get<2>(key)) + 1);
            }
        ASSERT_EQ(pages.extent(s), reached) << where << " sheet " << s;
    }
    // Found and bounded alike, on held keys and others.
    for (std::uint64_t s = 0; s < 4; ++s)
        for (std::uint32_t r : {0u, 31u, 32u, 33u, 150u, ROWS_SPAN, FAR_ROW + 1})
            for (std::uint32_t c : {0u, 3u, 9u}) {
                // Rows 31, 32 and 33 stand on both sides of a page edge. Column 9 is past every
                // drawn column, so its lower bound has to move on to a later row, sheet or the
                // end.
                const Key k{s, r, c};
                ASSERT_EQ(pages.contains(k), ref.contains(k)) << where;
                const auto lo = pages.lower_bound(k);
                const auto rlo = ref.lower_bound(k);
                // The ends are compared first, since an end position must not be read through.
                ASSERT_EQ(lo == pages.end(), rlo == ref.end()) << where;
                if (rlo != ref.end()) {
                    ASSERT_EQ(lo->first, rlo->first) << where;
                }
                const auto up = pages.upper_bound(k);
                const auto rup = ref.upper_bound(k);
                ASSERT_EQ(up == pages.end(), rup == ref.end()) << where;
                if (rup != ref.end()) {
                    ASSERT_EQ(up->first, rup->first) << where;
                }
            }
}

// One random write, to both maps the same way.
void write(std::mt19937& rng, Pages& pages, Reference& ref) {
    const Key k = draw_key(rng);
    const std::string v = std::to_string(rng() % 1000);
    switch (rng() % 9) {
        case 0:
            // A key already held keeps its value here, while insert_or_assign in the next case
            // replaces it.
            pages.emplace(k, v);
            ref.emplace(k, v);
            break;
        case 1:
            pages.insert_or_assign(k, v);
            ref.insert_or_assign(k, v);
            break;
        case 2:
            // A key not held is first made with an empty string, then appended to.
            pages[k] += v;
            ref[k] += v;
            break;
        case 3:
            EXPECT_EQ(pages.erase(k), ref.erase(k));
            break;
        case 4: {
            // A walk along a row writing and erasing as it goes, as the range
            // writers do.
            auto it = pages.lower_bound(k);
            auto rit = ref.lower_bound(k);
            for (int step = 0; step < 8 && rit != ref.end(); ++step) {
                ASSERT_NE(it, pages.end());
                ASSERT_EQ(it->first, rit->first);
                // Erasing hands back the position of the next entry, so each step moves on either
                // by the erase or by the increment, never by both.
                if (rng() % 3 == 0) {
                    it = pages.erase(it);
                    rit = ref.erase(rit);
                } else {
                    it->second = v;
                    rit->second = v;
                    ++it, ++rit;
                }
            }
            break;
        }
        case 5: {
            // Inserting before the entry a walk stands on leaves it standing there.
            auto it = pages.lower_bound(k);
            auto rit = ref.lower_bound(k);
            pages.emplace_hint(it, k, v);
            ref.emplace_hint(rit, k, v);
            break;
        }
        case 6: {
            // A read position taken before the write that copies its page.
            const Pages& view = pages;
            auto it = view.lower_bound(k);
            auto rit = ref.lower_bound(k);
            if (rit == ref.end()) break;
            pages.writable(it)->second = v;
            rit->second = v;
            break;
        }
        case 7: {
            // With no rows added, the target is column 0 of the same row and may sort before k:
            // from (1, 10, 3) it would be (1, 10, 0). Such a range runs backwards, so the step is
            // skipped.
            const Key to{std::get<0>(k), std::uint32_t(std::get<1>(k) + rng() % 40), 0};
            if (to < k) break;
            // The end is looked up before the start, so it has to stay good through the second
            // lookup.
            auto last = pages.lower_bound(to);
            pages.erase(pages.lower_bound(k), last);
            ref.erase(ref.lower_bound(k), ref.lower_bound(to));
            break;
        }
        default: {
            // A sheet's rows from one on laid out anew, as a row insert does.
            const std::uint64_t sheet = std::get<0>(k);
            // The remainder brings a far row back into the span: 2000001 becomes 1.
            const std::uint32_t first = std::get<1>(k) % ROWS_SPAN;
            if (rng() % 4 == 0) {
                // Rows emptied: laid out with nothing, whether they held some or none.
                const std::uint32_t last = first + std::uint32_t(rng() % 40);
                std::erase_if(ref, [&](const auto& e) {
                    return std::get<0>(e.first) == sheet && std::get<1>(e.first) >= first &&
                           std::get<1>(e.first) <= last;
                });
                // The last row is included, as in the reference's test above.
                pages.replace_rows(sheet, first, last, {});
                break;
            }
            std::vector<std::pair<Key, std::string>> fresh;
            // The step is at least 1, so the rows rise strictly and the new entries are in key
            // order with no key twice.
            for (std::uint32_t r = first; r < ROWS_SPAN; r += 1 + rng() % 20)
                fresh.emplace_back(Key{sheet, r, std::uint32_t(rng() % 6)}, v);
            std::erase_if(
                ref, [&](const auto& e) { return std::get<0>(e.first) == sheet && std::get<1>(e.first) >= first; });
            // Every row from first on was just erased, the far rows included, so no insert meets a
            // held key.
            for (const auto& e : fresh) ref.insert(e);
            pages.replace_rows_from(sheet, first, fresh);
            break;
        }
    }
}

// A paged map kept together with the ordered map it must go on equalling.
struct Copy {
    Pages pages;
    Reference ref;
};

TEST(CellPages, ReadsAsOneMapWhileCopiesAreTakenWrittenAndTakenBack) {
    for (const unsigned seed : {1u, 8u, 99u, 4242u}) {
        std::mt19937 rng(seed);
        Pages live;
        Reference ref;
        std::vector<Copy> copies;
        for (int step = 0; step < 800; ++step) {
            write(rng, live, ref);
            expect_same(live, ref, "seed " + std::to_string(seed) + " step " + std::to_string(step));
            // Step 0 already takes a copy, so the draws from the list below never meet an empty
            // one.
            if (step % 25 == 0) copies.push_back({live, ref});
            if (step % 90 == 89) {
                // Taken back, as undo does.
                const Copy& back = copies[rng() % copies.size()];
                live = back.pages;
                ref = back.ref;
            }
            if (step % 60 == 59) {
                Copy& other = copies[rng() % copies.size()];
                write(rng, other.pages, other.ref);
            }
        }
        // Most copies are not written after they are taken, so a write elsewhere that reached a
        // shared page shows here as a difference.
        for (std::size_t i = 0; i < copies.size(); ++i)
            expect_same(copies[i].pages, copies[i].ref, "seed " + std::to_string(seed) + " copy " + std::to_string(i));
    }
}

TEST(CellPages, AWriteAfterACopyCopiesOnlyThePageItTouches) {
    Pages filled;
    // 320 rows make ten pages, so a page holds 32 rows: row 40 lies in the second page, rows 32 to
    // 63, and row 288 opens the tenth.
    for (std::uint32_t r = 0; r < 320; ++r)
        for (std::uint32_t c = 0; c < 4; ++c) filled.emplace(Key{0, r, c}, "x");
    const std::size_t pages = filled.page_count();
    ASSERT_EQ(pages, 10u);
    struct Case {
        const char* name;
        std::function<void(Pages&)> write;
        // How many of the ten pages the copy no longer shares after the write.
        std::size_t unshared;
        bool list_shared = false;  // the write changed nothing
    };
    const Case cases[] = {
        {"new entry",
         [](Pages& p) {
             p.emplace(Key{0, 40, 9}, "y");
         },
         1},
        {"entry assigned",
         [](Pages& p) {
             p.find(Key{0, 40, 1})->second = "y";
         },
         1},
        {"entry erased",
         [](Pages& p) {
             p.erase(Key{0, 40, 1});
         },
         1},
        {"rows erased within a page",
         [](Pages& p) {
             // Row 40 itself stays: rows 33 to 39 go, all inside the second page.
             p.erase(p.lower_bound(Key{0, 33, 0}), p.lower_bound(Key{0, 40, 0}));
         },
         1},
        {"rows across two pages",
         [](Pages& p) {
             // Rows 60 to 63 end the second page and rows 64 to 69 begin the third, so both are
             // copied.
             p.erase(p.lower_bound(Key{0, 60, 0}), p.lower_bound(Key{0, 70, 0}));
         },
         2},
        {"key not held, looked up to write",
         [](Pages& p) {
             (void)p.find(Key{0, 40, 7});
         },
         0},
        {"entry on another sheet",
         [](Pages& p) {
             // The entry needs a page of its own, and the ten pages of sheet 0 stay shared.
             p.emplace(Key{1, 0, 0}, "y");
         },
         0},
        {"rows laid out anew below a page",
         [](Pages& p) {
             // Row 288 is 9 times 32, so the new rows replace the tenth page whole and the nine
             // before it are left alone.
             p.replace_rows_from(0, 288, {{Key{0, 300, 0}, "y"}});
         },
         1},
        {"rows holding nothing laid out with nothing", [](Pages& p) { p.replace_rows(0, 320, 400, {}); }, 0, true},
        {"rows of a sheet holding nothing laid out with nothing", [](Pages& p) { p.replace_rows(2, 0, 40, {}); }, 0,
         true},
    };
    for (const Case& c : cases) {
        Pages copy = filled;
        EXPECT_TRUE(copy.shares_with(filled)) << c.name;
        c.write(copy);
        EXPECT_EQ(copy.pages_shared_with(filled), pages - c.unshared) << c.name;
        if (c.list_shared) EXPECT_TRUE(copy.shares_with(filled)) << c.name;
        EXPECT_EQ(filled.size(), 320u * 4) << c.name;
        // Checked after the sharing counts: this is the same lookup the assigning case writes
        // through, so made earlier it could alter what is being counted.
        EXPECT_EQ(filled.find(Key{0, 40, 1})->second, "x") << c.name;
    }
}

}  // namespace TAVRINEL_FILE_LOCAL
