/*
 * Checks the frames that pass between the window and the dictionary worker, in both directions.
 * Frames come from the real encoder, from hand-built bytes and from python, so that encoder and
 * decoder cannot merely agree on a shared mistake. Refusals are mostly tested by taking a frame
 * known to decode and breaking one thing in it. A reply is decoded against the job it answers, so
 * the same bytes can be right for one job and wrong for another.
 */
#include "tavrinel-hub/bridge/workers/dictionary/dictionary_worker.h"

#include <gtest/gtest.h>

#include <sstream>

#include "python.h"
#include "tavrinel-hub/bridge/workers/process/worker_process.h"
#include "testing/temp_dir.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace tavrinel_hub::dictionary_worker;
namespace fs = std::filesystem;
using Kind = journal::Summary::Kind;

Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

ds::FolderStamp stamp(std::uint64_t c = 77) {
    return ds::FolderStamp{c, 0};
}

// "a\nb\n" as read from a folder of stamp 77.
ds::Source source_ab() {
    ds::Source s;
    s.folder = stamp();
    // The third number is the length of the bytes below, 4 for "a\nb\n", so stamp and content
    // agree.
    s.file = ds::FileStamp{1, 2, 4, 3, 5, 6, 0};
    s.bytes = "a\nb\n";
    return s;
}

// fill changes both the stamp and the digest, so tokens with different fills differ in their
// intent, while attempt only adds to the same intent.
snapshot::Snapshot token(std::uint8_t fill, bool attempt = false) {
    snapshot::Snapshot s;
    s.intent.stamp = ds::FileStamp{fill, 2, 40, 3, 4, 5, 0};
    s.intent.digest.fill(fill);
    if (attempt) s.attempt = snapshot::Fingerprint{ds::FileStamp{9, 9, 84, 9, 9, 9, 0}, {}};
    return s;
}

// The id is fixed, not generated, so frames can be compared byte for byte; its five bytes also
// count in the offsets used further down.
journal::Mutation mutation(journal::Operation op) {
    return journal::Mutation{source_ab(), std::move(op), std::nullopt, "1-2-3", false, false};
}

Job change(journal::Mutation m, std::uint64_t number = 5) {
    return Job{Change{std::move(m), "/d"}, number};
}

Bytes frame_of(const Job& job) {
    auto f = encode_job(job);
    EXPECT_TRUE(f.has_value()) << (f ? "" : f.error().text);
    // A refused job records a failure and gives an empty frame, so the caller can go on.
    return f.value_or(Bytes{});
}

TEST(DictionaryFrames, AsAnOutsideWriterLaysThemOut) {
    // After the 4-byte tag come the version as 4 bytes, the job number as 8, the action index as 1
    // and the path length as 4, all little-endian. The length counts bytes, not characters: "/d"
    // in UTF-16 is 4. t() writes text as a 4-byte length and UTF-8, and the last three bytes are
    // the snapshot, applied and uncertain flags.
    auto theirs = hub_test::python_bytes(
        "p = '/d'.encode('utf-16-le')\n"
        "def t(s): b = s.encode(); return struct.pack('<I', len(b)) + b\n"
        "src = b'\\x01' + struct.pack('<QQ', 77, 0) + b'\\x01' + struct.pack('<7Q', 1, 2, 4, 3, 5, 6, 0)"
        " + t('a\\nb\\n')\n"
        "sys.stdout.buffer.write(b'ZQHD' + struct.pack('<IQBI', 2, 5, 1, len(p)) + p + src"
        " + b'\\x00' + t('слово') + t('1-2-3') + bytes([0, 0, 1]))\n");
    auto m = mutation(journal::Operation::add("слово"));
    // Sets one of the three closing flags, so that a mix-up in their order would show.
    m.uncertain = true;
    EXPECT_EQ(frame_of(change(m)), theirs);
    auto back = decode_job(theirs);
    ASSERT_TRUE(back.has_value()) << back.error().text;
    EXPECT_EQ(back->number, 5u);
    // Only the action is compared, the number having been checked on its own.
    EXPECT_EQ(back->action, change(m).action);
}

