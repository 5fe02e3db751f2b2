// A snapshot of a workbook handle shares its format and style maps until one
// side writes: every snapshot must keep reading as the book was when it was
// taken, whatever the book does afterwards, a restored one included, and
// the live book must end as one never copied.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "book_support.h"
#include "tavrinel-ffi/sheet/handle.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace book_test;
using tavrinel_ffi::sheet::CellKey;
using Formats = std::map<CellKey, std::string>;
using Styles = std::map<CellKey, tavrinel_ffi::sheet::CellStyle>;

struct Maps {
    Formats formats;
    Styles styles;
    friend bool operator==(const Maps&, const Maps&) = default;
};

Maps maps(const TavrinelBook* b) {
    return Maps{b->cell_formats.to_map(), b->cell_styles.to_map()};
}

// Rows over a span wide enough for edits to meet entries of both maps and
// none, and for row edits to move many.
constexpr std::uint32_t SPAN_ROWS = 400;
constexpr std::uint32_t SPAN_COLS = 6;

struct Edit {
    int kind;
    std::uint32_t row, col, rows, cols, pick;
};

Edit draw(std::mt19937& rng) {
    std::uniform_int_distribution<int> kind(0, 99);
    std::uniform_int_distribution<std::uint32_t> row(0, SPAN_ROWS - 1), col(0, SPAN_COLS - 1), size(0, 20);
    return Edit{kind(rng), row(rng), col(rng), size(rng), size(rng) % 3, std::uint32_t(rng())};
}

TavrinelCellStyle style_of(std::uint32_t pick) {
    TavrinelCellStyle s;
    std::memset(&s, 0, sizeof s);
    s.flags = pick & 0x5F;
    s.color = pick * 2654435761u & 0xFFFFFF;
    s.fill = pick * 40503u & 0xFFFFFF;
    s.h_align = std::uint8_t(pick % 4);
    if (pick % 5 == 0) std::strcpy(s.font, "Liberation Sans");
    return s;
}

const char* const CODES[] = {"0.00", "#,##0", "0%", "dd.mm.yyyy", "General", "@"};

// Every path that writes a map: range styles, a reset, codes, typed input
// that sets a code, protection flags, the block write, row and column edits,
// cells shifted, rows inserted before several and moves that carry entries.
void apply(TavrinelBook* b, const Edit& e) {
    const std::uint32_t r2 = std::min(e.row + e.rows, SPAN_ROWS - 1), c2 = std::min(e.col + e.cols, SPAN_COLS - 1);
    const int k = e.kind;
    if (k < 25) {
        const TavrinelCellStyle s = style_of(e.pick);
        (void)tavrinel_book_set_cell_style(b, 0, e.row, e.col, r2, c2, &s);
    } else if (k < 32) {
        (void)tavrinel_book_set_cell_style(b, 0, e.row, e.col, r2, c2, nullptr);
    } else if (k < 50) {
        (void)tavrinel_book_set_format(b, 0, e.row, e.col, CODES[e.pick % 6]);
    } else if (k < 58) {
        const std::string typed = e.pick % 2 ? "12%" : "03.04.2025";
        (void)tavrinel_book_set_input(b, 0, e.row, e.col, typed.c_str());
    } else if (k < 63) {
        (void)tavrinel_book_set_cell_protection(b, 0, e.row, e.col, r2, c2, e.pick % 2, e.pick % 3 == 0);
    } else if (k < 73) {
        const std::uint32_t rows = r2 - e.row + 1, cols = c2 - e.col + 1;
        std::vector<TavrinelBlockCell> cells(rows * cols);
        std::string bytes;
        const char* code = CODES[e.pick % 4];
        for (std::size_t i = 0; i < cells.size(); ++i) {
            cells[i] = TavrinelBlockCell{1u | (i % 2 ? 2u : 0u), std::uint32_t(i % 2), 0, 0, 0};
            if (i % 2) {
                cells[i].code_length = std::strlen(code);
                bytes += code;
            }
        }
        const TavrinelCellStyle styles[2] = {style_of(e.pick), style_of(e.pick + 1)};
        (void)tavrinel_book_write_block(b, 0, e.row, e.col, r2, c2, 0, cells.data(), cells.size(), bytes.data(),
                                        bytes.size(), styles, 2, nullptr);
    } else if (k < 79) {
        (void)tavrinel_book_insert_rows(b, 0, e.row, 1 + e.rows % 5);
    } else if (k < 85) {
        (void)tavrinel_book_delete_rows(b, 0, e.row, 1 + e.rows % 5);
    } else if (k < 89) {
        (void)tavrinel_book_insert_cols(b, 0, e.col, 1);
    } else if (k < 91) {
        (void)tavrinel_book_delete_cols(b, 0, e.col, 1);
    } else if (k < 93) {
        (void)tavrinel_book_shift_cells(b, 0, e.row, e.col, r2, c2, e.pick % 2, e.pick % 3 == 0);
    } else if (k < 95) {
        const std::uint32_t rows[] = {e.row, e.row, std::min(e.row + 1 + e.pick % 40, SPAN_ROWS - 1)};
        (void)tavrinel_book_insert_rows_before(b, 0, rows, 3);
    } else {
        (void)tavrinel_book_move_range(b, 0, e.row, e.col, r2, c2, 0, (e.row + 37) % SPAN_ROWS, (e.col + 1) % 3);
    }
}

