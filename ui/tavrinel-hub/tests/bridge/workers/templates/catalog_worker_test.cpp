/*
 * Tests the template catalog worker at three levels: scan called in this process on folders built
 * for each case, the job and reply frames against bytes that Python writes or reads, and the
 * installed program over a real exchange. A scan turns roots into sorted entries and issues, and a
 * limit passed anywhere empties both and sets STATUS_LIMIT. encode_reply needs the job's roots
 * beside the reply, because an entry refers to its root by position. The helpers at the top make
 * the files and shorten the comparisons.
 */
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

// The kind byte of a root as it goes over the wire. The kinds differ in a scan: a missing USER
// folder is passed over in silence, a missing ORG folder is an issue.
constexpr std::uint8_t USER = 1, ORG = 2;

void touch(const fs::path& p) {
    std::ofstream(p) << "x";
}

// A file of `size` zero bytes that takes no disk.
void sparse(const fs::path& p, std::uint64_t size) {
    // An ASSERT in a helper returns from the helper alone; the calling test goes on with the
    // failure recorded.
    const int fd = ::open(p.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(size)), 0);
    ::close(fd);
}

// Issue keeps its kind as a plain byte, hence the cast.
Issue issue(const fs::path& p, IssueKind k) {
    return Issue{p, static_cast<std::uint8_t>(k)};
}

// Runs the scan in this process, without the program or any frames, which lets a test pass a hook
// that acts in the middle of it. The id is 7 for every such job.
Reply scan_of(std::vector<Root> roots, const ItemHook& hook = {}) {
    return scan(Job{std::move(roots), {}, 7}, hook);
}

std::vector<fs::path> paths(const Reply& r) {
    std::vector<fs::path> out;
    for (const auto& e : r.snapshot.entries) out.push_back(e.path);
    return out;
}

// SHA-256 of the one byte "x" every touched file holds.
constexpr std::string_view DIGEST_OF_X = "2d711642b726b04401627ca9fbac32f5c8530fb1903cc4db02258717921a4881";

// The high four bits come first: 0x2d gives '2' and then 'd'.
std::string hex(const std::array<std::uint8_t, 32>& d) {
    std::string out;
    for (const auto b : d) {
        static constexpr char DIGITS[] = "0123456789abcdef";
        out += DIGITS[b >> 4];
        out += DIGITS[b & 15];
    }
    return out;
}

