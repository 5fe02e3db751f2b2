// The window's pieces that need no display: frame statistics and their
// report, the titles of recently used files, the saved settings the window
// starts with, and what the broker's requests do to the App.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/app_support.h"
#include "tavrinel-vizaza/main/broker.h"
#include "tavrinel-vizaza/main/frame_pass.h"
#include "tavrinel-vizaza/main/open_initial.h"
#include "tavrinel-vizaza/main/settings_sync.h"
#include "tavrinel-vizaza/main/stats.h"
#include "tavrinel-vizaza/main/window.h"

namespace TAVRINEL_FILE_LOCAL {

namespace fs = std::filesystem;
namespace stats = tavrinel_vizaza::stats;
namespace broker = tavrinel_vizaza::broker;
using namespace app_test;

// Checks the window's parts that work on plain values and files, in three groups. Samples go
// through spread and report_json to the text of a report. Saved entries are written to a file,
// loaded and applied to a blank App, and SettingsSync carries changes the other way, from the App
// to the file. Broker events are first folded by collect into one Asked, which Link::carry_out
// then acts on, either in the App or through the calls of broker::Window that Recorder logs.
struct SpreadCase {
    std::vector<double> samples;
    double median, p95;
};

// Spread has to sort, as the samples come in any order. The median is then at index n/2 from 0:
// ten samples give index 5, the value 6. The p95 is at rank 0.95 n rounded up, from 1: ten give
// 9.5, so rank 10, the largest. No samples give 0 for both.
TEST(FrameStats, MedianIsTheUpperMiddleAndP95TheNearestRank) {
    const std::vector<SpreadCase> cases = {
        {{10, 9, 8, 7, 6, 5, 4, 3, 2, 1}, 6, 10},
        {{4.5}, 4.5, 4.5},
        {{2, 1}, 2, 2},
        {{3, 1, 2}, 2, 3},
        // 20 samples: rank 19, so the largest is left out.
        {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 100}, 11, 19},
        {{}, 0, 0},
    };
    for (const auto& c : cases) {
        const stats::Spread s = stats::spread(c.samples);
        // Exact equality holds because the result is one of the samples, never an average: {2, 1}
        // gives 2, not 1.5.
        EXPECT_EQ(s.median, c.median) << testing::PrintToString(c.samples);
        EXPECT_EQ(s.p95, c.p95) << testing::PrintToString(c.samples);
    }
}

TEST(FrameStats, NumbersAreWrittenAsTheReportWantsThem) {
    // Six decimals each, rounded, with a bare comma between: 0.0000004 becomes 0.000000 and
    // 16.6666666 becomes 16.666667.
    EXPECT_EQ(stats::sample_text(std::vector<double>{1, 2.5, 0.0000004, 16.6666666}),
              "1.000000,2.500000,0.000000,16.666667");
    EXPECT_EQ(stats::sample_text(std::vector<double>{}), "");
    // Unlike the samples, a single number is not cut to a fixed count of decimals: 2 has no point
    // at all, while 110/96 keeps 17 significant digits.
    for (const auto& [v, text] : std::vector<std::pair<double, std::string>>{{1, "1"},
                                                                             {1.25, "1.25"},
                                                                             {1.5, "1.5"},
                                                                             {2, "2"},
                                                                             {120.0 / 96.0, "1.25"},
                                                                             {110.0 / 96.0, "1.1458333333333333"}})
        EXPECT_EQ(stats::number_text(v), text);
}

// The variable belongs to the whole process, so it is removed at the start, in case the
// environment had it, and again at the end.
TEST(FrameStats, SourceTextsAreUnavailableUnsetOrNotUtf8) {
    ::unsetenv("TAVRINEL_TEST_SOURCE");
    EXPECT_EQ(stats::source_text("TAVRINEL_TEST_SOURCE"), "unavailable");
    ::setenv("TAVRINEL_TEST_SOURCE", "\xff\xfe", 1);
    // The byte 0xff occurs nowhere in valid UTF-8, so the text counts as unavailable instead of
    // spoiling the report.
    EXPECT_EQ(stats::source_text("TAVRINEL_TEST_SOURCE"), "unavailable");
    ::setenv("TAVRINEL_TEST_SOURCE", "", 1);
    // Set but empty is not the same as unset: the empty text is kept.
    EXPECT_EQ(stats::source_text("TAVRINEL_TEST_SOURCE"), "");
    ::setenv("TAVRINEL_TEST_SOURCE", "abc\"\\", 1);
    // The quote and the backslash come back as they are; escaping is left to report_json.
    EXPECT_EQ(stats::source_text("TAVRINEL_TEST_SOURCE"), "abc\"\\");
    ::unsetenv("TAVRINEL_TEST_SOURCE");
}

