#include "tavrinel-hub/bridge/workers/templates/catalog_worker.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <thread>

#include <gtest/gtest.h>

#include "python.h"
#include "tavrinel-hub/bridge/workers/process/worker_process.h"
#include "testing/temp_dir.h"
#include "workers.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace tavrinel_hub;
using namespace tavrinel_hub::template_catalog_worker;
using template_catalog::Entry;
using template_catalog::Issue;
using template_catalog::IssueKind;
using template_catalog::Root;
namespace fs = std::filesystem;

constexpr std::uint8_t USER = 1, ORG = 2;

void touch(const fs::path& p) {
    std::ofstream(p) << "x";
}

Issue issue(const fs::path& p, IssueKind k) {
    return Issue{p, static_cast<std::uint8_t>(k)};
}

Reply scan_of(std::vector<Root> roots, const ItemHook& hook = {}) {
    return scan(Job{std::move(roots), {}, 7}, hook);
}

// A folder with one of each kind of item the listing tells apart.
fs::path mixed(const fs::path& at) {
    fs::create_directories(at / "sub");
    touch(at / "Letter.DOCX");
    touch(at / "own.kzt");
    touch(at / "notes.txt");
    touch(at / "~$Letter.DOCX");
    touch(at / ".hidden.docx");
    touch(at / "noext");
    fs::create_directory_symlink(at / "sub", at / "junction");
    return at;
}

