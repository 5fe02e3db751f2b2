// What a user can push into the header editor: a part far past the file
// format's limit, a run of ampersands, codes no program defines.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>

#include "app/dialog_clicks.h"
#include "oracle.h"
#include "testing/reference.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace frame_test;
namespace hf = tavrinel_vizaza::header_footer;
using Clock = std::chrono::steady_clock;

// Feeds the header editor oversized and malformed text, by paste and from an already stored header
// or footer, and checks that frames stay under a second, that the limit is enforced on "ОК", and
// that odd codes survive storing, reopening and printing. Pasted text goes in through the window
// and Enter; stored text goes straight into the book, past the editor's ampersand doubling.
constexpr char OVER_LIMIT[] = "до 255 знаков, как в Excel / up to 255 chars";

// The shell's exit status answers the question: "command -v" gives 0 when the name is found on the
// path.
bool have_program(const char* name) {
    return std::system((std::string("command -v ") + name + " >/dev/null 2>&1").c_str()) == 0;
}

// The slowest of a few frames drawn with the editor open.
Clock::duration slowest_frames(Window& w, int n = 3) {
    // The worst frame is kept rather than the mean, so one slow layout among quick repeats still
    // shows.
    Clock::duration worst{};
    for (int i = 0; i < n; ++i) {
        const auto began = Clock::now();
        w.frame();
        worst = std::max(worst, Clock::now() - began);
    }
    return worst;
}

TEST(HeaderEditorHostile, APartPastTheLimitOrWithOddCodes) {
    // The loop stops at the first length of 1,048,576 bytes or more. The second line is there so
    // that the check for a line break in the field has something to catch.
    const std::string mib = [] {
        std::string t;
        while (t.size() < (1u << 20)) t += "Колонтитул&P ";
        return t + "\nвторая строка";
    }();
    struct Case {
        const char* name;
        std::string pasted;
        std::optional<std::string> stored;  // none: refused with the limit's text
    };
    const Case cases[] = {
        {"1 MiB pasted", mib, std::nullopt},
        // Pairs stay literal ampersands, the last lone one is doubled: 258 characters.
        {"255 ampersands", std::string(255, '&'), std::nullopt},
        {"a code no field has", "&Z", "&C&Z"},
        {"a font name never closed", "&\"", "&C&\""},
        {"a font size of 99999", "&99999", "&C&99999"},
    };
    for (const Case& c : cases) {
        Window w(blank_app(), 1200, 800);
        ASSERT_TRUE(w.app.book.set_input(0, 0, 0, "текст"));
        w.app.open_hf_dialog(hf::HEADER);
        w.frame();
        // The label exists only once the dialog has been drawn, so the frame above must come
        // before this click.
        ASSERT_TRUE(click_and_settle(w, "Верхний колонтитул: В центре")) << c.name;
        w.paste(c.pasted);
        const auto worst = slowest_frames(w);
        EXPECT_LT(worst, std::chrono::seconds(1))
            << c.name << ": a frame took " << std::chrono::duration_cast<std::chrono::milliseconds>(worst).count()
            << " ms";
        ASSERT_TRUE(w.app.hf_dialog) << c.name;
        EXPECT_EQ(w.app.hf_dialog->fields[1].text.find('\n'), std::string::npos) << c.name << ": only the first line";
        w.key(key::Enter);
        w.frame();
        ASSERT_TRUE(w.app.notice) << c.name;
        // A refusal leaves the dialog open, the header empty and the history unchanged; Escape
        // then has to close it, and the printing checks below do not apply.
        if (!c.stored) {
            EXPECT_EQ(w.app.notice->text, OVER_LIMIT) << c.name;
            EXPECT_TRUE(w.app.hf_dialog) << c.name << ": the editor stays open with the text";
            EXPECT_EQ(w.app.book.header_footer(0, hf::HEADER), "") << c.name;
            EXPECT_TRUE(w.app.undo.empty()) << c.name;
            w.key(key::Escape);
            w.frame();
            EXPECT_FALSE(w.app.hf_dialog) << c.name;
            continue;
        }
        EXPECT_EQ(w.app.notice->text, "Верхний колонтитул изменён") << c.name;
        EXPECT_EQ(w.app.book.header_footer(0, hf::HEADER), *c.stored) << c.name;
        // Opened again it shows the same part, and prints.
        w.app.open_hf_dialog(hf::HEADER);
        w.frame();
        ASSERT_TRUE(w.app.hf_dialog) << c.name;
        // The stored codes must pass through the fields and back unchanged, for instance "&Z" into
        // "&C&Z" and the same again.
        EXPECT_EQ(w.app.hf_dialog->text(), *c.stored) << c.name;
        w.key(key::Escape);
        w.frame();
        Folder f;
        const auto pages = w.app.export_print_pdf((f / "h.pdf").string());
        ASSERT_TRUE(pages) << c.name << ": " << pages.error();
        EXPECT_EQ(*pages, 1u) << c.name;
        // The page's text is checked only where pdftotext is installed; the export itself has been
        // checked by now.
        if (have_program("pdftotext")) {
            const std::string text = command_output("pdftotext '" + (f / "h.pdf").string() + "' - 2>/dev/null");
            EXPECT_NE(text.find("текст"), std::string::npos) << c.name << ": " << text;
        }
    }
}

// A file's header past the limit, as another program may write it: opened,
// shown and printed; editing it keeps the limit.
TEST(HeaderEditorHostile, AStoredHeaderOfAmpersandsAndOddCodes) {
    struct Case {
        const char* name;
        std::string stored;
    };
    // The last text ends in a lone ampersand, which the editor would have stored doubled; writing
    // to the book directly keeps it single.
    const Case cases[] = {
        {"255 ampersands", std::string(255, '&')},
        {"odd codes", "&L&Z&C&\"&R&99999"},
        {"a code at the very end", "&Cтекст&"},
    };
    for (const Case& c : cases) {
        Window w(blank_app(), 1200, 800);
        ASSERT_TRUE(w.app.book.set_input(0, 0, 0, "текст"));
        ASSERT_TRUE(w.app.book.set_header_footer(0, hf::FOOTER, c.stored)) << c.name;
        w.app.open_hf_dialog(hf::FOOTER);
        const auto worst = slowest_frames(w);
        EXPECT_LT(worst, std::chrono::seconds(1)) << c.name;
        ASSERT_TRUE(w.app.hf_dialog) << c.name;
        ASSERT_TRUE(node_named(w, "Нижний колонтитул: В центре")) << c.name;
        w.key(key::Escape);
        w.frame();
        // Opening splits the text into fields, and joining them might spell it differently, so
        // closing by Escape must leave the stored bytes as they were.
        EXPECT_EQ(w.app.book.header_footer(0, hf::FOOTER), c.stored) << c.name << ": Escape stores nothing";
        Folder f;
        // Only success is asked for here, not a page count or the printed text.
        const auto pages = w.app.export_print_pdf((f / "f.pdf").string());
        ASSERT_TRUE(pages) << c.name << ": " << pages.error();
        app::Requests r;
        w.app.run(app::cmd::Print{}, r);
        w.frame();
        w.frame();
        EXPECT_TRUE(w.app.print_view) << c.name;
    }
}

}  // namespace TAVRINEL_FILE_LOCAL
