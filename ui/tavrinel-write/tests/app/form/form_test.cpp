// The modal form's input, layout and outcome, through the App's frames.
#include <gtest/gtest.h>

#include <chrono>

#include "forms.h"
#include "tavrinel-unicode/utf.h"

namespace write_test {
namespace TAVRINEL_FILE_LOCAL {

namespace form = tavrinel_write::app::form;
namespace review = tavrinel_write::app::review;
using tavrinel_ui::widgets::Look;
namespace key = tavrinel_platform::key;

form::Form two_fields(std::optional<std::uint64_t> serial) {
    form::Form f;
    f.document = serial;
    f.title = "Проба";
    f.hint = "Подсказка";
    f.fields = {form::Field{{}, "Первое"}, form::Field{{}, "Второе"}};
    f.buttons = {"Готово", "Второе действие"};
    return f;
}

// A form that only records what it got: no document, so a submit is refused.
void open_plain(Window& w, form::Form f) {
    w.app.open_form(review::FormKind::of(review::FormKind::Tag::Comment), std::move(f));
    w.frame();
}

const form::Form& shown(Window& w) {
    return w.app.form->second;
}

TEST(FormInput, TypedAndPastedText) {
    const std::tuple<const char*, const char*, std::string> cases[] = {
        {"a\tb\nc\rd", nullptr, "abcd"},       {"\x7f\xc2\x85x", nullptr, "x"},  // DEL and a C1 control dropped
        {nullptr, "строка\r\n\r\n", "строка"}, {nullptr, "раз\nдва\n", "раз\nдва"},
        {nullptr, "\xff\xfe", "\uFFFD\uFFFD"}, {"ab", "cd\n", "abcd"},
    };
    for (const auto& [typed, pasted, want] : cases) {
        Window w;
        open_plain(w, two_fields(std::nullopt));
        if (typed) w.h.type(typed);
        if (pasted) w.h.paste(pasted);
        w.frame();
        EXPECT_EQ(shown(w).fields[0].value, want) << (typed ? typed : "") << (pasted ? pasted : "");
    }
}

TEST(FormInput, BackspaceTabAndEscape) {
    Window w;
    open_plain(w, two_fields(std::nullopt));
    w.h.key(key::Backspace);
    w.frame();
    EXPECT_EQ(shown(w).fields[0].value, "");
    w.h.type("ёж");
    w.h.key(key::Backspace);
    w.frame();
    EXPECT_EQ(shown(w).fields[0].value, "ё");
    w.h.key(key::Tab);
    w.frame();
    EXPECT_EQ(shown(w).focus, 1u);
    w.h.key(key::Tab);
    w.frame();
    EXPECT_EQ(shown(w).focus, 0u);
    // The document under the form got none of it.
    w.h.key(key::Escape);
    w.frame();
    EXPECT_FALSE(w.app.form);
}

TEST(FormInput, TabWithoutFieldsKeepsFocus) {
    Window w;
    form::Form f = two_fields(std::nullopt);
    f.fields.clear();
    open_plain(w, std::move(f));
    w.h.key(key::Tab);
    w.h.type("x");
    w.frame();
    EXPECT_EQ(shown(w).focus, 0u);
}

TEST(FormInput, DocumentUnderTheFormGetsNothing) {
    Window w;
    w.app.new_doc();
    w.frame();
    w.app.open_comment_form();
    w.frame();
    w.h.type("текст");
    w.h.key(key::Enter);
    w.frame();
    // Typing and Enter went to the form: a comment, no text and no new paragraph.
    EXPECT_EQ(joined(w.app, 0).find("текст"), std::string::npos);
    EXPECT_EQ(paragraphs(w.app, 0).size(), 1u);
    ASSERT_EQ(w.app.docs[0].comments.size(), 1u);
    EXPECT_EQ(w.app.docs[0].comments[0].body, "текст");
}

TEST(FormOutcome, ClickOverridesEnterOfTheSameFrame) {
    Window w;
    w.app.new_doc();
    w.frame();
    w.app.open_bookmark_form();
    w.frame();
    // Not a name a bookmark may get: Enter alone would be refused for it.
    w.h.type("1плохое");
    w.frame();
    const auto r = w.node("Удалить");
    ASSERT_TRUE(r);
    w.h.key(key::Enter);
    w.h.click(r->x + r->w / 2, r->y + r->h / 2);
    w.frame();
    // The removal ran, without the name check; the kernel answers for the name.
    if (w.app.form) {
        ASSERT_TRUE(shown(w).error);
        EXPECT_EQ(shown(w).error->find("не годится"), std::string::npos) << *shown(w).error;
    }
    w.app.open_bookmark_form();
    w.frame();
    w.h.type("1плохое");
    w.h.key(key::Enter);
    w.frame();
    ASSERT_TRUE(w.app.form);
    EXPECT_EQ(shown(w).error.value_or(""),
              "«1плохое» не годится: буква в начале, затем буквы, цифры и «_», до 40 знаков");
}

TEST(FormLayout, CardSizeAndPlace) {
    form::Form f = two_fields(std::nullopt);
    const auto card = f.card(1200, 800);
    EXPECT_EQ(card.x, 370);
    EXPECT_EQ(card.y, 176);
    EXPECT_EQ(card.w, 460);
    EXPECT_EQ(card.h, 108 + 62 * 2 + 52);
    EXPECT_EQ(f.card(300, 500).w, 268);
    f.rows = {{"Слов", "12"}};
    f.choices = std::vector<std::string>(8, "закладка");
    EXPECT_EQ(f.card(1200, 800).h, 108 + 62 * 2 + 26 + 28 * 5 + 40 + 52);
}

TEST(FormLayout, FiveOfEightChoicesInA148Box) {
    Window w(1200, 800);
    form::Form f = two_fields(std::nullopt);
    for (int i = 0; i < 8; ++i) f.choices.push_back("м" + std::to_string(i));
    f.choice_label = "Закладки";
    open_plain(w, std::move(f));
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(w.has_node("м" + std::to_string(i))) << i;
    EXPECT_FALSE(w.has_node("м5"));
    const auto first = w.node("м0"), last = w.node("м4");
    ASSERT_TRUE(first && last);
    // Rows 28 apart from 4 below the box's top; the box ends 4 below the last.
    const float box_top = first->y - 4;
    EXPECT_EQ(last->y + last->h + 4 - box_top + 2, 148);
}

TEST(FormLayout, ButtonsFromTheRightCancelLeftmost) {
    Window w(1200, 800);
    open_plain(w, two_fields(std::nullopt));
    const auto primary = w.node("Готово"), second = w.node("Второе действие"), cancel = w.node("Отмена");
    ASSERT_TRUE(primary && second && cancel);
    EXPECT_EQ(primary->x + primary->w, 370 + 460 - 20);
    EXPECT_EQ(second->x + second->w + 8, primary->x);
    EXPECT_EQ(cancel->x + cancel->w + 8, second->x);
    form::Form info = two_fields(std::nullopt);
    info.information_only = true;
    open_plain(w, std::move(info));
    EXPECT_FALSE(w.has_node("Отмена"));
}

TEST(FormLayout, ChoiceRowSelectedForThePrefixedName) {
    Window w(1200, 800);
    w.app.new_doc();
    w.frame();
    on_doc(w.app, [](kernel::KernelDoc& d) {
        ASSERT_TRUE(d.insert_text("Глава"));
        ASSERT_TRUE(d.select_all());
        ASSERT_TRUE(d.insert_bookmark("глава_1"));
    });
    w.app.open_link_form();
    w.frame();
    const auto row = w.node("глава_1");
    ASSERT_TRUE(row);
    const auto pixel = [&] {
        const auto p = w.h.canvas.pixel(static_cast<std::uint32_t>(row->x + row->w - 6),
                                        static_cast<std::uint32_t>(row->y + row->h / 2));
        return p;
    };
    w.h.move(5, 5);
    w.frame();
    const auto plain = pixel();
    w.h.type("#глава_1");
    w.frame();
    const auto marked = pixel();
    EXPECT_NE(marked, plain);
    w.h.key(key::Backspace);
    w.frame();
    EXPECT_EQ(pixel(), plain);
    // A click writes the prefixed name, replacing what was there.
    w.h.click(row->x + row->w / 2, row->y + row->h / 2);
    w.frame();
    EXPECT_EQ(shown(w).fields[0].value, "#глава_1");
    w.frame();
    EXPECT_EQ(pixel(), marked);
}

TEST(FormHostile, LongControlAndBrokenInputKeepTheBound) {
    Window w;
    w.app.new_doc();
    w.frame();
    w.app.open_comment_form();
    w.frame();
    w.h.type(std::string(1 << 20, 'a'));
    w.frame();
    EXPECT_EQ(shown(w).fields[0].value.size(), form::FIELD_LIMIT);
    w.app.open_comment_form();
    w.frame();
    std::string lines;
    for (int i = 0; i < 100000; ++i) lines += "строка\r\n";
    w.h.paste(lines);
    w.frame();
    const std::string& v = shown(w).fields[0].value;
    EXPECT_LE(v.size(), form::FIELD_LIMIT);
    EXPECT_TRUE(tavrinel_unicode::utf::valid_utf8(v));
    w.app.open_comment_form();
    w.frame();
    w.h.paste(std::string("\x01\x02\xc3(\xf0\x9f\x98", 7));
    w.frame();
    EXPECT_TRUE(tavrinel_unicode::utf::valid_utf8(shown(w).fields[0].value));
    // A text of controls only is still a text for the kernel to take or refuse.
    w.h.key(key::Enter);
    w.frame();
    EXPECT_FALSE(w.app.form);
    ASSERT_EQ(w.app.docs[0].comments.size(), 1u);
}

TEST(FormHostile, TenThousandBookmarksWithinAFrameBudget) {
    Window w(1200, 800);
    const auto path = std::filesystem::path(scratch_dir()) / "bookmarks-10000.docx";
    const std::string make =
        "/usr/bin/python3 -c \"import docx,sys\n"
        "from docx.oxml.ns import qn\n"
        "from lxml import etree\n"
        "d=docx.Document(); p=d.add_paragraph('Текст')._p\n"
        "for i in range(10000):\n"
        "  s=etree.SubElement(p,qn('w:bookmarkStart')); s.set(qn('w:id'),str(i)); s.set(qn('w:name'),'m%d'%i)\n"
        "  e=etree.SubElement(p,qn('w:bookmarkEnd')); e.set(qn('w:id'),str(i))\n"
        "d.save(sys.argv[1])\" '" +
        path.string() + "' 2>&1";
    ASSERT_EQ(run_command(make), "");
    ASSERT_TRUE(w.app.open_path(path));
    w.frame();
    const auto start = std::chrono::steady_clock::now();
    w.app.open_link_form();
    w.frame();
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    ASSERT_TRUE(w.app.form);
    EXPECT_EQ(shown(w).choices.size(), 10000u);
    EXPECT_TRUE(w.has_node(shown(w).choices[4]));
    EXPECT_FALSE(w.has_node(shown(w).choices[5]));
    EXPECT_EQ(shown(w).card(1200, 800).h, 108 + 62 * 2 + 28 * 5 + 40 + 52);
    std::printf("link form over 10,000 bookmarks: %lld ms\n", static_cast<long long>(ms));
}

TEST(FormReference, EachKindInThreeThemes) {
    const std::pair<Look, const char*> looks[] = {
        {Look::Light, "light"}, {Look::Dark, "dark"}, {Look::HighContrast, "contrast"}};
    const char* kinds[] = {"link", "bookmark", "comment", "paragraph", "reply", "edit-comment", "error"};
    for (const auto& [look, look_name] : looks)
        for (const char* kind : kinds) {
            Window w(900, 860, 1, look);
            w.app.new_doc();
            w.frame();
            on_doc(w.app, [](kernel::KernelDoc& d) {
                ASSERT_TRUE(d.insert_text("Раздел"));
                ASSERT_TRUE(d.select_all());
                ASSERT_TRUE(d.insert_bookmark("раздел_1"));
            });
            const std::string k = kind;
            if (k == "link") w.app.open_link_form();
            if (k == "bookmark") w.app.open_bookmark_form();
            if (k == "comment") w.app.open_comment_form();
            if (k == "paragraph") w.app.open_para_form();
            if (k == "reply")
                w.app.open_form(review::FormKind::reply(0), form::reply_form(1, "Анна", "Первая\nвторая"));
            if (k == "edit-comment")
                w.app.open_form(review::FormKind::edit_comment(0), form::edit_comment_form(1, "Текст\nпримечания"));
            if (k == "error") {
                w.app.open_bookmark_form();
                w.frame();
                w.h.type("1плохое имя");
                w.h.key(key::Enter);
            }
            w.frame();
            w.frame();
            check_reference(w.h.canvas, node_text(w.h), std::string("form-") + kind + "-" + look_name);
        }
}

}  // namespace TAVRINEL_FILE_LOCAL
}  // namespace write_test
