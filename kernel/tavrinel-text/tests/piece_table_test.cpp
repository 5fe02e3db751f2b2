/*
 * Exercises the piece table's edits by looking at its text, its error values and its public
 * fields. The small cases pin down when typing grows an existing piece, when it splits one and
 * which error wins when several apply. The larger ones replay pseudo-random edits on the table and
 * on a plain std::string, then compare the two. Text is read back by joining the pieces in list
 * order, so a misplaced, lost or repeated piece shows up as a wrong string.
 */
#include "tavrinel-text/piece_table.h"

#include <gtest/gtest.h>

#include <random>

namespace TAVRINEL_FILE_LOCAL {

using namespace tavrinel_text::piece_table;

std::string text_of(const PieceTable& t) {
    std::string out;
    for (const auto& p : t.pieces) {
        out += t.piece_str(p);
    }
    return out;
}

PieceTableError error_of(std::expected<void, PieceTableError> r) {
    EXPECT_FALSE(r.has_value());
    return r.error();
}

TEST(PieceTable, TypingAtTheEndExtendsOnePiece) {
    PieceTable t;
    ASSERT_TRUE(t.insert(0, "ab"));
    // Position 2 is the end of the piece "ab" and "c" lands right behind it in `added`, so that
    // piece can grow.
    ASSERT_TRUE(t.insert(2, "c"));
    EXPECT_EQ(t.pieces.size(), 1u);
    EXPECT_EQ(text_of(t), "abc");
}

TEST(PieceTable, InsertInsideSplitsThenExtendsTheInsertion) {
    PieceTable t;
    ASSERT_TRUE(t.insert(0, "abc"));
    ASSERT_TRUE(t.insert(1, "x"));
    ASSERT_EQ(t.pieces.size(), 3u);
    EXPECT_EQ(t.piece_str(t.pieces[0]), "a");
    EXPECT_EQ(t.piece_str(t.pieces[1]), "x");
    EXPECT_EQ(t.piece_str(t.pieces[2]), "bc");
    // "x" is still the tail of `added`, so "y" at the position just after it lengthens the middle
    // piece to "xy".
    ASSERT_TRUE(t.insert(2, "y"));
    EXPECT_EQ(t.pieces.size(), 3u);
    EXPECT_EQ(text_of(t), "axybc");
}

TEST(PieceTable, InsertAtStartNeverExtends) {
    PieceTable t;
    ASSERT_TRUE(t.insert(0, "ab"));
    // No piece ends before position 0, so "z" needs its own piece although it follows "ab" in
    // `added`.
    ASSERT_TRUE(t.insert(0, "z"));
    EXPECT_EQ(t.pieces.size(), 2u);
    EXPECT_EQ(text_of(t), "zab");
}

TEST(PieceTable, PositionsInsideACharacterFail) {
    PieceTable t;
    // The first character takes bytes 0 and 1 and "x" is byte 2, so position 1 is inside a
    // character and position 2 is a boundary.
    ASSERT_TRUE(t.insert(0, "\xC3\xA9x"));
    EXPECT_EQ(error_of(t.insert(1, "y")), (PieceTableError{NotCharBoundary{1}}));
    EXPECT_EQ(error_of(t.delete_range(1, 3)), (PieceTableError{NotCharBoundary{1}}));
    EXPECT_EQ(error_of(t.delete_range(0, 1)), (PieceTableError{NotCharBoundary{1}}));
    EXPECT_TRUE(t.insert(2, "y"));
    EXPECT_EQ(text_of(t), "\xC3\xA9yx");
}

TEST(PieceTable, RangeErrorsInOrder) {
    PieceTable t;
    ASSERT_TRUE(t.insert(0, "hello"));
    EXPECT_EQ(error_of(t.delete_range(3, 2)), (PieceTableError{BadRange{3, 2}}));
    // Both ends lie beyond the 5 bytes, yet the reversed order is what gets reported.
    EXPECT_EQ(error_of(t.delete_range(30, 20)), (PieceTableError{BadRange{30, 20}}));
    EXPECT_EQ(error_of(t.delete_range(2, 9)), (PieceTableError{OutOfRange{9, 5}}));
    EXPECT_EQ(error_of(t.insert(6, "x")), (PieceTableError{OutOfRange{6, 5}}));
    EXPECT_EQ(text_of(t), "hello");
    EXPECT_EQ(error_of(t.delete_range(2, 9)).display(),
              "позиция 9 за концом текста длиной 5 / position 9 is beyond the text length 5");
}

TEST(PieceTable, DeletingEverythingKeepsTheAddedBuffer) {
    PieceTable t;
    ASSERT_TRUE(t.insert(0, "abc"));
    ASSERT_TRUE(t.insert(1, "xyz"));
    ASSERT_TRUE(t.delete_range(0, 6));
    EXPECT_TRUE(t.pieces.empty());
    EXPECT_EQ(t.len, 0u);
    // The text read "axyzbc" before the deletion; `added` keeps the order of insertion instead.
    EXPECT_EQ(t.added, "abcxyz");
}

TEST(PieceTable, EmptyRangeChangesNothing) {
    PieceTable t;
    ASSERT_TRUE(t.insert(0, "abc"));
    ASSERT_TRUE(t.insert(1, "x"));
    auto before = t.pieces;
    EXPECT_TRUE(t.delete_range(2, 2));
    // Comparing pieces rather than text also catches a needless split or an empty piece.
    EXPECT_EQ(t.pieces, before);
    EXPECT_TRUE(t.insert(1, ""));
    EXPECT_EQ(t.pieces, before);
}

// The model: a std::string with the same checks written the obvious way.
std::optional<PieceTableError> model_check(const std::string& s, std::uint64_t p) {
    if (p > s.size()) {
        return PieceTableError{OutOfRange{p, s.size()}};
    }
    // UTF-8 continuation bytes have the top bits 10: 0xA9 & 0xC0 is 0x80, while the lead byte 0xC3
    // gives 0xC0. The end of the text is a boundary and has no byte to test.
    if (p > 0 && p < s.size() && (static_cast<unsigned char>(s[p]) & 0xC0) == 0x80) {
        return PieceTableError{NotCharBoundary{p}};
    }
    return std::nullopt;
}

TEST(PieceTable, AgreesWithAStringModelUnderRandomEdits) {
    const std::string samples[] = {"a", "bc", "\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x98\x80", "xy\xD0\x96z", ""};
    std::mt19937_64 rng(42);
    for (int round = 0; round < 40; ++round) {
        PieceTable t;
        std::string model;
        for (int step = 0; step < 500; ++step) {
            // Positions run up to size + 2, so some draws fall past the end and must fail.
            std::uint64_t span = model.size() + 3;
            std::uint64_t p = rng() % span;
            std::uint64_t q = rng() % span;
            std::size_t pieces_before = t.pieces.size();
            std::string added_before = t.added;
            if (rng() % 2 == 0) {
                const std::string& s = samples[rng() % std::size(samples)];
                auto expected = model_check(model, p);
                auto r = t.insert(p, s);
                if (expected) {
                    ASSERT_FALSE(r);
                    ASSERT_EQ(r.error(), *expected);
                } else {
                    ASSERT_TRUE(r);
                    model.insert(p, s);
                }
            } else {
                std::optional<PieceTableError> expected;
                // Order of the ends comes first, then the start, then the end: with 5 bytes, the
                // range 6 to 7 reports 6.
                if (q < p) {
                    expected = PieceTableError{BadRange{p, q}};
                } else {
                    expected = model_check(model, p);
                    if (!expected) {
                        expected = model_check(model, q);
                    }
                }
                auto r = t.delete_range(p, q);
                if (expected) {
                    ASSERT_FALSE(r);
                    ASSERT_EQ(r.error(), *expected);
                } else {
                    ASSERT_TRUE(r);
                    model.erase(p, q - p);
                }
            }
            ASSERT_EQ(text_of(t), model);
            ASSERT_EQ(t.len, model.size());
            // The worst case is an insertion inside a piece, which turns one piece into three.
            ASSERT_LE(t.pieces.size(), pieces_before + 2);
            ASSERT_EQ(t.added.compare(0, added_before.size(), added_before), 0);  // append-only
            for (const auto& piece : t.pieces) {
                ASSERT_GT(piece.len, 0u);
            }
        }
    }
}

// Thousands of pieces: blocks split as they fill, and deletions reach over
// many blocks, over one block's end exactly, and take everything.
TEST(PieceTable, ManyPiecesOverManyBlocks) {
    std::mt19937_64 rng(7);
    PieceTable t;
    std::string model;
    // One-byte characters make every position a boundary, so no edit here may fail.
    for (int i = 0; i < 20000; ++i) {
        const std::uint64_t p = model.empty() ? 0 : rng() % (model.size() + 1);
        const char c = static_cast<char>('a' + i % 26);
        ASSERT_TRUE(t.insert(p, std::string_view(&c, 1)));
        model.insert(model.begin() + static_cast<std::ptrdiff_t>(p), c);
    }
    ASSERT_EQ(text_of(t), model);
    for (int i = 0; i < 3000; ++i) {
        // At most 2970 single bytes and 30 ranges of up to 500 go, 17970 of 20000, so the model is
        // never empty and the modulus never zero.
        const std::uint64_t p = rng() % model.size();
        const std::uint64_t q = std::min<std::uint64_t>(model.size(), p + 1 + (i % 100 == 0 ? rng() % 500 : 0));
        ASSERT_TRUE(t.delete_range(p, q));
        model.erase(p, q - p);
        ASSERT_EQ(t.len, model.size());
    }
    ASSERT_EQ(text_of(t), model);
    std::uint64_t position = 0;
    for (std::size_t i = 0; i < t.pieces.size(); ++i) {
        // Lookup by index and stepping the iterator must reach the same piece.
        ASSERT_EQ(t.pieces[i], *std::next(t.pieces.begin(), static_cast<std::ptrdiff_t>(i)));
        position += t.pieces[i].len;
    }
    ASSERT_EQ(position, model.size());
    ASSERT_TRUE(t.delete_range(0, t.len));
    EXPECT_TRUE(t.pieces.empty());
    // An emptied piece list must still accept a first piece.
    ASSERT_TRUE(t.insert(0, "z"));
    EXPECT_EQ(text_of(t), "z");
}

}  // namespace TAVRINEL_FILE_LOCAL