// A folder with one of each kind of item the listing tells apart.
fs::path mixed(const fs::path& at) {
    // create_directories also makes the folder itself, so a caller may pass a path that does not
    // exist yet.
    fs::create_directories(at / "sub");
    touch(at / "Letter.DOCX");
    touch(at / "own.kzt");
    touch(at / "notes.txt");
    touch(at / "slides.potx");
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
    touch(dir / "real" / "in.ott");
    fs::create_directory_symlink(dir / "real", link);
    // A link that points to itself can never be resolved, so opening it as a root fails.
    fs::create_symlink(loop, loop);
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    struct Case {
        const char* name;
        std::vector<Root> roots;
        std::vector<fs::path> entries;
        std::vector<Issue> want;
    };
    // A root that is missing or cannot be resolved is Unreadable; one that exists but is no folder
    // is Unsupported. Through a link the entry keeps the link's path and does not show the real
    // folder's.
    const Case cases[] = {
        {"no roots", {}, {}, {}},
        {"the user's folder missing", {{dir / "none", USER}}, {}, {}},
        {"the organisation's folder missing", {{dir / "none", ORG}}, {}, {issue(dir / "none", IssueKind::Unreadable)}},
        {"a file", {{file, ORG}}, {}, {issue(file, IssueKind::Unsupported)}},
        {"a FIFO", {{dir / "fifo", ORG}}, {}, {issue(dir / "fifo", IssueKind::Unsupported)}},
        {"a link to a folder, read through", {{link, USER}}, {link / "in.ott"}, {}},
        {"a link to itself", {{loop, ORG}}, {}, {issue(loop, IssueKind::Unreadable)}},
        {"a folder", {{dir / "real", USER}}, {dir / "real" / "in.ott"}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Reply r = scan_of(c.roots);
        // A bad root does not fail the job: the status stays STATUS_DONE and the trouble is told
        // in the issues.
        EXPECT_EQ(r.status, STATUS_DONE);
        EXPECT_EQ(r.id, 7u);
        EXPECT_EQ(paths(r), c.entries);
        EXPECT_EQ(r.snapshot.issues, c.want);
    }
}

TEST(CatalogScan, TheMixedFolderGivesItsTwoTemplatesAndNoNotice) {
    tavrinel_testing::TempDir dir("hub-catalog");
    const fs::path r = mixed(dir.path());
    const Reply got = scan_of({{r, USER}});
    ASSERT_EQ(got.status, STATUS_DONE);
    // The sub-folder, the link to it, the text, the presentation, the lock
    // file and the hidden one are left out without a line.
    EXPECT_TRUE(got.snapshot.issues.empty());
    // "L" is 0x4C and "o" is 0x6F, so Letter.DOCX sorts first and is entry 0 below.
    ASSERT_EQ(paths(got), (std::vector<fs::path>{r / "Letter.DOCX", r / "own.kzt"}));
    const Entry& e = got.snapshot.entries[0];
    EXPECT_EQ(e.root, (Root{r, USER}));
    EXPECT_EQ(e.format, static_cast<std::uint8_t>(template_catalog::Format::Docx));
    // The title is the file name with its extension; the test files hold a single "x", so no title
    // could come from inside them.
    EXPECT_EQ(e.texts[template_catalog::Title], "Letter.DOCX");
    EXPECT_EQ(e.texts[template_catalog::Category], FILE_CATEGORY);
    EXPECT_EQ(e.size, 1u);
    EXPECT_EQ(hex(e.digest), DIGEST_OF_X);
    struct stat st {};
    ASSERT_EQ(::stat((r / "Letter.DOCX").c_str(), &st), 0);
    // Times are whole seconds since the epoch; the fraction is dropped.
    EXPECT_EQ(e.modified, static_cast<std::uint64_t>(st.st_mtim.tv_sec));
    EXPECT_EQ(got.snapshot.entries[1].format, static_cast<std::uint8_t>(template_catalog::Format::Kzt));
    EXPECT_TRUE(encode_reply(got, {{r, USER}}).has_value());
}

TEST(CatalogScan, TheFormatsTheEditorsOpen) {
    using template_catalog::Format;
    struct Row {
        const char* name;
        std::optional<Format> format;
    };
    // The extension counts in any case, and a macro variant shares the format of its plain form:
    // docm gives Docx, xltm gives Xltx. No format comes back for a name without a dot, with
    // nothing before or after the dot, or with an extension outside ASCII, be it valid UTF-8 as in
    // the ö or a stray 0xFF.
    const Row rows[] = {
        {"a.docx", Format::Docx},
        {"a.DocM", Format::Docx},
        {"a.DOTX", Format::Dotx},
        {"a.dotm", Format::Dotx},
        {"a.odt", Format::Odt},
        {"a.OTT", Format::Ott},
        {"a.xlsx", Format::Xlsx},
        {"a.XLSM", Format::Xlsx},
        {"a.xltx", Format::Xltx},
        {"a.xltm", Format::Xltx},
        {"a.kzx", Format::Kzx},
        {"a.KZT", Format::Kzt},
        {"a.pptx", {}},
        {"a.potx", {}},
        {"a.ods", {}},
        {"a.ots", {}},
        {"a.odp", {}},
        {"a.kvx", {}},
        {"a.kjf", {}},
        {"a.doc", {}},
        {"a.txt", {}},
        {"docx", {}},
        {".docx", {}},
        {"a.", {}},
        {"a.d\xc3\xb6cx", {}},
        {"a.\xff", {}},
    };
    // editor_format judges by the name alone; none of these files exist.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(editor_format(row.name), row.format);
    }
}

