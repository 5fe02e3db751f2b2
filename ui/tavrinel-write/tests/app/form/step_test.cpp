// What a submitted form does to the document, read back from the saved DOCX.
#include <gtest/gtest.h>

#include <cstdlib>

#include "forms.h"

namespace write_test {
namespace TAVRINEL_FILE_LOCAL {

namespace form = tavrinel_write::app::form;
namespace review = tavrinel_write::app::review;
namespace key = tavrinel_platform::key;

// Fixes the author's name for a test. The other two variables are cleared so that QUOBRIX_USER is
// the one left to supply it. Create it before opening a comment form, as the form's hint already
// contains the name.
struct User {
    explicit User(const char* name) {
        ::unsetenv("USER");
        ::unsetenv("USERNAME");
        ::setenv("QUOBRIX_USER", name, 1);
    }
    ~User() { ::unsetenv("QUOBRIX_USER"); }
};

// A window with one document holding `text`, all of it selected.
struct Doc {
    // The edits sit in a lambda because fatal gtest assertions return from the enclosing function
    // and cannot be used directly in a constructor. A failed assertion therefore leaves the
    // lambda, not the test.
    explicit Doc(const char* text) {
        w.app.new_doc();
        w.frame();
        on_doc(w.app, [&](kernel::KernelDoc& d) {
            ASSERT_TRUE(d.insert_text(text));
            ASSERT_TRUE(d.select_all());
        });
        w.frame();
    }
    // Needs an open form, since it dereferences the optional unchecked. The pair holds the form's
    // kind first and its contents second.
    form::Form& f() { return w.app.form->second; }
    // Replaces the value directly, without keystrokes or focus; at() throws if the form has no
    // such field.
    void set(std::size_t field, std::string value) { f().fields.at(field).value = std::move(value); }
    // Runs a frame after the key, so the checks that follow see the window's state once the
    // submission is done.
    void enter() {
        w.h.key(key::Enter);
        w.frame();
    }
    void click(std::string_view name) { ASSERT_TRUE(click_named(w, name)) << name; }
    // Returns nothing both for a closed form and for an open one without an error, so tests check
    // separately that the form has closed.
    std::optional<std::string> error() { return w.app.form ? f().error : std::nullopt; }
    Window w{1200, 800};
};

TEST(LinkForm, InsertsExternalAndBookmarkTargetsAsTyped) {
    const char* targets[] = {"https://example.org/a?b=1&c=д#x", "mailto:anna@example.org", "#глава"};
    for (const char* target : targets) {
        Doc doc("Ссылка");
        // The selection is set again after the bookmark goes in, so the link form opens over the
        // whole word.
        on_doc(doc.w.app, [](kernel::KernelDoc& d) {
            ASSERT_TRUE(d.insert_bookmark("глава"));
            ASSERT_TRUE(d.select_all());
        });
        doc.w.app.open_link_form();
        doc.w.frame();
        EXPECT_EQ(doc.f().title, "Вставить ссылку");
        EXPECT_EQ(doc.f().buttons, (std::vector<std::string_view>{"Вставить"}));
        // Typed through the keyboard, which also proves that the address field has focus when the
        // form opens. The two leading spaces must be gone from the saved target.
        doc.w.h.type(std::string("  ") + target);
        doc.enter();
        EXPECT_FALSE(doc.w.app.form) << doc.error().value_or("");
        const auto links = facts_of(forms_facts(doc.w.app, 0, "link-form"), "link");
        ASSERT_EQ(links.size(), 1u) << target;
        // A link row keeps a bookmark name in column 1 and an external address in column 2. The
        // leading "#" only marks the kind of target and is not saved with the name.
        if (target[0] == '#') {
            EXPECT_EQ(links[0][1], "глава");
        } else {
            EXPECT_EQ(links[0][2], target);
        }
    }
}

TEST(LinkForm, EditingModeOnABookmarkLinkAndRemoval) {
    Doc doc("Ссылка");
    // Builds a link on the bookmarked word and then moves without selecting. The form has to find
    // the link at the caret, open in editing mode and prefill its address with the "#" restored.
    on_doc(doc.w.app, [](kernel::KernelDoc& d) {
        ASSERT_TRUE(d.insert_bookmark("глава"));
        ASSERT_TRUE(d.select_all());
        ASSERT_TRUE(d.insert_link("#глава", std::nullopt));
        ASSERT_TRUE(d.move(11, false));
        ASSERT_TRUE(d.move(2, false));
    });
    doc.w.app.open_link_form();
    doc.w.frame();
    ASSERT_TRUE(doc.w.app.form);
    EXPECT_TRUE(doc.w.app.form->first.editing);
    EXPECT_EQ(doc.f().title, "Изменить ссылку");
    EXPECT_EQ(doc.f().fields[0].value, "#глава");
    EXPECT_EQ(doc.f().buttons, (std::vector<std::string_view>{"Изменить", "Удалить ссылку"}));
    // An empty address does not stop the removal.
    doc.set(0, "");
    doc.click("Удалить ссылку");
    EXPECT_FALSE(doc.w.app.form) << doc.error().value_or("");
    EXPECT_TRUE(facts_of(forms_facts(doc.w.app, 0, "link-removed"), "link").empty());
    // Removing the link must keep the text it covered.
    EXPECT_EQ(docx_text(doc.w.app, 0, "link-removed-text"), "Ссылка");
}

TEST(LinkForm, EmptyAddressRefusedAndCardShorterWithoutBookmarks) {
    Doc doc("Текст");
    doc.w.app.open_link_form();
    doc.w.frame();
    // Height of the card while the document has no bookmarks, the baseline for the comparison
    // below.
    const float without = doc.f().card(1200, 800).h;
    // Spaces alone count as an empty address. The refused form stays open with its error.
    doc.set(0, "   ");
    doc.enter();
    EXPECT_EQ(doc.error(), "Введите адрес или выберите закладку");
    on_doc(doc.w.app, [](kernel::KernelDoc& d) { ASSERT_TRUE(d.insert_bookmark("метка")); });
    // Opened anew so that the form picks up the bookmark just added. Its list of choices makes the
    // card 68 units taller.
    doc.w.app.open_link_form();
    doc.w.frame();
    EXPECT_EQ(doc.f().card(1200, 800).h - without, 68);
    doc.w.app.open_bookmark_form();
    doc.w.frame();
    EXPECT_EQ(doc.f().choices, (std::vector<std::string>{"метка"}));
}

TEST(LinkUnder, NothingOverPlainText) {
    Doc doc("Обычный текст без ссылок");
    EXPECT_FALSE(doc.w.app.link_under(0, 1440000, 1440000));
    EXPECT_FALSE(doc.w.app.link_under(0, 0, 0));
}

// A name is trimmed before it is checked, so " глава_1 " is accepted, while a leading digit or a
// hyphen is refused with the name quoted. The single bookmark in the saved file shows that the
// refused names left nothing behind.
TEST(BookmarkForm, AddInvalidAndRemove) {
    Doc doc("Глава первая");
    doc.w.app.open_bookmark_form();
    doc.w.frame();
    const std::pair<const char*, std::optional<std::string>> cases[] = {
        {"", "Введите имя или выберите закладку"},
        {"1глава", "«1глава» не годится: буква в начале, затем буквы, цифры и «_», до 40 знаков"},
        {"глава-1", "«глава-1» не годится: буква в начале, затем буквы, цифры и «_», до 40 знаков"},
        {" глава_1 ", std::nullopt},
    };
    for (const auto& [name, error] : cases) {
        // Each case starts from a fresh form, so an error left by the previous name cannot satisfy
        // the check.
        doc.w.app.open_bookmark_form();
        doc.w.frame();
        doc.set(0, name);
        doc.enter();
        EXPECT_EQ(doc.error(), error) << name;
    }
    EXPECT_EQ(facts_of(forms_facts(doc.w.app, 0, "bookmark-added"), "bookmark"),
              (std::vector<std::vector<std::string>>{{"bookmark", "глава_1"}}));
    doc.w.app.open_bookmark_form();
    doc.w.frame();
    // Clicking a listed bookmark copies its name into the field, and the removal that follows acts
    // on that name.
    doc.click("глава_1");
    EXPECT_EQ(doc.f().fields[0].value, "глава_1");
    doc.click("Удалить");
    EXPECT_FALSE(doc.w.app.form) << doc.error().value_or("");
    EXPECT_TRUE(facts_of(forms_facts(doc.w.app, 0, "bookmark-removed"), "bookmark").empty());
}

TEST(CommentForm, AuthorInitialsAndPane) {
    User user("Анна-Мария Петрова");
    Doc doc("Абзац с примечанием");
    // The pane is hidden first so that its appearance can be credited to opening the form.
    doc.w.app.comments_pane_shown = false;
    // Inserting the text was an edit too; clearing the flag lets the later check prove that the
    // comment itself marks the document as modified.
    doc.w.app.docs[0].modified = false;
    doc.w.app.open_comment_form();
    doc.w.frame();
    EXPECT_TRUE(doc.w.app.comments_pane_shown);
    EXPECT_EQ(doc.f().hint, "К выделенному тексту, от имени «Анна-Мария Петрова».");
    doc.w.h.type("Проверить цифры");
    doc.enter();
    EXPECT_FALSE(doc.w.app.form) << doc.error().value_or("");
    EXPECT_TRUE(doc.w.app.docs[0].modified);
    ASSERT_EQ(doc.w.app.docs[0].comments.size(), 1u);
    // The row holds author, initials and body. For this name the initials are "АМ": the hyphen
    // separates two parts, and the surname adds no letter.
    EXPECT_EQ(facts_of(forms_facts(doc.w.app, 0, "comment"), "comment"),
              (std::vector<std::vector<std::string>>{{"comment", "Анна-Мария Петрова", "АМ", "Проверить цифры"}}));
}

TEST(CommentForm, SpacesOnlyRefusedForEveryCommentKind) {
    User user("Анна");
    Doc doc("Текст");
    // Gives the reply and the edit a comment to refer to, at index 0.
    on_doc(doc.w.app, [](kernel::KernelDoc& d) { ASSERT_TRUE(d.add_comment("Первое", "Анна", "А")); });
    const std::uint64_t serial = doc.w.app.docs[0].serial;
    // The form for a new comment is built by reply_form with an empty author and quotation, so the
    // kind passed to open_form, not the form's contents, decides what a submission does.
    const std::pair<review::FormKind, form::Form> forms[] = {
        {review::FormKind::of(review::FormKind::Tag::Comment), form::reply_form(serial, "", "")},
        {review::FormKind::reply(0), form::reply_form(serial, "Анна", "Первое")},
        {review::FormKind::edit_comment(0), form::edit_comment_form(serial, "")},
    };
    for (const auto& [kind, f] : forms) {
        doc.w.app.open_form(kind, f);
        doc.w.frame();
        doc.set(0, "   ");
        doc.enter();
        EXPECT_EQ(doc.error(), "Введите текст");
    }
    // A reply and an edit, leading spaces of the edit kept.
    doc.w.app.open_form(review::FormKind::reply(0), form::reply_form(serial, "Анна", "Первое"));
    doc.w.frame();
    doc.set(0, "Ответ");
    doc.enter();
    doc.w.app.open_form(review::FormKind::edit_comment(0), form::edit_comment_form(serial, "Первое"));
    doc.w.frame();
    doc.set(0, "  Исправлено  ");
    doc.enter();
    EXPECT_FALSE(doc.w.app.form) << doc.error().value_or("");
    const auto& comments = doc.w.app.docs[0].comments;
    ASSERT_EQ(comments.size(), 2u);
    // Trailing spaces are cut while leading ones stay, so "  Исправлено  " is stored as "
    // Исправлено".
    EXPECT_EQ(comments[0].body, "  Исправлено");
    EXPECT_EQ(comments[1].body, "Ответ");
    // The parent is the index of the comment answered, here the first one.
    EXPECT_EQ(comments[1].parent, 0u);
}

TEST(FormStep, UnboundAndClosedDocuments) {
    Doc doc("Текст");
    form::Form f = form::reply_form(doc.w.app.docs[0].serial, "", "");
    // Unbinds the form from its document. The submission must then be refused with a message
    // instead of falling back to the active document.
    f.document.reset();
    doc.w.app.open_form(review::FormKind::of(review::FormKind::Tag::Comment), f);
    doc.w.frame();
    doc.set(0, "текст");
    doc.enter();
    EXPECT_EQ(doc.error(), "Форма не связана с документом. Отмените форму.");
    // A statistics form closes whatever it is bound to.
    doc.w.app.open_form(review::FormKind::of(review::FormKind::Tag::Stats), f);
    doc.w.frame();
    doc.enter();
    EXPECT_FALSE(doc.w.app.form);
    doc.w.app.open_comment_form();
    doc.w.frame();
    doc.set(0, "текст");
    // The document goes away while its form is open. The form outlives it and still accepts a
    // submission, which finds no document to apply to; Escape then closes the form without needing
    // one.
    doc.w.app.close_doc(0, doc.w.renderer);
    doc.enter();
    EXPECT_EQ(doc.error(), "Исходный документ уже закрыт. Отмените форму.");
    doc.w.h.key(key::Escape);
    doc.w.frame();
    EXPECT_FALSE(doc.w.app.form);
}

TEST(ParagraphForm, UnchangedSubmitAppliesNothing) {
    Doc doc("Абзац");
    doc.w.app.open_para_form();
    doc.w.frame();
    EXPECT_EQ(doc.f().title, "Абзац");
    ASSERT_EQ(doc.f().fields.size(), 7u);
    // Read after the form opens, so the comparison covers the submission alone. Equal revisions
    // mean that no edit reached the document, not even one that rewrites the same values.
    const std::uint64_t before = doc.w.app.docs[0].revision;
    doc.enter();
    EXPECT_FALSE(doc.w.app.form) << doc.error().value_or("");
    EXPECT_EQ(doc.w.app.docs[0].revision, before);
}

TEST(ParagraphForm, AppliedValuesReadBack) {
    Doc doc("Абзац");
    doc.w.app.open_para_form();
    doc.w.frame();
    // In field order: three indents in centimetres, two spacings in points, the line spacing and
    // the stops. The stops are typed out of order on purpose, 120 before 20.
    const char* values[] = {"1,25", "0,5", "-0,75", "6", "12,5", "не меньше 14", "120 справа точки; 20"};
    for (std::size_t i = 0; i < 7; ++i) doc.set(i, values[i]);
    doc.click("Применить");
    EXPECT_FALSE(doc.w.app.form) << doc.error().value_or("");
    const auto paras = facts_of(forms_facts(doc.w.app, 0, "para-form"), "para");
    ASSERT_EQ(paras.size(), 1u);
    // DOCX keeps twentieths of a point: each length within one of them.
    const std::pair<std::size_t, std::int64_t> lengths[] = {
        {3, 450000}, {4, 180000}, {5, -270000}, {6, 76200}, {7, 158750}};
    for (const auto& [at, want] : lengths)
        EXPECT_LT(std::llabs(std::atoll(paras[0][at].c_str()) - want), 635) << at << ": " << paras[0][at];
    EXPECT_EQ(paras[0][8], "atLeast");
    // Twentieths of a point: 14 * 20 = 280. Under the "auto" rule further down, the same column
    // counts 240ths of a line, so 1,15 reads 276.
    EXPECT_EQ(paras[0][9], "280");
    // The stops as the file lists them, by position.
    std::vector<std::string> kinds;
    std::vector<std::int64_t> positions;
    const std::string rest = paras[0][10];
    for (std::size_t from = 0; from <= rest.size();) {
        // The last stop has no comma after it; the cap turns "not found" into the end of the text,
        // and the next start then lies past it and ends the loop.
        const std::size_t end = std::min(rest.find(',', from), rest.size());
        const std::string stop = rest.substr(from, end - from);
        // Parsing stops at the first colon and yields the position alone; alignment and leader go
        // to kinds as text such as ":2:1".
        positions.push_back(std::atoll(stop.c_str()));
        kinds.push_back(stop.substr(stop.find(':')));
        from = end + 1;
    }
    ASSERT_EQ(positions.size(), 2u);
    EXPECT_LT(std::llabs(positions[0] - 720000), 635);
    EXPECT_LT(std::llabs(positions[1] - 4320000), 635);
    EXPECT_EQ(kinds, (std::vector<std::string>{":0:0", ":2:1"}));
    // The form shows what was applied, the stops in the kernel's order.
    doc.w.app.open_para_form();
    doc.w.frame();
    // The stops are left out of this loop because they come back sorted by position, not as typed.
    for (std::size_t i = 0; i < 6; ++i) EXPECT_EQ(doc.f().fields[i].value, values[i]) << i;
    EXPECT_EQ(doc.f().fields[6].value, "20; 120 справа точки");
    doc.set(5, "1,15");
    doc.set(6, "");
    doc.enter();
    const auto again = facts_of(forms_facts(doc.w.app, 0, "para-form-2"), "para");
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(again[0][8], "auto");
    EXPECT_EQ(again[0][9], "276");
    EXPECT_EQ(again[0][10], "");
}

TEST(ParagraphForm, RefusalsKeepTheFormAndTheParagraph) {
    Doc doc("Абзац");
    doc.w.app.open_para_form();
    doc.w.frame();
    const std::uint64_t before = doc.w.app.docs[0].revision;
    // All 65 positions lie within 0 to 600, so it is their number that must cause the refusal. The
    // string has to outlive the table below, which keeps a pointer into it.
    std::string many;
    for (int i = 1; i <= 65; ++i) many += std::to_string(i) + "; ";
    const std::pair<std::size_t, const char*> cases[] = {
        {5, "точно 0"},
        {0, "1000,01"},
        {6, "700"},
        {6, many.c_str()},
    };
    for (const auto& [field, value] : cases) {
        doc.w.app.open_para_form();
        doc.w.frame();
        // A valid change accompanies the bad field, except where that field is the indent itself.
        // If a submission applied the good part before noticing the bad one, the revision and the
        // indent checked at the end would show it.
        doc.set(0, "2");
        doc.set(field, value);
        doc.enter();
        ASSERT_TRUE(doc.w.app.form) << value;
        EXPECT_TRUE(doc.error() && !doc.error()->empty()) << value;
        EXPECT_EQ(doc.f().fields[field].value, value);
        EXPECT_EQ(doc.w.app.docs[0].revision, before) << value;
    }
    auto guard = doc.w.app.docs[0].document->lock();
    ASSERT_TRUE(guard);
    EXPECT_TRUE((*guard)->tabs().empty());
    EXPECT_EQ((*guard)->para_props()->indent_left, 0);
}

}  // namespace TAVRINEL_FILE_LOCAL
}  // namespace write_test