// getline drops the line ends, and a newline at the very end adds no empty line, so a report
// ending in "}\n" counts 12 lines and not 13.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
}

TEST(FrameStats, TheReportHoldsItsMembersInOrderOneALine) {
    stats::Report r;
    // The quote and the newline must be escaped, or this value would break the JSON and the rule
    // of one member a line. The tree sum and the dirty flag are left unset to show their defaults.
    r.commit = "c\"1\n";
    r.width_px = 3840;
    r.height_px = 2160;
    r.scale = 2;
    r.cpu_ms = {1, 2, 3};
    r.interval_ms = {20, 10, 30};
    const std::string json = stats::report_json(r);
    ASSERT_TRUE(json.ends_with("}\n"));
    const auto lines = lines_of(json);
    ASSERT_EQ(lines.size(), 12u) << json;
    EXPECT_EQ(lines[0], "{");
    EXPECT_EQ(lines[1], "  \"schema_version\": 1,");
    EXPECT_EQ(lines[2], "  \"status\": \"PASS\",");
    EXPECT_EQ(lines[3], "  \"assessment\": \"LOCAL_NATIVE_FRAME_PROXY\",");
    EXPECT_EQ(lines[4],
              "  \"source\": {\"commit\": \"c\\\"1\\u000a\", \"tree_sha256\": \"unavailable\", \"dirty\": false},");
    // The frame count is that of the samples, three; the ten warm-up frames are given apart and
    // not added.
    EXPECT_EQ(lines[5],
              "  \"profile\": {\"frames\": 3, \"warmup_frames\": 10, \"width_px\": 3840, \"height_px\": 2160, "
              "\"scale\": 2, \"four_k_surface\": true, \"used_rows\": 1000000, \"input\": \"synthetic wheel over "
              "native window\"},");
    EXPECT_EQ(lines[6],
              "  \"cpu_ms\": {\"samples\": [1.000000,2.000000,3.000000], \"median\": 2.000000, \"p95\": 3.000000},");
    // The samples stay in the order measured, 20, 10, 30, while the median and the p95 come from
    // the sorted values.
    EXPECT_EQ(lines[7],
              "  \"interval_ms\": {\"samples\": [20.000000,10.000000,30.000000], \"median\": 20.000000, \"p95\": "
              "30.000000},");
    // Each budget is judged by its own p95: 3 ms for the CPU is within it, 30 ms for the interval
    // is not.
    EXPECT_EQ(lines[8], "  \"observed_under_16_67ms_cpu_budget\": true,");
    EXPECT_EQ(lines[9], "  \"observed_under_16_67ms_interval_budget\": false,");
    EXPECT_EQ(lines[10],
              "  \"note\": \"Native presentation with synthetic scrolling; reference-machine and "
              "physical-input acceptance remain separate.\"");
    EXPECT_EQ(lines[11], "}");
    EXPECT_EQ(stats::summary_line("r.json", r),
              "frame stats: r.json (3 frames, CPU p95 3.000 ms, interval p95 30.000 ms)");
}

// The limit is 1000/60, about 16.6667, and not the 16_67 in the member's name: a p95 of exactly
// 1000/60 passes and 16.67 fails. Four K means at least 3840 by 2160, so one pixel less on either
// side fails and 7680 by 4320 passes.
TEST(FrameStats, FourKNeedsBothSidesAndTheBudgetIsInclusive) {
    struct Case {
        std::uint32_t w, h;
        double p95;
        bool four_k, under;
    };
    for (const Case& c : {Case{3840, 2160, 1000.0 / 60.0, true, true}, Case{3839, 2160, 16.67, false, false},
                          Case{3840, 2159, 0, false, true}, Case{7680, 4320, 16.666666666666668, true, true}}) {
        stats::Report r;
        r.width_px = c.w;
        r.height_px = c.h;
        // One sample is its own p95, so the case sets the judged value directly.
        r.cpu_ms = {c.p95};
        const std::string json = stats::report_json(r);
        EXPECT_NE(json.find(std::string("\"four_k_surface\": ") + (c.four_k ? "true" : "false")), std::string::npos)
            << c.w << "x" << c.h;
        EXPECT_NE(json.find(std::string("\"observed_under_16_67ms_cpu_budget\": ") + (c.under ? "true" : "false")),
                  std::string::npos)
            << c.p95;
    }
}

