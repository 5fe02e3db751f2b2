// The glyph buffer's cluster bookkeeping and limits.
#include <gtest/gtest.h>

#include <vector>

#include "tavrinel-shape/buffer.h"

namespace TAVRINEL_FILE_LOCAL {

using tavrinel_shape::buffer::Buffer;

// The glyphs are the letters a, b, c and so on, so a test can tell by codepoint which one ended up
// where: 0x62 is the second glyph added.
Buffer with_clusters(const std::vector<std::uint32_t>& clusters) {
    Buffer b(clusters.size());
    for (std::size_t i = 0; i < clusters.size(); ++i) b.add(0x61 + std::uint32_t(i), clusters[i], 0);
    return b;
}

// Reads the input side, so during an output pass it shows the result only after sync.
std::vector<std::uint32_t> clusters(const Buffer& b) {
    std::vector<std::uint32_t> out;
    for (std::size_t i = 0; i < b.len; ++i) out.push_back(b.info[i].cluster);
    return out;
}

// Reads the output side of a pass that is still open, before sync makes it the input.
std::vector<std::uint32_t> out_clusters(const Buffer& b) {
    std::vector<std::uint32_t> out;
    for (std::size_t i = 0; i < b.out_len; ++i) out.push_back(b.out_info[i].cluster);
    return out;
}

// Ranges are half open. Merging 2 to 4 in {0, 3, 3, 1, 6} covers a 3 and the 1, so the minimum is
// 1; the 3 at index 1 shares the cluster of the range's first glyph and has to follow it, or one
// cluster would end up with two values.
TEST(BufferMerge, InputSide) {
    struct Row {
        const char* shows;
        std::vector<std::uint32_t> before;
        std::size_t start, end;
        std::vector<std::uint32_t> after;
    } rows[] = {
        {"fewer than two glyphs", {0, 1, 2}, 1, 2, {0, 1, 2}},
        {"the smallest cluster wins", {4, 2, 7}, 0, 3, {2, 2, 2}},
        {"a run sharing the last cluster joins", {0, 1, 2, 2, 2, 5}, 0, 3, {0, 0, 0, 0, 0, 5}},
        {"a run sharing the first cluster joins", {0, 3, 3, 1, 6}, 2, 4, {0, 1, 1, 1, 6}},
        {"already one cluster", {1, 1, 1}, 0, 3, {1, 1, 1}},
    };
    for (const Row& r : rows) {
        Buffer b = with_clusters(r.before);
        b.merge_clusters(r.start, r.end);
        EXPECT_EQ(clusters(b), r.after) << r.shows;
    }
}

TEST(BufferMerge, AtTheCursorRewritesTheOutput) {
    Buffer b = with_clusters({5, 5, 6, 3});
    b.clear_output();
    b.next_glyph();  // out: 5
    // The range 5, 6, 3 becomes 3. The 5 already output belongs to the same cluster as the 5 at
    // the cursor, so it has to change too.
    b.merge_clusters(1, 4);
    EXPECT_EQ(out_clusters(b), (std::vector<std::uint32_t>{3}));
    b.sync();
    EXPECT_EQ(clusters(b), (std::vector<std::uint32_t>{3, 3, 3, 3}));
}

TEST(BufferMerge, OutputSideReachesIntoTheInput) {
    Buffer b = with_clusters({0, 4, 7, 7, 9});
    b.clear_output();
    b.next_glyph();
    b.next_glyph();
    b.next_glyph();  // out: 0 4 7; input from 7
    // Output 4 and 7 become 4. The unread 7 at the cursor continues the cluster of the last output
    // glyph and takes 4 as well, while 9 keeps its own.
    b.merge_out_clusters(1, 3);
    EXPECT_EQ(out_clusters(b), (std::vector<std::uint32_t>{0, 4, 4}));
    b.sync();
    EXPECT_EQ(clusters(b), (std::vector<std::uint32_t>{0, 4, 4, 4, 9}));
}

// Deleting a glyph must not lose its characters' place. In {0, 3, 3, 1, 4} the deleted 1 is
// smaller than the 3s before it, so both become 1. At the very start nothing comes before, so the
// next glyph takes the deleted 0.
TEST(BufferDelete, ClusterSurvives) {
    struct Row {
        const char* shows;
        std::vector<std::uint32_t> before;
        std::size_t at;  // glyphs copied before the deletion
        std::vector<std::uint32_t> after;
    } rows[] = {
        {"the next glyph shares the cluster", {0, 1, 1, 2}, 1, {0, 1, 2}},
        {"first glyph: merged into the next", {0, 1, 2}, 0, {0, 2}},
        {"smaller than the glyphs before: they take it", {0, 3, 3, 1, 4}, 3, {0, 1, 1, 4}},
        {"larger than the glyphs before: the next keeps its own", {0, 1, 5, 6}, 2, {0, 1, 6}},
        {"last glyph", {0, 1, 2}, 2, {0, 1}},
    };
    for (const Row& r : rows) {
        Buffer b = with_clusters(r.before);
        b.clear_output();
        for (std::size_t i = 0; i < r.at; ++i) b.next_glyph();
        b.delete_glyph();
        b.sync();
        EXPECT_EQ(clusters(b), r.after) << r.shows;
    }
}

TEST(BufferOutput, InsertAtTheEndOfAnEmptyPassDoesNothing) {
    Buffer b = with_clusters({0});
    b.clear_output();
    // Uses up the only glyph without output, which leaves no glyph on either side for an inserted
    // one to take its cluster from.
    b.skip_glyph();
    EXPECT_EQ(b.output_glyph(9), 0u);
    EXPECT_EQ(b.out_len, 0u);
}

TEST(BufferOutput, PassPastTheLengthLimitKeepsWhatWasOutput) {
    Buffer b = with_clusters({0, 1, 2, 3});
    b.max_len = 3;
    b.clear_output();
    b.next_glyph();
    b.output_glyph(0x78);  // out: a x, input still at b
    // Two glyphs are output and three still unread, five against a limit of three. sync fails, but
    // the buffer ends up as the two output glyphs, with the positions cut to match.
    b.sync();              // b, c, d would pass the limit
    EXPECT_FALSE(b.successful);
    EXPECT_EQ(b.len, 2u);
    EXPECT_EQ(b.info[1].codepoint, 0x78u);
    EXPECT_EQ(b.pos.size(), 2u);
}

TEST(BufferOutput, FailedRoomCheckStopsTheCursor) {
    Buffer b = with_clusters({0, 1, 2});
    b.max_len = 1;
    b.clear_output();
    b.next_glyph();
    // The first copy used up the limit of one. Since the cursor stays at 1, a loop over the input
    // has to test successful as well as idx.
    b.next_glyph();  // no room: nothing moves
    EXPECT_FALSE(b.successful);
    EXPECT_EQ(b.idx, 1u);
    EXPECT_EQ(b.out_len, 1u);
    b.sync();  // a failed pass leaves the input as it was
    EXPECT_EQ(b.len, 3u);
}

TEST(BufferMove, RewindsAndReplays) {
    Buffer b = with_clusters({0, 1, 2, 3});
    b.clear_output();
    b.next_glyph();
    b.next_glyph();
    b.next_glyph();
    // The argument is a position in the output. Going from three output glyphs to one hands two
    // back to the input, so the cursor goes from 3 to 1.
    ASSERT_TRUE(b.move_to(1));  // back over two
    EXPECT_EQ(b.out_len, 1u);
    EXPECT_EQ(b.idx, 1u);
    EXPECT_EQ(b.cur().cluster, 1u);
    ASSERT_TRUE(b.move_to(4));  // forward to the end
    EXPECT_EQ(b.idx, 4u);
    b.sync();
    EXPECT_EQ(clusters(b), (std::vector<std::uint32_t>{0, 1, 2, 3}));
}

TEST(BufferMove, RewindPastTheInputGrowsIt) {
    // After a multiple substitution the output is longer than the input
    // consumed; moving back over it needs room in front of the cursor.
    Buffer b = with_clusters({0, 1});
    b.clear_output();
    b.output_glyph(0x70);
    b.output_glyph(0x71);
    b.output_glyph(0x72);
    b.skip_glyph();  // out: p q r, idx 1
    // Three glyphs have to go back in front of the cursor, where only one input slot is free. The
    // input grows by two, from two glyphs to four: p q r b.
    ASSERT_TRUE(b.move_to(0));
    EXPECT_EQ(b.idx, 0u);
    EXPECT_EQ(b.len, 4u);
    EXPECT_EQ(b.info[0].codepoint, 0x70u);
    EXPECT_EQ(b.info[3].codepoint, 0x62u);
}

TEST(BufferMove, OutOfBudgetFails) {
    Buffer b = with_clusters({0, 1, 2});
    b.max_ops = 1;
    b.clear_output();
    // Moving three glyphs costs more than the one operation left. The failure sticks, so even
    // move_to(0), which has nothing to move, fails afterwards.
    EXPECT_FALSE(b.move_to(3));
    EXPECT_FALSE(b.successful);
    EXPECT_FALSE(b.move_to(0));
}

TEST(BufferReverse, RangesAndPositions) {
    Buffer b = with_clusters({0, 1, 2});
    for (std::size_t i = 0; i < 3; ++i) b.pos[i].x_advance = std::int32_t(10 * i);
    // A range of one glyph stays as it is. The full reversal below has to carry positions along
    // with glyphs, so the advance of 20 ends up first.
    b.reverse_range(1, 2);
    EXPECT_EQ(clusters(b), (std::vector<std::uint32_t>{0, 1, 2}));
    b.reverse();
    EXPECT_EQ(clusters(b), (std::vector<std::uint32_t>{2, 1, 0}));
    EXPECT_EQ(b.pos[0].x_advance, 20);
}

// Lengths allow 256 glyphs and 4096 operations per initial glyph, each at least 65536: for 10
// glyphs, 2560 and 40960 are both raised. At 2^19 glyphs the operations would reach 2^31, one more
// than a signed 32-bit value holds, so they are capped; one glyph fewer still fits.
TEST(BufferLimits, FromTheInitialLength) {
    struct Row {
        std::size_t length, max_len;
        std::int32_t max_ops;
    } rows[] = {
        {0, 65536, 65536},
        {10, 65536, 65536},
        {1000, 256000, 4096000},
        {(1u << 19) - 1, ((1u << 19) - 1) * 256, 4096 * ((1 << 19) - 1)},
        {1u << 19, (1u << 19) * 256, 2147483647},
    };
    for (const Row& r : rows) {
        Buffer b;
        b.set_limits(r.length);
        EXPECT_EQ(b.max_len, r.max_len) << r.length;
        EXPECT_EQ(b.max_ops, r.max_ops) << r.length;
    }
}

}  // namespace TAVRINEL_FILE_LOCAL