TEST(DictionaryFrames, JobsBothSidesRefuse) {
    auto remove = [](std::vector<std::string> words) { return mutation(journal::Operation::remove(std::move(words))); };
    auto no_folder = mutation(journal::Operation::add("c"));
    no_folder.source = ds::Source{};
    auto applied_bare = mutation(journal::Operation::add("c"));
    // Applied means that a first pass left a snapshot to finish from, and this mutation has none.
    applied_bare.applied = true;
    journal::RecoveryItem damaged{token(1), "1-2-3", {Kind::Damaged, {}, 0}};
    struct Case {
        const char* name;
        Job job;
    } cases[] = {
        {"a source without folder stamp", change(no_folder)},
        {"a removal of a word not listed", change(remove({"a", "z"}))},
        {"a removal naming a word twice", change(remove({"a", "a"}))},
        {"applied without a snapshot", change(applied_bare)},
        {"confirm for a damaged item", Job{Resolve{damaged, "/d", stamp(), true}, 5}},
        {"job number 0", Job{Scan{"/d"}, 0}},
        {"an empty folder path", Job{Scan{""}, 5}},
    };
    // The sender's half: the encoder must refuse these, so that no such job reaches a worker.
    for (const auto& c : cases) EXPECT_FALSE(encode_job(c.job).has_value()) << c.name;

    // The same faults written past the encoder reach the worker's decoder.
    auto good = frame_of(change(remove({"a"})));
    auto with_words = [&](std::vector<std::string> words) {
        auto f = good;
        // Words, id and three flags end the frame: cut back to the count.
        std::size_t tail = 4 + (4 + 1) + (4 + 5) + 3;
        f.resize(f.size() - tail);
        Bytes out(f.begin(), f.end());
        auto put = [&](std::string_view s) {
            // Lengths are written low byte first, the same as the encoder does.
            for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(s.size() >> (8 * i)));
            out.insert(out.end(), s.begin(), s.end());
        };
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(words.size() >> (8 * i)));
        for (const auto& w : words) put(w);
        put("1-2-3");
        // No snapshot, not applied, not uncertain.
        out.insert(out.end(), {0, 0, 0});
        return out;
    };
    // The untouched word list has to decode, which shows that the rebuilt tail is laid out
    // correctly and that the refusals below come from the words.
    ASSERT_TRUE(decode_job(with_words({"a"})).has_value());
    // Counted from the end of the frame: 1 is the uncertain flag, 2 the applied flag and 3 the
    // snapshot flag.
    auto flags_at = [&](std::size_t from_end, std::uint8_t v) {
        auto f = good;
        f[f.size() - from_end] = v;
        return f;
    };
    // An addition to a folder without "custom.dic", its folder stamp cut out.
    auto bare = mutation(journal::Operation::add("c"));
    bare.source = ds::Source{stamp(), std::nullopt, ""};
    auto stamped = frame_of(change(bare));
    ASSERT_TRUE(decode_job(stamped).has_value());
    constexpr std::size_t flag_at = JOB_PATH_AT + 4;  // after the 4-byte path
    auto no_stamp = stamped;
    // Clears the presence byte, and the next line removes the 16 bytes of the two stamp numbers.
    // The rest still lines up, so the absent stamp is the only thing wrong.
    no_stamp[flag_at] = 0;
    no_stamp.erase(no_stamp.begin() + flag_at + 1, no_stamp.begin() + flag_at + 17);
    auto trailing = good;
    trailing.push_back(0);
    auto scan_trailing = frame_of(Job{Scan{"/d"}, 5});
    scan_trailing.push_back(0);
    struct Raw {
        const char* name;
        Bytes frame;
    } raws[] = {
        {"one byte after the payload", trailing},
        {"one byte after a scan head", scan_trailing},
        {"a removal of a word not listed", with_words({"z"})},
        {"a removal naming a word twice", with_words({"a", "a"})},
        {"applied without a snapshot", flags_at(2, 1)},
        {"applied flag of 2", flags_at(2, 2)},
        {"uncertain flag of 2", flags_at(1, 2)},
        {"snapshot flag of 2", flags_at(3, 2)},
        {"source without folder stamp", no_stamp},
        {"wire index 4",
         [&] {
             auto f = good;
             // Offset 16 is the action index, after the tag (4), the version (4) and the number
             // (8).
             f[16] = 4;
             return f;
         }()},
        {"version 1",
         [&] {
             auto f = good;
             // The low byte of the version, which turns 2 into 1.
             f[4] = 1;
             return f;
         }()},
        {"job number 0",
         [&] {
             auto f = good;
             std::fill(f.begin() + 8, f.begin() + 16, 0);
             return f;
         }()},
        {"an odd path length",
         [&] {
             auto f = good;
             // The low byte of the path length. Three bytes cannot hold whole UTF-16 units.
             f[17] = 3;
             return f;
         }()},
        {"a cut frame", Bytes(good.begin(), good.end() - 1)},
    };
    for (const auto& r : raws) EXPECT_FALSE(decode_job(r.frame).has_value()) << r.name;

    // A damaged item with confirm 1, past the encoder.
    auto dismiss = frame_of(Job{Resolve{damaged, "/d", stamp(), false}, 5});
    // The confirm byte ends this frame. Setting it back to 0 below makes the frame decode again,
    // so that byte alone causes the refusal.
    dismiss.back() = 1;
    EXPECT_FALSE(decode_job(dismiss).has_value());
    dismiss.back() = 0;
    EXPECT_TRUE(decode_job(dismiss).has_value());
}