// The title is what follows the last slash, cut at its last dot. A dot that begins the name does
// not count, so .config stays whole while .hidden.xlsx becomes .hidden; the name .. is kept too,
// and a path ending in a slash gives an empty title.
TEST(FramePass, RecentTitlesDropTheLastExtensionOnly) {
    for (const auto& [path, title] : std::vector<std::pair<std::string, std::string>>{
             {"/home/u/report.final.xlsx", "report.final"},
             {"/home/u/.config", ".config"},
             {"/home/u/..", ".."},
             {"/home/u/", ""},
             {"book.xlsx", "book"},
             {"/x/.hidden.xlsx", ".hidden"},
             {"/x/plain", "plain"},
             {"/x/trailing.", "trailing"},
         })
        EXPECT_EQ(tavrinel_vizaza::frame_pass::recent_title(path), title) << path;
}

// Bytes 0 to 4 name a shape. 5 is the first value past them and 255 the last a byte can hold, and
// both must fall back to the arrow.
TEST(FramePass, CursorsPastTheFiveShapesAreTheArrow) {
    for (const auto& [byte, shape] :
         std::vector<std::pair<std::uint8_t, tavrinel_platform::Cursor>>{{0, tavrinel_platform::Cursor::Arrow},
                                                                         {2, tavrinel_platform::Cursor::Text},
                                                                         {4, tavrinel_platform::Cursor::ResizeVertical},
                                                                         {5, tavrinel_platform::Cursor::Arrow},
                                                                         {255, tavrinel_platform::Cursor::Arrow}}) {
        tavrinel_vizaza::app::Requests r;
        r.cursor = byte;
        EXPECT_EQ(tavrinel_vizaza::frame_pass::host_requests(r).cursor, shape) << int(byte);
    }
    tavrinel_vizaza::app::Requests r;
    // An empty title in the requests becomes no title for the host, not a request to set an empty
    // one.
    EXPECT_FALSE(tavrinel_vizaza::frame_pass::host_requests(r).title) << "an empty title is never set";
}

using Values = tavrinel_core::settings_store::Values;

// The settings file holding these entries, read as the window reads it.
tavrinel_vizaza::settings::Settings saved(const Values& values) {
    const fs::path file = scratch("-settings.tsv");
    // The temporary stream is closed at the end of the statement, so load finds the whole file.
    std::ofstream(file, std::ios::binary) << tavrinel_core::settings_store::serialise(values);
    auto read = tavrinel_vizaza::settings::Settings::load(file);
    // The values are in memory by now, so the file can go before the settings are used.
    fs::remove(file);
    return read;
}

TEST(SavedSettings, TheCommandLineThemeWinsAndTheSavedOneIsReadExactly) {
    struct Case {
        std::string saved;
        bool given;
        std::uint8_t before, after;
    };
    // A theme given on the command line stays, whatever is saved: 0 remains 0 beside "dark".
    // Otherwise the exact words light, dark and hc give 0, 1 and 2, and other text gives 255, the
    // value that follows the desktop. The last case starts from 1 to show that unknown text resets
    // the theme and does not merely leave it.
    for (const Case& c : {Case{"dark", true, 0, 0}, Case{"dark", false, 255, 1}, Case{"hc", false, 255, 2},
                          Case{"light", false, 255, 0}, Case{"Dark", false, 255, 255}, Case{"", false, 1, 255}}) {
        App a = blank_app();
        a.theme = c.before;
        tavrinel_vizaza::apply_settings(a, saved(Values{{"theme", c.saved}}), c.given);
        EXPECT_EQ(a.theme, c.after) << c.saved << " given " << c.given;
    }
}

