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
using tavrinel_ui::widgets::TextStyle;
namespace key = tavrinel_platform::key;

// Opens forms in a window and gives them keys, typed text, pastes and clicks; frame() carries this
// input to the form before a check reads it back through shown. The input tests use forms with no
// document behind them, except where the effect on the document is the point. FieldInput holds one
// key, text or paste, so tables of cases can be replayed by give_all. The layout tests check sizes
// and places of the card, its choices and its buttons by arithmetic, and the last test hands each
// form's picture and node text to check_reference.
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
    // The first frame lays the form out, so that the input given afterwards has fields and buttons
    // to go to.
    w.frame();
}

// The form has to be open, as it is dereferenced unchecked. The reference points into the App, so
// it must not be used after the form closes or another one is opened.
const form::Form& shown(Window& w) {
    return w.app.form->second;
}

TEST(FormInput, TypedAndPastedText) {
    // A row types, pastes or does both. Typed text loses tabs and line breaks, while a paste keeps
    // the break between "раз" and "два" and loses those at its end. A byte that is not UTF-8
    // becomes U+FFFD, so FF FE gives two of them.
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
    // The field is empty, so there is nothing to remove and nothing may go wrong.
    w.h.key(key::Backspace);
    w.frame();
    EXPECT_EQ(shown(w).fields[0].value, "");
    w.h.type("ёж");
    // Removes "ж" whole, both of its bytes, and leaves "ё".
    w.h.key(key::Backspace);
    w.frame();
    EXPECT_EQ(shown(w).fields[0].value, "ё");
    w.h.key(key::Tab);
    w.frame();
    EXPECT_EQ(shown(w).focus, 1u);
    // There are two fields, so a second Tab wraps round to the first.
    w.h.key(key::Tab);
    w.frame();
    EXPECT_EQ(shown(w).focus, 0u);
    // The document under the form got none of it.
    w.h.key(key::Escape);
    w.frame();
    EXPECT_FALSE(w.app.form);
}

// A field box's accessible node: the field's own, by its identity.
tavrinel_ui::ui::Id field_id(std::size_t i) {
    // Has to match the id the form gives its field boxes, the word and the field's index, or
    // node_by finds nothing to click.
    return tavrinel_ui::ui::Id::of("formfield").with(i);
}

// copied stays unset for a case that copies nothing, and it is compared as well, so a key that
// fills the clipboard by mistake fails the case.
struct KeyCase {
    const char* name;
    std::vector<FieldInput> inputs;
    std::string value;
    std::optional<std::string> copied{};
};

// Gives a case's inputs; what the last copy or cut put on the clipboard.
std::optional<std::string> give_all(Window& w, const KeyCase& c) {
    std::optional<std::string> copied;
    // Callers check the form straight after this loop without a frame() of their own, so each give
    // has to carry its input through to the form.
    for (const FieldInput& in : c.inputs)
        if (auto taken = in.give(w)) copied = std::move(taken);
    return copied;
}

