/*
 * Checks the binary frames that a supervisor and its file workers exchange: the file stamp, the
 * job sent to a worker and the reply that comes back. Most tests are tables that name the expected
 * error text, with null for an accepted case, so a refusal for the wrong reason fails too. Stamps
 * are tested first because jobs and replies both embed them. Several cases patch bytes at fixed
 * offsets of an encoded frame, so a change to the layout means changing those offsets as well.
 */
#include "tavrinel-hub/bridge/workers/process/file_job.h"

#include <gtest/gtest.h>

#include "python.h"
#include "tavrinel-base/byte_order.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace tavrinel_hub::content_worker;

// Encodes through encode_stamp, which does not refuse the out-of-range values used below; the
// limits are enforced on the reading side by optional_stamp.
std::vector<std::uint8_t> stamp_bytes(std::uint64_t len, std::uint64_t secs, std::uint32_t nanos, std::uint64_t r1 = 0,
                                      std::uint64_t r2 = 0) {
    std::vector<std::uint8_t> out;
    encode_stamp(out, FileVersion{len, secs, nanos, r1, r2});
    return out;
}

// The presence byte and the field must agree. Presence 0 goes with a field of zeros, presence 1
// with a stamp inside the limits, and another presence value is refused. A length of 134,217,728
// passes and one more is refused; nanoseconds must stay below 1,000,000,000.
TEST(FileStamp, PresenceAndLimits) {
    struct Case {
        const char* name;
        std::uint8_t presence;
        std::vector<std::uint8_t> field;
        const char* error;  // null: accepted
    };
    std::vector<std::uint8_t> zeros(STAMP_BYTES, 0);
    std::vector<std::uint8_t> one_set = zeros;
    // Index 35 is the last byte of the field (8 + 8 + 4 + 8 + 8 = 36), so the check for zeros has
    // to reach the very end.
    one_set[35] = 1;
    const Case cases[] = {
        {"absent", 0, zeros, nullptr},
        {"absent with a stray byte", 0, one_set, "snapshot flag"},
        {"presence 2", 2, zeros, "snapshot flag"},
        {"128 MiB", 1, stamp_bytes(134'217'728, 1, 0), nullptr},
        {"one byte more", 1, stamp_bytes(134'217'729, 1, 0), "snapshot limit"},
        {"nanoseconds at the top", 1, stamp_bytes(1, 1, 999'999'999), nullptr},
        {"a whole second of nanoseconds", 1, stamp_bytes(1, 1, 1'000'000'000), "snapshot limit"},
        {"reserved words taken as they are", 1, stamp_bytes(1, 1, 1, 7, 9), nullptr},
        {"a short field", 1, std::vector<std::uint8_t>(35, 0), "snapshot flag"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto got = optional_stamp(c.presence, c.field);
        if (c.error) {
            ASSERT_FALSE(got.has_value());
            EXPECT_EQ(got.error().text, c.error);
            continue;
        }
        ASSERT_TRUE(got.has_value()) << got.error().text;
        if (c.presence == 0) {
            EXPECT_FALSE(got->has_value());
            continue;
        }
        // Encoding the decoded stamp again must give the same bytes, which also proves that the
        // reserved words 7 and 9 survive instead of being cleared.
        std::vector<std::uint8_t> again;
        encode_stamp(again, *got);
        EXPECT_EQ(again, c.field);
    }
    // A missing stamp is written as a full field of zeros, not left out, so whatever follows it in
    // a frame stays at a fixed offset.
    std::vector<std::uint8_t> absent;
    encode_stamp(absent, std::nullopt);
    EXPECT_EQ(absent, zeros);
}

// Seconds and nanoseconds are carried separately, and both reserved words are zero in a stamp made
// from a file's status.
TEST(FileStamp, TakenFromTheFilesStatus) {
    struct stat st {};
    st.st_size = 12;
    st.st_mtim.tv_sec = 1'700'000'000;
    st.st_mtim.tv_nsec = 123'456'789;
    EXPECT_EQ(version_of(st), (FileVersion{12, 1'700'000'000, 123'456'789, 0, 0}));
}

// The head as an outside writer lays it out.
TEST(FileJob, MatchesTheLayoutByteForByte) {
    // The seq has eight different bytes, so a wrong byte order or a truncated value shows up in
    // the comparison.
    Job job{FileVersion{5, 6, 7, 0, 0}, "/d/a.xlsx", 0x0102030405060708, {}, 1};
    auto ours = encode_job(CONTENT_HEAD, job);
    ASSERT_TRUE(ours.has_value());
    // Python builds the expected bytes independently, because a mistake shared by encode_job and
    // decode_job would pass a plain round trip. The flags byte 0x81 is kind 1 with the stamp bit
    // 0x80. The path length counts UTF-16 bytes, not characters: the nine characters here give 18,
    // after a head of 4 + 4 + 8 + 1 + 36 + 4 = 57 bytes.
    auto theirs = hub_test::python_bytes(
        "p = '/d/a.xlsx'.encode('utf-16-le')\n"
        "sys.stdout.buffer.write(b'ZQHC' + struct.pack('<IQB', 2, 0x0102030405060708, 0x81)"
        " + struct.pack('<QQIQQ', 5, 6, 7, 0, 0) + struct.pack('<I', len(p)) + p)\n");
    EXPECT_EQ(*ours, theirs);
    auto back = decode_job(CONTENT_HEAD, theirs);
    ASSERT_TRUE(back.has_value()) << back.error().text;
    EXPECT_EQ(back->stamp, job.stamp);
    EXPECT_EQ(back->path, job.path);
    EXPECT_EQ(back->seq, job.seq);
    EXPECT_EQ(back->kind, 1);
    EXPECT_FALSE(back->cancel.cancelled());
}

TEST(FileJob, WhatTheWorkerRefuses) {
    // An accepted frame that the cases damage in one place each. Its seq lies at 8 to 15, the
    // flags at 16, the stamp at 17 to 52 and the path length at 53 to 56, followed by 14 bytes of
    // path.
    auto good = *encode_job(PREVIEW_HEAD, Job{std::nullopt, "/a.docx", 9, {}, 0});
    auto with = [&](std::size_t at, std::uint8_t b) {
        auto f = good;
        f[at] = b;
        return f;
    };
    std::vector<std::uint8_t> head_only(good.begin(), good.begin() + JOB_HEAD_BYTES);
    // The declared length is set to 0 to match the missing path. Left at 14 it would be refused as
    // running past the frame, with the same error text, and the empty path would go untested.
    tavrinel_base::store_le32(head_only.data() + 53, 0);
    auto stamped = *encode_job(PREVIEW_HEAD, Job{FileVersion{1, 2, 3, 0, 0}, "/a.docx", 9, {}, 1});
    struct Case {
        const char* name;
        std::vector<std::uint8_t> frame;
        const char* error;
    };
    // Offset 3 is the letter that tells one worker's head from another's. Offset 20 lies inside
    // the stamp, which must be zero while the flag 0x80 is clear. 0xFF at offset 53 claims 255
    // bytes of path where 14 follow.
    const Case cases[] = {
        {"flags 0x81: a workbook and a stamp", stamped, nullptr},
        {"flags 0x02", with(16, 0x02), "request flags"},
        {"seq 0",
         [&] {
             auto f = good;
             std::fill(f.begin() + 8, f.begin() + 16, 0);
             return f;
         }(),
         "request flags"},
        {"57 bytes, no path", head_only, "request path"},
        {"another worker's head", with(3, 'C'), "request header"},
        {"odd path length",
         [&] {
             auto f = good;
             f.push_back(0);
             // The length is raised to 15 along with the extra byte, so it still matches the frame
             // and the refusal comes from half a UTF-16 unit.
             tavrinel_base::store_le32(f.data() + 53, static_cast<std::uint32_t>(f.size() - JOB_HEAD_BYTES));
             return f;
         }(),
         "path encoding"},
        {"path length past the frame", with(53, 0xFF), "request path"},
        {"stamp bytes without the flag", with(20, 1), "snapshot flag"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto got = decode_job(PREVIEW_HEAD, c.frame);
        if (!c.error) {
            ASSERT_TRUE(got.has_value()) << got.error().text;
            EXPECT_EQ(got->kind, 1);
            EXPECT_TRUE(got->stamp.has_value());
            continue;
        }
        ASSERT_FALSE(got.has_value());
        EXPECT_EQ(got.error().text, c.error);
    }
}

// The path limit applies to the encoded form: 32,768 ASCII letters become exactly 65,536 bytes and
// pass, while 32,769 become 65,538 and are refused.
TEST(FileJob, WhatTheSupervisorWillNotSend) {
    std::string long_path(32'769, 'a');
    struct Case {
        const char* name;
        Job job;
        const char* error;
    };
    const Case cases[] = {
        {"empty path", Job{std::nullopt, "", 1, {}, 0}, "path limit"},
        {"path past 65,536 bytes", Job{std::nullopt, long_path, 1, {}, 0}, "path limit"},
        {"32,768 units", Job{std::nullopt, std::string(32'768, 'a'), 1, {}, 0}, nullptr},
        {"kind 2", Job{std::nullopt, "/a.pptx", 1, {}, 2}, "app kind"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto got = encode_job(CONTENT_HEAD, c.job);
        if (!c.error) {
            EXPECT_TRUE(got.has_value());
            continue;
        }
        ASSERT_FALSE(got.has_value());
        EXPECT_EQ(got.error().text, c.error);
    }
}

// A reply is judged against the job it answers. Status 0 needs a stamp; status 9 needs one equal
// to the job's own, so it cannot answer a job sent without a stamp. Status 5 is what the
// supervisor reports when a deadline passes, and it is refused when a worker sends it.
TEST(FileReply, HeadChecksAgainstTheJob) {
    FileVersion held{10, 20, 30, 0, 0};
    Job job{held, "/a.docx", 5, {}, 0};
    Job bare{std::nullopt, "/a.docx", 5, {}, 0};
    auto frame = [](std::uint64_t seq, std::uint8_t status, std::optional<FileVersion> stamp,
                    std::vector<std::uint8_t> payload = {}) {
        return encode_reply(PREVIEW_HEAD, FileReply{seq, status, stamp, std::move(payload)});
    };
    // Differs from the job's stamp by one nanosecond, with equal length and seconds, so the
    // comparison has to cover the nanoseconds.
    FileVersion other_nanos = held;
    other_nanos.modified_nanos = 31;
    struct Case {
        const char* name;
        const Job* job;
        std::vector<std::uint8_t> frame;
        const char* error;
    };
    auto truncated = frame(5, 0, held, {1, 2});
    truncated.pop_back();
    const Case cases[] = {
        {"ready with a payload", &job, frame(5, 0, held, {1, 2, 3}), nullptr},
        {"unchanged, the job's stamp", &job, frame(5, 9, held), nullptr},
        {"unchanged, one field differs", &job, frame(5, 9, other_nanos), "missing snapshot"},
        {"unchanged for a job without stamp", &bare, frame(5, 9, held), "missing snapshot"},
        {"ready without stamp", &job, frame(5, 0, std::nullopt), "missing snapshot"},
        {"status 5 from a worker", &job, frame(5, 5, std::nullopt), "reply status"},
        {"unreadable with a payload", &job, frame(5, 1, std::nullopt, {1}), "reply payload"},
        {"one byte short", &job, truncated, "reply payload"},
        {"another seq", &job, frame(6, 0, held), "reply seq"},
        {"too short for a head", &job, std::vector<std::uint8_t>(57, 0), "reply header"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto got = accept_reply(PREVIEW_HEAD, *c.job, c.frame);
        if (!c.error) {
            EXPECT_TRUE(got.has_value()) << got.error().text;
            continue;
        }
        ASSERT_FALSE(got.has_value());
        EXPECT_EQ(got.error().text, c.error);
    }
}

// A worker whose decoder could not start says why, and only as text.
TEST(FileReply, AnUnavailableReplyCarriesItsCause) {
    Job job{std::nullopt, "/a.docx", 5, {}, 0};
    const std::string cause = "не удалось запустить изолированный разбор / could not start the isolated parser";
    // encode_reply shortens an overlong cause by itself, so the bad payloads go in under status 0
    // and the status byte is changed afterwards. It sits at offset 16, after the 8-byte header and
    // the 8-byte seq.
    auto with = [](std::vector<std::uint8_t> payload) {
        // The head of a status-8 reply over any payload bytes.
        auto frame = encode_reply(PREVIEW_HEAD, FileReply{5, 0, std::nullopt, std::move(payload)});
        frame[16] = 8;
        return frame;
    };
    // The last letter takes two bytes, which makes MAX_CAUSE + 1 in total. A cut at exactly
    // MAX_CAUSE would split it and leave invalid UTF-8, so the whole letter is dropped and
    // MAX_CAUSE - 1 bytes remain.
    const std::string long_cause = std::string(MAX_CAUSE - 1, 'x') + "я";
    struct Case {
        const char* name;
        std::vector<std::uint8_t> frame;
        const char* error;
        std::string cause;
    };
    const Case cases[] = {
        {"its cause", encode_reply(PREVIEW_HEAD, FileReply{5, 8, std::nullopt, {}, cause}), nullptr, cause},
        {"no cause", encode_reply(PREVIEW_HEAD, FileReply{5, 8, std::nullopt, {}, ""}), nullptr, ""},
        {"a cause cut where its last character begins",
         encode_reply(PREVIEW_HEAD, FileReply{5, 8, std::nullopt, {}, long_cause}), nullptr,
         std::string(MAX_CAUSE - 1, 'x')},
        {"a payload past the limit", with(std::vector<std::uint8_t>(MAX_CAUSE + 1, 'x')), "reply payload", ""},
        {"bytes that are not UTF-8", with({0xD0}), "reply payload", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto got = accept_reply(PREVIEW_HEAD, job, c.frame);
        if (c.error) {
            ASSERT_FALSE(got.has_value());
            EXPECT_EQ(got.error().text, c.error);
            continue;
        }
        ASSERT_TRUE(got.has_value()) << got.error().text;
        // The text is handed over in cause and payload stays empty, so a caller cannot take the
        // explanation for file content.
        EXPECT_EQ(got->status, 8);
        EXPECT_EQ(got->cause, c.cause);
        EXPECT_TRUE(got->payload.empty());
    }
}

}  // namespace TAVRINEL_FILE_LOCAL