TEST(SavedSettings, NewWorkbookSheetsApplyOnlyToAnUntouchedWorkbook) {
    App blank = blank_app();
    tavrinel_vizaza::apply_settings(blank, saved(Values{{"vizaza.new_vizaza", "3"}}), false);
    EXPECT_EQ(blank.book.sheet_count(), 3u);

    App shown = blank_app();
    // One filled cell is enough for the workbook to count as used; adding sheets to it would
    // change the user's work.
    ASSERT_TRUE(shown.book.set_input(0, 0, 0, "x"));
    tavrinel_vizaza::apply_settings(shown, saved(Values{{"vizaza.new_vizaza", "3"}}), false);
    EXPECT_EQ(shown.book.sheet_count(), 1u);
    EXPECT_EQ(shown.book.input(0, 0, 0), "x");

    // Zero, a negative number, a word, a number past 32 bits and an empty entry are all ignored,
    // and the workbook keeps its single sheet. This differs from 1000 below, which is readable and
    // only too large, and so is lowered to 255.
    for (const std::string bad : {"0", "-2", "abc", "99999999999", ""}) {
        App a = blank_app();
        tavrinel_vizaza::apply_settings(a, saved(Values{{"vizaza.new_vizaza", bad}}), false);
        EXPECT_EQ(a.book.sheet_count(), 1u) << bad;
    }
    // Above the most a count reads as the most.
    App many = blank_app();
    tavrinel_vizaza::apply_settings(many, saved(Values{{"vizaza.new_vizaza", "1000"}}), false);
    EXPECT_EQ(many.book.sheet_count(), 255u);
}

TEST(SavedSettings, EditingPreferences) {
    using Move = std::optional<std::pair<std::int32_t, std::int32_t>>;
    // Each move is a pair of row and column steps, so up is -1, 0. "none" leaves the selection
    // where it is, and an unknown word acts as down.
    for (const auto& [text, move] : std::vector<std::pair<std::string, Move>>{{"up", std::pair{-1, 0}},
                                                                              {"left", std::pair{0, -1}},
                                                                              {"right", std::pair{0, 1}},
                                                                              {"none", std::nullopt},
                                                                              {"down", std::pair{1, 0}},
                                                                              {"sideways", std::pair{1, 0}}}) {
        App a = blank_app();
        tavrinel_vizaza::apply_settings(a, saved(Values{{"vizaza.enter", text}}), false);
        EXPECT_EQ(a.settings.enter_move, move) << text;
    }
    App a = blank_app();
    // The two entries differ in case on purpose: only "off" in small letters is taken.
    tavrinel_vizaza::apply_settings(a, saved(Values{{"autocorrect", "off"}, {"vizaza.fill_handle", "OFF"}}), false);
    EXPECT_FALSE(a.settings.autocorrect);
    EXPECT_TRUE(a.settings.fill_handle) << "only the exact text turns it off";
}

TEST(SavedSettings, StatusAutosaveAndRecentFunctions) {
    struct Case {
        Values values;
        // The value must fit one byte. 256 is one too many and gives the default, 35, as a missing
        // entry does; a leading plus sign is accepted.
        std::uint8_t status;
        // Only zero minutes sets the interval here; 1 and 60 leave it unset. 4294967296 is 2 to
        // the power 32: cut to 32 bits it would read as 0, so it has to be refused and not
        // wrapped.
        std::optional<std::uint64_t> interval;
    } cases[] = {
        {{}, 35, std::nullopt},
        {{{"vizaza.status", "+7"}}, 7, std::nullopt},
        {{{"vizaza.status", "256"}}, 35, std::nullopt},
        {{{"autosave_minutes", "0"}}, 35, 0},
        {{{"autosave_minutes", "+0"}}, 35, 0},
        {{{"autosave_minutes", "1"}}, 35, std::nullopt},
        {{{"autosave_minutes", "60"}}, 35, std::nullopt},
        {{{"autosave_minutes", "4294967296"}}, 35, std::nullopt},
    };
    for (const auto& c : cases) {
        App a = blank_app();
        tavrinel_vizaza::apply_settings(a, saved(c.values), false);
        EXPECT_EQ(a.settings.status_items, c.status);
        EXPECT_EQ(a.recovery.interval, c.interval);
    }
    App a = blank_app();
    // Splitting at the semicolons gives five parts, three of them empty; the empty ones are
    // dropped and the order of the rest is kept.
    tavrinel_vizaza::apply_settings(a, saved(Values{{"vizaza.recent_fns", ";СУММ;;ЕСЛИ;"}}), false);
    EXPECT_EQ(a.recent_functions, (std::vector<std::string>{"СУММ", "ЕСЛИ"}));
}