TEST(DictionaryFrames, MutationNeedsAFolder) {
    auto made = journal::Mutation::create(ds::Source{}, journal::Operation::add("w"));
    // A default source has no folder stamp, so there is nothing to tie the change to.
    ASSERT_FALSE(made.has_value());
    EXPECT_EQ(made.error(), "Сначала создайте папку словарей");
    auto first = journal::Mutation::create(source_ab(), journal::Operation::add("w"));
    auto second = journal::Mutation::create(source_ab(), journal::Operation::add("w"));
    ASSERT_TRUE(first && second);
    // The same source and operation still get separate ids, so two equal requests remain two
    // operations.
    EXPECT_NE(first->id, second->id);
    EXPECT_FALSE(first->snapshot || first->applied || first->uncertain);
}

// A reply frame to `job` with this head and payload.
Bytes reply_bytes(std::uint64_t id, std::uint8_t status, std::uint8_t kind, std::uint8_t confirmed,
                  std::uint8_t conflict, const Bytes& payload = {}) {
    // Builds the 20-byte head by hand: tag, version, the number low byte first, then status, kind,
    // confirmed and conflict. Heads the encoder might not write can be made this way.
    Bytes f{'Z', 'Q', 'H', 'D', 2, 0, 0, 0};
    for (int i = 0; i < 8; ++i) f.push_back(static_cast<std::uint8_t>(id >> (8 * i)));
    f.insert(f.end(), {status, kind, confirmed, conflict});
    f.insert(f.end(), payload.begin(), payload.end());
    return f;
}

Bytes scan_payload(const ds::Snapshot& d, const std::vector<journal::RecoveryItem>& items,
                   std::vector<std::string> system = {}) {
    Reply r;
    r.id = 5;
    r.dictionaries = d;
    r.recovered = items;
    r.system = std::move(system);
    // The real encoder lays out the payload and its head is cut off, so that a test can put the
    // payload under a head of its own. The encoder has to let disordered names through for this,
    // as refusing them is tested on the decoder.
    auto f = encode_reply(r, Scan{"/d"});
    EXPECT_TRUE(f.has_value());
    return Bytes(f->begin() + REPLY_HEAD_BYTES, f->end());
}

