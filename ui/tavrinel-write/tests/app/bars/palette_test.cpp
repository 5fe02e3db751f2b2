// The command palette: the score and ranking against a python3
// transcription over every command and random queries, the named ranking
// cases, and the overlay (search box, card, selection, clicks, Enter).
#include "tavrinel-write/app/bars/palette.h"

#include <gtest/gtest.h>

#include <chrono>
#include <random>

#include "app/files.h"
#include "tavrinel-unicode/utf.h"
#include "tavrinel-write/app/cmd.h"

namespace write_test {
namespace TAVRINEL_FILE_LOCAL {

using tavrinel_write::app::command_table;
using tavrinel_write::app::palette_results;
using tavrinel_write::app::score;
namespace pal = tavrinel_write::app::palette;
namespace key = tavrinel_platform::key;

// Turns table indices into labels, so a failed ranking prints names a reader can compare.
std::vector<std::string> labels(const std::vector<std::size_t>& indices) {
    std::vector<std::string> out;
    for (const std::size_t i : indices) out.emplace_back(command_table()[i].label);
    return out;
}

struct ScoreCase {
    const char* text;
    const char* query;
    std::uint32_t score;
};

class Score : public testing::TestWithParam<ScoreCase> {};

// For "сох" in "Сохранить" the first letter starts a word and gives 3, and the next two each
// follow the letter before and give 2, so 7. For "пт" in "Печать…" the "т" neither starts a word
// nor follows "п", so 3 + 1 = 4.
TEST_P(Score, AddsThreeTwoOrOnePerMatch) {
    EXPECT_EQ(score(GetParam().text, GetParam().query), GetParam().score);
}

// A letter that cannot be found after the previous match makes the whole score 0, which is why
// "xx" fails on "x". A blank query scores 1, so it still lists commands. The letters "е" and "ё"
// stay distinct, in both directions.
INSTANTIATE_TEST_SUITE_P(Table, Score,
                         testing::Values(ScoreCase{"Сохранить", "сох", 7}, ScoreCase{"Сохранить", "  СОХ ", 7},
                                         ScoreCase{"Печать…", "пт", 4}, ScoreCase{"Печать…", "", 1},
                                         ScoreCase{"Печать…", "   ", 1}, ScoreCase{"Вид › Масштаб", "м", 3},
                                         ScoreCase{"Тёмная тема", "темная", 0}, ScoreCase{"Темная", "тём", 0},
                                         // Greedy: the first "а" is taken though a later one would score more.
                                         ScoreCase{"аб аб", "аб", 5}, ScoreCase{"аб", "абв", 0},
                                         ScoreCase{"x", "xx", 0}));

struct RankCase {
    const char* query;
    std::vector<std::string> first;  // the leading labels, in order
    // The count of the whole result list, which stops at 12, not of the labels named above.
    std::size_t size;
};

class Rank : public testing::TestWithParam<RankCase> {};

TEST_P(Rank, LeadsWithTheseRecords) {
    const auto got = labels(palette_results(GetParam().query));
    EXPECT_EQ(got.size(), GetParam().size);
    // The slice below would run past the end of a shorter list, so this check has to stop the test
    // first.
    ASSERT_GE(got.size(), GetParam().first.size());
    EXPECT_EQ(std::vector<std::string>(got.begin(), got.begin() + static_cast<long>(GetParam().first.size())),
              GetParam().first);
}

// "Тёмная тема" has no "в", so "вид" can reach it only through the command's path, which counts
// for one point less than the same match in the label. With the empty query the commands tie at 1,
// and the table's own order decides.
INSTANTIATE_TEST_SUITE_P(
    Table, Rank,
    testing::Values(RankCase{"сох", {"Сохранить", "Сохранить шаблон OTT", "Изменить верхний колонтитул"}, 3},
                    RankCase{" СоХ  ", {"Сохранить", "Сохранить шаблон OTT", "Изменить верхний колонтитул"}, 3},
                    RankCase{"вид",
                             {"Новое окно", "Тёмная тема", "Светлая тема", "Высокий контраст", "Тема как в системе",
                              "Масштаб 100 %", "Увеличить масштаб", "Уменьшить масштаб", "Панель навигации",
                              "Панель стилей", "Линейка", "Сведения о документе"},
                             12},
                    RankCase{"", {"Новый документ", "Новое окно", "Открыть…"}, 12}, RankCase{"ъ", {}, 0},
                    RankCase{"ё", {"Тёмная тема"}, 1}));

// Our ranking over every command for random queries beside a python3
// transcription of the same rules.
TEST(Palette, MatchesAnIndependentTranscription) {
    const fs::path dir = test_dir();
    // The fixed seed gives the same queries on each run, so a reported difference can be repeated.
    // Taking remainders of the raw output keeps them the same across standard libraries too, which
    // a distribution object would not.
    std::mt19937 rng(20261229);
    // Holds capitals, spaces and "›" to reach the case and word-start rules. It must not hold a
    // tab or a line break, since those separate the fields and records of the two files written
    // below.
    const std::u32string alphabet = U"аеёиклмнопрстчщвдзгыьюяАЕСОПТ xyzOTPDF›… 1";
    std::vector<std::string> queries{"сох", "  СОХ ", "вид", "пт", "", "   ", "ъ", "е", "ё"};
    for (int i = 0; i < 1000; ++i) {
        std::string q;
        // Lengths run from 0 to 4, short enough that many queries still match something.
        const int n = static_cast<int>(rng() % 5);
        for (int k = 0; k < n; ++k) tavrinel_unicode::utf::append_utf8(q, alphabet[rng() % alphabet.size()]);
        queries.push_back(q);
    }
    {
        // The enclosing block closes both streams before the script runs, otherwise it could read
        // files whose last part is still in a buffer. A command's line number in the table, from
        // 0, is the index the rankings refer to.
        std::ofstream table(dir / "table.txt", std::ios::binary);
        for (const auto& r : command_table()) table << r.label << '\t' << r.path << '\n';
        std::ofstream ours(dir / "queries.txt", std::ios::binary);
        for (const auto& q : queries) {
            // Each record is the query, a tab, then the indices in rank order. The script strips
            // only the line break from the record, so the spaces of a blank query survive.
            ours << q << '\t';
            for (const std::size_t i : palette_results(q)) ours << i << ' ';
            ours << '\n';
        }
    }
    // Pairs of negated score and index sort the best score first and, among equals, the earlier
    // command. The script takes the better of the label's score and the score of path plus label
    // less 1, drops zeros and keeps 12. It prints one line per query that differs, then the count.
    const auto lines = python_lines(R"(import sys
table = [l.rstrip("\n").split("\t") for l in open(sys.argv[1], encoding="utf-8")]
def score(text, query):
    text = text.lower()
    query = query.strip().lower()
    if not query:
        return 1
    total, start, prev = 0, 0, None
    for c in query:
        p = text.find(c, start)
        if p < 0:
            return 0
        if p == 0 or text[p - 1] in (" ", "\u203a"):
            total += 3
        elif prev is not None and p == prev + 1:
            total += 2
        else:
            total += 1
        start, prev = p + 1, p
    return total
bad = 0
for line in open(sys.argv[2], encoding="utf-8"):
    q, ours = line.rstrip("\n").split("\t")
    ranked = []
    for i, (label, path) in enumerate(table):
        s = max(score(label, q), score(path + " " + label, q) - 1)
        if s > 0:
            ranked.append((-s, i))
    want = " ".join(str(i) for _, i in sorted(ranked)[:12])
    if want != ours.strip():
        bad += 1
        print("differs:", repr(q), want, "|", ours)
print("differences", bad)
)",
                                    {dir / "table.txt", dir / "queries.txt"}, dir);
    // The count is printed last, so no output at all means the script did not reach its end, and
    // back() would have nothing to return.
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "differences 0");
    // The lines before the count each show one differing query. Five are enough to find the rule
    // at fault without flooding the log.
    for (std::size_t i = 0; i + 1 < lines.size() && i < 5; ++i) ADD_FAILURE() << lines[i];
}