void seed_book(TavrinelBook* b, unsigned seed) {
    std::mt19937 rng(seed);
    for (std::uint32_t r = 0; r < SPAN_ROWS; r += 1 + rng() % 3) {
        const TavrinelCellStyle s = style_of(std::uint32_t(rng()));
        ASSERT_EQ(tavrinel_book_set_cell_style(b, 0, r, 0, r, 1 + r % 4, &s), 0) << last();
        ASSERT_EQ(tavrinel_book_set_format(b, 0, r, 2, CODES[r % 4]), 0) << last();
    }
}

struct Kept {
    TavrinelBookSnapshot* copy;
    Maps when_taken;
    std::vector<Edit> edits;
};

TEST(SharedMaps, SnapshotsReadAsTakenAndTheBookAsOneNeverCopied) {
    for (const unsigned seed : {2u, 13u, 777u}) {
        std::mt19937 rng(seed * 29 + 3);
        Book live;
        seed_book(live, seed);
        std::vector<Edit> edits;
        std::vector<Kept> kept;
        for (int step = 0; step < 300; ++step) {
            const Edit e = draw(rng);
            apply(live, e);
            edits.push_back(e);
            if (step % 15 == 0) {
                TavrinelBookSnapshot* copy = tavrinel_book_snapshot(live);
                ASSERT_NE(copy, nullptr);
                kept.push_back({copy, maps(live), edits});
            }
            if (step % 40 == 39) {
                // Undo and redo: the book takes a kept snapshot back.
                const Kept& back = kept[std::size_t(rng() % kept.size())];
                ASSERT_EQ(tavrinel_book_restore(live, back.copy), 0) << last();
                edits = back.edits;
                ASSERT_EQ(maps(live), back.when_taken) << "seed " << seed << " step " << step;
            }
            if (step % 70 == 69) {
                // A snapshot edited on its own leaves the book and the others alone.
                Kept& other = kept[std::size_t(rng() % kept.size())];
                const Edit o = draw(rng);
                apply(other.copy, o);
                other.edits.push_back(o);
                other.when_taken = maps(other.copy);
            }
        }
        Book fresh;
        seed_book(fresh, seed);
        for (const Edit& e : edits) apply(fresh, e);
        EXPECT_EQ(maps(live), maps(fresh)) << "seed " << seed;
        for (std::size_t i = 0; i < kept.size(); ++i) {
            EXPECT_EQ(maps(kept[i].copy), kept[i].when_taken) << "seed " << seed << " snapshot " << i;
            Book again;
            seed_book(again, seed);
            for (const Edit& e : kept[i].edits) apply(again, e);
            EXPECT_EQ(maps(kept[i].copy), maps(again)) << "seed " << seed << " snapshot " << i;
            tavrinel_book_free(kept[i].copy);
        }
    }
}

