// The spelling worker's frames: the limits both ends hold, the worker's
// reading of requests and the spreadsheet's acceptance of replies. Frames
// are built here byte by byte, not by the encoder under test.
#include "tavrinel-vizaza/bridge/spelling_worker/protocol.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace TAVRINEL_FILE_LOCAL {

namespace sw = tavrinel_vizaza::spelling_worker;
using sw::Failure;

// Little-endian pieces of a frame.
struct Bytes {
    // The frame so far. Each method appends to it and returns the object, so a chain of calls
    // reads in wire order. Taking s at the end of a chain copies the string before the temporary
    // object is gone.
    std::string s;
    Bytes& u8(std::uint8_t v) {
        s.push_back(static_cast<char>(v));
        return *this;
    }
    Bytes& u32(std::uint32_t v) {
        // Lowest byte first: 3 becomes 03 00 00 00.
        for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>(v >> (8 * i)));
        return *this;
    }
    Bytes& u64(std::uint64_t v) {
        for (int i = 0; i < 8; ++i) s.push_back(static_cast<char>(v >> (8 * i)));
        return *this;
    }
    Bytes& raw(std::string_view b) {
        s.append(b);
        return *this;
    }
    // The length counts bytes, not characters: "дом" is written as 6 followed by its six bytes.
    Bytes& text(std::string_view t) { return u32(static_cast<std::uint32_t>(t.size())).raw(t); }
    // The fixed start of a frame is 4 + 4 + 8 + 1 = 17 bytes. A load without a folder adds only
    // its flag byte, which makes the 18 bytes of the first request row.
    Bytes& head(std::uint64_t id, std::uint8_t kind, std::uint32_t version = 3) {
        return raw("ZQSS").u32(version).u64(id).u8(kind);
    }
    // The start is a byte offset into the text. The two numbers between it and the identifier are
    // written as zeros.
    Bytes& cell(std::uint64_t id, std::string_view t, std::uint32_t start = 0) {
        return u64(id).u32(0).u32(0).u32(start).text(t);
    }
    // A path as UTF-16 units, low byte first, with its length in bytes in front: 32,768 units
    // announce 65,536. The unit can be chosen so that a test can write a 0 or a lone surrogate.
    Bytes& units(std::size_t n, char16_t unit = u'a') {
        u32(static_cast<std::uint32_t>(2 * n));
        for (std::size_t i = 0; i < n; ++i) u8(unit & 0xFF).u8(unit >> 8);
        return *this;
    }
    // The body comes from the snapshot's own to_wire and only the length is added here. It is 89
    // bytes for an intent alone and 177 with an attempt.
    Bytes& snapshot(const sw::Snapshot& snap) {
        const std::string wire = snap.to_wire();
        return u32(static_cast<std::uint32_t>(wire.size())).raw(wire);
    }
};

// An intent without an attempt. The digest byte gives the intent a content of its own, which a
// reply about a different intent can then differ from.
sw::Snapshot short_snapshot() {
    sw::Snapshot s;
    s.intent.stamp.size = 40;
    s.intent.digest[0] = 7;
    return s;
}

// The same intent with an attempt added. Keeping the intent equal matters: a commit sent with the
// short snapshot may be answered with this one.
sw::Snapshot long_snapshot() {
    sw::Snapshot s = short_snapshot();
    s.attempt.emplace();
    s.attempt->stamp.size = 84;
    return s;
}