TEST(DictionaryFrames, RepliesTheWindowRefuses) {
    Job scan{Scan{"/d"}, 5};
    ds::Snapshot listed{ds::Custom{source_ab(), {"a", "b"}}, {"en_US", "ru_RU"}};
    journal::RecoveryItem item{token(1), "1-2-3", {Kind::Add, "слово", 0}};
    auto good = scan_payload(listed, {item});
    // The payload most cases below reuse must be accepted under a correct head, or their refusals
    // would prove nothing.
    ASSERT_TRUE(decode_reply(reply_bytes(5, 0, 0, 1, 0, good), scan).has_value());
    auto names = [&](std::vector<std::string> n) {
        auto d = listed;
        d.names = std::move(n);
        return scan_payload(d, {});
    };
    ds::Snapshot missing{};
    auto twice = scan_payload(listed, {item, item});
    Bytes head_16 = reply_bytes(5, 0, 0, 1, 0);
    // Cuts the head just before the status byte, leaving tag, version and number.
    head_16.resize(16);
    struct Case {
        const char* name;
        Bytes frame;
    } cases[] = {
        {"16 bytes", head_16},
        {"17 bytes", Bytes(head_16.begin(), head_16.end()) + Bytes{1}},
        {"another kind", reply_bytes(5, 0, 2, 1, 0)},
        {"echo 0", reply_bytes(0, 0, 0, 1, 0, good)},
        {"another job's number", reply_bytes(6, 0, 0, 1, 0, good)},
        {"scan done but unconfirmed", reply_bytes(5, 0, 0, 0, 0, good)},
        {"names out of order", reply_bytes(5, 0, 0, 1, 0, names({"ru_RU", "en_US"}))},
        {"a name twice", reply_bytes(5, 0, 0, 1, 0, names({"en_US", "en_US"}))},
        {"a name with a control character", reply_bytes(5, 0, 0, 1, 0, names({"en\x01US"}))},
        {"system names out of order", reply_bytes(5, 0, 0, 1, 0, scan_payload(listed, {}, {"ru_RU", "de_DE"}))},
        {"a system name twice", reply_bytes(5, 0, 0, 1, 0, scan_payload(listed, {}, {"de_DE", "de_DE"}))},
        {"an empty system name", reply_bytes(5, 0, 0, 1, 0, scan_payload(listed, {}, {""}))},
        {"no count of system names",
         [&] {
             auto b = scan_payload(listed, {});
             // The system names end the payload. With none of them, the last 4 bytes are their
             // count.
             b.resize(b.size() - 4);
             return reply_bytes(5, 0, 0, 1, 0, b);
         }()},
        {"a megabyte of garbage", reply_bytes(5, 0, 0, 1, 0, Bytes(FRAME_LIMIT - REPLY_HEAD_BYTES, 0xab))},
        {"a missing folder with names", reply_bytes(5, 0, 0, 1, 0,
                                                    [&] {
                                                        auto d = missing;
                                                        // A folder that does not exist can have neither
                                                        // names nor intents; the case after this one covers
                                                        // the intents.
                                                        d.names = {"en_US"};
                                                        return scan_payload(d, {});
                                                    }())},
        {"a missing folder with intents", reply_bytes(5, 0, 0, 1, 0, scan_payload(missing, {item}))},
        {"an intent listed twice", reply_bytes(5, 0, 0, 1, 0, twice)},
        {"done with conflict 1", reply_bytes(5, 0, 0, 1, 1, good)},
        {"failed but confirmed", reply_bytes(5, 1, 0, 1, 0)},
        {"status 2", reply_bytes(5, 2, 0, 0, 0)},
        {"conflict 3", reply_bytes(5, 1, 0, 0, 3)},
        {"a failed head with a payload", reply_bytes(5, 1, 0, 0, 0, Bytes{0})},
        {"trailing bytes", reply_bytes(5, 0, 0, 1, 0, good + Bytes{0})},
    };
    for (const auto& c : cases) EXPECT_FALSE(decode_reply(c.frame, scan).has_value()) << c.name;
    // 19 and 20 bytes: the head alone reads only when it is whole.
    EXPECT_FALSE(decode_reply(Bytes(head_16.begin(), head_16.end()) + Bytes{1, 0, 0}, scan).has_value());
    // A failure is just its head: unconfirmed, with an optional conflict and no payload.
    EXPECT_TRUE(decode_reply(reply_bytes(5, 1, 0, 0, 2), scan).has_value());
    EXPECT_TRUE(decode_reply(reply_bytes(5, 0, 0, 1, 0, scan_payload(missing, {})), scan).has_value());
    // The system's dictionaries do not depend on the user's folder existing.
    auto system = decode_reply(reply_bytes(5, 0, 0, 1, 0, scan_payload(missing, {}, {"de_DE", "en_US"})), scan);
    ASSERT_TRUE(system.has_value());
    EXPECT_EQ(system->system, (std::vector<std::string>{"de_DE", "en_US"}));
}