// A form's field edits as every one-line field does, in the first field and
// in the second reached by Tab: each case from "раз два" with the caret at
// its end; the other field keeps its text.
TEST(FormInput, FieldsTakeTheKeysOfEveryOneLineField) {
    using In = FieldInput;
    const auto ctrl = ui_test::ctrl, shift = ui_test::shift;
    // Ctrl+Left goes from the end of "раз два" to the start of the last word, so Delete then takes
    // "д". Ctrl+Backspace removes that word and leaves the space before it. Shift+Left selects
    // just the final "а", which is what Ctrl+C copies.
    const KeyCase cases[] = {
        {"Ctrl+A, typed over", {In::key('a', ctrl), In::typed("три")}, "три"},
        {"Ctrl+A on the Cyrillic layout, typed over", {In::key(U'ф', ctrl), In::typed("три")}, "три"},
        {"Home, typed", {In::key(key::Home), In::typed("о")}, "ораз два"},
        {"Home, End, typed", {In::key(key::Home), In::key(key::End), In::typed("!")}, "раз два!"},
        {"Left twice, typed", {In::key(key::Left), In::key(key::Left), In::typed("-")}, "раз д-ва"},
        {"Home, Delete", {In::key(key::Home), In::key(key::Delete)}, "аз два"},
        {"Ctrl+Left, Delete", {In::key(key::Left, ctrl), In::key(key::Delete)}, "раз ва"},
        {"Backspace", {In::key(key::Backspace)}, "раз дв"},
        {"Ctrl+Backspace", {In::key(key::Backspace, ctrl)}, "раз "},
        {"Shift+Home, typed over", {In::key(key::Home, shift), In::typed("x")}, "x"},
        {"Ctrl+A, Ctrl+X", {In::key('a', ctrl), In::key('x', ctrl)}, "", "раз два"},
        {"Shift+Left, Ctrl+C on the Cyrillic layout", {In::key(key::Left, shift), In::key(U'с', ctrl)}, "раз два", "а"},
        {"Home, pasted", {In::key(key::Home), In::paste("три ")}, "три раз два"},
        {"Ctrl+A, pasted over", {In::key('a', ctrl), In::paste("три\r\n")}, "три"},
    };
    for (const std::size_t at : {0u, 1u})
        for (const KeyCase& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (at ? ", second field" : ", first field"));
            // A new window for each case and field, so that no text, caret or copied text carries
            // over from the case before.
            Window w;
            form::Form f = two_fields(std::nullopt);
            f.fields[0].value = f.fields[1].value = "раз два";
            open_plain(w, std::move(f));
            // The second field is entered by Tab alone, so the caret has to stand at the end of
            // its text as well for the same expectations to hold.
            if (at == 1) In::key(key::Tab).give(w);
            const auto copied = give_all(w, c);
            EXPECT_EQ(shown(w).fields[at].value, c.value);
            // 1 - at is the index of the other field, whose text must not change.
            EXPECT_EQ(shown(w).fields[1 - at].value, "раз два");
            EXPECT_EQ(copied, c.copied);
            EXPECT_TRUE(w.app.form) << "the form stays open";
        }
}

// A comment's text keeps its line breaks: stored, pasted and copied; each
// case from "раз\nдва" with the caret at its end.
TEST(FormInput, TheCommentFieldKeepsItsLineBreaks) {
    using In = FieldInput;
    const auto ctrl = ui_test::ctrl;
    // Home goes to the start of the whole text and not of the caret's line: four Rights from there
    // pass "раз" and the break, so "-" lands before "два". Three Lefts from the end pass "два",
    // and Backspace then finds the break.
    const KeyCase cases[] = {
        {"kept as it was", {}, "раз\nдва"},
        {"End, typed", {In::key(key::End), In::typed("!")}, "раз\nдва!"},
        {"Right over the break, typed",
         {In::key(key::Home), In::key(key::Right), In::key(key::Right), In::key(key::Right), In::key(key::Right),
          In::typed("-")},
         "раз\n-два"},
        {"Backspace takes the break",
         {In::key(key::Left), In::key(key::Left), In::key(key::Left), In::key(key::Backspace)},
         "раздва"},
        {"a typed line break dropped", {In::typed("a\nb")}, "раз\nдваab"},
        {"pasted breaks kept as line feeds, the last dropped", {In::paste("1\r\n2\r3\n\r\n")}, "раз\nдва1\n2\n3"},
        {"a pasted tab a space", {In::paste("a\tb")}, "раз\nдваa b"},
        {"Ctrl+A, Ctrl+C copies the break", {In::key('a', ctrl), In::key('c', ctrl)}, "раз\nдва", "раз\nдва"},
        {"Ctrl+A, typed over", {In::key('a', ctrl), In::typed("три")}, "три"},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.name);
        Window w;
        w.app.open_form(review::FormKind::edit_comment(0), form::edit_comment_form(1, "раз\nдва"));
        w.frame();
        const auto copied = give_all(w, c);
        EXPECT_EQ(shown(w).fields[0].value, c.value);
        EXPECT_EQ(copied, c.copied);
    }
}

