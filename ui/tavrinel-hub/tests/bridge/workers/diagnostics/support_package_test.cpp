/*
 * Checks what a support package says and which snapshots may become one. The snapshot tests start
 * from the valid fixture, change it, and follow it through validate, entries and archive to the
 * text of the files and the zip's bytes. The collect tests go the other way: they write a program
 * file and perhaps a claim beside it, and check the snapshot that collect makes of them and of a
 * Journal.
 */
#include "tavrinel-hub/bridge/workers/diagnostics/support_package.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "recovery_store.h"
#include "support_fixtures.h"
#include "tavrinel-cipher/hashes/sha256.h"
#include "testing/temp_dir.h"

namespace TAVRINEL_FILE_LOCAL {

namespace fs = std::filesystem;
namespace d = tavrinel_hub::diagnostics;
using hub_test::support_snapshot;
using hub_test::text_of;

// The manifest is the first entry, with or without events. A refused snapshot gives an empty text
// and a failed expectation.
std::string manifest(const d::Snapshot& s) {
    auto files = s.entries(false);
    EXPECT_TRUE(files.has_value());
    return files ? text_of(files->front().data) : "";
}

// The cases cover single fields and pairs that must agree, such as a claim with its state or a
// compiler release with its channel. A refused snapshot must not get through archive either, so
// invalid values can't reach a file.
TEST(SupportSnapshot, RefusedValues) {
    struct Case {
        const char* name;
        // A plain function pointer is enough because the lambdas capture nothing.
        void (*change)(d::Snapshot&);
    };
    const Case cases[] = {
        {"digest of 63 digits", [](d::Snapshot& s) { s.hub_collector_binary_sha256.pop_back(); }},
        {"upper-case digest", [](d::Snapshot& s) { s.hub_collector_binary_sha256[0] = 'C'; }},
        {"129 events", [](d::Snapshot& s) { s.events.assign(129, 1); }},
        {"event code 5", [](d::Snapshot& s) { s.events.push_back(5); }},
        {"claim without its state", [](d::Snapshot& s) { s.packaging_claim = d::PackagingClaim::BinaryMismatch; }},
        {"state without its claim", [](d::Snapshot& s) { s.build_claim.reset(); }},
        {"claim of another version", [](d::Snapshot& s) { s.build_claim->version = "0.9.5"; }},
        {"claim with a path", [](d::Snapshot& s) { s.build_claim->target = "/home/user"; }},
        {"claim with a token", [](d::Snapshot& s) { s.build_claim->source_commit = "ghp_" + std::string(36, 'x'); }},
        {"claim target unknown", [](d::Snapshot& s) { s.build_claim->target = "unknown"; }},
        {"release with unknown channel", [](d::Snapshot& s) { s.runtime.compiler_channel = 0; }},
        {"channel without release", [](d::Snapshot& s) { s.runtime.compiler_release.reset(); }},
        {"release major 0",
         [](d::Snapshot& s) {
             // A major number of 0 is refused, while a last number of 0 is fine, as in the
             // fixture's 12.2.0.
             s.runtime.compiler_release = {{0, 1, 0}};
         }},
        {"OS version of unknown kind", [](d::Snapshot& s) { s.runtime.os_version_kind = 0; }},
        {"target index 7", [](d::Snapshot& s) { s.runtime.collector_target = 7; }},
    };
    // Without this a fixture that was already invalid would make the cases below pass for the
    // wrong reason.
    ASSERT_TRUE(support_snapshot().validate().has_value());
    for (const auto& c : cases) {
        auto s = support_snapshot();
        c.change(s);
        auto checked = s.validate();
        ASSERT_FALSE(checked.has_value()) << c.name;
        EXPECT_EQ(checked.error().kind, tavrinel_hub::ErrorKind::InvalidData) << c.name;
        EXPECT_FALSE(s.archive(true).has_value()) << c.name;
    }
}

// The whole text is compared, so the order of lines counts: the head, the packaging state, the
// runtime lines and, last, the claim's own lines.
TEST(SupportSnapshot, ManifestLines) {
    auto s = support_snapshot();
    const std::string head =
        "schema\t2\nproduct\tQuobrix Vav\napp_version\t0.9.4\nos\tlinux\narchitecture\tx86_64\n"
        "hub_collector_binary_sha256\t" +
        std::string(64, 'c') + "\ncollector_scope\ttavrinel-hub_diagnostics_worker\n";
    const std::string runtime =
        "raw_logs\texcluded\ndocument_contents\texcluded\ncollector_target\tx86_64-unknown-linux-gnu\n"
        "collector_cmplr_version\t12.2.0\ncollector_cmplr_channel\tstable\n"
        "runtime_os_version_kind\tlinux_kernel_numeric\nruntime_os_version\t6.1.0\n";
    EXPECT_EQ(manifest(s), head + "packaging_claim\tmatching_binary_hash_unsigned_claim\n" + runtime +
                               "packaged_version_claim\t0.9.4\nsource_commit_claim\t" + std::string(40, '1') +
                               "\nsource_tree_sha256_claim\t" + std::string(64, '2') +
                               "\ntarget_claim\tx86_64-unknown-linux-gnu\n");
    // Both change together to keep the snapshot valid. Without a claim its four lines are left out
    // altogether, not written as empty.
    s.packaging_claim = d::PackagingClaim::BinaryMismatch;
    s.build_claim.reset();
    EXPECT_EQ(manifest(s), head + "packaging_claim\tbinary_mismatch\n" + runtime);
    // The OS version may be missing while its kind stays known. The compiler's release and channel
    // have to go together, and then read "unavailable" and "unknown".
    s.runtime.os_version.reset();
    s.runtime.compiler_release.reset();
    s.runtime.compiler_channel = 0;
    auto text = manifest(s);
    EXPECT_NE(text.find("collector_cmplr_version\tunavailable\ncollector_cmplr_channel\tunknown\n"), std::string::npos);
    EXPECT_NE(text.find("runtime_os_version_kind\tlinux_kernel_numeric\nruntime_os_version\tunavailable\n"),
              std::string::npos);
}

TEST(SupportSnapshot, ReadmeAndEvents) {
    auto files = support_snapshot().entries(true).value();
    ASSERT_EQ(files.size(), 3u);
    EXPECT_EQ(files[1].name, "README.txt");
    std::string readme = text_of(files[1].data);
    EXPECT_EQ(std::count(readme.begin(), readme.end(), '\n'), 8);
    EXPECT_TRUE(readme.starts_with("Quobrix local support package, schema 2.\n"));
    EXPECT_TRUE(readme.ends_with("old events may be dropped at the fixed 128-event limit.\n"));
    // The readme is the same without a claim and without events, so it depends on neither.
    EXPECT_EQ(readme, text_of(support_snapshot(false).entries(false).value()[1].data));
    EXPECT_EQ(text_of(files[2].data),
              "schema\t1\ndropped_before_snapshot\t7\nsequence\tcode\n1\tHUB_SESSION_STARTED\n"
              "2\tHUB_LAUNCH_ACCEPTED\n3\tHUB_LAUNCH_FAILED\n4\tHUB_FOCUS_ACCEPTED\n5\tHUB_FOCUS_FAILED\n");
    // With no events the file is still in the package and holds just its head, so a reader can
    // tell an empty journal from one left out.
    auto none = support_snapshot();
    none.events.clear();
    none.dropped_before_snapshot = 0;
    EXPECT_EQ(text_of(none.entries(true).value()[2].data), "schema\t1\ndropped_before_snapshot\t0\nsequence\tcode\n");
}

// A new Journal already holds the session's start and keeps at most 128 events, dropping the
// oldest. With 127 recorded it is exactly full. With 128 there are 129 in all, so the start is
// dropped, the count is 1, and the numbering in the file begins at 1 again with a failed launch.
TEST(SupportSnapshot, TheJournalRingInThePackage) {
    struct Case {
        int recorded;  // after the session's start
        const char* dropped;
        const char* first;  // the first event line
        const char* last;   // the last event line
    };
    const Case cases[] = {
        {0, "0", "1\tHUB_SESSION_STARTED\n", "1\tHUB_SESSION_STARTED\n"},
        {127, "0", "1\tHUB_SESSION_STARTED\n", "128\tHUB_FOCUS_FAILED\n"},
        {128, "1", "1\tHUB_LAUNCH_FAILED\n", "128\tHUB_FOCUS_FAILED\n"},
        {129, "2", "1\tHUB_LAUNCH_FAILED\n", "128\tHUB_FOCUS_FAILED\n"},
    };
    for (const auto& c : cases) {
        d::Journal j;
        // Failed launches, then failed focus for the last one recorded.
        for (int i = 0; i < c.recorded; ++i)
            j.record(i + 1 == c.recorded ? d::Event::FocusFailed : d::Event::LaunchFailed);
        auto s = support_snapshot();
        // parts gives the dropped count first and the events second, so the tie must keep this
        // order.
        std::tie(s.dropped_before_snapshot, s.events) = j.parts();
        // The 1 added is the session's start: 0 recorded gives 1 event, 127 gives 128, and 129
        // still gives 128.
        EXPECT_EQ(s.events.size(), static_cast<std::size_t>(std::min(c.recorded + 1, 128))) << c.recorded;
        std::string events = text_of(s.entries(true).value()[2].data);
        std::string head = std::string("schema\t1\ndropped_before_snapshot\t") + c.dropped + "\nsequence\tcode\n";
        EXPECT_TRUE(events.starts_with(head + c.first)) << c.recorded << "\n" << events.substr(0, 120);
        EXPECT_TRUE(events.ends_with(c.last)) << c.recorded;
    }
}

// The same snapshot must always give the same bytes, since jobs carry the archive's digest and the
// worker builds the archive anew. A clock time in the zip would break this, so the entries bear
// the fixed year 1980.
TEST(SupportSnapshot, ArchiveIsTheSameBytesAndAStoredZip) {
    tavrinel_testing::TempDir dir;
    for (bool events : {false, true}) {
        auto a = support_snapshot().archive(events).value();
        EXPECT_EQ(a, support_snapshot().archive(events).value());
        EXPECT_LT(a.size(), d::MAX_PACKAGE_BYTES);
        auto file = dir.path() / (events ? "with.zip" : "without.zip");
        hub_test::write_file(file, text_of(a));
        auto listed = hub_test::python_on(
            "import sys, zipfile\n"
            "z = zipfile.ZipFile(sys.argv[1])\n"
            "for i in z.infolist(): print(i.filename, i.compress_type, i.date_time[0], len(z.read(i)))\n",
            file);
        ASSERT_EQ(listed.status, 0) << listed.err;
        auto files = support_snapshot().entries(events).value();
        std::string expected;
        for (const auto& f : files) expected += f.name + " 0 1980 " + std::to_string(f.data.size()) + "\n";
        EXPECT_EQ(listed.out, expected);
        // unzip -t checks the entries' checksums with a second, independent reader.
        auto tested = hub_test::run("/usr/bin/unzip", {"-t", file.string()});
        EXPECT_EQ(tested.status, 0) << tested.out;
    }
}

// A file made to stand for the hub program, with the digest that collect should find for it.
struct Program {
    fs::path file;
    std::string sha256;
};

Program program_in(const fs::path& folder, const std::string& bytes = "#!/bin/true\nprogram bytes\n") {
    fs::create_directories(folder);
    // The digest is computed from the bytes in memory, so it doesn't depend on how collect reads
    // the file.
    Program p{folder / "tavrinel-hub", d::hex(tavrinel_cipher::sha256::sha256(hub_test::bytes_of(bytes)))};
    hub_test::write_file(p.file, bytes);
    return p;
}

// The claim is lines of a name, a tab and a value after a first line with the format's name and
// version. The last line ties the claim to one program by its digest, which is what collect
// compares.
std::string claim_for(const std::string& digest) {
    return "QUOBRIX-SUPPORT-BUILD\t1\nversion\t0.9.4\nsource_commit\t" + std::string(40, 'a') +
           "\nsource_tree_sha256\t" + std::string(64, 'b') + "\ntarget\tx86_64-unknown-linux-gnu\ntavrinel-hub\t" +
           digest + "\n";
}

// A claim is looked for beside the program, or beside the bundle when the program lies in
// Contents/MacOS. It counts as matching if it names the digest of the program's own bytes.
TEST(SupportCollect, TheProgramAndItsClaim) {
    tavrinel_testing::TempDir dir;
    struct Case {
        const char* name;
        fs::path program_folder;
        fs::path claim_folder;  // empty: no claim written
        bool own_digest;
        d::PackagingClaim state;
    };
    // Here the claim is expected in "apps", three folders above the program's own. In the last
    // case the folder is spelled "macos", which is not taken for a bundle, so the claim in "x"
    // goes unseen.
    const fs::path bundle = dir.path() / "apps" / "Vav.app" / "Contents" / "MacOS";
    const Case cases[] = {
        {"no claim", dir.path() / "a", {}, true, d::PackagingClaim::Missing},
        {"matching", dir.path() / "b", dir.path() / "b", true, d::PackagingClaim::MatchingUnsigned},
        {"another program's", dir.path() / "c", dir.path() / "c", false, d::PackagingClaim::BinaryMismatch},
        {"bundle: beside the bundle", bundle, dir.path() / "apps", true, d::PackagingClaim::MatchingUnsigned},
        {"bundle: not inside it", dir.path() / "x" / "Vav.app" / "Contents" / "macos", dir.path() / "x", true,
         d::PackagingClaim::Missing},
    };
    for (const auto& c : cases) {
        // The program is written first because the claim needs its digest; a claim for another
        // program gets 64 times "e" instead.
        auto p = program_in(c.program_folder);
        if (!c.claim_folder.empty())
            hub_test::write_file(c.claim_folder / "support-build.tsv",
                                 claim_for(c.own_digest ? p.sha256 : std::string(64, 'e')));
        d::Journal j;
        j.record(d::Event::LaunchAccepted);
        auto s = d::collect(p.file, j);
        ASSERT_TRUE(s.has_value()) << c.name << ": " << s.error().text;
        EXPECT_EQ(s->hub_collector_binary_sha256, p.sha256) << c.name;
        EXPECT_EQ(s->packaging_claim, c.state) << c.name;
        // A claim that doesn't match is reported by its state and its values are not kept.
        EXPECT_EQ(s->build_claim.has_value(), c.state == d::PackagingClaim::MatchingUnsigned) << c.name;
        // Code 0 is the start that a new Journal holds, and 1 the accepted launch recorded above.
        EXPECT_EQ(s->events, (std::vector<std::uint8_t>{0, 1})) << c.name;
        EXPECT_TRUE(s->validate().has_value()) << c.name;
        EXPECT_EQ(s->runtime, tavrinel_platform::support_info::collect_runtime());
    }
}

// collect takes a regular file and nothing else. A link is refused even though it leads to a good
// program, and a FIFO must be refused without waiting for a writer.
TEST(SupportCollect, ProgramsThatAreRefused) {
    tavrinel_testing::TempDir dir;
    auto p = program_in(dir.path());
    fs::create_symlink(p.file, dir.path() / "link");
    fs::create_directory(dir.path() / "folder");
    ::mkfifo((dir.path() / "fifo").c_str(), 0600);
    struct Case {
        const char* name;
        fs::path file;
        tavrinel_hub::ErrorKind kind;
    };
    const Case cases[] = {
        {"a link", dir.path() / "link", tavrinel_hub::ErrorKind::InvalidData},
        {"a folder", dir.path() / "folder", tavrinel_hub::ErrorKind::InvalidData},
        {"a FIFO", dir.path() / "fifo", tavrinel_hub::ErrorKind::InvalidData},
        {"missing", dir.path() / "none", tavrinel_hub::ErrorKind::Io},
        {"a bundle with no folder above", "/Contents/MacOS/tavrinel-hub", tavrinel_hub::ErrorKind::Io},
    };
    for (const auto& c : cases) {
        auto s = d::collect(c.file, d::Journal{});
        ASSERT_FALSE(s.has_value()) << c.name;
        EXPECT_EQ(s.error().kind, c.kind) << c.name << ": " << s.error().text;
    }
    // The claim's folder is the one that holds the bundle. For "/Contents/MacOS/tavrinel-hub" the
    // bundle would be the root, which has no folder above it; for "/b/Contents/MacOS/tavrinel-hub"
    // the bundle is "/b" and the folder is "/".
    EXPECT_FALSE(d::claim_folder("/Contents/MacOS/tavrinel-hub").has_value());
    EXPECT_EQ(d::claim_folder("/b/Contents/MacOS/tavrinel-hub").value(), fs::path("/"));
    EXPECT_EQ(d::claim_folder("/a/b/Contents/MacOS/tavrinel-hub").value(), fs::path("/a"));
}

TEST(SupportCollect, TheBuiltProgramMatchesItsClaim) {
    // The build writes the claim beside the program from its own bytes.
    auto s = d::collect(TAVRINEL_HUB_PROGRAM, d::Journal{});
    ASSERT_TRUE(s.has_value()) << s.error().text;
    EXPECT_EQ(s->packaging_claim, d::PackagingClaim::MatchingUnsigned);
    // The system's tool reads the program separately, so a wrong digest that collect and the claim
    // had in common would still show.
    auto sum = hub_test::run("/usr/bin/sha256sum", {TAVRINEL_HUB_PROGRAM});
    EXPECT_EQ(sum.out.substr(0, 64), s->hub_collector_binary_sha256);
}

}  // namespace TAVRINEL_FILE_LOCAL