TEST(DictionaryFrames, ChangeRepliesMustShowTheChange) {
    auto add = change(mutation(journal::Operation::add("c")));
    auto payload = [](ds::Source s, const snapshot::Snapshot& t) {
        Reply r;
        r.id = 5;
        auto words = ds::parse(s.bytes).value();
        r.dictionaries = ds::Snapshot{ds::Custom{std::move(s), std::move(words)}, {}};
        r.snapshot = t;
        // Encoded as the answer to an addition, also for the removal cases below; which job it
        // answers is decided when it is decoded.
        auto f = encode_reply(r, Change{mutation(journal::Operation::add("c")), "/d"});
        EXPECT_TRUE(f.has_value());
        return Bytes(f->begin() + REPLY_HEAD_BYTES, f->end());
    };
    auto with = [](std::string bytes, std::uint64_t folder = 77) {
        ds::Source s;
        s.folder = stamp(folder);
        s.file = ds::FileStamp{1, 2, bytes.size(), 3, 5, 6, 0};
        s.bytes = std::move(bytes);
        return s;
    };
    EXPECT_TRUE(decode_reply(reply_bytes(5, 0, 1, 1, 0, payload(with("a\nb\nc\n"), token(1))), add));
    // Unconfirmed is still a valid answer: the word is in the list, only the sync is not assured.
    EXPECT_TRUE(decode_reply(reply_bytes(5, 0, 1, 0, 0, payload(with("a\nb\nc\n"), token(1))), add));
    // Reports success while "c" is not in the list, so the reply contradicts itself.
    EXPECT_FALSE(decode_reply(reply_bytes(5, 0, 1, 1, 0, payload(with("a\nb\n"), token(1))), add));
    // "c" is listed, but the folder stamp is 78 while the change was based on 77, so this is
    // another folder.
    EXPECT_FALSE(decode_reply(reply_bytes(5, 0, 1, 1, 0, payload(with("c\n", 78), token(1))), add));

    auto remove = change(mutation(journal::Operation::remove({"a"})));
    // For a removal the test is reversed: the word must be gone, and the next line still lists it.
    EXPECT_TRUE(decode_reply(reply_bytes(5, 0, 1, 1, 0, payload(with("b\n"), token(1))), remove));
    EXPECT_FALSE(decode_reply(reply_bytes(5, 0, 1, 1, 0, payload(with("a\n"), token(1))), remove));

    // The finishing pass echoes its snapshot; another one is refused.
    auto m = mutation(journal::Operation::add("c"));
    m.snapshot = token(1, true);
    m.applied = true;
    auto finish = change(m);
    // The finishing pass answers with the snapshot alone, as a 4-byte length and its wire form,
    // without any lists.
    auto echo = [](const snapshot::Snapshot& t) {
        auto w = t.to_wire();
        Bytes out;
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(w.size() >> (8 * i)));
        out.insert(out.end(), w.begin(), w.end());
        return out;
    };
    EXPECT_TRUE(decode_reply(reply_bytes(5, 0, 1, 1, 0, echo(token(1, true))), finish));
    // The job named a snapshot with an attempt, so one without it is refused, just as the
    // different intent on the next line is.
    EXPECT_FALSE(decode_reply(reply_bytes(5, 0, 1, 1, 0, echo(token(1))), finish));
    EXPECT_FALSE(decode_reply(reply_bytes(5, 0, 1, 1, 0, echo(token(2, true))), finish));
    // A retried first pass with a snapshot taken before the attempt accepts the attempt.
    m.applied = false;
    m.snapshot = token(1);
    // The job holds token(1) and the reply token(1, true): same intent, with an attempt added by
    // this pass.
    EXPECT_TRUE(decode_reply(reply_bytes(5, 0, 1, 1, 0, payload(with("a\nb\nc\n"), token(1, true))), change(m)));
}