namespace write_test {
namespace TAVRINEL_FILE_LOCAL {

// The form's refresh reads from the paragraph's first page on: a wider
// indent that pushes text onto later pages leaves the tab's page texts as a
// fresh read gives them.
TEST(ParagraphForm, RefreshMatchesAFreshRead) {
    Window w(1200, 800);
    w.app.new_doc();
    w.frame();
    on_doc(w.app, [](kernel::KernelDoc& d) {
        // Sixty paragraphs of thirty words each make a text long enough for a changed indent to
        // move lines between pages.
        for (int i = 0; i < 60; ++i) {
            std::string text = "Абзац " + std::to_string(i) + ":";
            for (int k = 0; k < 30; ++k) text += " слово";
            ASSERT_TRUE(d.insert_text(text));
            ASSERT_TRUE(d.key(3, 0));
        }
        ASSERT_TRUE(d.select_para(3, 0, 0));
    });
    w.frame();
    const std::uint32_t pages_before = w.app.docs[0].page_count;
    w.app.open_para_form();
    w.frame();
    // Twelve centimetres of left indent leave much shorter lines, so the paragraph grows and
    // pushes down what follows it.
    w.app.form->second.fields[0].value = "12";
    w.h.key(tavrinel_platform::key::Enter);
    w.frame();
    ASSERT_FALSE(w.app.form) << w.app.form->second.error.value_or("");
    // Locked after the frame, once the window has finished its own refresh; the kernel's answers
    // then serve as the reference for the tab's stored copy.
    auto guard = w.app.docs[0].document->lock();
    ASSERT_TRUE(guard);
    const std::uint32_t count = (*guard)->page_count();
    EXPECT_GE(count, pages_before);
    EXPECT_EQ(w.app.docs[0].page_count, count);
    // A fatal check, because the loop below indexes the stored pages by the kernel's count.
    ASSERT_EQ(w.app.docs[0].page_paragraphs.size(), count);
    for (std::uint32_t p = 0; p < count; ++p)
        EXPECT_EQ(w.app.docs[0].page_paragraphs[p], (*guard)->page_paragraphs(p)) << p;
}

}  // namespace TAVRINEL_FILE_LOCAL
}  // namespace write_test