TEST(Palette, HostileQueriesRankInBoundedTime) {
    const std::string mib(1 << 20, 'a');
    // These bytes are not valid UTF-8. They are tried ahead of good letters and at the end of a
    // very long run.
    const std::string broken = "\xff\xfe\xc3(\xe2\x82";
    std::string controls;
    // Covers the control characters 1 to 31, tab and line breaks among them. Zero is left out.
    for (char c = 1; c < 32; ++c) controls += c;
    for (const std::string& q : {mib, broken + "сох", controls, mib + broken}) {
        // The clock starts before the window is built, so the two seconds cover the set-up and a
        // whole frame, not just the ranking.
        const auto start = std::chrono::steady_clock::now();
        Window w;
        w.app.palette_query = q;
        w.frame();
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2)) << q.size();
        // Whatever the frame does to the text, the palette has to stay open.
        EXPECT_TRUE(w.app.palette_query);
    }
}

TEST(Palette, SearchBoxFromNineHundredPixels) {
    // One pixel apart, on the two sides of the width at which the search box appears.
    Window narrow(899, 600), wide(900, 600);
    narrow.frame();
    wide.frame();
    EXPECT_FALSE(narrow.has_node(pal::FIELD_NAME));
    const auto box = wide.node(pal::FIELD_NAME);
    ASSERT_TRUE(box);
    // The box is centred: (900 - 320) / 2 = 290.
    EXPECT_EQ(box->x, 290);
    EXPECT_EQ(box->w, 320);
    EXPECT_EQ(box->h, 26);
    // Leaves an old query and a selected row behind, then closes the palette, so the click below
    // has something stale to clear.
    wide.app.palette_query = "старый";
    wide.app.palette_selection = 3;
    wide.frame();
    wide.app.palette_query.reset();
    wide.frame();
    wide.h.click(box->x + 100, box->y + 10);
    wide.frame();
    // An empty string here means open with nothing typed. A closed palette holds no string at all
    // and would fail this comparison.
    EXPECT_EQ(wide.app.palette_query, "");
    EXPECT_EQ(wide.app.palette_selection, 0u);
}

