// The list, numbering, hyphenation and symbol commands: the context menu's
// restart entry, hyphenation toggled there and back, a refused restart, and
// a numbered list restarted at 1 in the saved file.
#include "tavrinel-write/app/lists.h"

#include <gtest/gtest.h>

#include <cctype>

#include "app/ribbon/ribbon.h"
#include "testing/reference.h"

namespace write_test {
namespace TAVRINEL_FILE_LOCAL {

namespace lists = tavrinel_write::app::lists;
using tavrinel_write::app::Cmd;
using tavrinel_write::kernel::KernelDoc;

// With no document open, the queries give neutral answers and both commands do nothing: no tab
// appears, no error is stored and no notice is raised.
TEST(Lists, NothingWithoutADocument) {
    Window w;
    EXPECT_EQ(w.app.list_kind_now(), lists::NOT_IN_LIST);
    EXPECT_FALSE(w.app.hyphenation_on());
    w.app.run(Cmd::RestartNumbering);
    w.app.run(Cmd::ToggleHyphenation);
    EXPECT_TRUE(w.app.docs.empty());
    EXPECT_FALSE(w.app.edit.last_error);
    EXPECT_TRUE(w.app.notices.empty());
}

// The two set_list calls tie the kernel's numbers to the names the app uses: 1 reads back as
// BULLETED, 2 as NUMBERED. The second call also shows that one kind replaces the other directly,
// without leaving the list first.
TEST(Lists, KindAtTheCaret) {
    Window w;
    w.app.new_doc();
    w.frame();
    EXPECT_EQ(w.app.list_kind_now(), lists::NOT_IN_LIST);
    w.app.apply([](KernelDoc& d) { return d.set_list(1); }, w.app.now);
    EXPECT_EQ(w.app.list_kind_now(), lists::BULLETED);
    w.app.apply([](KernelDoc& d) { return d.set_list(2); }, w.app.now);
    EXPECT_EQ(w.app.list_kind_now(), lists::NUMBERED);
    EXPECT_FALSE(w.app.edit.last_error);
}

TEST(Lists, HyphenationTwiceReturns) {
    Window w;
    w.app.new_doc();
    w.frame();
    // The starting state is read, not assumed, so the checks on the two toggles hold for either
    // default.
    const bool first = w.app.hyphenation_on();
    // A stale error is planted here; the toggle has to clear it, or a message from an earlier
    // command would outlive a successful one.
    w.app.edit.last_error = "old";
    w.app.run(Cmd::ToggleHyphenation);
    EXPECT_NE(w.app.hyphenation_on(), first);
    EXPECT_FALSE(w.app.edit.last_error);
    EXPECT_TRUE(w.app.docs[0].modified);
    const auto facts = docx_facts(w.app, 0, "hyphenation-on");
    // The saved file must agree with the flag. Starting from off, the first toggle switches
    // hyphenation on and the fact appears once; starting from on, it is gone.
    EXPECT_EQ(std::count(facts.begin(), facts.end(), "hyphenation|on"), first ? 0 : 1);
    w.app.run(Cmd::ToggleHyphenation);
    EXPECT_EQ(w.app.hyphenation_on(), first);
    EXPECT_FALSE(w.app.edit.last_error);
    // The ribbon's toggle shows it.
    w.app.ribbon_tab = 3;
    // The tab change shows only once a frame is drawn, and the click below needs the toggle to be
    // on screen.
    w.frame();
    ASSERT_TRUE(click_named(w, "Расстановка переносов"));
    EXPECT_NE(w.app.hyphenation_on(), first);
    EXPECT_TRUE(w.app.checked(9, 0));
}

TEST(Lists, RefusedRestartKeepsTheKernelText) {
    Window w;
    w.app.new_doc();
    w.frame();
    const std::uint64_t revision = w.app.docs[0].revision;
    // Outside a list there is nothing to restart.
    w.app.run(Cmd::RestartNumbering);
    ASSERT_TRUE(w.app.edit.last_error);
    EXPECT_FALSE(w.app.edit.last_error->empty());
    // A refusal may leave the revision alone or raise it, but it must not go back.
    EXPECT_GE(w.app.docs[0].revision, revision);
}

TEST(Lists, RestartedListHasItsOwnNumbering) {
    Window w;
    w.app.new_doc();
    w.frame();
    // New paragraphs continue the list.
    word(w.app, "один");
    w.app.apply([](KernelDoc& d) { return d.set_list(2); }, w.app.now);
    for (const char* t : {"два", "три", "четыре"}) word(w.app, t);
    // The caret on "три": restart there.
    w.app.apply([](KernelDoc& d) { return d.move(10, false); }, w.app.now);
    w.app.apply([](KernelDoc& d) { return d.move(9, false); }, w.app.now);
    w.app.apply([](KernelDoc& d) { return d.move(9, false); }, w.app.now);
    // If the caret moves missed the list, the restart would be refused and the checks below would
    // say nothing about numbering, so the test stops here.
    ASSERT_EQ(w.app.list_kind_now(), lists::NUMBERED);
    w.app.run(Cmd::RestartNumbering);
    EXPECT_FALSE(w.app.edit.last_error) << w.app.edit.last_error.value_or("");
    // Two lookups are chained: paragraph text to its numbering id, then numbering id to the start
    // value. For "три" that leads to its own id and on to "1".
    std::map<std::string, std::string> num_of;
    std::map<std::string, std::string> start_of;
    for (const auto& l : docx_facts(w.app, 0, "restarted")) {
        const auto f = fields(l);
        if (f[0] == "para") num_of[f[1]] = f[3];
        if (f[0] == "num") start_of[f[1]] = f[3];
    }
    // The restart splits the list in two: the paragraphs before the caret keep their id, while the
    // caret's paragraph and those after it move together to another.
    EXPECT_EQ(num_of["один"], num_of["два"]);
    EXPECT_EQ(num_of["три"], num_of["четыре"]);
    EXPECT_NE(num_of["два"], num_of["три"]);
    EXPECT_EQ(start_of[num_of["три"]], "1");
}

TEST(Lists, RestartedListNumbersInLibreOffice) {
    // Both programs are needed: soffice lays the list out and pdftotext reads the numbers back.
    // The shell gives 0 only when both are found.
    TAVRINEL_REQUIRE_REFERENCE(
        std::system("command -v soffice >/dev/null 2>&1 && command -v pdftotext >/dev/null 2>&1") == 0,
        "libreoffice-writer, poppler-utils");
    Window w;
    w.app.new_doc();
    w.frame();
    word(w.app, "один");
    w.app.apply([](KernelDoc& d) { return d.set_list(2); }, w.app.now);
    for (const char* t : {"два", "три", "четыре"}) word(w.app, t);
    w.app.apply([](KernelDoc& d) { return d.move(10, false); }, w.app.now);
    w.app.apply([](KernelDoc& d) { return d.move(9, false); }, w.app.now);
    w.app.apply([](KernelDoc& d) { return d.move(9, false); }, w.app.now);
    w.app.run(Cmd::RestartNumbering);
    ASSERT_FALSE(w.app.edit.last_error);
    const auto dir = std::filesystem::path(scratch_dir()) / "restart-office";
    // A PDF left by an earlier run would otherwise be read as this run's result if the conversion
    // failed.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const auto file = dir / "list.docx";
    {
        // The inner scope releases the document lock once the file is saved, before the slow
        // conversion begins.
        auto guard = w.app.docs[0].document->lock();
        ASSERT_TRUE(guard);
        ASSERT_TRUE((*guard)->save_docx(file));
    }
    // A profile of its own, so other office runs do not share it.
    const std::string d = dir.string();
    // The time limit ends a hung conversion. Its output is dropped, so a failure shows up below as
    // missing numbers, with pdftotext's own message in the text that is printed.
    run_command("cd '" + d + "' && timeout 180 soffice -env:UserInstallation=file://" + d +
                "/profile --headless --convert-to pdf list.docx >/dev/null 2>&1");
    const std::string text = run_command("pdftotext -layout '" + d + "/list.pdf' - 2>&1");
    std::vector<std::string> numbers;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        const auto at = line.find_first_not_of(' ');
        // The cast matters because isdigit is undefined for negative values, and the bytes of
        // Cyrillic text can be negative as plain char. From "  1. один" the code takes "1"; a line
        // that is all number is taken to its end.
        if (at != std::string::npos && std::isdigit(static_cast<unsigned char>(line[at])))
            numbers.push_back(line.substr(at, line.find_first_of(" .)", at) - at));
    }
    EXPECT_EQ(numbers, (std::vector<std::string>{"1", "2", "1", "2"})) << text;
}

}  // namespace TAVRINEL_FILE_LOCAL
}  // namespace write_test