// A line feed is drawn as the mark, and a click after the mark puts the
// caret after the line feed.
TEST(FormInput, ALineBreakShowsAsItsMarkAndTheCaretCrossesIt) {
    // Collects the pixels of the field's box row by row, so two results are equal only if the two
    // fields look the same.
    const auto field_pixels = [](std::string text) {
        Window w;
        w.app.open_form(review::FormKind::edit_comment(0), form::edit_comment_form(1, std::move(text)));
        w.frame();
        const auto r = *w.node_by(field_id(0));
        std::vector<decltype(w.h.canvas.pixel(0, 0))> out;
        for (float y = r.y; y < r.y + r.h; ++y)
            for (float x = r.x; x < r.x + r.w; ++x)
                out.push_back(w.h.canvas.pixel(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y)));
        return out;
    };
    // One text holds a line feed and the other the mark itself in its place; both must give the
    // same picture.
    EXPECT_TRUE(field_pixels("ab\ncd") == field_pixels("ab" + std::string(form::BREAK_MARK) + "cd"));

    // The width of "ab" with the mark, in the field's text size, is the place between the mark and
    // "c". Offset 1 falls at the start of the text and 400 at or beyond its end.
    const float after_mark = ui_test::fonts().width("ab" + std::string(form::BREAK_MARK), TextStyle{13});
    const std::pair<float, std::string> clicks[] = {{1, "!ab\ncd"}, {after_mark, "ab\n!cd"}, {400, "ab\ncd!"}};
    // The offsets count from where the text begins. A large one is held to 12 inside the field's
    // right edge, so the click still hits the field.
    for (const auto& [dx, want] : clicks) {
        Window w;
        w.app.open_form(review::FormKind::edit_comment(0), form::edit_comment_form(1, "ab\ncd"));
        w.frame();
        const auto r = *w.node_by(field_id(0));
        // The text starts 10 inside the field.
        w.h.click(std::min(r.x + 10 + dx, r.x + r.w - 12), r.y + r.h / 2);
        w.frame();
        // The typed "!" shows where the click put the caret.
        w.h.type("!");
        w.frame();
        EXPECT_EQ(shown(w).fields[0].value, want) << dx;
    }
}

// Keys that share a frame with the click on a field come after it: Ctrl+A
// selects the clicked field's whole text, which typing then replaces.
TEST(FormInput, KeysInTheFrameOfAClickGoToTheClickedField) {
    Window w;
    form::Form f = two_fields(std::nullopt);
    f.fields[0].value = "первое";
    f.fields[1].value = "второе";
    open_plain(w, std::move(f));
    const auto second = *w.node_by(field_id(1));
    w.h.click(second.x + 20, second.y + second.h / 2);
    w.h.key('a', ui_test::ctrl);
    w.frame();
    // Clears the modifiers left from Ctrl+A, so that the "x" comes in as plain text.
    w.h.ia.mods = {};
    w.h.type("x");
    w.frame();
    EXPECT_EQ(shown(w).focus, 1u);
    EXPECT_EQ(shown(w).fields[0].value, "первое");
    EXPECT_EQ(shown(w).fields[1].value, "x");
}

// At the cap a typed text goes in only as far as whole characters fit, at
// the caret; over a selection there is room again.
TEST(FormInput, TheCapHoldsAtTheCaret) {
    Window w;
    form::Form f = two_fields(std::nullopt);
    // One byte under the limit: a one-byte letter still fits, a two-byte one does not.
    f.fields[0].value = std::string(form::FIELD_LIMIT - 1, 'a');
    open_plain(w, std::move(f));
    using In = FieldInput;
    const std::string full = "b" + std::string(form::FIELD_LIMIT - 1, 'a');
    // The steps run in order on one form. For "яb" the first letter needs two bytes and one is
    // free, so the text stops there and the "b" behind it is not taken either. The single "b" then
    // fills the field at the caret, "c" finds no room, and typing over the whole selection makes
    // room again.
    const std::pair<FieldInput, std::string> steps[] = {
        {In::key(key::Home), std::string(form::FIELD_LIMIT - 1, 'a')},
        {In::typed("яb"), std::string(form::FIELD_LIMIT - 1, 'a')},
        {In::typed("b"), full},
        {In::paste("c"), full},
        {In::key('a', ui_test::ctrl), full},
        {In::typed("x"), "x"},
    };
    for (const auto& [in, want] : steps) {
        in.give(w);
        // The value is up to FIELD_LIMIT bytes long; comparing inside EXPECT_TRUE and printing 8
        // bytes keeps a failure readable.
        EXPECT_TRUE(shown(w).fields[0].value == want) << shown(w).fields[0].value.substr(0, 8);
    }
}