TEST(CatalogScan, RootsOneByOne) {
    tavrinel_testing::TempDir dir("hub-catalog");
    const fs::path file = dir / "file.dotx", link = dir / "link", loop = dir / "loop";
    touch(file);
    fs::create_directory(dir / "real");
    fs::create_directory_symlink(dir / "real", link);
    fs::create_symlink(loop, loop);
    struct Case {
        const char* name;
        std::vector<Root> roots;
        std::vector<Issue> want;
    };
    const Case cases[] = {
        {"no roots", {}, {}},
        {"the user's folder missing", {{dir / "none", USER}}, {}},
        {"the organisation's folder missing", {{dir / "none", ORG}}, {issue(dir / "none", IssueKind::Unreadable)}},
        {"a file", {{file, ORG}}, {issue(file, IssueKind::Unsupported)}},
        {"a link to a folder", {{link, USER}}, {issue(link, IssueKind::LinkSkipped)}},
        {"a link to itself", {{loop, ORG}}, {issue(loop, IssueKind::LinkSkipped)}},
        {"an empty folder", {{dir / "real", USER}}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Reply r = scan_of(c.roots);
        EXPECT_EQ(r.status, STATUS_DONE);
        EXPECT_EQ(r.id, 7u);
        EXPECT_TRUE(r.snapshot.entries.empty());
        EXPECT_EQ(r.snapshot.issues, c.want);
    }
}

TEST(CatalogScan, TheMixedFolderGivesExactlyItsIssues) {
    tavrinel_testing::TempDir dir("hub-catalog");
    const fs::path r = mixed(dir.path());
    const Reply got = scan_of({{r, USER}});
    ASSERT_EQ(got.status, STATUS_DONE);
    const std::vector<Issue> want{
        issue(r / "Letter.DOCX", IssueKind::Unsupported),
        issue(r / "junction", IssueKind::LinkSkipped),
        issue(r / "own.kzt", IssueKind::Unsupported),
        issue(r / "sub", IssueKind::Unsupported),
    };
    EXPECT_EQ(got.snapshot.issues, want);
}

TEST(CatalogScan, NamesThatAreNotFilesOrNotUtf8) {
    tavrinel_testing::TempDir dir("hub-catalog");
    ASSERT_EQ(::mkfifo((dir / "a.dotx").c_str(), 0600), 0);
    touch(dir / "\xff\xfe.docx");
    touch(dir / "t.\xff");
    const Reply got = scan_of({{dir.path(), ORG}});
    ASSERT_EQ(got.status, STATUS_DONE);
    // The FIFO is never opened; a name of stray bytes keeps its bytes.
    const std::vector<Issue> want{
        issue(dir / "a.dotx", IssueKind::Unsupported),
        issue(dir / "\xff\xfe.docx", IssueKind::Unsupported),
    };
    EXPECT_EQ(got.snapshot.issues, want);
    EXPECT_TRUE(encode_reply(got, {{dir.path(), ORG}}).has_value());
}

TEST(CatalogScan, IssuesSortByTheirUtf16LittleEndianBytes) {
    tavrinel_testing::TempDir dir("hub-catalog");
    // U+0101 is the bytes 01 01, "b" is 62 00: the low byte decides first.
    touch(dir / "xb.docx");
    touch(dir / "x\xc4\x81.docx");
    touch(dir / "xa.docx");
    const Reply got = scan_of({{dir.path(), ORG}});
    ASSERT_EQ(got.snapshot.issues.size(), 3u);
    EXPECT_EQ(got.snapshot.issues[0].path, dir / "x\xc4\x81.docx");
    EXPECT_EQ(got.snapshot.issues[1].path, dir / "xa.docx");
    EXPECT_EQ(got.snapshot.issues[2].path, dir / "xb.docx");
}

TEST(CatalogScan, AFolderChangedWhileListedIsOneIssue) {
    tavrinel_testing::TempDir dir("hub-catalog");
    const fs::path a = dir / "a", b = dir / "b";
    fs::create_directory(a);
    fs::create_directory(b);
    touch(a / "one.dotx");
    touch(a / "two.dotx");
    touch(b / "three.dotx");
    // File times move in the kernel's coarse ticks: let one pass so the change shows.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> change;
    };
    const Case cases[] = {
        {"a file added", [](const fs::path& r) { touch(r / "added.txt"); }},
        {"a file removed", [](const fs::path& r) { fs::remove(r / "two.dotx"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        bool changed = false;
        const Reply got = scan_of({{a, USER}, {b, ORG}}, [&](const Root& r) {
            if (r.path == a && !changed) c.change(a);
            changed = true;
        });
        ASSERT_EQ(got.status, STATUS_DONE);
        const std::vector<Issue> want{issue(a, IssueKind::ChangedDuringRead),
                                      issue(b / "three.dotx", IssueKind::Unsupported)};
        EXPECT_EQ(got.snapshot.issues, want);
        touch(a / "two.dotx");
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

TEST(CatalogScan, ScanWideLimits) {
    tavrinel_testing::TempDir dir("hub-catalog");
    const fs::path a = dir / "a", b = dir / "b";
    fs::create_directory(a);
    fs::create_directory(b);
    // 8,192 items over two roots, of which 256 are templates.
    for (int i = 0; i < 4'096; ++i) touch(a / ("n" + std::to_string(i) + ".txt"));
    for (int i = 0; i < 3'840; ++i) touch(b / ("n" + std::to_string(i) + ".txt"));
    for (int i = 0; i < 256; ++i) touch(b / ("t" + std::to_string(i) + ".dotx"));
    const std::vector<Root> roots{{a, USER}, {b, ORG}};
    const Reply full = scan_of(roots);
    EXPECT_EQ(full.status, STATUS_DONE);
    EXPECT_EQ(full.snapshot.issues.size(), 256u);
    EXPECT_TRUE(encode_reply(full, roots).has_value());

    touch(a / "one-more.txt");
    const Reply items = scan_of(roots);
    EXPECT_EQ(items.status, STATUS_LIMIT);
    EXPECT_TRUE(items.snapshot.issues.empty());

    fs::remove(a / "one-more.txt");
    fs::remove(a / "n0.txt");
    touch(a / "t256.dotx");
    const Reply issues = scan_of(roots);
    EXPECT_EQ(issues.status, STATUS_LIMIT) << "the 257th issue";
    EXPECT_TRUE(issues.snapshot.issues.empty());
}

struct JobRow {
    const char* name;
    std::string python;  // writes the frame
    bool valid;
};

TEST(CatalogJob, TheWorkerReadsOnlyWellFormedJobs) {
    auto root = [](const char* path, int kind) { return std::string("r(") + path + ", " + std::to_string(kind) + ")"; };
    const std::string prelude =
        "def r(p, k):\n"
        "    b = p.encode('utf-16-le')\n"
        "    return struct.pack('<BI', k, len(b)) + b\n"
        "def job(roots, ident=5, magic=b'ZQHT', version=2, count=None, tail=b''):\n"
        "    n = len(roots) if count is None else count\n"
        "    sys.stdout.buffer.write(magic + struct.pack('<IQI', version, ident, n) + b''.join(roots) + tail)\n";
    const JobRow rows[] = {
        {"no roots", "job([])", true},
        {"two roots", "job([" + root("'/t'", 1) + ", " + root("'/o'", 2) + "])", true},
        {"a built-in root kind", "job([" + root("'/t'", 0) + "])", true},
        {"root kind 3", "job([" + root("'/t'", 3) + "])", false},
        {"id 0", "job([], ident=0)", false},
        {"another magic", "job([], magic=b'ZQHF')", false},
        {"version 1", "job([], version=1)", false},
        {"nine roots", "job([r('/r%d' % i, 1) for i in range(9)])", false},
        {"a count past the roots", "job([" + root("'/t'", 1) + "], count=2)", false},
        {"a byte after the last root", "job([" + root("'/t'", 1) + "], tail=b'\\0')", false},
        {"a relative root", "job([" + root("'t'", 1) + "])", false},
        {"nested roots", "job([" + root("'/t'", 1) + ", " + root("'/t/x'", 2) + "])", false},
        {"an odd path length", "sys.stdout.buffer.write(b'ZQHT' + struct.pack('<IQIBI', 2, 5, 1, 1, 3) + b'/\\0t')",
         false},
        {"an empty path", "sys.stdout.buffer.write(b'ZQHT' + struct.pack('<IQIBI', 2, 5, 1, 1, 0))", false},
        {"short of its head", "sys.stdout.buffer.write(b'ZQHT' + struct.pack('<IQ', 2, 5))", false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const auto frame = hub_test::python_bytes(prelude + row.python);
        EXPECT_EQ(decode_job(frame).has_value(), row.valid);
    }
    const auto two = decode_job(hub_test::python_bytes(prelude + "job([r('/t', 1), r('/o', 2)])"));
    ASSERT_TRUE(two);
    EXPECT_EQ(two->id, 5u);
    EXPECT_EQ(two->roots, (std::vector<Root>{{"/t", 1}, {"/o", 2}}));
}

TEST(CatalogReply, EncodedAsPythonReadsIt) {
    Entry e;
    e.root = {"/o", ORG};
    e.path = "/o/Письмо.dotx";
    e.format = 1;
    e.texts = {"Письмо", "Переписка", "ru-RU", "А. Автор", "Описание", "2026-12-31"};
    e.size = 1234;
    e.modified = 1'800'000'000;
    e.digest.fill(0xAB);
    Reply reply{{{e}, {issue("/t/x.docx", IssueKind::Unsupported)}}, 9, STATUS_DONE};
    const std::vector<Root> roots{{"/t", USER}, {"/o", ORG}};
    auto bytes = encode_reply(reply, roots);
    ASSERT_TRUE(bytes);
    const std::string python =
        "def p(s):\n"
        "    b = s.encode('utf-16-le')\n"
        "    return struct.pack('<I', len(b)) + b\n"
        "def t(s):\n"
        "    b = s.encode('utf-8')\n"
        "    return struct.pack('<I', len(b)) + b\n"
        "out = b'ZQHT' + struct.pack('<IQBI', 2, 9, 0, 1) + struct.pack('<B', 1) + p('/o/Письмо.dotx')\n"
        "out += struct.pack('<B', 1) + b''.join(t(x) for x in ['Письмо', 'Переписка', 'ru-RU', 'А. Автор', "
        "'Описание', '2026-12-31'])\n"
        "out += struct.pack('<QQ', 1234, 1800000000) + b'\\xab' * 32\n"
        "out += struct.pack('<I', 1) + p('/t/x.docx') + struct.pack('<B', 2)\n"
        "sys.stdout.buffer.write(out)\n";
    EXPECT_EQ(*bytes, hub_test::python_bytes(python));
    // The window's check reads back what was written.
    auto back = Kind::check(Job{roots, {}, 9}, *bytes);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->snapshot, reply.snapshot);

    struct Refused {
        const char* name;
        Reply reply;
        std::vector<Root> roots;
    };
    Entry stray = e;
    stray.root = {"/elsewhere", ORG};
    Entry long_text = e;
    long_text.texts[4] = std::string(2'049, 'x');
    const Refused refused[] = {
        {"id 0", Reply{{}, 0, STATUS_DONE}, roots},
        {"an entry beside a failure", Reply{{{e}, {}}, 9, STATUS_LIMIT}, roots},
        {"an entry of another root", Reply{{{stray}, {}}, 9, STATUS_DONE}, roots},
        {"an entry without roots", Reply{{{e}, {}}, 9, STATUS_DONE}, {}},
        {"a text past its limit", Reply{{{long_text}, {}}, 9, STATUS_DONE}, roots},
        {"257 issues", Reply{{{}, std::vector<Issue>(257, issue("/t/x", IssueKind::Damaged))}, 9, STATUS_DONE}, roots},
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(r.name);
        EXPECT_FALSE(encode_reply(r.reply, r.roots).has_value());
    }
}

content_worker::WorkerCommand installed() {
    return {TAVRINEL_HUB_PROGRAM, {"--template-catalog-worker"}, hub_test::TEST_DEADLINE};
}

TEST(CatalogWorker, TheProgramScansItsRoots) {
    tavrinel_testing::TempDir dir("hub-catalog");
    const fs::path r = mixed(dir / "mine");
    const Job job{{{r, USER}, {dir / "org-missing", ORG}}, {}, 11};
    auto frame = encode_job(job);
    ASSERT_TRUE(frame);
    auto answer = worker_process::exchange(installed(), *frame, CATALOG_FRAME_LIMIT, {}, {});
    ASSERT_TRUE(answer) << static_cast<int>(answer.error());
    auto reply = Kind::check(job, *answer);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, STATUS_DONE);
    EXPECT_EQ(reply->snapshot.issues.size(), 5u);
    EXPECT_EQ(reply->snapshot.issues.front(), issue(r / "Letter.DOCX", IssueKind::Unsupported));
    EXPECT_EQ(reply->snapshot.issues.back(), issue(dir / "org-missing", IssueKind::Unreadable));
}

TEST(CatalogWorker, AHundredThousandItemsEndWithTheLimit) {
    tavrinel_testing::TempDir dir("hub-catalog");
    for (int i = 0; i < 100'000; ++i) {
        const int fd = ::open((dir / std::to_string(i)).c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0600);
        ASSERT_GE(fd, 0);
        ::close(fd);
    }
    const Job job{{{dir.path(), ORG}}, {}, 12};
    auto answer = worker_process::exchange(installed(), *encode_job(job), CATALOG_FRAME_LIMIT, {}, {});
    ASSERT_TRUE(answer);
    auto reply = Kind::check(job, *answer);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, STATUS_LIMIT);
    EXPECT_TRUE(reply->snapshot.issues.empty());
}

TEST(CatalogWorker, AMalformedJobGetsNoReply) {
    std::vector<std::uint8_t> frame{'Z', 'Q', 'H', 'T', 2, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 9, 0, 0, 0};
    auto answer = worker_process::exchange(installed(), frame, CATALOG_FRAME_LIMIT, {}, {});
    ASSERT_FALSE(answer);
    EXPECT_EQ(answer.error(), content_worker::Outcome::Incomplete);
}

}  // namespace TAVRINEL_FILE_LOCAL