TEST(DictionaryFrames, AcceptedToken) {
    // tolerant permits one difference only: an attempt in actual that expected did not have.
    // Losing an attempt or changing the intent is refused even then.
    struct Case {
        snapshot::Snapshot expected, actual;
        bool tolerant, accepted;
    } cases[] = {
        {token(1), token(1), false, true},
        {token(1), token(1, true), false, false},
        {token(1), token(1, true), true, true},
        {token(1, true), token(1), true, false},
        {token(1, true), token(1, true), true, true},
        {token(1), token(2), true, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(journal::accepted_token(c.expected, c.actual, c.tolerant), c.accepted) << c.tolerant;
}

Bytes unhex(std::string_view h) {
    Bytes out;
    // Reads two digits at a time; i + 1 < size keeps substr from taking half a pair at the end.
    for (std::size_t i = 0; i + 1 < h.size(); i += 2)
        out.push_back(static_cast<std::uint8_t>(std::stoi(std::string(h.substr(i, 2)), nullptr, 16)));
    return out;
}

TEST(DictionaryFrames, AgreeWithAnOutsideEncoderOnRandomFrames) {
    auto r = hub_test::run("/usr/bin/python3",
                           {TAVRINEL_HUB_TESTS_DIR "/bridge/workers/dictionary/dictionary_python_frames.py", "177"});
    ASSERT_EQ(r.status, 0) << r.err;
    std::istringstream lines(r.out);
    std::string kind, hex;
    int jobs = 0, replies = 0;
    // Each line is a kind and a frame in hex, so reading by whitespace yields them in pairs.
    while (lines >> kind >> hex) {
        auto frame = unhex(hex);
        if (kind == "job") {
            ++jobs;
            auto job = decode_job(frame);
            ASSERT_TRUE(job.has_value()) << hex << " " << job.error().text;
            // Encoding the decoded job again must give the same bytes, so nothing the frame says
            // is lost or rewritten on the way.
            EXPECT_EQ(encode_job(*job).value_or(Bytes{}), frame) << hex;
        } else {
            ++replies;
            std::uint64_t number = 0;
            // The number is read from offset 8 of the frame, because decode_reply refuses an
            // answer to any other job. The byte is widened to 64 bits first, as shifting an int by
            // up to 56 would be undefined.
            for (int i = 0; i < 8; ++i) number |= std::uint64_t{frame[8 + i]} << (8 * i);
            Job scan{Scan{"/d"}, number, {}};
            auto reply = decode_reply(frame, scan);
            ASSERT_TRUE(reply.has_value()) << hex << " " << reply.error().text;
            EXPECT_EQ(encode_reply(*reply, scan.action).value_or(Bytes{}), frame) << hex;
        }
    }
    // Checked because a script that printed nothing would pass the loop without a single
    // comparison.
    EXPECT_EQ(jobs, 200);
    EXPECT_EQ(replies, 200);
}

}  // namespace TAVRINEL_FILE_LOCAL