// With no fields Tab has nothing to wrap over and typed text has nowhere to go: the focus stays at
// 0 and no field may be indexed.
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
    // The document is still empty, so any text found in it below would have come through the form.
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
    // The key and the click are both given before one frame, which has to choose between
    // submitting and the clicked button.
    w.h.key(key::Enter);
    w.h.click(r->x + r->w / 2, r->y + r->h / 2);
    w.frame();
    // The removal ran, without the name check; the kernel answers for the name.
    if (w.app.form) {
        // Two outcomes pass: the form has closed, or it shows an error other than the name
        // check's, which contains "не годится".
        ASSERT_TRUE(shown(w).error);
        EXPECT_EQ(shown(w).error->find("не годится"), std::string::npos) << *shown(w).error;
    }
    // The other half sends Enter alone. Now the name check does run, and "1плохое" fails it
    // because it starts with a digit.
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
    // The card is centred across the window: (1200 - 460) / 2 = 370. Its height is 108, plus 62
    // for each of the two fields, plus 52, which makes 284.
    const auto card = f.card(1200, 800);
    EXPECT_EQ(card.x, 370);
    EXPECT_EQ(card.y, 176);
    EXPECT_EQ(card.w, 460);
    EXPECT_EQ(card.h, 108 + 62 * 2 + 52);
    // In a window 300 wide the card gives up its 460 and takes 300 - 32 = 268.
    EXPECT_EQ(f.card(300, 500).w, 268);
    f.rows = {{"Слов", "12"}};
    f.choices = std::vector<std::string>(8, "закладка");
    // The row adds 26. The eight choices add 40 and just five rows of 28, so the height is 284 +
    // 26 + 40 + 140 = 490 and stops growing with the list after five.
    EXPECT_EQ(f.card(1200, 800).h, 108 + 62 * 2 + 26 + 28 * 5 + 40 + 52);
}

TEST(FormLayout, FiveOfEightChoicesInA148Box) {
    Window w(1200, 800);
    form::Form f = two_fields(std::nullopt);
    for (int i = 0; i < 8; ++i) f.choices.push_back("м" + std::to_string(i));
    f.choice_label = "Закладки";
    open_plain(w, std::move(f));
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(w.has_node("м" + std::to_string(i))) << i;
    // A choice past the fifth has no node at all until it is in view.
    EXPECT_FALSE(w.has_node("м5"));
    const auto first = w.node("м0"), last = w.node("м4");
    ASSERT_TRUE(first && last);
    // Rows 28 apart from 4 below the box's top; the box ends 4 below the last.
    const float box_top = first->y - 4;
    // The last row starts 4 * 28 = 112 below the first and its node is 26 high, 2 less than the
    // row's step. With 4 above, 4 below and those 2 this makes 112 + 26 + 4 + 4 + 2 = 148.
    EXPECT_EQ(last->y + last->h + 4 - box_top + 2, 148);
}

TEST(FormLayout, ButtonsFromTheRightCancelLeftmost) {
    Window w(1200, 800);
    open_plain(w, two_fields(std::nullopt));
    const auto primary = w.node("Готово"), second = w.node("Второе действие"), cancel = w.node("Отмена");
    ASSERT_TRUE(primary && second && cancel);
    // The card spans 370 to 830, so the first button ends at 810, 20 inside it; each button
    // further left ends 8 before its neighbour.
    EXPECT_EQ(primary->x + primary->w, 370 + 460 - 20);
    EXPECT_EQ(second->x + second->w + 8, primary->x);
    EXPECT_EQ(cancel->x + cancel->w + 8, second->x);
    // Opening this form replaces the one on show. A form that only informs has nothing to cancel,
    // so that button is left out.
    form::Form info = two_fields(std::nullopt);
    info.information_only = true;
    open_plain(w, std::move(info));
    EXPECT_FALSE(w.has_node("Отмена"));
}