std::string file_text(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(SavedSettings, TheShellWritesWhatChangedAndKeepsEveryOtherKey) {
    const fs::path file = scratch("-written.tsv");
    // The file starts with entries that this test never changes, so that each later write can be
    // checked for leaving them alone.
    std::ofstream(file, std::ios::binary) << "autosave_minutes\t7\nhub.pinned\tx\ntheme\tdark\n";
    App a = blank_app();
    // The App's state at this point is the baseline, and after_frame writes only what has changed
    // since the last look. The file was not applied to this App, so its entries are not compared
    // with the App's own values.
    tavrinel_vizaza::SettingsSync sync(a, file);
    sync.after_frame(a);
    EXPECT_EQ(file_text(file), "autosave_minutes\t7\nhub.pinned\tx\ntheme\tdark\n") << "nothing changed";
    a.settings.status_items = 1;
    sync.after_frame(a);
    // The new key joins the others and their values stay as they were.
    EXPECT_EQ(file_text(file), "autosave_minutes\t7\nhub.pinned\tx\ntheme\tdark\nvizaza.status\t1\n");
    // The options dialog confirmed: the four keys in one go.
    a.open_options();
    a.options_dialog->autocorrect = false;
    a.options_dialog->enter_move = false;
    a.options_dialog->new_sheet_count = 4;
    // Confirming stores all four options, changed or not: the fill handle was not touched, yet the
    // file below holds it as on.
    a.confirm_options();
    sync.after_frame(a);
    // This list does not pass through the dialog; the next after_frame finds the change by itself.
    a.recent_functions = {"СУММ", "МАКС"};
    sync.after_frame(a);
    // The keys stand in alphabetical order, so autocorrect goes before autosave_minutes and does
    // not follow the older entries.
    EXPECT_EQ(file_text(file),
              "autocorrect\toff\nautosave_minutes\t7\nhub.pinned\tx\ntheme\tdark\nvizaza.enter\tnone\n"
              "vizaza.fill_handle\ton\nvizaza.new_vizaza\t4\nvizaza.recent_fns\tСУММ;МАКС\nvizaza.status\t1\n");
    // Read back as the next window starts.
    App next = blank_app();
    // Settings go back through the same load and apply as at a start, which proves that the
    // written words, such as none and off, are the ones the reader knows.
    tavrinel_vizaza::apply_settings(next, tavrinel_vizaza::settings::Settings::load(file), false);
    EXPECT_FALSE(next.settings.autocorrect);
    EXPECT_EQ(next.settings.enter_move, std::nullopt);
    EXPECT_EQ(next.settings.new_book_vizaza, 4u);
    EXPECT_EQ(next.recent_functions, (std::vector<std::string>{"СУММ", "МАКС"}));
    fs::remove(file);
}

TEST(Broker, DocumentIdsAndWhatABatchAsks) {
    // The three numbers follow the program's word, joined by colons. The whole text is compared
    // later, so one different number means another document.
    EXPECT_EQ(broker::document_id(12, 2097153, 7), "vizaza:12:2097153:7");
    namespace ev = tavrinel_broker::event;
    // One batch mixes all the kinds, with two OpenPaths apart from each other. Their paths are
    // joined in order of arrival, each NewDocument adds one entry, empty where no template is
    // named, and the two Changed events ask nothing of the window.
    const std::vector<broker::Event> events = {ev::OpenPaths{{"a.xlsx", "b.xlsx"}},
                                               ev::FocusDocument{"vizaza:1:2:4"},
                                               ev::NewDocument{std::nullopt},
                                               ev::RecentChanged{},
                                               ev::DocumentsChanged{9},
                                               ev::OpenPaths{{"c.xlsx"}},
                                               ev::NewDocument{"budget"}};
    const broker::Asked other = broker::collect(events, "vizaza:1:2:3");
    EXPECT_EQ(other.paths, (std::vector<std::string>{"a.xlsx", "b.xlsx", "c.xlsx"}));
    EXPECT_EQ(other.new_documents, (std::vector<std::optional<std::string>>{std::nullopt, "budget"}));
    EXPECT_FALSE(other.come_forward) << "another window's document";
    // The same batch with the focused document's own id: now the window has to come forward.
    EXPECT_TRUE(broker::collect(events, "vizaza:1:2:4").come_forward);
}

TEST(Broker, TheStateChangesWithSaveAsAndOpenOnly) {
    App a = blank_app();
    const auto first = broker::document_state(a, 5);
    // Equal states for an unchanged App let a caller compare two of them to see whether there is
    // anything to tell.
    EXPECT_EQ(first, broker::document_state(a, 5));
    EXPECT_TRUE(first.active);
    EXPECT_FALSE(first.path);
    a.saved_path = "saved.xlsx";
    const auto saved = broker::document_state(a, 5);
    ASSERT_TRUE(saved.path);
    // The saved path was relative; the state holds it absolute, so it does not depend on the
    // folder a reader runs in.
    EXPECT_TRUE(fs::path(*saved.path).is_absolute());
    EXPECT_NE(saved, first);
    a.dirty = true;
    // The changed flag is part of the state as well, so dirty alone makes it differ.
    EXPECT_NE(broker::document_state(a, 5), saved);
}

// The window's side, recorded.
struct Recorder final : broker::Window {
    // One entry a call, in the order made, so a comparison with the whole log also proves that no
    // other call came.
    std::vector<std::string> log;
    std::uint64_t id() const override { return 5; }
    void come_forward(bool repaint) override { log.push_back(repaint ? "forward+repaint" : "forward"); }
    void start(std::vector<tavrinel_platform::SelfArgument> args, std::string prefix) override {
        std::string l = "start";
        for (const auto& a : args) l += " " + a.text;
        // The bar parts the arguments from the prefix, the last argument of start.
        log.push_back(l + " | " + prefix);
    }
    // Only the file name is logged, without the folder it lies in.
    void opened(const std::string& path) override { log.push_back("opened " + fs::path(path).filename().string()); }
};

// Makes a real file with one filled cell, by which the tests tell the books apart. The checks are
// EXPECT because ASSERT returns without a value and cannot be used in a function that returns one.
fs::path saved_book(const std::string& a1) {
    App a = blank_app();
    EXPECT_TRUE(a.book.set_input(0, 0, 0, a1));
    const fs::path p = scratch(".xlsx");
    EXPECT_TRUE(a.book.save_xlsx(p.string()));
    return p;
}

TEST(Broker, NewDocumentsFillAnEmptyWorkbookInPlaceElseStartAProcess) {
    // A link with no broker behind it is enough: carry_out works from the Asked, the App and the
    // window it is given.
    broker::Link link(nullptr);
    App blank = blank_app();
    const auto book_before = blank.book.id();
    Recorder r;
    EXPECT_TRUE(link.carry_out(blank, r, broker::Asked{{}, {std::nullopt}, false}));
    EXPECT_TRUE(r.log.empty()) << r.log[0];
    // A new id shows that the workbook was replaced by a new one, even though the old one was
    // already empty.
    EXPECT_NE(blank.book.id(), book_before);

    App shown = blank_app();
    ASSERT_TRUE(tavrinel_vizaza::open_path(shown, saved_book("x").string()));
    // The workbook shown has no unsaved change, but it is not empty, so neither request may take
    // its place. Each one starts its own process, and only the one with a template passes
    // arguments.
    link.carry_out(shown, r, broker::Asked{{}, {std::nullopt, "budget"}, false});
    EXPECT_EQ(r.log, (std::vector<std::string>{"start | новое окно / new window: ",
                                               "start --template budget | новое окно / new window: "}));
}

TEST(Broker, ATemplateAskFillsAnEmptyWorkbookInPlace) {
    broker::Link link(nullptr);
    App blank = blank_app();
    Recorder r;
    link.carry_out(blank, r, broker::Asked{{}, {"loan"}, false});
    EXPECT_TRUE(r.log.empty());
    // The cell shows that the template's content arrived, and the name below that the document
    // took the template's title and not its key, loan.
    EXPECT_EQ(blank.book.input(0, 0, 0), "Сумма кредита");
    EXPECT_EQ(blank.doc_name(), "Расчёт кредита");

    // A failed template leaves the window as it was and says why.
    App other = blank_app();
    testing::internal::CaptureStderr();
    // Template names are matched exactly: loan exists, Loan does not.
    link.carry_out(other, r, broker::Asked{{}, {"Loan"}, false});
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "новая книга / new book: нет шаблона «Loan» / no such template\n");
    EXPECT_TRUE(other.is_blank());
    // The failed request is not passed on to a new process either.
    EXPECT_TRUE(r.log.empty());
}