// Most limits are tried from both sides, the last value accepted and the first refused. Where a
// frame is read, it must also encode back to the same bytes, so the encoder is checked against
// frames written by hand.
TEST(SpellingRequests, TheWorkerReadsOnlyWellFormedFrames) {
    const std::string ascii_path_65536 = Bytes{}.head(1, 0).u8(1).units(32768).s;
    std::string cells_256, cells_257;
    {
        Bytes b256, b257;
        b256.head(1, 1).u32(256);
        b257.head(1, 1).u32(257);
        // Each cell has its own identifier, so the 257 cells are refused for their number and not
        // for a repeated identifier.
        for (int i = 0; i < 256; ++i) b256.cell(i, "a");
        for (int i = 0; i < 257; ++i) b257.cell(i, "a");
        // The closing zero is the count of ignored words. Without it the frame would end too early
        // and be refused whatever the number of cells.
        cells_256 = b256.u32(0).s;
        cells_257 = b257.u32(0).s;
    }
    // Two of these make exactly 262,144 bytes. The limit is on the sum of the texts, so one more
    // byte in the second cell is enough to refuse the frame.
    const std::string half = std::string(131'072, 'x');
    // Some rows turn on bytes. Each letter of "дом" takes two, so a start of 1 falls inside the
    // first letter, 6 is the end and still allowed, and 7 is past it. Ignored words are compared
    // exactly, so "кот" and "Кот" may stand together while "кот" twice may not.
    struct Row {
        const char* what;
        std::string frame;
        bool read;
    } rows[] = {
        {"a load without a folder is 18 bytes", Bytes{}.head(1, 0).u8(0).s, true},
        {"and one byte more is refused", Bytes{}.head(1, 0).u8(0).u8(0).s, false},
        {"identifier 0", Bytes{}.head(0, 0).u8(0).s, false},
        {"version 2", Bytes{}.head(1, 0, 2).u8(0).s, false},
        {"16 bytes, no kind", Bytes{}.raw("ZQSS").u32(3).u64(1).s, false},
        {"kind 9", Bytes{}.head(1, 9).s, false},
        {"a flag of 2", Bytes{}.head(1, 0).u8(2).s, false},
        {"a path of 65,536 bytes", ascii_path_65536, true},
        {"a path of 65,538 bytes", Bytes{}.head(1, 0).u8(1).units(32769).s, false},
        {"a path of odd length", Bytes{}.head(1, 0).u8(1).u32(3).raw("abc").s, false},
        {"a path with a 0 unit", Bytes{}.head(1, 0).u8(1).units(2, 0).s, false},
        {"a lone surrogate in a path", Bytes{}.head(1, 0).u8(1).units(1, 0xDCE9).s, true},
        {"256 cells", cells_256, true},
        {"257 cells", cells_257, false},
        {"a repeated cell id", Bytes{}.head(1, 1).u32(2).cell(4, "a").cell(4, "b").u32(0).s, false},
        {"start inside a character", Bytes{}.head(1, 1).u32(1).cell(1, "дом", 1).u32(0).s, false},
        {"start at the end", Bytes{}.head(1, 1).u32(1).cell(1, "дом", 6).u32(0).s, true},
        {"start past the end", Bytes{}.head(1, 1).u32(1).cell(1, "дом", 7).u32(0).s, false},
        {"texts of 262,144 bytes together", Bytes{}.head(1, 1).u32(2).cell(1, half).cell(2, half).u32(0).s, true},
        {"texts of 262,145 bytes together", Bytes{}.head(1, 1).u32(2).cell(1, half).cell(2, half + "x").u32(0).s,
         false},
        {"a text that is not UTF-8", Bytes{}.head(1, 1).u32(1).cell(1, "\xff").u32(0).s, false},
        {"an ignored word twice", Bytes{}.head(1, 1).u32(0).u32(2).text("кот").text("кот").s, false},
        {"one word in two letter cases", Bytes{}.head(1, 1).u32(0).u32(2).text("кот").text("Кот").s, true},
        {"an ignored word with a space around it", Bytes{}.head(1, 1).u32(0).u32(1).text(" кот").s, false},
        {"a commit with a snapshot of 89 bytes",
         Bytes{}.head(1, 5).units(1).u64(5).u64(0).text("1-2-3").text("w").snapshot(short_snapshot()).s, true},
        {"and of 177 bytes",
         Bytes{}.head(1, 5).units(1).u64(5).u64(0).text("1-2-3").text("w").snapshot(long_snapshot()).s, true},
        {"and of 90 bytes",
         Bytes{}.head(1, 5).units(1).u64(5).u64(0).text("1-2-3").text("w").u32(90).raw(std::string(90, '\0')).s, false},
        {"a journal id that breaks the id rule", Bytes{}.head(1, 4).units(1).u64(5).u64(0).text("1-2").text("w").s,
         false},
        {"a list of recoveries", Bytes{}.head(1, 7).units(1).u64(5).u64(0).s, true},
    };
    for (const Row& row : rows) {
        auto got = sw::decode_request(row.frame);
        EXPECT_EQ(got.has_value(), row.read) << row.what;
        if (got) {
            // Both ends agree: the frame encodes back to the same bytes.
            auto again = sw::encode_request(got->id, got->request);
            ASSERT_TRUE(again) << row.what;
            EXPECT_EQ(*again, row.frame) << row.what;
        } else {
            // The word and id rules give their own text; everything else is the frame's.
            const std::string what = row.what;
            const bool rule =
                what == "a journal id that breaks the id rule" || what == "an ignored word with a space around it";
            // Compares the text as well as the refusal, so a row cannot pass by being turned down
            // under the other kind of rule.
            EXPECT_EQ(got.error().text,
                      rule ? std::string(tavrinel_core::dictionary_store::INVALID_TEXT) : std::string(sw::FRAME_TEXT))
                << row.what;
        }
    }
}

// The other end of the same limits: a request that breaks one must fail to encode, so that it
// never becomes a frame.
TEST(SpellingRequests, TheEncoderRefusesWhatTheWorkerWouldRefuse) {
    std::vector<sw::Cell> many(257);
    // Distinct identifiers leave the number of cells as the only reason for refusal.
    for (std::size_t i = 0; i < many.size(); ++i) many[i].id = i;
    // Used twice with one byte added, this gives 262,145 bytes, one above what the reading side
    // accepts.
    const std::string half(131'072, 'x');
    struct Row {
        const char* what;
        sw::Request request;
    } rows[] = {
        {"257 cells", sw::request::Check{many, {}}},
        {"a repeated id", sw::request::Check{{{"a", 1}, {"b", 1}}, {}}},
        {"start inside a character", sw::request::Check{{{"дом", 1, 1}}, {}}},
        {"262,145 bytes of text", sw::request::Check{{{half, 1}, {half + "x", 2}}, {}}},
        {"a word with a line break", sw::request::AddWord{"/d", {}, "a\nb"}},
        {"a word of 1,025 bytes", sw::request::AddWord{"/d", {}, std::string(1025, 'a')}},
        {"a path of 32,769 units", sw::request::Load{std::filesystem::path(std::string(32769, 'a'))}},
        {"a replacement by an empty word", sw::request::ReplaceAll{{{"cat", 1}}, "cat", ""}},
        {"an id that breaks the rule", sw::request::Prepare{"/d", {}, "abc", "w"}},
    };
    for (const Row& row : rows) EXPECT_FALSE(sw::encode_request(1, row.request)) << row.what;
    // Identifiers count from 1, and the reading side refuses 0 as well.
    EXPECT_FALSE(sw::encode_request(0, sw::request::Load{})) << "identifier 0";
}

TEST(SpellingRequests, PathsKeepEveryByte) {
    // The first path is valid UTF-8. The second holds a lone byte E9 and the third spells out a
    // surrogate, neither of which is valid UTF-8, yet a Linux file name may contain both.
    for (const std::string p : {"/home/u/словари", "/tmp/caf\xe9", "/a/\xed\xa0\x80"}) {
        auto frame = sw::encode_request(1, sw::request::Load{std::filesystem::path(p)});
        ASSERT_TRUE(frame) << p;
        auto back = sw::decode_request(*frame);
        ASSERT_TRUE(back) << p;
        // Compared as native bytes: a path changed to a replacement character on the way would
        // name a different folder.
        EXPECT_EQ(std::get<sw::request::Load>(back->request).folder->native(), p);
    }
}

// A reply frame with the given identifier and kind.
Bytes reply(std::uint8_t kind, std::uint64_t id = 1) {
    // The identifier defaults to 1, the one the acceptance tests expect, so a row names another
    // only to be refused.
    Bytes b;
    b.head(id, kind);
    return b;
}

// A reply is judged against the request it answers, not only by its form: the same frame can be
// right for one request and wrong for another. Failure codes that are known keep their meaning,
// and whatever does not fit becomes Incomplete.
TEST(SpellingReplies, TheSpreadsheetAcceptsOnlyTheAnswerToItsRequest) {
    const sw::Cell cell{"cat catalog", 1, 0, 0, 0};
    const sw::Cell second{"dog", 2, 0, 1, 0};
    // Two cells, so that the count in a reply has something to disagree with: without a miss it
    // must say 2, since all the cells were then checked, and a count of 1 is refused.
    const sw::Request check = sw::request::Check{{cell, second}, {}};
    const sw::Request load = sw::request::Load{"/d"};
    const sw::Request replace = sw::request::ReplaceAll{{cell}, "cat", "dog"};
    // The pair {5, 0} identifies the folder's source. The reply has to repeat it, and its word
    // list has to contain the added word.
    const sw::Request add = sw::request::AddWord{"/d", {5, 0}, "слово"};
    struct Row {
        const char* what;
        // A reference to one of the requests above. One row gives a temporary instead, which lives
        // as long as the array because the array is initialised with braces.
        const sw::Request& request;
        // In the accepted miss, 4 and 11 are the byte offsets of its beginning and end: in "cat
        // catalog" they enclose "catalog". An equal beginning and end is refused as an empty miss,
        // and so is a beginning before the cell's start.
        std::string frame;
        bool accepted;
        // Stays empty in the accepted rows, where there is no failure to compare.
        std::optional<Failure> failure = std::nullopt;
    } rows[] = {
        {"a failure with code 1", check, reply(0).u8(1).s, false, Failure::Io},
        {"a failure with code 10", check, reply(0).u8(10).s, false, Failure::Busy},
        {"a failure with code 0", check, reply(0).u8(0).s, false, Failure::Incomplete},
        {"a failure with code 11", check, reply(0).u8(11).s, false, Failure::Incomplete},
        {"a failure with a byte after the code", check, reply(0).u8(4).u8(0).s, false, Failure::Incomplete},
        {"a reply to an earlier request", check, reply(0, 0).u8(4).s, false, Failure::Incomplete},
        {"kind 9", check, reply(9).s, false, Failure::Incomplete},
        {"checked without a miss", check, reply(2).u32(2).u8(0).s, true},
        {"checked without a miss, one cell short", check, reply(2).u32(1).u8(0).s, false, Failure::Incomplete},
        {"checked with a miss in the second cell", check,
         reply(2).u32(2).u8(1).u32(1).cell(2, "dog").u32(0).u32(3).u32(0).s, false, Failure::Incomplete},
        {"checked with a miss in the first cell", check,
         reply(2).u32(1).u8(1).u32(1).cell(1, "cat catalog").u32(4).u32(11).u32(1).text("catalogue").s, true},
        {"a miss before the cell's start", sw::request::Check{{{"cat catalog", 1, 4}}, {}},
         reply(2).u32(1).u8(1).u32(1).cell(1, "cat catalog", 4).u32(0).u32(3).u32(0).s, false, Failure::Incomplete},
        {"a miss of no bytes", check, reply(2).u32(1).u8(1).u32(1).cell(1, "cat catalog").u32(4).u32(4).u32(0).s, false,
         Failure::Incomplete},
        {"an answer of the wrong kind", load, reply(2).u32(0).u8(0).s, false, Failure::Incomplete},
        {"loaded: 3 dictionaries without a source", load, reply(1).u32(3).u8(0).u32(0).s, false, Failure::Incomplete},
        {"loaded: none without a source", load, reply(1).u32(0).u8(0).u32(0).s, true},
        {"loaded: 33 dictionaries", load, reply(1).u32(33).u8(1).u64(5).u64(0).u32(0).s, false, Failure::Incomplete},
        {"replaced with a new text", replace, reply(4).u32(1).cell(1, "cat catalog").text("dog catalog").s, true},
        {"replaced with the old text", replace, reply(4).u32(1).cell(1, "cat catalog").text("cat catalog").s, false,
         Failure::Incomplete},
        {"replaced a cell never sent", replace, reply(4).u32(1).cell(9, "cat").text("dog").s, false,
         Failure::Incomplete},
        {"a word added", add, reply(3).u64(5).u64(0).u8(1).u32(1).text("слово").s, true},
        {"a word added to another folder", add, reply(3).u64(6).u64(0).u8(1).u32(1).text("слово").s, false,
         Failure::Incomplete},
        {"a word added that the list lacks", add, reply(3).u64(5).u64(0).u8(1).u32(0).s, false, Failure::Incomplete},
        {"a reply of 7 bytes", check, std::string("ZQSS\3\0\0"), false, Failure::Incomplete},
    };
    for (const Row& row : rows) {
        // The 1 is the identifier of the request in flight; a frame that carries another is
        // refused whatever it contains.
        auto got = sw::accept_reply(row.frame, 1, row.request);
        EXPECT_EQ(got.has_value(), row.accepted) << row.what;
        if (!got && row.failure) {
            EXPECT_EQ(got.error(), *row.failure) << row.what;
        }
        if (got) {
            // What is accepted encodes back to the same frame.
            auto again = sw::encode_reply(1, got);
            ASSERT_TRUE(again) << row.what;
            EXPECT_EQ(*again, row.frame) << row.what;
        }
    }
}

TEST(SpellingReplies, JournalRepliesAreCheckedAgainstTheirRequest) {
    const sw::Snapshot prepared = short_snapshot(), applied = long_snapshot();
    sw::Snapshot other = short_snapshot();
    // Differs from the prepared snapshot in one digest byte, so comparing the sizes alone would
    // not tell the two apart.
    other.intent.digest[1] = 9;
    const sw::Request commit = sw::request::Commit{"/d", {5, 0}, "1-2-3", "слово", prepared};
    // A finish carries the snapshot with the attempt, and the settled reply has to return that
    // same one. The prepared snapshot, though it shares the intent, is refused.
    const sw::Request finish = sw::request::Finish{"/d", {5, 0}, "1-2-3", applied};
    const sw::Request prepare = sw::request::Prepare{"/d", {5, 0}, "1-2-3", "слово"};
    const sw::Request list = sw::request::ListRecoveries{"/d", {5, 0}};
    // Builds a reply to the commit from the two parts the rows vary: the snapshot and the word
    // list. The rest matches the request, so a refusal comes from one of these two.
    const auto committed = [&](const sw::Snapshot& s, std::vector<std::string> words) {
        Bytes b = reply(6).text("1-2-3").snapshot(s).u64(5).u64(0).u8(1).u32(static_cast<std::uint32_t>(words.size()));
        for (const auto& w : words) b.text(w);
        return b.s;
    };
    // In a list of recoveries, the byte after each snapshot chooses what follows: 1 is followed by
    // a word, 2 by a count that must not be 0, and 3 by nothing. The accepted list has one of
    // each, which shows that the reader finds the start of the next item after all three.
    struct Row {
        const char* what;
        const sw::Request& request;
        std::string frame;
        bool accepted;
    } rows[] = {
        {"prepared", prepare, reply(5).text("1-2-3").snapshot(prepared).s, true},
        {"prepared under another id", prepare, reply(5).text("1-2-4").snapshot(prepared).s, false},
        {"committed", commit, committed(applied, {"кот", "слово"}), true},
        {"committed without the second fingerprint: the intent marks its change begun itself", commit,
         committed(prepared, {"слово"}), true},
        {"committed without the word", commit, committed(applied, {"кот"}), false},
        {"committed over another intent", commit,
         committed(
             [&] {
                 // Keeps the attempt and exchanges only the intent, so the refusal is due to the
                 // intent alone.
                 sw::Snapshot s = applied;
                 s.intent = other.intent;
                 return s;
             }(),
             {"слово"}),
         false},
        {"settled", finish, reply(7).text("1-2-3").snapshot(applied).u8(1).s, true},
        {"settled with byte 2", finish, reply(7).text("1-2-3").snapshot(applied).u8(2).s, false},
        {"settled another snapshot", finish, reply(7).text("1-2-3").snapshot(prepared).u8(1).s, false},
        {"recoveries of each kind", list,
         reply(8)
             .u64(5)
             .u64(0)
             .u32(3)
             .text("1-2-3")
             .snapshot(prepared)
             .u8(1)
             .text("кот")
             .text("1-2-4")
             .snapshot(applied)
             .u8(2)
             .u32(2)
             .text("1-2-5")
             .snapshot(prepared)
             .u8(3)
             .s,
         true},
        {"a removal of no words", list, reply(8).u64(5).u64(0).u32(1).text("1-2-3").snapshot(prepared).u8(2).u32(0).s,
         false},
        {"operation byte 4", list, reply(8).u64(5).u64(0).u32(1).text("1-2-3").snapshot(prepared).u8(4).s, false},
        {"one id twice", list,
         reply(8).u64(5).u64(0).u32(2).text("1-2-3").snapshot(prepared).u8(3).text("1-2-3").snapshot(prepared).u8(3).s,
         false},
        {"33 items", list, reply(8).u64(5).u64(0).u32(33).s, false},
        {"another folder's", list, reply(8).u64(6).u64(0).u32(0).s, false},
    };
    for (const Row& row : rows) {
        auto got = sw::accept_reply(row.frame, 1, row.request);
        EXPECT_EQ(got.has_value(), row.accepted) << row.what;
        if (!got) {
            // A reply that does not fit its request has one outcome, whether its form or its
            // content is wrong.
            EXPECT_EQ(got.error(), Failure::Incomplete) << row.what;
        }
    }
}

// The reply encoder holds the size limits too. An oversized answer fails at the worker, where it
// can still be exchanged for a short failure that the client understands.
TEST(SpellingReplies, TheWorkerCannotSendWhatTheSpreadsheetWouldRefuse) {
    std::vector<std::string> many;
    // The words are all different, so their number is what breaks the limit and not a repetition.
    for (int i = 0; i < 4097; ++i) many.push_back("w" + std::to_string(i));
    std::vector<std::string> eleven(11);
    for (int i = 0; i < 11; ++i) eleven[i] = "s" + std::to_string(i);
    std::vector<sw::journal::RecoveryItem> items(33);
    // Distinct identifiers again, since a list that names one twice is refused for that reason.
    for (int i = 0; i < 33; ++i) items[i].id = "1-2-" + std::to_string(i);
    // The removal has no words in its item, only the number 4,097, so the limit is applied to the
    // count as well as to lists that are really sent.
    struct Row {
        const char* what;
        sw::Outcome outcome;
    } rows[] = {
        {"4,097 words loaded", sw::reply::Loaded{1, sw::Source{5, 0}, many}},
        {"eleven suggestions", sw::reply::Checked{1, sw::reply::Miss{{"ab", 1}, 0, 2, eleven}}},
        {"33 recoveries", sw::reply::Recoveries{{}, items}},
        {"a removal of 4,097 words",
         sw::reply::Recoveries{{}, {{"1-2-3", {}, sw::journal::RecoveryItem::Operation::Remove, {}, 4097}}}},
        {"a new text of 524,289 bytes", sw::reply::Replaced{{{{"a", 1}, std::string(524'289, 'b')}}}},
    };
    for (const Row& row : rows) {
        EXPECT_FALSE(sw::encode_reply(3, row.outcome)) << row.what;
        // The worker sends failure 3 instead.
        EXPECT_EQ(sw::accept_reply(sw::limit_reply(3), 3, sw::request::Load{}).error(), Failure::Limit);
    }
}

TEST(SpellingReplies, TheListFilterKeepsTheOtherIdsInOrder) {
    using Item = sw::journal::RecoveryItem;
    // The identifier to drop occurs twice, first and third, so a filter that stopped after one
    // match would leave three items instead of two.
    const std::vector<Item> items = {{"1-1-1"}, {"1-1-2"}, {"1-1-1"}, {"1-1-3"}};
    const auto kept = sw::journal::without(items, "1-1-1");
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[0].id, "1-1-2");
    EXPECT_EQ(kept[1].id, "1-1-3");
}

}  // namespace TAVRINEL_FILE_LOCAL