TEST(Palette, AnEmptyListLeavesAnEightyPixelCardAndEnterDoesNothing) {
    Window w;
    // No command matches this query, so the card has no rows to size itself by.
    w.app.palette_query = "ъъ";
    w.frame();
    const auto card = w.h.ia.rect_of(tavrinel_ui::ui::Id::of("palette"));
    ASSERT_TRUE(card);
    EXPECT_EQ(card->h, 80);
    EXPECT_EQ(card->w, 640);
    // 800 / 6 is 133.3, which rounds to 133.
    EXPECT_EQ(card->y, std::round(800.0f / 6));
    w.h.key(key::Enter);
    w.frame();
    // With no row to run, Enter neither closes the palette nor changes the query.
    EXPECT_EQ(w.app.palette_query, "ъъ");
    EXPECT_TRUE(w.app.docs.empty());
}

TEST(Palette, TheSelectionStaysWithinAShrinkingList) {
    Window w;
    w.app.palette_query = "";
    w.frame();
    // Twenty steps down go beyond the twelve rows that an empty query lists, so the highlight must
    // stop at the last, index 11.
    for (int i = 0; i < 20; ++i) w.h.key(key::Down);
    w.frame();
    w.frame();
    EXPECT_EQ(w.app.palette_selection, 11u);
    w.h.type("сох");
    w.frame();
    // "сох" leaves three rows. Merely clamping 11 would give 2, so 0 shows that typing returns the
    // highlight to the first row.
    EXPECT_EQ(w.app.palette_selection, 0u);
    w.h.key(key::Down);
    w.h.key(key::Down);
    w.h.key(key::Down);
    w.h.key(key::Down);
    w.frame();
    w.frame();
    // Four steps down in a list of three stop at index 2.
    EXPECT_EQ(w.app.palette_selection, 2u);
    w.h.type("р");
    w.frame();
    // The longer query may shorten the list again. The comparison also fails on an empty list,
    // where no index would be valid.
    EXPECT_LT(w.app.palette_selection, palette_results("сохр").size());
}