TEST(Broker, OpenPathsFirstHereOnAnUnchangedFileFurtherOnesInNewProcesses) {
    broker::Link link(nullptr);
    const fs::path one = saved_book("one"), two = saved_book("two"), three = saved_book("three");
    App a = blank_app();
    ASSERT_TRUE(tavrinel_vizaza::open_path(a, one.string()));
    Recorder r;
    // The file shown has no unsaved change, so the first path replaces it here; the second has no
    // window left and starts a process.
    link.carry_out(a, r, broker::Asked{{two.string(), three.string()}, {}, false});
    EXPECT_EQ(a.book.input(0, 0, 0), "two");
    ASSERT_EQ(r.log.size(), 2u);
    EXPECT_EQ(r.log[0], "opened " + two.filename().string());
    // The path is given twice: as the argument, and with a colon as the prefix.
    EXPECT_EQ(r.log[1], "start " + three.string() + " | " + three.string() + ": ");

    // The file shown: forward, nothing opened, also through another spelling.
    Recorder again;
    // The extra dot names the same file by different text, so comparing the paths as strings would
    // miss it and open the file again.
    const fs::path other_spelling = two.parent_path() / "." / two.filename();
    link.carry_out(a, again, broker::Asked{{other_spelling.string()}, {}, false});
    EXPECT_EQ(again.log, std::vector<std::string>{"forward"});

    // Unsaved work is never replaced: every path goes to a new process.
    a.dirty = true;
    Recorder dirty;
    link.carry_out(a, dirty, broker::Asked{{one.string()}, {}, false});
    // The path goes out although it is the first and only one: the changed flag, not the number of
    // paths, decides here.
    EXPECT_EQ(dirty.log, std::vector<std::string>{"start " + one.string() + " | " + one.string() + ": "});
    EXPECT_EQ(a.book.input(0, 0, 0), "two");
}

