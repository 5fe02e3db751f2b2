/*
 * Checks the two sources of a support report: the Journal, which keeps the newest 128 event codes
 * and counts those it dropped, and read_claim, which reads a small build claim file and compares
 * its digest with the one passed in. A claim goes from text through a strict reading to a
 * PackagingClaim state, and the build details come back just for a match. The claim texts are made
 * from one good claim with a single change, so a refusal points to that change.
 */
#include "tavrinel-hub/bridge/workers/diagnostics/diagnostics.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "recovery_store.h"
#include "testing/temp_dir.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace tavrinel_hub::diagnostics;

TEST(SupportJournal, KeepsTheNewestEvents) {
    struct Case {
        // The start of the session is an event as well, so 127 recorded ones fill the journal to
        // 128 without a loss.
        int recorded;  // after the session's start
        std::size_t held;
        std::uint64_t dropped;
        // Position of the oldest event still held, where 0 is the session's start and 1 the first
        // recorded event.
        std::uint8_t first;
    };
    const Case cases[] = {
        {0, 1, 0, 0},
        {127, 128, 0, 0},
        {128, 128, 1, 1},
        {129, 128, 2, 2},
    };
    for (const auto& c : cases) {
        Journal j;
        // Codes 1 to 4 in turn, so the oldest held code tells what went.
        for (int i = 0; i < c.recorded; ++i) j.record(static_cast<Event>(1 + i % 4));
        auto codes = j.codes();
        EXPECT_EQ(codes.size(), c.held) << c.recorded;
        EXPECT_EQ(j.dropped_before_snapshot(), c.dropped) << c.recorded;
        // With 129 recorded, the start and event 1 are gone and event 2 is the oldest, with code 1
        // + (2 - 1) % 4 = 2. The start itself has code 0, outside that cycle.
        EXPECT_EQ(codes.front(), c.first == 0 ? 0 : 1 + (c.first - 1) % 4) << c.recorded;
        // For 129 recorded the newest code is 1 + 128 % 4 = 1. With none recorded, the start is
        // the sole entry and the front check covers it.
        if (c.recorded > 0) EXPECT_EQ(codes.back(), 1 + (c.recorded - 1) % 4) << c.recorded;
    }
}

TEST(SupportJournal, CodesAndNames) {
    const std::pair<std::uint8_t, const char*> known[] = {
        {0, "HUB_SESSION_STARTED"}, {1, "HUB_LAUNCH_ACCEPTED"}, {2, "HUB_LAUNCH_FAILED"},
        {3, "HUB_FOCUS_ACCEPTED"},  {4, "HUB_FOCUS_FAILED"},
    };
    for (const auto& [code, text] : known) EXPECT_EQ(name(event_of(code).value()), text);
    // 5 is the first number without an event and 255 the largest a byte can hold; both give
    // nothing.
    EXPECT_FALSE(event_of(5));
    EXPECT_FALSE(event_of(255));
}

namespace fs = std::filesystem;
using tavrinel_hub::diagnostics::PackagingClaim;

// These have the right length and lower-case hex digits, 64, 40 and 64, which is all a well-formed
// claim needs of them.
const std::string DIGEST(64, 'a');
const std::string COMMIT(40, '1');
const std::string TREE(64, '2');

// Six lines, each a name, a tab and a value, with a line feed after the last one as well. The
// parameters are the values that the cases below vary.
std::string claim(const std::string& digest = DIGEST, const std::string& target = "x86_64-unknown-linux-gnu",
                  const std::string& version = "0.9.4") {
    return "QUOBRIX-SUPPORT-BUILD\t1\nversion\t" + version + "\nsource_commit\t" + COMMIT + "\nsource_tree_sha256\t" +
           TREE + "\ntarget\t" + target + "\ntavrinel-hub\t" + digest + "\n";
}

// Changes the first occurrence alone, so the carriage-return case alters one line ending of six.
// The text must contain what is looked for, since replace throws when find gives npos.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
    text.replace(text.find(from), from.size(), to);
    return text;
}