TEST(SharedMaps, ASnapshotHoldsTheMapsUntilTheBookWritesThem) {
    Book b;
    seed_book(b, 9);
    TavrinelBookSnapshot* copy = tavrinel_book_snapshot(b);
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->cell_styles.shares_with(b.b->cell_styles));
    EXPECT_TRUE(copy->cell_formats.shares_with(b.b->cell_formats));
    auto weigh = [&] {
        tavrinel_calc::memory::Counter c;
        b.b->weigh(c);
        copy->weigh(c);
        return c.total;
    };
    tavrinel_calc::memory::Counter alone;
    b.b->weigh(alone);
    // Held once: the snapshot adds its own handle, not the entries again.
    const std::uint64_t shared_extra = weigh() - alone.total;
    EXPECT_LT(shared_extra, alone.total / 4);
    // A value typed leaves both maps shared.
    ASSERT_EQ(tavrinel_book_set_input(b, 0, 3, 3, "42"), 0) << last();
    EXPECT_TRUE(copy->cell_styles.shares_with(b.b->cell_styles));
    EXPECT_TRUE(copy->cell_formats.shares_with(b.b->cell_formats));
    // A style written copies the styles' page it lands in alone.
    const TavrinelCellStyle s = style_of(3);
    ASSERT_EQ(tavrinel_book_set_cell_style(b, 0, 1, 5, 1, 5, &s), 0) << last();
    EXPECT_FALSE(copy->cell_styles.shares_with(b.b->cell_styles));
    EXPECT_TRUE(copy->cell_formats.shares_with(b.b->cell_formats));
    EXPECT_EQ(copy->cell_styles.count({0, 1, 5}), 0u);
    EXPECT_EQ(b.b->cell_styles.count({0, 1, 5}), 1u);
    const std::size_t pages = b.b->cell_styles.page_count();
    ASSERT_GT(pages, 2u);
    EXPECT_EQ(copy->cell_styles.pages_shared_with(b.b->cell_styles), pages - 1);
    // The copy now holds one page of its own, far less than all the styles.
    tavrinel_calc::memory::Counter after;
    b.b->weigh(after);
    EXPECT_LT(weigh() - after.total - shared_extra, b.b->cell_styles.size() * sizeof(Styles::value_type) / 4);
    tavrinel_book_free(copy);
}

// A block of inputs, as a paste of values writes, reads the maps where it
// writes and leaves both shared; a typed percentage among them gives the
// formats a code and copies those alone.
TEST(SharedMaps, ABlockOfInputsLeavesTheMapsShared) {
    Book b;
    seed_book(b, 5);
    TavrinelBookSnapshot* copy = tavrinel_book_snapshot(b);
    ASSERT_NE(copy, nullptr);
    const std::string texts[] = {"1", "текст", "=A1+1", "2,5"};
    std::vector<TavrinelBlockCell> cells;
    std::string bytes;
    for (const std::string& t : texts) {
        cells.push_back(TavrinelBlockCell{4u, 0, t.size(), 0, 0});
        bytes += t;
    }
    ASSERT_EQ(tavrinel_book_write_block(b, 0, 0, 0, 1, 1, 0, cells.data(), cells.size(), bytes.data(), bytes.size(),
                                        nullptr, 0, nullptr),
              0)
        << last();
    EXPECT_TRUE(copy->cell_styles.shares_with(b.b->cell_styles));
    EXPECT_TRUE(copy->cell_formats.shares_with(b.b->cell_formats));
    // The entry as typed, its code and the value it stores.
    const std::string input = "12%", code = "0%", value = "0.12", all = input + code + value;
    const TavrinelBlockCell percent{4u | 8u, 0, input.size(), code.size(), value.size()};
    ASSERT_EQ(tavrinel_book_write_block(b, 0, 5, 3, 5, 3, 0, &percent, 1, all.data(), all.size(), nullptr, 0, nullptr),
              0)
        << last();
    EXPECT_TRUE(copy->cell_styles.shares_with(b.b->cell_styles));
    EXPECT_FALSE(copy->cell_formats.shares_with(b.b->cell_formats));
    EXPECT_EQ(copy->cell_formats.count({0, 5, 3}), 0u);
    EXPECT_EQ(b.b->cell_formats.count({0, 5, 3}), 1u);
    tavrinel_book_free(copy);
}

// A worker reads a snapshot's maps while this thread keeps writing the book:
// entries of a map the snapshot holds would be replaced and freed under the
// reader, which shows as a changed read (and to the address checker as a
// read of freed memory).
TEST(SharedMaps, SnapshotReadOnAnotherThreadWhileTheBookIsWritten) {
    std::mt19937 rng(31);
    Book b;
    seed_book(b, 31);
    for (int round = 0; round < 4; ++round) {
        TavrinelBookSnapshot* copy = tavrinel_book_snapshot(b);
        ASSERT_NE(copy, nullptr);
        const Maps taken = maps(copy);
        std::atomic<bool> stop{false};
        std::atomic<int> reads{0}, mismatches{0};
        std::thread reader([&] {
            while (!stop.load() || reads.load() < 2) {
                if (!(maps(copy) == taken)) mismatches.fetch_add(1);
                reads.fetch_add(1);
            }
        });
        for (int i = 0; i < 200; ++i) apply(b, draw(rng));
        stop.store(true);
        reader.join();
        EXPECT_EQ(mismatches.load(), 0) << "round " << round;
        EXPECT_TRUE(maps(copy) == taken);
        tavrinel_book_free(copy);
    }
}

}  // namespace TAVRINEL_FILE_LOCAL