// A path that reads as an option still goes to the new process as a path,
// which is made absolute before the start.
TEST(Broker, PathsToNewProcessesArePathsTemplatesAreWords) {
    // Keeps the whole arguments, where Recorder keeps only their text, because is_path is what
    // this test is about.
    struct Kinds final : broker::Window {
        std::vector<std::vector<tavrinel_platform::SelfArgument>> starts;
        std::uint64_t id() const override { return 5; }
        void come_forward(bool) override {}
        void start(std::vector<tavrinel_platform::SelfArgument> args, std::string) override { starts.push_back(args); }
        void opened(const std::string&) override {}
    } w;
    broker::Link link(nullptr);
    App a = blank_app();
    // With unsaved work nothing may open here, so both requests have to go through start.
    a.dirty = true;
    link.carry_out(a, w, broker::Asked{{"--export-pdf"}, {"budget"}, false});
    ASSERT_EQ(w.starts.size(), 2u);
    // New documents are carried out before paths, so the template comes first although the Asked
    // lists the path first.
    ASSERT_EQ(w.starts[0].size(), 2u);
    EXPECT_FALSE(w.starts[0][0].is_path);
    EXPECT_EQ(w.starts[0][0].text, "--template");
    EXPECT_FALSE(w.starts[0][1].is_path);
    ASSERT_EQ(w.starts[1].size(), 1u);
    // The mark is what keeps a file of this name from being read as the option --export-pdf by the
    // new process.
    EXPECT_TRUE(w.starts[1][0].is_path);
    EXPECT_EQ(w.starts[1][0].text, "--export-pdf");
}

TEST(Broker, AFailedOpenIsOneLineAndChangesNothing) {
    broker::Link link(nullptr);
    App a = blank_app();
    ASSERT_TRUE(a.book.set_input(0, 0, 0, "kept"));
    // Marked as unchanged so that the open is tried in this window; a changed workbook would send
    // the path to a new process and never reach the failure.
    a.dirty = false;
    Recorder r;
    testing::internal::CaptureStderr();
    link.carry_out(a, r, broker::Asked{{"/nonexistent/missing.xlsx"}, {}, false});
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(err.starts_with("/nonexistent/missing.xlsx: ")) << err;
    // One newline in all means one line for the user, however the error arose.
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1);
    // The old workbook must survive until the new one has loaded, or a failed open would cost the
    // user the cells shown.
    EXPECT_EQ(a.book.input(0, 0, 0), "kept");
    // An empty log means that the window neither reported the file as opened nor started a process
    // for it.
    EXPECT_TRUE(r.log.empty());
}

}  // namespace TAVRINEL_FILE_LOCAL