TEST(SupportClaim, Readings) {
    const std::string good = claim();
    struct Case {
        const char* name;
        std::string text;
        PackagingClaim state;
    };
    // A well-formed digest of another binary is a mismatch, while one with an upper-case digit is
    // no digest at all and makes the claim invalid. The token case has 4 + 36 = 40 characters, as
    // long as a commit, so length alone cannot refuse it.
    const Case cases[] = {
        {"well formed", good, PackagingClaim::MatchingUnsigned},
        {"another digest", claim(std::string(64, 'b')), PackagingClaim::BinaryMismatch},
        {"line feeds with carriage returns", replaced(good, "\n", "\r\n"), PackagingClaim::Invalid},
        {"no final line feed", good.substr(0, good.size() - 1), PackagingClaim::Invalid},
        {"a seventh line", good + "extra\n", PackagingClaim::Invalid},
        {"an upper-case digit", claim(std::string(63, 'a') + "A"), PackagingClaim::Invalid},
        {"another version", claim(DIGEST, "x86_64-unknown-linux-gnu", "0.9.5"), PackagingClaim::Invalid},
        {"target unknown", claim(DIGEST, "unknown"), PackagingClaim::Invalid},
        {"a tab in a value", claim(DIGEST, "x86_64-unknown-linux-gnu\tx"), PackagingClaim::Invalid},
        {"a path in a field", claim(DIGEST, "/home/user/secret"), PackagingClaim::Invalid},
        {"a token in a field", replaced(good, COMMIT, "ghp_" + std::string(36, 'x')), PackagingClaim::Invalid},
        {"another head", replaced(good, "\t1\n", "\t2\n"), PackagingClaim::Invalid},
        {"empty", "", PackagingClaim::Invalid},
        {"not UTF-8", replaced(good, "0.9.4", "0.9.4\xff"), PackagingClaim::Invalid},
    };
    for (const auto& c : cases) {
        tavrinel_testing::TempDir dir;
        hub_test::write_file(dir.path() / "support-build.tsv", c.text);
        // DIGEST plays the part of the program's own digest, against which the claim's last line
        // is compared.
        auto [state, build] = tavrinel_hub::diagnostics::read_claim(dir.path() / "support-build.tsv", DIGEST);
        EXPECT_EQ(state, c.state) << c.name;
        // A mismatch gives no build details either, even though its text could be read in full.
        EXPECT_EQ(build.has_value(), c.state == PackagingClaim::MatchingUnsigned) << c.name;
        if (build)
            EXPECT_EQ(*build,
                      (tavrinel_hub::diagnostics::BuildClaim{"0.9.4", COMMIT, TREE, "x86_64-unknown-linux-gnu"}));
    }
}

TEST(SupportClaim, FilesThatAreNoClaim) {
    tavrinel_testing::TempDir dir;
    auto read = [&](const fs::path& p) { return tavrinel_hub::diagnostics::read_claim(p, DIGEST).first; };
    // A file that is not there is Missing, which is kept apart from a file that is there but
    // cannot be used.
    EXPECT_EQ(read(dir.path() / "none"), PackagingClaim::Missing);
    fs::create_directory(dir.path() / "folder");
    EXPECT_EQ(read(dir.path() / "folder"), PackagingClaim::Invalid);
    hub_test::write_file(dir.path() / "real", claim());
    fs::create_symlink(dir.path() / "real", dir.path() / "link");
    // The link's target is accepted under its own name, so the refusal of the link below is about
    // the link and not the content.
    EXPECT_EQ(read(dir.path() / "real"), PackagingClaim::MatchingUnsigned);
    EXPECT_EQ(read(dir.path() / "link"), PackagingClaim::Invalid);
    ::mkfifo((dir.path() / "fifo").c_str(), 0600);
    // The pipe has no writer, so a plain blocking open for reading would hang here instead of
    // returning.
    EXPECT_EQ(read(dir.path() / "fifo"), PackagingClaim::Invalid);
    // Over the size limit before anything else is looked at.
    std::string over = claim() + std::string(2'049 - claim().size() - 1, 'x') + "\n";
    hub_test::write_file(dir.path() / "big", over);
    EXPECT_EQ(fs::file_size(dir.path() / "big"), 2'049u);
    EXPECT_EQ(read(dir.path() / "big"), PackagingClaim::Invalid);
}

}  // namespace TAVRINEL_FILE_LOCAL
