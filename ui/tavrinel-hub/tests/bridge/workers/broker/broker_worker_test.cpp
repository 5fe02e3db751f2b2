/*
 * Checks the byte form of jobs and replies from both ends: encode_request against decode_request,
 * and encode_reply against accept_reply. Broken replies are laid out by hand through RawReply, so
 * a single field can be wrong while the rest stays good. accept_reply takes the job along with the
 * bytes, so a well-formed reply is still refused when it does not match what was asked. For long
 * lists keep_what_fits runs before encode_reply, trimming the rows to the payload and counting
 * those it drops.
 */
#include "tavrinel-hub/bridge/workers/broker/broker_worker.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "tavrinel-base/byte_order.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace tavrinel_hub::broker_worker;
using tavrinel_hub::recents::Recent;

// The numbers are not zero and both flags are set, so a field lost on the way through the encoding
// shows in the comparison.
Recent row(const std::string& path, std::uint8_t app = 0) {
    return Recent{path, app, 1'700'000'000, 42, true, true};
}

// A reply payload laid out field by field, so a test can break any of them.
struct RawReply {
    // The defaults form a reply that is accepted for job_of(1): id 9, status 0 for Ok, one action
    // applied and one row. A case then changes what it means to break.
    std::uint64_t id = 9;
    std::uint8_t status = 0;
    std::uint32_t applied = 1;
    std::vector<Recent> rows{row("/a.docx")};
    std::uint32_t left_out = 0;
    std::optional<std::uint32_t> count;  // when it should lie
    std::vector<std::uint8_t> tail;
    // Length to which the finished payload is cut, when set.
    std::optional<std::size_t> cut;

    std::vector<std::uint8_t> bytes() const {
        // The header takes 29 bytes: these 8, then id 8, status 1, applied 4, count 4 and left_out
        // 4. Entries start at offset 29, and the numbers are little-endian.
        std::vector<std::uint8_t> out = {'Z', 'Q', 'H', 'B', 2, 0, 0, 0};
        tavrinel_base::append_le<std::uint64_t>(out, id);
        out.push_back(status);
        tavrinel_base::append_le<std::uint32_t>(out, applied);
        tavrinel_base::append_le<std::uint32_t>(out, count.value_or(static_cast<std::uint32_t>(rows.size())));
        tavrinel_base::append_le<std::uint32_t>(out, left_out);
        // entry_into has to take every row given here, application 11 included, or this check
        // fails by itself. Refusing that number is therefore the task of accept_reply.
        for (const auto& r : rows) EXPECT_TRUE(entry_into(out, r).has_value());
        out.insert(out.end(), tail.begin(), tail.end());
        // Cutting comes last, so it applies to the whole payload and can end inside the header: 24
        // bytes stop one short of the end of count.
        if (cut) out.resize(*cut);
        return out;
    }
};

// The paths are /a0, /a1 and so on, while good replies list /a.docx, so a reply's rows need not
// name the paths of the job.
Job job_of(std::size_t actions, std::uint64_t id = 9) {
    Job job{"/profile", {}, id};
    for (std::size_t i = 0; i < actions; ++i) job.actions.push_back(action::Touch{row("/a" + std::to_string(i))});
    return job;
}

TEST(BrokerRecentsReply, EveryBrokenReplyIsIncomplete) {
    struct Case {
        const char* name;
        RawReply raw;
    };
    auto with = [](auto change) {
        RawReply r;
        change(r);
        return r;
    };
    std::vector<Case> cases = {
        {"exactly 16 bytes", with([](RawReply& r) { r.cut = 16; })},
        {"24 bytes", with([](RawReply& r) { r.cut = 24; })},
        {"status 2", with([](RawReply& r) {
             // Statuses 1 and 3 are accepted in GoodReplies, so 2 lies in a gap between them. The
             // rows go so that entries under a failure status cannot be the reason for the
             // refusal.
             r.status = 2;
             r.rows.clear();
         })},
        {"status 4", with([](RawReply& r) {
             r.status = 4;
             r.rows.clear();
         })},
        {"201 entries", with([](RawReply& r) {
             r.rows.clear();
             // Distinct paths, so the refusal comes from 201 being one more than a full list of
             // 200 and not from a repeated path.
             for (int i = 0; i < 201; ++i) r.rows.push_back(row("/r" + std::to_string(i)));
         })},
        {"applied 257", with([](RawReply& r) { r.applied = 257; })},
        {"job id 0", with([](RawReply& r) { r.id = 0; })},
        {"entries under status 1", with([](RawReply& r) { r.status = 1; })},
        {"left out under status 1", with([](RawReply& r) {
             r.status = 1;
             r.rows.clear();
             r.left_out = 1;
         })},
        {"more left out than a list holds", with([](RawReply& r) { r.left_out = 200; })},
        {"a path twice", with([](RawReply& r) {
             // The two equal paths are not neighbours, so comparing adjacent rows would miss them.
             r.rows = {row("/a.docx"), row("/b"), row("/a.docx")};
         })},
        {"the same path by other components", with([](RawReply& r) {
             // The bytes differ, but as filesystem paths both have the components d and a, so they
             // count as one path.
             r.rows = {row("/d//a"), row("/d/a")};
         })},
        {"application 11", with([](RawReply& r) { r.rows = {row("/a", 11)}; })},
        {"flags 4", with([](RawReply& r) {
             // Encodes the good row first, then moves its entry, from offset 29 on, into the tail,
             // where its last byte, the flags, can be overwritten. With rows empty, count has to
             // be forced to 1 or the header would announce no entry.
             auto bytes = r.bytes();
             r.tail = {};
             r.rows.clear();
             r.count = 1;
             r.tail.assign(bytes.begin() + 29, bytes.end());
             r.tail.back() = 4;
         })},
        {"one byte after the last entry", with([](RawReply& r) { r.tail = {0}; })},
        {"an entry cut short", with([](RawReply& r) { r.cut = r.bytes().size() - 1; })},
        {"a count with no entries behind it", with([](RawReply& r) { r.count = 2; })},
        {"an odd path field", with([](RawReply& r) {
             r.rows.clear();
             r.count = 1;
             // A path field is a 4-byte length followed by UTF-16 bytes, so a length of 3 splits a
             // two-byte unit. The 18 zeros stand for the part of the entry after the path.
             r.tail = {3, 0, 0, 0, 'a', 0, 'b', 0};
             r.tail.insert(r.tail.end(), 18, 0);
         })},
        {"a path field of 0 bytes", with([](RawReply& r) {
             r.rows.clear();
             r.count = 1;
             // A length of 0 with the rest of the entry in place, so the payload is not short and
             // the empty path itself must be refused.
             r.tail = {0, 0, 0, 0};
             r.tail.insert(r.tail.end(), 18, 0);
         })},
        {"another job's id", with([](RawReply& r) { r.id = 10; })},
        {"more applied than asked", with([](RawReply& r) { r.applied = 2; })},
        {"Ok without every action", with([](RawReply& r) { r.applied = 0; })},
        {"7 bytes", with([](RawReply& r) { r.cut = 7; })},
    };
    // One action and id 9 fit the default RawReply, so a refusal comes from the change made by the
    // case.
    const Job job = job_of(1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Reply got = accept_reply(job, c.raw.bytes());
        EXPECT_EQ(got.status, ReplyStatus::Incomplete);
        // The id is the job's own, even where the payload said 0 or 10, so the caller can still
        // match the refusal to its job.
        EXPECT_EQ(got.id, 9u);
        EXPECT_EQ(got.applied, 0u);
        EXPECT_TRUE(got.rows.empty());
    }
    auto header = RawReply{}.bytes();
    // This byte is 2 in an accepted reply; the rest of the payload is left good.
    header[4] = 1;
    EXPECT_EQ(accept_reply(job, header).status, ReplyStatus::Incomplete);
}

TEST(BrokerRecentsReply, GoodReplies) {
    RawReply ok;
    Reply got = accept_reply(job_of(1), ok.bytes());
    EXPECT_EQ(got, (Reply{{row("/a.docx")}, 9, 1, ReplyStatus::Ok}));

    // A broker failure after some actions carries its count and no rows.
    RawReply broker;
    broker.status = 1;
    broker.rows.clear();
    // One of three actions is enough under a broker failure, whereas an Ok reply must account for
    // all of them.
    broker.applied = 1;
    EXPECT_EQ(accept_reply(job_of(3), broker.bytes()), (Reply{{}, 9, 1, ReplyStatus::Broker}));

    RawReply some;
    // One row and 199 left out make 200, the most a list holds. The broken case with 200 left out
    // makes 201.
    some.left_out = 199;
    EXPECT_EQ(accept_reply(job_of(1), some.bytes()), (Reply{{row("/a.docx")}, 9, 1, ReplyStatus::Ok, 199}));

    RawReply limit;
    limit.status = 3;
    limit.rows.clear();
    limit.applied = 0;
    EXPECT_EQ(accept_reply(job_of(0), limit.bytes()).status, ReplyStatus::Limit);

    // The worker's own encoder makes what the checks take.
    Reply full{{}, 5, 256, ReplyStatus::Ok};
    // Fills both limits at once, 200 rows and 256 actions applied; i % 11 goes through the
    // applications 0 to 10.
    for (int i = 0; i < 200; ++i) full.rows.push_back(row("/документ-" + std::to_string(i) + ".docx", i % 11));
    auto bytes = encode_reply(full);
    ASSERT_TRUE(bytes.has_value());
    // Must have 256 actions and id 5, or accept_reply would refuse the reply for not matching its
    // job.
    Job many = job_of(256, 5);
    EXPECT_EQ(accept_reply(many, *bytes), full);
}

// Long paths fill the payload before the list ends: the first rows that fit
// stay, in order, and the rest are counted.
TEST(BrokerRecentsReply, ALongListKeepsTheFirstRowsThatFit) {
    struct Case {
        const char* what;
        std::size_t rows;
        std::size_t path_bytes;
        // Count already in the reply before trimming; keep_what_fits has to add to it, not replace
        // it.
        std::uint32_t left_out_before;
    };
    // Lengths are in ASCII characters, which take two bytes each as UTF-16, so a path of 30,000
    // fills 60,000 bytes. The longest ones stay 8 characters, 16 bytes, under MAX_PATH_BYTES.
    const Case cases[] = {
        {"200 short paths", 200, 40, 0},
        {"40 paths of 30,000 bytes", 40, 30'000, 0},
        {"200 of the longest", 200, MAX_PATH_BYTES / 2 - 8, 0},
        {"with some already left out", 40, 30'000, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Reply reply{{}, 5, 0, ReplyStatus::Ok, c.left_out_before};
        for (std::size_t i = 0; i < c.rows; ++i) {
            // The index keeps the paths distinct, as accept_reply demands, and the padding brings
            // them to the exact length: at 40, row 0 is "/0-" and 37 letters.
            std::string name = "/" + std::to_string(i) + "-";
            reply.rows.push_back(row(name + std::string(c.path_bytes - name.size(), 'a')));
        }
        const auto all = reply.rows;
        keep_what_fits(reply);
        const std::size_t kept = reply.rows.size();
        ASSERT_GT(kept, 0u);
        // The kept rows must be a prefix of the full list, so trimming may drop rows from the end
        // but not pick smaller ones further on.
        EXPECT_TRUE(std::equal(reply.rows.begin(), reply.rows.end(), all.begin()));
        EXPECT_EQ(reply.left_out, c.left_out_before + all.size() - kept);
        auto bytes = encode_reply(reply);
        ASSERT_TRUE(bytes.has_value());
        EXPECT_EQ(accept_reply(job_of(0, 5), *bytes), reply);
        // Shows that no more was dropped than needed. The next row goes back in and left_out falls
        // by one, so the total stays the same and the size is what makes the encoder refuse. When
        // all rows were kept, there is no all[kept] to read.
        if (kept < all.size()) {
            Reply more = reply;
            more.rows.push_back(all[kept]);
            --more.left_out;
            EXPECT_FALSE(encode_reply(more).has_value()) << "one more row would have fitted";
        }
    }
}

TEST(BrokerRecentsJob, JobsThatCannotBeEncoded) {
    struct Case {
        const char* name;
        Job job;
    };
    // The path is the sole action of an otherwise good job, so the path must be what is refused.
    auto with_path = [](std::string path) {
        Job j = job_of(0);
        j.actions.push_back(action::Remove{path});
        return j;
    };
    // The last path has 40,001 characters and so 80,002 bytes as UTF-16, although its UTF-8 form
    // would be under 65,536.
    std::vector<Case> cases = {
        {"id 0", job_of(1, 0)},
        {"257 actions", job_of(257)},
        {"a tab", with_path("/a\tb")},
        {"a line feed", with_path("/a\nb")},
        {"a carriage return", with_path("/a\rb")},
        {"an empty path", with_path("")},
        {"not UTF-8", with_path("/a\xFF")},
        {"a path over 65,536 bytes as UTF-16", with_path("/" + std::string(40'000, 'a'))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto got = encode_request(c.job);
        ASSERT_FALSE(got.has_value());
        EXPECT_EQ(got.error().text, "invalid broker recents frame");
    }
    // An empty list only asks for the broker's list; 256 actions fit.
    for (std::size_t n : {0u, 256u}) {
        auto bytes = encode_request(job_of(n));
        ASSERT_TRUE(bytes.has_value()) << n;
        auto back = decode_request(*bytes);
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(*back, job_of(n));
    }
    // One action of each kind in one job, with a profile path outside ASCII, so a mix-up of kinds
    // or of their order shows.
    Job mixed{"/профиль", {action::Touch{row("/a.docx")}, action::Pin{row("/b.xlsx", 1)}, action::Remove{"/c"}}, 77};
    auto bytes = encode_request(mixed);
    ASSERT_TRUE(bytes.has_value());
    EXPECT_EQ(decode_request(*bytes).value(), mixed);
}

TEST(BrokerRecentsJob, Titles) {
    struct Case {
        const char* path;
        const char* title;
    };
    // The extension starts at the last dot of the last component: a leading dot starts none, and
    // the dot in the folder d.x does not count. A path that ends in a slash has no name and gives
    // an empty title.
    const Case cases[] = {
        {"/d/report.final.docx", "report.final"},
        {"/d/.profile", ".profile"},
        {"/d/plain", "plain"},
        {"/d.x/name", "name"},
        {"/d/", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(title_of(c.path), c.title) << c.path;
}

}  // namespace TAVRINEL_FILE_LOCAL