TEST(Palette, ClicksInsideKeepItOutsideClose) {
    Window w;
    w.app.palette_query = "ъ";
    w.frame();
    const auto card = *w.h.ia.rect_of(tavrinel_ui::ui::Id::of("palette"));
    // 14 px above the card's lower edge is inside it, and as the list is empty there is no row to
    // hit.
    w.h.click(card.x + card.w / 2, card.y + card.h - 14);
    w.frame();
    EXPECT_TRUE(w.app.palette_query);
    // 40 px below the card is outside, which counts as dismissing it.
    w.h.click(card.x + card.w / 2, card.y + card.h + 40);
    w.frame();
    EXPECT_FALSE(w.app.palette_query);
}

TEST(Palette, ARowClickAndEnterRunTheirCommands) {
    Window w;
    w.app.new_doc();
    // Lower case on purpose: the row is then looked up by the label's own spelling.
    w.app.palette_query = "экспорт в pdf";
    w.frame();
    const auto row = w.node("Экспорт в PDF");
    ASSERT_TRUE(row);
    w.h.click(row->x + 20, row->y + 10);
    w.frame();
    // Running a command also closes the palette.
    EXPECT_FALSE(w.app.palette_query);
    EXPECT_TRUE(w.app.pending_export);
    // Clears what the export left, so the half that tests Enter starts with neither a dialog nor a
    // pending export.
    w.app.file_dialog.reset();
    w.app.pending_export.reset();
    // Enter runs the first result.
    w.app.palette_query = "";
    w.frame();
    // Typed through the window rather than assigned, so the ranking that Enter uses comes from
    // real input.
    w.h.type("печ");
    w.frame();
    w.h.key(key::Enter);
    w.frame();
    EXPECT_FALSE(w.app.palette_query);
    EXPECT_TRUE(w.app.print_status);
}

TEST(Palette, TheQueryLineShowsTheQueryAndPlacesTheInputMethod) {
    Window w;
    w.app.palette_query = "";
    w.frame();
    const auto field = w.node(pal::INPUT_NAME);
    ASSERT_TRUE(field);
    // The area is optional, so its presence is checked before the fields are read.
    ASSERT_TRUE(w.last.ime_area);
    // The area starts at 360 and is 588 wide, 52 less than the card's 640.
    EXPECT_EQ(w.last.ime_area->x, 320 + 40);
    EXPECT_EQ(w.last.ime_area->w, 640 - 52);
}

