// Paragraph styles under their display names.
#include <gtest/gtest.h>

#include "app/form/forms.h"
#include "tavrinel-write/app/document/styles.h"

namespace write_test {
namespace TAVRINEL_FILE_LOCAL {

namespace styles = tavrinel_write::app::styles;
using kernel::StyleInfo;

// The English names here match whatever their letter case, the Russian ones only as spelt:
// "HEADING 1" gives "Заголовок 1", "заголовок 1" gives nothing.
TEST(StyleNames, DisplayNameOfADocumentsStyle) {
    // "Название объекта" is the caption and "Название" the title, so matching by prefix would mix
    // them up.
    const std::pair<const char*, std::optional<std::string_view>> cases[] = {
        {"Heading 1", "Заголовок 1"},    {"HEADING 1", "Заголовок 1"},     {"Заголовок 1", "Заголовок 1"},
        {"заголовок 1", std::nullopt},   {"caption", "Подпись"},           {"Caption", "Подпись"},
        {"Название объекта", "Подпись"}, {"Название", "Название"},         {"Title", "Название"},
        {"normal", "Обычный"},           {"Моё оформление", std::nullopt}, {"", std::nullopt},
    };
    for (const auto& [name, want] : cases) EXPECT_EQ(styles::display_name(name), want) << name;
}

TEST(StyleNames, PickAndCaret) {
    // Quote alone has 1 as its third field: pick passes it over, yet a caret standing in it still
    // shows "Цитата".
    const std::vector<StyleInfo> list = {
        {"Quote", "Quote", 1, false},  {"a", "HEADING 1", 0, false}, {"b", "Заголовок 1", 0, false},
        {"Normal", "Normal", 0, true}, {"mine", "Моё", 0, false},    {"Cap", "caption", 0, false},
        {"Ttl", "Название", 0, false},
    };
    // Both "a" and "b" answer to "Заголовок 1", and the earlier entry wins. "Моё" has no display
    // name of its own and is found by the name stored in the list.
    const std::pair<const char*, const char*> picks[] = {
        {"Заголовок 1", "a"}, {"Цитата", nullptr}, {"Обычный", "Normal"},    {"Подпись", "Cap"},
        {"Название", "Ttl"},  {"Моё", "mine"},     {"Заголовок 2", nullptr},
    };
    for (const auto& [name, id] : picks) {
        const StyleInfo* got = styles::pick(list, name);
        if (id)
            EXPECT_TRUE(got && got->id == id) << name;
        else
            EXPECT_EQ(got, nullptr) << name;
    }
    // The other order: the Russian name first.
    const std::vector<StyleInfo> reversed = {{"b", "Заголовок 1", 0, false}, {"a", "Heading 1", 0, false}};
    // Position decides, not the language of the stored name: "b" now comes first and is picked.
    EXPECT_EQ(styles::pick(reversed, "Заголовок 1")->id, "b");
    // An id whose style has no display name ("mine") and an id absent from the list ("gone") both
    // give nothing.
    const std::pair<const char*, std::optional<std::string_view>> carets[] = {
        {"", "Обычный"},     {"a", "Заголовок 1"},   {"b", "Заголовок 1"}, {"mine", std::nullopt},
        {"Quote", "Цитата"}, {"gone", std::nullopt}, {"Cap", "Подпись"},
    };
    for (const auto& [id, want] : carets) EXPECT_EQ(styles::caret_display(list, id), want) << id;
    // The empty id gave "Обычный" above only because the list held Normal; an empty list gives
    // nothing.
    EXPECT_EQ(styles::caret_display({}, ""), std::nullopt);
}

// A DOCX with python-docx's own styles: each of the eleven display names
// applied and read back under the style's English name.
TEST(StylePick, EachRowAppliedAndReadBack) {
    const auto path = std::filesystem::path(scratch_dir()) / "styles-source.docx";
    // stderr is joined to stdout, so empty output means Python saved the file without complaint.
    ASSERT_EQ(run_command("/usr/bin/python3 -c \"import docx,sys; d=docx.Document(); d.add_paragraph('Абзац'); "
                          "d.save(sys.argv[1])\" '" +
                          path.string() + "' 2>&1"),
              "");
    const std::pair<const char*, const char*> rows[] = {
        {"Обычный", "Normal"},
        {"Без интервала", "No Spacing"},
        {"Заголовок 1", "Heading 1"},
        {"Заголовок 2", "Heading 2"},
        {"Заголовок 3", "Heading 3"},
        {"Название", "Title"},
        {"Подзаголовок", "Subtitle"},
        {"Цитата", "Quote"},
        {"Выделенная цитата", "Intense Quote"},
        {"Абзац списка", "List Paragraph"},
        {"Подпись", "Caption"},
    };
    Window w;
    ASSERT_TRUE(w.app.open_path(path));
    w.frame();
    for (const auto& [display, english] : rows) {
        // The same window serves all the rows, so each pass selects everything again and replaces
        // the style left by the previous one.
        on_doc(w.app, [](kernel::KernelDoc& d) { ASSERT_TRUE(d.select_all()); });
        w.frame();
        w.app.style_pick(display);
        // The message is evaluated only on failure, when last_error holds a value to dereference.
        EXPECT_FALSE(w.app.edit.last_error) << display << ": " << *w.app.edit.last_error;
        w.frame();
        EXPECT_EQ(w.app.caret_style_ru(), std::optional<std::string_view>(display)) << display;
        // Starts empty in each pass, so a paragraph missing from the facts fails the comparison
        // instead of passing on the previous row's style.
        std::string got;
        for (const auto& p : facts_of(forms_facts(w.app, 0, "styles"), "para"))
            if (p[1] == "Абзац") got = p[2];
        EXPECT_EQ(got, english) << display;
    }
    // An unknown name is reported to the user, with the name quoted in the message.
    w.app.style_pick("Нет такого");
    EXPECT_EQ(w.app.edit.last_error, "В документе нет стиля «Нет такого»");
}

}  // namespace TAVRINEL_FILE_LOCAL
}  // namespace write_test