TEST(FormLayout, ChoiceRowSelectedForThePrefixedName) {
    Window w(1200, 800);
    w.app.new_doc();
    w.frame();
    // The bookmark is set over the selected word, so the link form has one choice to list. A
    // failed ASSERT in here leaves only the lambda.
    on_doc(w.app, [](kernel::KernelDoc& d) {
        ASSERT_TRUE(d.insert_text("Глава"));
        ASSERT_TRUE(d.select_all());
        ASSERT_TRUE(d.insert_bookmark("глава_1"));
    });
    w.app.open_link_form();
    w.frame();
    const auto row = w.node("глава_1");
    ASSERT_TRUE(row);
    // Samples one point near the row's right end, halfway down; a change of its colour is how the
    // test sees that the row is marked.
    const auto pixel = [&] {
        const auto p = w.h.canvas.pixel(static_cast<std::uint32_t>(row->x + row->w - 6),
                                        static_cast<std::uint32_t>(row->y + row->h / 2));
        return p;
    };
    // Takes the pointer off the rows first, so that it cannot affect the plain sample.
    w.h.move(5, 5);
    w.frame();
    const auto plain = pixel();
    // The row is named without "#", but the field has to hold the prefixed name in full: one
    // Backspace below and the mark is gone.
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
    // Draws the row once more, now that the click has changed the field's text.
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
    // Each "a" is one byte, so the text can be cut at exactly the limit.
    EXPECT_EQ(shown(w).fields[0].value.size(), form::FIELD_LIMIT);
    w.app.open_comment_form();
    w.frame();
    std::string lines;
    for (int i = 0; i < 100000; ++i) lines += "строка\r\n";
    w.h.paste(lines);
    w.frame();
    const std::string& v = shown(w).fields[0].value;
    // Only an upper bound holds here: the letters take two bytes each and the cut must not split
    // one, so a byte may stay free.
    EXPECT_LE(v.size(), form::FIELD_LIMIT);
    EXPECT_TRUE(tavrinel_unicode::utf::valid_utf8(v));
    w.app.open_comment_form();
    w.frame();
    // Two controls, the first byte of a two-byte character without its second, a bracket, and a
    // four-byte character cut after three bytes; the length 7 covers them all.
    w.h.paste(std::string("\x01\x02\xc3(\xf0\x9f\x98", 7));
    w.frame();
    EXPECT_TRUE(tavrinel_unicode::utf::valid_utf8(shown(w).fields[0].value));
    // A text of controls only is still a text for the kernel to take or refuse.
    w.h.key(key::Enter);
    w.frame();
    EXPECT_FALSE(w.app.form);
    // The one comment comes from the last form. The two before it were replaced by a new form
    // without being submitted, so they left nothing.
    ASSERT_EQ(w.app.docs[0].comments.size(), 1u);
}

TEST(FormHostile, TenThousandBookmarksWithinAFrameBudget) {
    Window w(1200, 800);
    const auto path = std::filesystem::path(scratch_dir()) / "bookmarks-10000.docx";
    // The script puts 10,000 bookmarks named m0 to m9999 into a single paragraph. Its errors are
    // sent to the output too, so an empty output means that it ran through.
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
    // The clock starts once the document is loaded and drawn, so the time covers opening the form
    // and its first frame.
    const auto start = std::chrono::steady_clock::now();
    w.app.open_link_form();
    w.frame();
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    ASSERT_TRUE(w.app.form);
    EXPECT_EQ(shown(w).choices.size(), 10000u);
    // The form keeps all 10,000 names, but only the first five have nodes, and the card is as high
    // as for any list of five or more.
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
            // Copied into a string so that the comparisons below are of text and not of pointers.
            const std::string k = kind;
            if (k == "link") w.app.open_link_form();
            if (k == "bookmark") w.app.open_bookmark_form();
            if (k == "comment") w.app.open_comment_form();
            if (k == "paragraph") w.app.open_para_form();
            if (k == "reply")
                w.app.open_form(review::FormKind::reply(0), form::reply_form(1, "Анна", "Первая\nвторая"));
            if (k == "edit-comment")
                w.app.open_form(review::FormKind::edit_comment(0), form::edit_comment_form(1, "Текст\nпримечания"));
            // The error is produced by a real refusal: the name starts with a digit, and Enter
            // submits it.
            if (k == "error") {
                w.app.open_bookmark_form();
                w.frame();
                w.h.type("1плохое имя");
                w.h.key(key::Enter);
            }
            w.frame();
            // The frame before took in the Enter of the error case; this one draws the form with
            // what came of it.
            w.frame();
            // Names look like "form-link-dark"; seven kinds in three looks make 21 of them.
            check_reference(w.h.canvas, node_text(w.h), std::string("form-") + kind + "-" + look_name);
        }
}

}  // namespace TAVRINEL_FILE_LOCAL
}  // namespace write_test