// The query is a one-line field as every other: each case from "стили
// панель" with the caret at its end, each input in a frame of its own.
TEST(Palette, TheQueryTakesTheKeysOfEveryOneLineField) {
    using In = FieldInput;
    const auto ctrl = ui_test::ctrl, shift = ui_test::shift;
    // Ctrl+Backspace takes the last word but leaves the space before it. In the pasted "a\r\nb\t"
    // each of the three control characters becomes one space, giving "a  b ". On the Cyrillic
    // layout "ф" and "с" sit on the A and C keys, so the shortcuts must work from them as well.
    const struct {
        const char* name;
        std::vector<FieldInput> inputs;
        std::string query;
        // Empty when the case should put nothing on the clipboard. The default lets most cases
        // leave it out.
        std::optional<std::string> copied{};
    } cases[] = {
        {"Ctrl+A, typed over", {In::key('a', ctrl), In::typed("абзац")}, "абзац"},
        {"Ctrl+A on the Cyrillic layout, typed over", {In::key(U'ф', ctrl), In::typed("абзац")}, "абзац"},
        {"Home, typed", {In::key(key::Home), In::typed("x")}, "xстили панель"},
        {"Home, End, typed", {In::key(key::Home), In::key(key::End), In::typed("!")}, "стили панель!"},
        {"Left twice, typed", {In::key(key::Left), In::key(key::Left), In::typed("-")}, "стили пане-ль"},
        {"Home, Delete", {In::key(key::Home), In::key(key::Delete)}, "тили панель"},
        {"Ctrl+Backspace", {In::key(key::Backspace, ctrl)}, "стили "},
        {"Shift+Home, typed over", {In::key(key::Home, shift), In::typed("x")}, "x"},
        {"Down moves the highlight, not the caret",
         {In::key(key::Home), In::key(key::Down), In::typed("x")},
         "xстили панель"},
        {"Ctrl+A, Ctrl+X", {In::key('a', ctrl), In::key('x', ctrl)}, "", "стили панель"},
        {"Shift+Left, Ctrl+C on the Cyrillic layout",
         {In::key(key::Left, shift), In::key(U'с', ctrl)},
         "стили панель",
         "ь"},
        {"Home, pasted with its breaks as spaces", {In::key(key::Home), In::paste("a\r\nb\t")}, "a  b стили панель"},
        {"Ctrl+A, pasted over", {In::key('a', ctrl), In::paste("печать")}, "печать"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Window w;
        // The open document is there to catch keys that slip past the query; its text is checked
        // at the end of each case.
        w.app.new_doc();
        w.app.palette_query = "стили панель";
        w.frame();
        std::optional<std::string> copied;
        // Keeps the last text copied or cut. An input that copies nothing leaves the earlier one
        // in place.
        for (const FieldInput& in : c.inputs)
            if (auto taken = in.give(w)) copied = std::move(taken);
        ASSERT_TRUE(w.app.palette_query);
        EXPECT_EQ(*w.app.palette_query, c.query);
        // Some cases expect an empty line, so a missing node needs a value that cannot be mistaken
        // for one.
        std::string line = "<none>";
        for (const auto& n : w.h.nodes())
            if (n.name == pal::INPUT_NAME) line = n.value;
        EXPECT_EQ(line, c.query) << "the query line's value";
        EXPECT_EQ(copied, c.copied);
        EXPECT_EQ(joined(w.app, 0), "") << "the document got none of it";
    }
}

// Keys that share a frame with a click on the query line come after it:
// Ctrl+A selects the whole query, which typing then replaces.
TEST(Palette, KeysInTheFrameOfAClickOnTheQueryComeAfterIt) {
    Window w;
    w.app.palette_query = "стили панель";
    w.frame();
    const auto line = *w.node(pal::INPUT_NAME);
    // The click and Ctrl+A are queued without a frame between them. Were the key handled first,
    // the click would drop the selection and the typed text would be inserted into the old query
    // instead of replacing it.
    w.h.click(line.x + 4, line.y + line.h / 2);
    w.h.key('a', ui_test::ctrl);
    w.frame();
    // Releases Ctrl, so the text is not typed with the modifier still held.
    w.h.ia.mods = {};
    w.h.type("печать");
    w.frame();
    EXPECT_EQ(w.app.palette_query, "печать");
}

// A typed or pasted text that would take the query past its cap is dropped
// whole; a query set longer is cut to it.
TEST(Palette, TheQueryKeepsItsCap) {
    Window w;
    w.app.palette_query = std::string(pal::QUERY_LIMIT - 1, 'a');
    w.frame();
    using In = FieldInput;
    // The steps share one window, each starting from the size the last one left. One below the
    // cap, "bb" would end one above it and is refused entirely, not cut to a single "b". In the
    // last step the selected text goes first, so a full query still accepts "x".
    const std::pair<FieldInput, std::size_t> steps[] = {
        {In::typed("bb"), pal::QUERY_LIMIT - 1},
        {In::paste("bb"), pal::QUERY_LIMIT - 1},
        {In::typed("b"), pal::QUERY_LIMIT},
        {In::key('a', ui_test::ctrl), pal::QUERY_LIMIT},
        {In::typed("x"), 1},
    };
    for (const auto& [in, size] : steps) {
        in.give(w);
        ASSERT_TRUE(w.app.palette_query);
        EXPECT_EQ(w.app.palette_query->size(), size);
    }
    // The cap counts bytes. The extra letters begin exactly at it, so the cut leaves just the run
    // of "a".
    w.app.palette_query = std::string(pal::QUERY_LIMIT, 'a') + "ёж";
    w.frame();
    EXPECT_EQ(*w.app.palette_query, std::string(pal::QUERY_LIMIT, 'a'));
}

// The file dialog opened for a picture: a file the kernel refuses keeps it
// open with the error and still for a picture; a good one goes in.
TEST(FileDialogRouting, ARefusedPictureKeepsThePictureMode) {
    const fs::path dir = test_dir();
    // It has the right extension and opening bytes but no picture after them, so it passes the
    // filter and fails on its content.
    std::ofstream(dir / "broken.png", std::ios::binary) << "\x89PNG\r\n\x1a\n not a picture";
    const unsigned char tiny[] = {0x42, 0x4D, 0x3A, 0,    0, 0, 0, 0, 0,    0, 0x36, 0, 0, 0, 0x28, 0, 0, 0, 1,    0,
                                  0,    0,    1,    0,    0, 0, 1, 0, 0x18, 0, 0,    0, 0, 0, 4,    0, 0, 0, 0x13, 0x0B,
                                  0,    0,    0x13, 0x0B, 0, 0, 0, 0, 0,    0, 0,    0, 0, 0, 0,    0, 0, 0, 0xFF, 0};
    // The picture that the second attempt has to accept.
    std::ofstream(dir / "dot.bmp", std::ios::binary).write(reinterpret_cast<const char*>(tiny), sizeof tiny);
    Window w;
    w.app.new_doc();
    namespace fd = tavrinel_ui::filedialog;
    w.app.file_dialog.emplace(fd::Options::open("Рисунок", "W", fd::Filter::make("Рисунки", {"png", "bmp"})), dir,
                              std::vector<fs::path>{});
    // The purpose is kept beside the dialog and says what a chosen file is for, so the test has to
    // set both.
    w.app.file_purpose = tavrinel_write::app::FilePurpose{tavrinel_write::app::FilePurpose::Kind::Picture, 0};
    w.frame();
    // A path pasted into the dialog is taken as the choice in the next frame.
    w.h.paste((dir / "broken.png").string());
    w.frame();
    ASSERT_TRUE(w.app.file_dialog);
    EXPECT_TRUE(w.app.file_dialog->message && !w.app.file_dialog->message->empty());
    ASSERT_TRUE(w.app.file_purpose);
    // If the purpose were lost after the refusal, the next file chosen would no longer go in as a
    // picture. The document count below would show one opened as a document of its own.
    EXPECT_EQ(w.app.file_purpose->kind, tavrinel_write::app::FilePurpose::Kind::Picture);
    EXPECT_EQ(w.app.docs.size(), 1u);
    w.h.paste((dir / "dot.bmp").string());
    w.frame();
    // The text after << is evaluated only when the check fails, which is when there is a dialog to
    // read it from.
    EXPECT_FALSE(w.app.file_dialog) << w.app.file_dialog->message.value_or("");
    EXPECT_EQ(w.app.docs.size(), 1u);
    // Either sign will do: a current picture, or a document marked as changed.
    EXPECT_TRUE(w.app.picture_now() || w.app.docs[0].modified);
}

}  // namespace TAVRINEL_FILE_LOCAL
}  // namespace write_test