TEST(CatalogScan, LinksAreReadThroughAndWhatLeadsNowhereListsNothing) {
    tavrinel_testing::TempDir dir("hub-catalog");
    const fs::path r = dir / "t", away = dir / "away";
    fs::create_directory(r);
    fs::create_directory(away);
    std::ofstream(away / "target.dotx") << "abc";
    ASSERT_EQ(::mkfifo((away / "pipe").c_str(), 0600), 0);
    // A link to a template is the one link here that yields an entry. The dangling link, the
    // looping one, the ones to a FIFO and to a folder, the FIFO and the folder all bear template
    // extensions, yet they must give neither an entry nor an issue, even in an ORG root.
    fs::create_symlink(away / "target.dotx", r / "linked.dotx");
    fs::create_symlink(away / "gone.dotx", r / "dangling.dotx");
    fs::create_symlink(r / "loop.docx", r / "loop.docx");
    fs::create_symlink(away / "pipe", r / "to-fifo.docx");
    ASSERT_EQ(::mkfifo((r / "fifo.ott").c_str(), 0600), 0);
    fs::create_directory(r / "folder.docx");
    fs::create_directory_symlink(away, r / "folder-link.xltx");
    touch(r / "plain.xltx");
    const Reply got = scan_of({{r, ORG}});
    ASSERT_EQ(got.status, STATUS_DONE);
    EXPECT_TRUE(got.snapshot.issues.empty());
    ASSERT_EQ(paths(got), (std::vector<fs::path>{r / "linked.dotx", r / "plain.xltx"}));
    // The link's own name, the target's bytes.
    const Entry& linked = got.snapshot.entries[0];
    EXPECT_EQ(linked.texts[template_catalog::Title], "linked.dotx");
    EXPECT_EQ(linked.size, 3u);
    // The well-known SHA-256 of "abc", the three bytes of the target.
    EXPECT_EQ(hex(linked.digest), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

TEST(CatalogScan, FilesPastTheReadingCapsAreNamedAndTheRestListed) {
    tavrinel_testing::TempDir dir("hub-catalog");
    // The cap is inclusive: a file of exactly MAX_FILE_BYTES is read, and one byte more makes it
    // an issue. Sparse files keep the test from filling the disk.
    sparse(dir / "huge.docx", MAX_FILE_BYTES + 1);
    sparse(dir / "at-cap.docx", MAX_FILE_BYTES);
    touch(dir / "small.docx");
    const Reply got = scan_of({{dir.path(), USER}});
    ASSERT_EQ(got.status, STATUS_DONE);
    EXPECT_EQ(paths(got), (std::vector<fs::path>{dir / "at-cap.docx", dir / "small.docx"}));
    EXPECT_EQ(got.snapshot.issues, (std::vector<Issue>{issue(dir / "huge.docx", IssueKind::TooLarge)}));

    // Over all files of a job: the file that would pass the total is named.
    tavrinel_testing::TempDir many("hub-catalog");
    // Three files of a third each come to at most MAX_READ_BYTES, since the division rounds down;
    // the fourth would pass it. The checks do not say which of the four is named, so the test does
    // not depend on the order of reading.
    const auto third = MAX_READ_BYTES / 3;
    for (const char* name : {"a.docx", "b.docx", "c.docx", "d.docx"}) sparse(many / name, third);
    const Reply total = scan_of({{many.path(), ORG}});
    ASSERT_EQ(total.status, STATUS_DONE);
    EXPECT_EQ(total.snapshot.entries.size(), 3u);
    ASSERT_EQ(total.snapshot.issues.size(), 1u);
    EXPECT_EQ(total.snapshot.issues[0].kind, static_cast<std::uint8_t>(IssueKind::TooLarge));
}

TEST(CatalogScan, AFileThatCannotBeOpenedIsNamed) {
    // Mode 0 does not stop root, so the file would be read and listed.
    if (::geteuid() == 0) GTEST_SKIP() << "root opens any file";
    tavrinel_testing::TempDir dir("hub-catalog");
    touch(dir / "locked.ott");
    ASSERT_EQ(::chmod((dir / "locked.ott").c_str(), 0), 0);
    const Reply got = scan_of({{dir.path(), USER}});
    EXPECT_TRUE(got.snapshot.entries.empty());
    EXPECT_EQ(got.snapshot.issues, (std::vector<Issue>{issue(dir / "locked.ott", IssueKind::Unreadable)}));
}

TEST(CatalogScan, NamesThatAreNotFilesOrNotUtf8) {
    tavrinel_testing::TempDir dir("hub-catalog");
    ASSERT_EQ(::mkfifo((dir / "a.dotx").c_str(), 0600), 0);
    touch(dir / "\xff\xfe.docx");
    // 0xFF is no known extension, so this file is left out without an issue, like any other file
    // that is no template.
    touch(dir / "t.\xff");
    // The "\t" is a real tab character: the name is "tab", a tab, then "here.kzx".
    touch(dir / "tab\there.kzx");
    const Reply got = scan_of({{dir.path(), ORG}});
    ASSERT_EQ(got.status, STATUS_DONE);
    // The FIFO is never opened; a name of stray bytes keeps its bytes in the
    // path, and its title is readable text without control characters.
    EXPECT_TRUE(got.snapshot.issues.empty());
    // A stray byte is U+DC80 and the byte, whose low byte sorts after "t".
    ASSERT_EQ(paths(got), (std::vector<fs::path>{dir / "tab\there.kzx", dir / "\xff\xfe.docx"}));
    // EF BF BD is U+FFFD in UTF-8. It replaces the tab here, and each of the two stray bytes in
    // the next title.
    EXPECT_EQ(got.snapshot.entries[0].texts[template_catalog::Title], "tab\xef\xbf\xbdhere.kzx");
    EXPECT_EQ(got.snapshot.entries[1].texts[template_catalog::Title], "\xef\xbf\xbd\xef\xbf\xbd.docx");
    const auto frame = encode_reply(got, {{dir.path(), ORG}});
    ASSERT_TRUE(frame);
    // The window's check accepts the frame too, so a path with stray bytes passes through encoding
    // without spoiling the reply.
    EXPECT_TRUE(Kind::check(Job{{{dir.path(), ORG}}, {}, 7}, *frame).has_value());
}

TEST(CatalogScan, EntriesAndIssuesSortByTheirUtf16LittleEndianBytes) {
    tavrinel_testing::TempDir dir("hub-catalog");
    // U+0101 is the bytes 01 01, "b" is 62 00: the low byte decides first.
    touch(dir / "xb.docx");
    touch(dir / "x\xc4\x81.docx");
    touch(dir / "xa.docx");
    const Reply got = scan_of({{dir.path(), ORG}});
    // By code point U+0101 would come after "a" and "b". By bytes the names go on after the x with
    // 01 01, 61 00 and 62 00, which puts it first.
    EXPECT_EQ(paths(got), (std::vector<fs::path>{dir / "x\xc4\x81.docx", dir / "xa.docx", dir / "xb.docx"}));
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
    // The added file is no template, yet it must count: any change to the folder while it is
    // listed makes the listing unreliable.
    const Case cases[] = {
        {"a file added", [](const fs::path& r) { touch(r / "added.txt"); }},
        {"a file removed", [](const fs::path& r) { fs::remove(r / "two.dotx"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        bool changed = false;
        // The flag limits the change to the hook's first call, which has to come from root a, the
        // first in the list. Root b shows that the scan goes on after a folder that changed.
        const Reply got = scan_of({{a, USER}, {b, ORG}}, [&](const Root& r) {
            if (r.path == a && !changed) c.change(a);
            changed = true;
        });
        ASSERT_EQ(got.status, STATUS_DONE);
        EXPECT_EQ(got.snapshot.issues, (std::vector<Issue>{issue(a, IssueKind::ChangedDuringRead)}));
        EXPECT_EQ(paths(got), (std::vector<fs::path>{b / "three.dotx"})) << "none of the changed folder's";
        // Puts back what the second case removes and lets the clock tick pass again, so that the
        // next scan starts from a folder at rest.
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
    // 4,096 + 3,840 + 256 = 8,192 items, exactly the limit, which holds for both roots together.
    // Files that are no templates count as items too.
    for (int i = 0; i < 3'840; ++i) touch(b / ("n" + std::to_string(i) + ".txt"));
    for (int i = 0; i < 256; ++i) touch(b / ("t" + std::to_string(i) + ".dotx"));
    const std::vector<Root> roots{{a, USER}, {b, ORG}};
    const Reply full = scan_of(roots);
    EXPECT_EQ(full.status, STATUS_DONE);
    EXPECT_EQ(full.snapshot.entries.size(), 256u);
    EXPECT_TRUE(encode_reply(full, roots).has_value());

    touch(a / "one-more.txt");
    const Reply items = scan_of(roots);
    EXPECT_EQ(items.status, STATUS_LIMIT);
    // A scan past a limit gives back nothing at all, not the part it had gathered.
    EXPECT_TRUE(items.snapshot.entries.empty());

    // Two files go and one comes, so the items are back at 8,192 while the templates rise to 257.
    // The limit met now can only be the one on entries.
    fs::remove(a / "one-more.txt");
    fs::remove(a / "n0.txt");
    touch(a / "t256.dotx");
    const Reply entries = scan_of(roots);
    EXPECT_EQ(entries.status, STATUS_LIMIT) << "the 257th entry";
    EXPECT_TRUE(entries.snapshot.entries.empty());

    // 257 files past the file cap: the 257th issue.
    tavrinel_testing::TempDir big("hub-catalog");
    // Each file is one byte over the cap and so becomes an issue without being read. 257 files
    // stay far below the item limit.
    for (int i = 0; i < 257; ++i) sparse(big / ("b" + std::to_string(i) + ".docx"), MAX_FILE_BYTES + 1);
    const Reply issues = scan_of({{big.path(), ORG}});
    EXPECT_EQ(issues.status, STATUS_LIMIT) << "the 257th issue";
    EXPECT_TRUE(issues.snapshot.issues.empty());
}

// A frame is made by a line of Python, so that it can break rules which encode_job would not let
// through.
struct JobRow {
    const char* name;
    std::string python;  // writes the frame
    bool valid;
};

TEST(CatalogJob, TheWorkerReadsOnlyWellFormedJobs) {
    // Builds the text of a Python call: root("'/t'", 1) gives r('/t', 1). The path brings its own
    // quotes.
    auto root = [](const char* path, int kind) { return std::string("r(") + path + ", " + std::to_string(kind) + ")"; };
    // A job is the magic, version 2, an 8-byte id, the root count, then for each root a kind byte,
    // the path length in bytes and the path in UTF-16, all little-endian. The named arguments let
    // a row spoil one field and keep the rest valid; count replaces the true number of roots.
    const std::string prelude =
        "def r(p, k):\n"
        "    b = p.encode('utf-16-le')\n"
        "    return struct.pack('<BI', k, len(b)) + b\n"
        "def job(roots, ident=5, magic=b'ZQHT', version=2, count=None, tail=b''):\n"
        "    n = len(roots) if count is None else count\n"
        "    sys.stdout.buffer.write(magic + struct.pack('<IQI', version, ident, n) + b''.join(roots) + tail)\n";
    // The last three rows write the frame by hand because r cannot make them. Three bytes cannot
    // be whole UTF-16 units, and the shortest frame stops after 16 bytes, before the count. The
    // rules on roots are those the view applies before it sends: at most eight, absolute, none
    // inside another.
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
    // The rows above check acceptance alone; here the fields are compared as well, with the
    // prelude's default id of 5.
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
    // The order is fixed by position: title, category, language, author, description and a date.
    // Cyrillic text makes byte lengths differ from character counts, so a mix-up of the two would
    // show.
    e.texts = {"Письмо", "Переписка", "ru-RU", "А. Автор", "Описание", "2026-12-31"};
    e.size = 1234;
    e.modified = 1'800'000'000;
    e.digest.fill(0xAB);
    // The entry is from root "/o", the issue from "/t". An issue carries just its path and kind,
    // no root.
    Reply reply{{{e}, {issue("/t/x.docx", IssueKind::Unsupported)}}, 9, STATUS_DONE};
    const std::vector<Root> roots{{"/t", USER}, {"/o", ORG}};
    auto bytes = encode_reply(reply, roots);
    ASSERT_TRUE(bytes);
    // The byte before the entry's path is 1, the position of "/o" in the roots, not its kind,
    // which is 2. The path is UTF-16 while the six texts are UTF-8, and every length counts bytes.
    // Size and time take 8 bytes each, and the digest follows without a length.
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
    // Kind 2 is the same as that of "/o", so it is the path that makes this root a stranger.
    stray.root = {"/elsewhere", ORG};
    Entry long_text = e;
    long_text.texts[4] = std::string(2'049, 'x');
    // Each row breaks one rule of a reply that is otherwise sound. An entry whose root is not in
    // the list has no position to write, and a reply with a failure status must be empty. 257
    // issues is one more than a scan may report.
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

// The real program with the switch that makes it act as the catalog worker.
content_worker::WorkerCommand installed() {
    return {TAVRINEL_HUB_PROGRAM, {"--template-catalog-worker"}, hub_test::TEST_DEADLINE};
}

TEST(CatalogWorker, TheProgramScansItsRoots) {
    tavrinel_testing::TempDir dir("hub-catalog");
    const fs::path r = mixed(dir / "mine");
    const Job job{{{r, USER}, {dir / "org-missing", ORG}}, {}, 11};
    // Encodes in this process, decodes and scans in the program, then checks the answer here, so
    // both sides of the format have to agree. The results repeat those of the in-process scan of
    // the same folder.
    auto frame = encode_job(job);
    ASSERT_TRUE(frame);
    auto answer = worker_process::exchange(installed(), *frame, CATALOG_FRAME_LIMIT, {}, {});
    ASSERT_TRUE(answer) << static_cast<int>(answer.error());
    auto reply = Kind::check(job, *answer);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, STATUS_DONE);
    EXPECT_EQ(paths(*reply), (std::vector<fs::path>{r / "Letter.DOCX", r / "own.kzt"}));
    EXPECT_EQ(hex(reply->snapshot.entries[0].digest), DIGEST_OF_X);
    EXPECT_EQ(reply->snapshot.issues, (std::vector<Issue>{issue(dir / "org-missing", IssueKind::Unreadable)}));
}

TEST(CatalogWorker, AHundredThousandItemsEndWithTheLimit) {
    tavrinel_testing::TempDir dir("hub-catalog");
    for (int i = 0; i < 100'000; ++i) {
        // Empty files made with bare system calls, which keeps the setup of 100,000 items short.
        const int fd = ::open((dir / std::to_string(i)).c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0600);
        ASSERT_GE(fd, 0);
        ::close(fd);
    }
    const Job job{{{dir.path(), ORG}}, {}, 12};
    auto answer = worker_process::exchange(installed(), *encode_job(job), CATALOG_FRAME_LIMIT, {}, {});
    ASSERT_TRUE(answer);
    auto reply = Kind::check(job, *answer);
    ASSERT_TRUE(reply);
    // Far past the 8,192 items allowed, the worker must still answer with a proper reply that says
    // so, rather than run into the deadline or overfill the frame.
    EXPECT_EQ(reply->status, STATUS_LIMIT);
    EXPECT_TRUE(reply->snapshot.issues.empty());
}

TEST(CatalogWorker, AMalformedJobGetsNoReply) {
    // A head of 20 bytes: magic, version 2, id 1 and a count of nine roots, with no roots after
    // it. The worker refuses it and ends without writing, which the exchange reports as
    // Incomplete.
    std::vector<std::uint8_t> frame{'Z', 'Q', 'H', 'T', 2, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 9, 0, 0, 0};
    auto answer = worker_process::exchange(installed(), frame, CATALOG_FRAME_LIMIT, {}, {});
    ASSERT_FALSE(answer);
    EXPECT_EQ(answer.error(), content_worker::Outcome::Incomplete);
}

}  // namespace TAVRINEL_FILE_LOCAL
