// New workbooks from the catalogue and from verified template files: the
// ids, the finishing touches, the request texts and every refusal.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/app_support.h"
#include "tavrinel-broker/template_request.h"
#include "tavrinel-cipher/hashes/sha256.h"
#include "tavrinel-vizaza/app/files/file_view.h"
#include "tavrinel-vizaza/app/templates/templates.h"
#include "tavrinel-vizaza/main/open_initial.h"

namespace TAVRINEL_FILE_LOCAL {

namespace fs = std::filesystem;
namespace tpl = tavrinel_vizaza::app::templates;
namespace tr = tavrinel_broker::template_request;
using namespace app_test;

// The private folder of these tests: XDG_RUNTIME_DIR pointed at a 0700
// folder of our own, so what the copies leave behind can be counted.
class PrivateRuntime {
  public:
    // The variable is process-wide, so a test must build this object before its first copy is
    // made. After that the copies go under dir_ until the destructor runs.
    PrivateRuntime() : dir_(scratch("-runtime")) {
        fs::create_directories(dir_);
        // The mode given by create_directories depends on the umask. Replacing it outright leaves
        // 0700 whatever the umask was.
        fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::replace);
        // The old value goes into a string of our own before setenv runs, because the pointer from
        // getenv need not stay valid after the variable changes.
        if (const char* old = std::getenv("XDG_RUNTIME_DIR")) saved_ = old;
        ::setenv("XDG_RUNTIME_DIR", dir_.c_str(), 1);
    }
    ~PrivateRuntime() {
        // A variable that was not set before is unset again, not left as an empty string, so later
        // tests see the environment as it was.
        if (saved_)
            ::setenv("XDG_RUNTIME_DIR", saved_->c_str(), 1);
        else
            ::unsetenv("XDG_RUNTIME_DIR");
        // Takes everything left under the root with it, including the stale files a test planted
        // in the private folder.
        fs::remove_all(dir_);
    }
    // Only names the path and creates nothing. Tests use that to check the folder is missing, or
    // to put a link in its place, before the first copy.
    fs::path folder() const { return dir_ / "quobrix"; }
    const fs::path& root() const { return dir_; }
    // The copies of this process still in the private folder.
    std::size_t copies() const {
        // Counts by name prefix alone, so files a test writes under a copy's name are counted like
        // real leftovers, while other files in the folder are not.
        std::size_t n = 0;
        // No folder means no copies. Without this check the directory iterator would throw on the
        // missing path.
        if (!fs::exists(folder())) return 0;
        for (const auto& e : fs::directory_iterator(folder()))
            if (e.path().filename().string().starts_with(tpl::COPY_PREFIX)) ++n;
        return n;
    }

  private:
    fs::path dir_;
    // Empty when XDG_RUNTIME_DIR was not set at all, which is different from being set to an empty
    // text.
    std::optional<std::string> saved_;
};

// Hashes the whole file as it is on disk at the moment of the call, so a later save makes the
// result outdated. A file that cannot be opened gives the digest of zero bytes, not an error.
tr::Digest digest_of(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    // The parentheses around the first iterator are needed: without them the line would declare a
    // function instead of building a string.
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    tavrinel_cipher::sha256::Sha256 h;
    h.update({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
    return h.finish();
}

// A saved template whose A1 says which one it is.
fs::path template_file(const fs::path& where, const std::string& a1) {
    // The checks here are EXPECT, not ASSERT, because an ASSERT returns without a value and so
    // compiles only in a void function. A failed save is therefore reported and the path is still
    // returned. Saving over an existing file is fine and replaces its content.
    App a = blank_app();
    EXPECT_TRUE(a.book.set_input(0, 0, 0, a1));
    EXPECT_TRUE(a.book.save_as(where.string(), 2)) << where;
    return where;
}

// Builds the text that apply() takes for a file: digest and path in one string. If the encoder
// refuses the path, the failure is recorded and an empty text comes back, so the empty result is
// never dereferenced.
std::string request(const fs::path& p, const tr::Digest& d) {
    auto text = tr::encode(p.string(), d);
    EXPECT_TRUE(text) << p;
    return text ? *text : std::string();
}

// The window before a refused template: it must look the same afterwards.
App marked_app() {
    // The cell, the path and the dirty flag set here are the values expect_unchanged() compares
    // with; change them in both places together. display_name stays unset, and that is checked
    // too, since a successful apply would fill it.
    App a = blank_app();
    EXPECT_TRUE(a.book.set_input(0, 0, 0, "старое"));
    a.saved_path = "/tmp/старое.xlsx";
    a.dirty = true;
    return a;
}

// Compares just the four things a successful apply replaces: A1, the saved path, the dirty flag
// and the name. The cursor, filters and undo history are not looked at. The second argument only
// labels a failure with its case.
void expect_unchanged(const App& a, const std::string& shows) {
    EXPECT_EQ(a.book.input(0, 0, 0), "старое") << shows;
    EXPECT_EQ(a.saved_path, std::optional<std::string>("/tmp/старое.xlsx")) << shows;
    EXPECT_TRUE(a.dirty) << shows;
    EXPECT_FALSE(a.display_name) << shows;
}

TEST(TemplateCatalogue, OneTableForTheGalleryTheCommandLineAndApply) {
    const auto tiles = app::file_view::templates();
    // The gallery has one tile more than the catalogue: tile 0 carries no id, so catalogue entry k
    // is found at tile k + 1.
    ASSERT_EQ(tiles.size(), tpl::CATALOGUE.size() + 1);
    EXPECT_FALSE(tiles[0].id);
    for (std::size_t k = 0; k < tpl::CATALOGUE.size(); ++k) {
        const auto& e = tpl::CATALOGUE[k];
        EXPECT_EQ(tiles[k + 1].id, std::optional<std::string_view>(e.id));
        EXPECT_EQ(tiles[k + 1].title, e.title);
        EXPECT_TRUE(tavrinel_vizaza::is_template_id(e.id)) << e.id;
        // Each id is compared with all those before it, which over the whole loop proves that no
        // two are equal.
        for (std::size_t j = 0; j < k; ++j) EXPECT_NE(tpl::CATALOGUE[j].id, e.id);
    }
    // Pins both ends of the table, so moving the first or last entry shows up here even though the
    // loop above would still pass.
    EXPECT_EQ(tpl::CATALOGUE.front().id, "budget");
    EXPECT_EQ(tpl::CATALOGUE.back().id, "subscriptions");
}

TEST(TemplateApply, IdsAreExactAndAnUnknownOneLeavesTheWindowAlone) {
    // Near misses: other case, a space on either side, nothing at all, a digit too many. The last
    // text stops just short of "quobrix-template-", so it is treated as an ordinary unknown id and
    // not as a damaged file request.
    for (const char* text : {"Budget", " budget", "budget ", "", "BUDGET", "sales-plan2", "quobrix-templat"}) {
        App a = marked_app();
        auto r = tpl::apply(a, text);
        ASSERT_FALSE(r) << text;
        // The refused text is quoted back exactly as it came, spaces included; for the empty text
        // the quotes stand with nothing between them.
        EXPECT_EQ(r.error(), std::string("нет шаблона «") + text + "» / no such template");
        expect_unchanged(a, text);
    }
}

TEST(TemplateApply, EveryIdMakesAnUntitledWorkbookNamedByItsTitleAtB2) {
    for (const auto& e : tpl::CATALOGUE) {
        // Starting from a window with a path, a dirty flag and a filled A1 means that the checks
        // below prove these were reset, not merely never set.
        App a = marked_app();
        // Moved well away from B2 first, so a cursor left where it was cannot pass.
        a.cursor = a.anchor = {40, 7};
        auto r = tpl::apply(a, e.id);
        // r.error() is evaluated only when the check fails, so it is never read from a successful
        // result.
        ASSERT_TRUE(r) << e.id << ": " << r.error();
        EXPECT_EQ(a.display_name, std::optional<std::string>(std::string(e.title))) << e.id;
        EXPECT_EQ(a.doc_name(), e.title) << e.id;
        // Cells count from zero, row first: {1, 1} is B2. Cursor and anchor are equal, so a single
        // cell is selected.
        EXPECT_EQ(a.cursor, (app::Cell{1, 1})) << e.id;
        EXPECT_EQ(a.anchor, (app::Cell{1, 1})) << e.id;
        EXPECT_TRUE(a.extra_areas.empty()) << e.id;
        EXPECT_FALSE(a.saved_path) << e.id;
        EXPECT_FALSE(a.dirty) << e.id;
        EXPECT_EQ(a.active_sheet, 0u) << e.id;
        EXPECT_NE(a.book.input(0, 0, 0), "старое") << e.id;
        // Together with the line above: the old text is gone and the template put something of its
        // own in A1.
        EXPECT_NE(a.book.input(0, 0, 0), "") << e.id;
    }
}

// The one conditional format of each template that has one, as stored in
// the window's list and the workbook; every other template has none.
TEST(TemplateApply, ConditionalFormatsAreWrittenOverTheirRanges) {
    namespace cond = tavrinel_vizaza::cond;
    constexpr std::uint32_t RED_FILL = 0xFFC7CE, RED_TEXT = 0x9C0006;
    constexpr std::uint32_t GREEN_FILL = 0xC6EFCE, GREEN_TEXT = 0x006100;
    struct Case {
        const char* id;
        const char* range;
        cond::CondKind kind;
        std::uint32_t fill, font;
    } cases[] = {
        {"budget", "B11:E11", {cond::CellIs{5, "0", ""}}, RED_FILL, RED_TEXT},
        {"todo", "E2:E41", {cond::CellIs{5, "0", ""}}, RED_FILL, RED_TEXT},
        {"payments", "E2:E9", {cond::CellIs{5, "0", ""}}, RED_FILL, RED_TEXT},
        {"stock", "E2:E7", {cond::CellIs{5, "F2", ""}}, RED_FILL, RED_TEXT},
        {"schedule", "F2:F6", {cond::DataBar{0x70AD47}}, GREEN_FILL, GREEN_TEXT},
        {"cashbook", "E2:E6", {cond::CellIs{5, "0", ""}}, RED_FILL, RED_TEXT},
        {"trips", "D8", {cond::CellIs{5, "0", ""}}, RED_FILL, RED_TEXT},
        {"project-budget", "D2:D6", {cond::CellIs{4, "0", ""}}, RED_FILL, RED_TEXT},
        {"sales-plan", "E2:E5", {cond::CellIs{5, "0", ""}}, RED_FILL, RED_TEXT},
        {"contracts", "F2:F5", {cond::CellIs{2, "\"Истёк\"", ""}}, RED_FILL, RED_TEXT},
    };
    // Walks the catalogue, not the table of cases, so a template that gains a rule without a row
    // above fails in the branch for templates without one.
    for (const auto& e : tpl::CATALOGUE) {
        App a = blank_app();
        ASSERT_TRUE(tpl::apply(a, e.id)) << e.id;
        // The list is indexed by sheet. Its outer size is checked first because both branches
        // below read element 0.
        ASSERT_FALSE(a.cond_rules.empty()) << e.id;
        const auto* c = std::find_if(std::begin(cases), std::end(cases), [&](const Case& k) { return k.id == e.id; });
        if (c == std::end(cases)) {
            // The window's list and the workbook keep their rules separately, so both must be
            // empty.
            EXPECT_TRUE(a.cond_rules[0].empty()) << e.id;
            EXPECT_TRUE(a.book.cond_rules(0).empty()) << e.id;
            continue;
        }
        ASSERT_EQ(a.cond_rules[0].size(), 1u) << e.id;
        const auto& rule = a.cond_rules[0][0];
        ASSERT_EQ(rule.ranges.size(), 1u) << e.id;
        EXPECT_EQ(rule.ranges[0].a1(), c->range) << e.id;
        EXPECT_EQ(rule.kind, c->kind) << e.id;
        EXPECT_EQ(rule.fill, c->fill) << e.id;
        EXPECT_EQ(rule.font, c->font) << e.id;
        // The contents are compared in the window's list only; for the workbook it is the count
        // that shows the rule was written there as well.
        EXPECT_EQ(a.book.cond_rules(0).size(), 1u) << e.id;
    }
}

TEST(TemplateApply, OnlySalesHasAnAutofilterOverItsDataRows) {
    for (const auto& e : tpl::CATALOGUE) {
        App a = blank_app();
        ASSERT_TRUE(tpl::apply(a, e.id)) << e.id;
        // The size is tested before the element: the filter list may be shorter than the number of
        // sheets, and an element that exists may still be empty.
        const bool on = a.active_sheet < a.filters.size() && a.filters[a.active_sheet];
        if (e.id != std::string_view("sales")) {
            EXPECT_FALSE(on) << e.id;
            EXPECT_FALSE(a.book.autofilter_range(0)) << e.id;
            continue;
        }
        ASSERT_TRUE(on);
        EXPECT_EQ(a.filters[0]->range.a1(), "A1:D13");
        // The same area as A1:D13 above, counted from zero as first row, first column, last row,
        // last column: rows 0 to 12 and columns 0 to 3.
        EXPECT_EQ(a.book.autofilter_range(0), (grid::Range{0, 0, 12, 3}));
    }
}

// What the generator typed is the template, not an edit of the user's:
// nothing to undo or redo afterwards, and the next edit is the first step.
TEST(TemplateApply, NoHistoryIsLeftToUndo) {
    for (const char* id : {"sales", "budget", "schedule", "expenses", "loan", "invoice"}) {
        App a = blank_app();
        ASSERT_TRUE(a.book.set_input(0, 0, 0, "до"));
        // Puts a step on the history beforehand. An apply that only avoided adding steps, without
        // clearing the old ones, would leave this one and fail below.
        a.push_step(app::step::CondRules{{}, {}, 0});
        ASSERT_TRUE(tpl::apply(a, id)) << id;
        EXPECT_TRUE(a.undo.empty()) << id;
        EXPECT_TRUE(a.redo.empty()) << id;
        // The names and weights kept beside the steps have to be emptied with them, or they would
        // no longer match the next step pushed.
        EXPECT_TRUE(a.undo_names.empty()) << id;
        EXPECT_TRUE(a.undo_weights.empty()) << id;
        EXPECT_EQ(a.dropped_steps, 0u) << id;
        EXPECT_FALSE(a.undo_step()) << id;
        EXPECT_FALSE(a.dirty) << id;
    }
}

TEST(TemplateApply, DropDownListsAreRulesOfTheirRanges) {
    // Rows and columns count from zero and both ends are included: column 1, rows 1 to 39 is
    // B2:B40, and column 3, rows 1 to 40 is D2:D41.
    struct Case {
        const char* id;
        std::uint32_t col, first, last;
        std::vector<std::string> items;
    } cases[] = {
        {"expenses", 1, 1, 39, {"Продукты", "Транспорт", "Дом", "Здоровье", "Отдых"}},
        {"todo", 3, 1, 40, {"Не начато", "В работе", "Готово"}},
    };
    for (const auto& c : cases) {
        App a = blank_app();
        ASSERT_TRUE(tpl::apply(a, c.id)) << c.id;
        // The items are compared as a list, so their order counts as well as their texts.
        EXPECT_EQ(a.book.validation_list_items(0, c.first, c.col), c.items) << c.id;
        EXPECT_EQ(a.book.validation_list_items(0, c.last, c.col), c.items) << c.id;
        // The row just past the end and the header row above must have no list. With the checks on
        // the first and last rows this fixes both edges of the range.
        EXPECT_TRUE(a.book.validation_list_items(0, c.last + 1, c.col).empty()) << c.id;
        EXPECT_TRUE(a.book.validation_list_items(0, 0, c.col).empty()) << c.id;
        EXPECT_FALSE(a.dirty) << c.id;
    }
}

TEST(TemplateApply, DamagedRequestsAnswerTheDecodersTexts) {
    // Sixty-four hex digits, the written length of a SHA-256 digest. The digits are well formed,
    // so each case below fails for its own defect.
    const std::string hex64(64, 'a');
    // In order: no path after the digest, 63 digits, a relative path, two characters that are not
    // hex in a digest of the right length, and a path of 65,537 bytes. The last two have another
    // version and no version at all, and get the other text.
    struct Case {
        std::string text;
        std::string_view error;
    } cases[] = {
        {"quobrix-template-v1:" + hex64, tr::BAD_REQUEST_TEXT},
        {"quobrix-template-v1:" + hex64.substr(1) + ":/x.xltx", tr::BAD_REQUEST_TEXT},
        {"quobrix-template-v1:" + hex64 + ":relative.xltx", tr::BAD_REQUEST_TEXT},
        {"quobrix-template-v1:" + std::string(62, 'a') + "zz:/x.xltx", tr::BAD_REQUEST_TEXT},
        {"quobrix-template-v1:" + hex64 + ":/" + std::string(65'536, 'a'), tr::BAD_REQUEST_TEXT},
        {"quobrix-template-v2:" + hex64 + ":/x.xltx", tr::UNKNOWN_VERSION_TEXT},
        {"quobrix-template-", tr::UNKNOWN_VERSION_TEXT},
    };
    // Labels are cut to 90 characters because one of the texts is over 65,000 long. Prefix and
    // digest take 84 of them, so the start of the path still shows.
    for (const auto& c : cases) {
        App a = marked_app();
        auto r = tpl::apply(a, c.text);
        ASSERT_FALSE(r) << c.text.substr(0, 90);
        EXPECT_EQ(r.error(), c.error) << c.text.substr(0, 90);
        expect_unchanged(a, c.text.substr(0, 90));
    }
    // A path that is not UTF-8 is still a path of this system: looked for, not found.
    App a = marked_app();
    auto r = tpl::apply(a, "quobrix-template-v1:" + hex64 + ":/\xff\xfe.xltx");
    ASSERT_FALSE(r);
    // The system's reason is appended to the fixed text. ENOENT shows that the bytes reached the
    // file system and were not refused by the decoder.
    EXPECT_EQ(r.error(), std::string(tpl::NOT_READ_TEXT) + std::strerror(ENOENT));
    expect_unchanged(a, "not UTF-8");
}

TEST(TemplateFile, AVerifiedCopyOpensUntitledAndLeavesNoTrace) {
    PrivateRuntime runtime;
    const fs::path dir = scratch("-files");
    fs::create_directories(dir);
    // The extension is in capitals on purpose: its case must not matter for the type, nor show in
    // the new name.
    const fs::path plan = template_file(dir / "Plan.XLTX", "план");
    App a = marked_app();
    auto r = tpl::apply(a, request(plan, digest_of(plan)));
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(a.book.input(0, 0, 0), "план");
    // The name is the file's stem followed by " 1", as for a new unsaved workbook.
    EXPECT_EQ(a.display_name, std::optional<std::string>("Plan 1"));
    EXPECT_FALSE(a.saved_path);
    EXPECT_FALSE(a.dirty);
    EXPECT_EQ(runtime.copies(), 0u);
    // The workbook was opened from a temporary copy, so its path could slip into the recent files,
    // where it would point to a deleted file. Neither the list nor the queue may hold it.
    for (const auto& f : a.recent_files) EXPECT_EQ(f.path.find(tpl::COPY_PREFIX), std::string::npos) << f.path;
    for (const auto& f : a.recent_queue) EXPECT_EQ(f.path.find(tpl::COPY_PREFIX), std::string::npos) << f.path;
    // Only the copy is deleted; the user's template stays where it was.
    EXPECT_TRUE(fs::exists(plan));
    fs::remove_all(dir);
}

TEST(TemplateFile, StemsNameTheNewWorkbook) {
    PrivateRuntime runtime;
    const fs::path dir = scratch("-stems");
    fs::create_directories(dir);
    // The stem ends at the last dot, so "book.v2.xlsm" becomes "book.v2 1". The extension is
    // matched in any case, and a Cyrillic stem passes through unchanged.
    struct Case {
        const char* file;
        const char* name;
    } cases[] = {
        {"Отчёт.xltx", "Отчёт 1"},
        {"book.v2.xlsm", "book.v2 1"},
        {"Plan.xlsx", "Plan 1"},
        {"Шаблон.XlTm", "Шаблон 1"},
    };
    // Each file carries its own name in A1, so the last check shows that this very file was opened
    // and not one from an earlier round.
    for (const auto& c : cases) {
        // Saved as a template first; the name then says what it is handed over as.
        const fs::path saved = template_file(dir / "saved.xltx", c.file);
        const fs::path p = dir / c.file;
        fs::rename(saved, p);
        App a = blank_app();
        auto r = tpl::apply_file(a, p.string(), digest_of(p));
        ASSERT_TRUE(r) << c.file << ": " << r.error();
        EXPECT_EQ(a.display_name, std::optional<std::string>(c.name)) << c.file;
        EXPECT_EQ(a.book.input(0, 0, 0), c.file);
    }
    EXPECT_EQ(runtime.copies(), 0u);
    fs::remove_all(dir);
}

TEST(TemplateFile, AnEditedFileFailsItsDigestAndChangesNothing) {
    PrivateRuntime runtime;
    const fs::path dir = scratch("-edited");
    fs::create_directories(dir);
    const fs::path plan = template_file(dir / "Plan.xltx", "до");
    // Taken before the second save. The path stays the same while the bytes change, so the request
    // below is well formed and fails on the digest alone.
    const tr::Digest before = digest_of(plan);
    template_file(plan, "после");
    App a = marked_app();
    auto r = tpl::apply(a, request(plan, before));
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), tpl::DIGEST_TEXT);
    expect_unchanged(a, "edited");
    EXPECT_EQ(runtime.copies(), 0u);
    fs::remove_all(dir);
}

TEST(TemplateFile, OtherFileTypesAreRefusedBeforeReading) {
    // None of these exists: a read would answer "not read", not the type.
    for (const char* path :
         {"/nowhere/plan.csv", "/nowhere/plan.xls", "/nowhere/plan.ods", "/nowhere/plan", "/nowhere/.xltx",
          "/nowhere/plan.", "/nowhere/..", "/nowhere/", "/nowhere/plan.xltx.bak", "/nowhere/plan.xl\xff"}) {
        // The blank digest is never compared in either loop: these paths stop at the type, and
        // those of the second loop stop because the file cannot be read.
        App a = marked_app();
        auto r = tpl::apply_file(a, path, tr::Digest{});
        ASSERT_FALSE(r) << path;
        EXPECT_EQ(r.error(), tpl::FILE_TYPE_TEXT) << path;
        expect_unchanged(a, path);
    }
    // Accepted types get past the type check and fail at reading instead. A leading dot is part of
    // the name: ".xltx" has no extension and is refused above, while ".hidden.xltm" has one.
    for (const char* path : {"/nowhere/plan.XLSX", "/nowhere/.hidden.xltm", "/nowhere/a.b.xlsm"}) {
        App a = marked_app();
        auto r = tpl::apply_file(a, path, tr::Digest{});
        ASSERT_FALSE(r) << path;
        EXPECT_TRUE(r.error().starts_with(tpl::NOT_READ_TEXT)) << path << ": " << r.error();
    }
}

TEST(TemplateFile, HostileFilesEndWithTheNotReadText) {
    PrivateRuntime runtime;
    const fs::path dir = scratch("-hostile");
    fs::create_directories(dir);
    // Its digest is given for every case below, so the link, which leads to exactly these bytes,
    // cannot be refused for a digest that does not match.
    const fs::path real = template_file(dir / "real.xltx", "настоящий");
    const fs::path fifo = dir / "fifo.xltx";
    // Opening a pipe for reading normally waits until someone opens it for writing. Nobody does
    // here, so a reader that waited would hang this test instead of failing it.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const fs::path link = dir / "link.xltx";
    fs::create_symlink(real, link);
    // The folder bears an accepted extension, so it gets past the type check and is refused for
    // not being a regular file.
    const fs::path folder = dir / "folder.xlsx";
    fs::create_directories(folder);
    const fs::path huge = dir / "huge.xlsx";
    { std::ofstream(huge.string()).put('x'); }
    // Sparse: four gigabytes that take no room on the disk.
    fs::resize_file(huge, 4ull << 30);
    struct Case {
        fs::path path;
        std::string reason;
    } cases[] = {
        {fifo, std::string(tpl::NOT_REGULAR_TEXT)},    {link, std::strerror(ELOOP)},
        {folder, std::string(tpl::NOT_REGULAR_TEXT)},  {huge, std::string(tpl::TOO_LARGE_TEXT)},
        {dir / "missing.xltx", std::strerror(ENOENT)},
    };
    for (const auto& c : cases) {
        App a = marked_app();
        auto r = tpl::apply_file(a, c.path.string(), digest_of(real));
        ASSERT_FALSE(r) << c.path;
        // The whole text is compared, so each case must fail for its own reason and not just
        // somehow. A link answers ELOOP, the error of an open that does not follow links.
        EXPECT_EQ(r.error(), std::string(tpl::NOT_READ_TEXT) + c.reason) << c.path;
        expect_unchanged(a, c.path.string());
    }
    EXPECT_EQ(runtime.copies(), 0u);
    fs::remove_all(dir);
}

TEST(TemplateFile, ThirtyTwoLeftoversFailAndTheNextTryGoesPastThem) {
    PrivateRuntime runtime;
    const fs::path dir = scratch("-leftovers");
    fs::create_directories(dir);
    const fs::path plan = template_file(dir / "Plan.xltx", "план");
    const tr::Digest d = digest_of(plan);
    // The folder made as the copy would make it, then the next 32 names taken.
    App warm = blank_app();
    ASSERT_TRUE(tpl::apply_file(warm, plan.string(), d));
    // Read only after the successful copy above, so it is the number the next copy will try first.
    const std::uint64_t next = tpl::NEXT.load();
    // Takes the numbers next to next + COPY_NAMES - 1. The process id and the extension are part
    // of the name too, so both must be those the copy would use, or nothing would collide.
    for (std::uint64_t k = 0; k < tpl::COPY_NAMES; ++k)
        std::ofstream(runtime.folder() / tpl::copy_name(static_cast<std::uint64_t>(::getpid()), next + k, "xltx"))
            << "stale";
    App a = marked_app();
    auto r = tpl::apply_file(a, plan.string(), d);
    ASSERT_FALSE(r);
    // Running out of names gives the bare text. A private folder that is refused gives the same
    // text followed by ": " and a reason.
    EXPECT_EQ(r.error(), tpl::NO_COPY_TEXT);
    expect_unchanged(a, "leftovers");
    // The failed try used up its numbers. If next were 1, it tried 1 to 32 and left the counter at
    // 33, so the next try starts past the stale files and succeeds.
    EXPECT_EQ(tpl::NEXT.load(), next + tpl::COPY_NAMES);
    App b = blank_app();
    ASSERT_TRUE(tpl::apply_file(b, plan.string(), d));
    EXPECT_EQ(b.book.input(0, 0, 0), "план");
    // Only the stale files stay; they are not ours to remove.
    EXPECT_EQ(runtime.copies(), static_cast<std::size_t>(tpl::COPY_NAMES));
    fs::remove_all(dir);
}

TEST(TemplateFile, APrivateFolderThatIsALinkIsRefused) {
    PrivateRuntime runtime;
    const fs::path dir = scratch("-elsewhere");
    fs::create_directories(dir);
    // Has to come before the first apply_file, which would make a real folder at this path. The
    // link leads to a folder that exists, so it is not refused for dangling.
    fs::create_directory_symlink(dir, runtime.folder());
    const fs::path plan = template_file(dir / "Plan.xltx", "план");
    App a = marked_app();
    auto r = tpl::apply_file(a, plan.string(), digest_of(plan));
    ASSERT_FALSE(r);
    // Only the beginning is fixed; what follows the colon is the reason.
    EXPECT_TRUE(r.error().starts_with(std::string(tpl::NO_COPY_TEXT) + ": ")) << r.error();
    expect_unchanged(a, "link");
    fs::remove_all(dir);
}

// The private folder missing is made; one others may read is refused; a full
// one refuses the copy and leaves nothing. The window keeps its workbook.
TEST(TemplateFile, APrivateFolderMissingOpenOrFullEndsWithItsText) {
    PrivateRuntime runtime;
    const fs::path dir = scratch("-folders");
    fs::create_directories(dir);
    const fs::path plan = template_file(dir / "Plan.xltx", "план");
    const tr::Digest d = digest_of(plan);

    // Makes sure that the folder found below was made by the copy and not by the fixture.
    ASSERT_FALSE(fs::exists(runtime.folder()));
    App made = blank_app();
    ASSERT_TRUE(tpl::apply_file(made, plan.string(), d));
    EXPECT_EQ(made.book.input(0, 0, 0), "план");
    struct stat st {};
    ASSERT_EQ(::stat(runtime.folder().c_str(), &st), 0);
    // The mask drops the file type bits. What is left must be exactly 0700, with nothing for group
    // or others.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(runtime.copies(), 0u);

    // Makes the mode 0755. A folder that already exists with such a mode must be refused, not
    // quietly tightened and used.
    fs::permissions(runtime.folder(),
                    fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read |
                        fs::perms::others_exec,
                    fs::perm_options::replace);
    App open = marked_app();
    auto refused = tpl::apply_file(open, plan.string(), d);
    ASSERT_FALSE(refused);
    EXPECT_TRUE(refused.error().starts_with(std::string(tpl::NO_COPY_TEXT) + ": ")) << refused.error();
    expect_unchanged(open, "a folder others may read");
    fs::remove_all(runtime.folder());

    // The checks above run for every user; only the part with the full disk needs root to mount.
    if (::geteuid() != 0) GTEST_SKIP() << "mounting a small file system needs root";
    // Mounted over the fixture's own root, so XDG_RUNTIME_DIR keeps its value while everything
    // below that path now has just 256 KiB of room.
    if (::mount("tmpfs", runtime.root().c_str(), "tmpfs", 0, "size=256k,mode=0700") != 0)
        GTEST_SKIP() << "no tmpfs here";
    // Makes the private folder on the new file system while there is still room. Otherwise the
    // failure below could come from creating the folder and not from writing the copy.
    App warm = blank_app();
    ASSERT_TRUE(tpl::apply_file(warm, plan.string(), d));
    {
        // Writes 4 KiB blocks until the stream fails, which is how the loop ends. The inner scope
        // closes the file before the copy is tried.
        std::ofstream fill(runtime.root() / "filler", std::ios::binary);
        const std::string block(4096, 'z');
        while (fill.write(block.data(), block.size())) {}
    }
    App full = marked_app();
    auto unwritten = tpl::apply_file(full, plan.string(), d);
    ASSERT_FALSE(unwritten);
    EXPECT_TRUE(unwritten.error().starts_with(tpl::NOT_WRITTEN_TEXT)) << unwritten.error();
    expect_unchanged(full, "a full folder");
    // The half-written copy must be gone too. This is counted while the small file system is still
    // mounted, since its folder disappears with it.
    EXPECT_EQ(runtime.copies(), 0u);
    ::umount(runtime.root().c_str());
    fs::remove_all(dir);
}

TEST(TemplateFile, ACopyThatDoesNotOpenIsStillDeleted) {
    PrivateRuntime runtime;
    const fs::path dir = scratch("-broken");
    fs::create_directories(dir);
    const fs::path broken = dir / "broken.xltx";
    // The temporary stream is closed at the end of this statement, so the bytes are on disk before
    // the digest below is taken.
    std::ofstream(broken) << "not a workbook";
    App a = blank_app();
    // The digest is right, so the file passes the check and fails only when its copy is opened as
    // a workbook.
    auto r = tpl::apply_file(a, broken.string(), digest_of(broken));
    ASSERT_FALSE(r);
    ASSERT_TRUE(a.import_failure);
    // The failure names the copy, which proves that the copy was made and opened. The count of
    // zero below then means it was deleted, not that it never existed.
    EXPECT_TRUE(a.import_failure->file_name.starts_with(tpl::COPY_PREFIX)) << a.import_failure->file_name;
    EXPECT_EQ(runtime.copies(), 0u);
    EXPECT_TRUE(a.recent_queue.empty());
    fs::remove_all(dir);
}

TEST(TemplateHelpers, FormatsVisitTheRectangleAndNothingElse) {
    App a = blank_app();
    // The last row, 4, lies above the first, 5; in the next call the last column lies before the
    // first. Both count as empty areas: the call succeeds and no cell gets a format.
    ASSERT_TRUE(tpl::fmt(a, 5, 1, 4, 2, "0.00"));
    ASSERT_TRUE(tpl::fmt(a, 1, 3, 1, 2, "0.00"));
    for (std::uint32_t r = 0; r < 7; ++r)
        for (std::uint32_t c = 0; c < 4; ++c) EXPECT_EQ(a.book.format(0, r, c), "") << r << "," << c;
    // Both ends are included: rows 1 to 2 and columns 1 to 2 give four cells, B2:C3. The loop also
    // covers the ring around them, which must stay without a format.
    ASSERT_TRUE(tpl::fmt(a, 1, 1, 2, 2, "0.00"));
    for (std::uint32_t r = 0; r < 4; ++r)
        for (std::uint32_t c = 0; c < 4; ++c)
            EXPECT_EQ(a.book.format(0, r, c), r >= 1 && r <= 2 && c >= 1 && c <= 2 ? "0.00" : "") << r << "," << c;
}

TEST(TemplateHelpers, HeaderAndTotalStylesAreTheseRecords) {
    App a = blank_app();
    ASSERT_TRUE(tpl::header(a, 0, 0, 2, 0xE2EFDA));
    ASSERT_TRUE(tpl::total(a, 3, 1, 1));
    // Reads one cell more than the header covers: columns 0 to 2 are styled, and h[3] must still
    // be the default style.
    const auto h = a.book.range_styles(0, 0, 0, 0, 3);
    for (std::size_t c = 0; c < 3; ++c) {
        EXPECT_TRUE(h[c].bold);
        EXPECT_EQ(h[c].fill, std::optional<std::uint32_t>(0xE2EFDA));
        EXPECT_EQ(h[c].h_align, 2);
        // The header's line is border 3 and the total's is border 2; the other one of the two is
        // checked to be absent for the header.
        EXPECT_EQ(h[c].borders[3], (book::Border{0x808080, 1}));
        EXPECT_EQ(h[c].borders[2], book::Border{});
        EXPECT_FALSE(h[c].color);
    }
    EXPECT_EQ(h[3], book::CellStyle{});
    // The total covers column 1 alone, so its neighbours on both sides are read as well and must
    // be untouched.
    const auto t = a.book.range_styles(0, 3, 0, 3, 2);
    EXPECT_EQ(t[0], book::CellStyle{});
    EXPECT_TRUE(t[1].bold);
    EXPECT_FALSE(t[1].fill);
    EXPECT_EQ(t[1].h_align, 0);
    EXPECT_EQ(t[1].borders[2], (book::Border{0x000000, 1}));
    EXPECT_EQ(t[2], book::CellStyle{});
}

TEST(TemplateGenerators, AFailureHalfWayKeepsWhatWasWrittenAndNamesTheRefusal) {
    App a = blank_app();
    // Rows 1 to 5 open, the rest locked by the sheet's protection.
    ASSERT_TRUE(a.book.set_cell_protection(0, 0, 0, 4, 16, false, false));
    // Protection is what makes the locked cells refuse input, so the generator can write the first
    // five rows and is stopped at the sixth.
    ASSERT_TRUE(a.book.protect_sheet(0, "", 3));
    // The generator is called directly, not through apply(), so what is seen below is the state at
    // the moment it stopped.
    auto r = tpl::budget(a);
    ASSERT_FALSE(r);
    EXPECT_FALSE(r.error().empty());
    // Row index 4 is the fifth row, the last one open, and its text stays: a generator does not
    // take back what it wrote. Index 5 is the first locked row and stays empty.
    EXPECT_EQ(a.book.input(0, 4, 0), "Жильё и коммунальные");
    EXPECT_EQ(a.book.input(0, 5, 0), "");
    EXPECT_FALSE(a.display_name);
    // B2 is in the open rows and could have taken a format. It has none because the refusal ended
    // the generator before it came to that.
    EXPECT_EQ(a.book.format(0, 1, 1), "");
}

}  // namespace TAVRINEL_FILE_LOCAL
