// Function hints: the prefix at the caret, the names listed for it, the
// signature split, and the list and tooltip in frames of the window.
#include <gtest/gtest.h>

#include "app/frame_harness.h"
#include "tavrinel-vizaza/app/cells/hints.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace frame_test;
namespace hints = app::hints;

TEST(Hints, PrefixAtTheCaret) {
    struct Case {
        const char* text;
        std::size_t caret;
        std::optional<std::pair<std::size_t, std::string>> prefix;
    } cases[] = {
        {"=СУ", 3, std::pair<std::size_t, std::string>{1, "СУ"}},
        {"=A1+ЕСЛ", 7, std::pair<std::size_t, std::string>{4, "ЕСЛ"}},
        {"СУ", 2, std::nullopt},
        {"=12", 3, std::nullopt},
        {"=сУ", 3, std::pair<std::size_t, std::string>{1, "сУ"}},
        {"=_СУ", 4, std::nullopt},
        {"=1СУ", 4, std::nullopt},
        {"=СУММ(1;ЕС", 10, std::pair<std::size_t, std::string>{8, "ЕС"}},
        {"=", 1, std::nullopt},
        {"", 0, std::nullopt},
    };
    for (const auto& c : cases) {
        const auto p = hints::prefix_at(c.text, c.caret);
        ASSERT_EQ(p.has_value(), c.prefix.has_value()) << c.text;
        if (p) EXPECT_EQ(std::pair(p->start, p->text), *c.prefix) << c.text;
    }
}

// The names listed are the catalogue's own that begin with the prefix.
TEST(Hints, MatchesFollowTheCatalogue) {
    const auto catalog = book::function_catalog("ru-RU");
    ASSERT_FALSE(catalog.empty());
    for (const std::string prefix : {"С", "с", "СУ", "ЕСЛ", "ДАТ", "Я", "Ъ", "СУММ"}) {
        std::vector<std::string> want;
        std::string upper = prefix == "с" ? "С" : prefix;
        for (const auto& f : catalog)
            if (f.name.starts_with(upper) && want.size() < hints::MAX_MATCHES) want.push_back(f.name);
        if (want.size() == 1 && want[0] == upper) want.clear();
        std::vector<std::string> got;
        for (const auto* f : hints::matches(catalog, prefix)) got.push_back(f->name);
        EXPECT_EQ(got, want) << prefix;
    }
    // A fake catalogue with names of 10,000 characters.
    std::vector<book::FunctionInfo> fake(20, {std::string(10000, 'A'), "A(" + std::string(10000, 'x') + ")", "", ""});
    EXPECT_EQ(hints::matches(fake, "a").size(), hints::MAX_MATCHES);
    // Split within its first 4,096 bytes, where the ")" is not.
    const auto parts = hints::signature_parts(fake[0].syntax);
    EXPECT_TRUE(parts.args.empty());
    EXPECT_LE(parts.head.size(), 4096u);
}

// The longest text a cell holds: a prefix, when there is one, ends at the
// caret. Each call parses the whole text, so every place of the last
// thousand characters and a stride over the rest keep this to seconds.
TEST(Hints, PrefixAtEveryCaretOfTheLongestText) {
    constexpr std::size_t UNIT_CHARS = 11;  // "СУ(A1;ЕС+_x"
    std::string text = "=";
    std::size_t chars = 1;
    for (; chars + UNIT_CHARS <= 32767; chars += UNIT_CHARS) text += "СУ(A1;ЕС+_x";
    for (std::size_t caret = 0; caret <= chars + 1; caret += caret + 1000 < chars ? 97 : 1) {
        const auto p = hints::prefix_at(text, caret);
        if (!p) continue;
        ASSERT_LE(p->start, caret);
        ASSERT_FALSE(p->text.empty());
    }
}

TEST(Hints, SignatureParts) {
    struct Case {
        const char* signature;
        const char* head;
        std::vector<std::string> args;
        const char* tail;
    } cases[] = {
        {"СУММ(число1; [число2]; ...)", "СУММ(", {"число1", "[число2]", "..."}, ")"},
        {"ПИ()", "ПИ(", {}, ")"},
        {"ТДАТА(  )", "ТДАТА(", {}, ")"},
        {"ЕСЛИ", "ЕСЛИ", {}, ""},
        {"Х)(", "Х)(", {}, ""},
    };
    for (const auto& c : cases) {
        const auto p = hints::signature_parts(c.signature);
        EXPECT_EQ(p.head, c.head) << c.signature;
        EXPECT_EQ(p.args, c.args) << c.signature;
        EXPECT_EQ(p.tail, c.tail) << c.signature;
    }
    const std::vector<std::string> variadic{"число1", "[число2]", "..."};
    EXPECT_EQ(hints::highlight(variadic, 0), 0u);
    EXPECT_EQ(hints::highlight(variadic, 5), 1u);
    EXPECT_EQ(hints::highlight({"…"}, 3), 0u);
    EXPECT_EQ(hints::highlight({}, 0), std::nullopt);
}

TEST(Hints, ListStaysInsideTheWindow) {
    EXPECT_EQ(hints::left_edge(1100, 300, 1200), 1200 - 304);
    EXPECT_EQ(hints::left_edge(-20, 300, 1200), 4);
    EXPECT_EQ(hints::left_edge(100, 300, 1200), 100);
    EXPECT_EQ(hints::left_edge(100, 300, 200), 4);
}

// The split loses only the spaces around the separators.
TEST(Hints, EverySignatureJoinsBack) {
    const auto& catalog = hints::catalog();
    ASSERT_FALSE(catalog.empty());
    for (const auto& f : catalog) {
        const auto p = hints::signature_parts(f.syntax);
        std::string joined = p.head;
        for (std::size_t i = 0; i < p.args.size(); ++i) joined += (i ? "; " : "") + p.args[i];
        joined += p.tail;
        EXPECT_EQ(joined, f.syntax) << f.name;
        EXPECT_TRUE(p.head.starts_with(f.name)) << f.name;
        EXPECT_EQ(p.tail, ")") << f.name;
    }
}

TEST(Hints, RecentFunctionsStayUniqueAndFew) {
    auto a = frame_app();
    a.recent_functions.clear();
    for (const char* name : {"СУММ", "ЕСЛИ", "СУММ", "МАКС", "МИН", "СРЗНАЧ", "СЧЁТ", "ДАТА", "ПИ", "КОРЕНЬ", "ЛЕВСИМВ",
                             "ПРАВСИМВ", "ЕСЛИ"})
        a.remember_function(name);
    const std::vector<std::string> want = {"ЕСЛИ", "ПРАВСИМВ", "ЛЕВСИМВ", "КОРЕНЬ", "ПИ",
                                           "ДАТА", "СЧЁТ",     "СРЗНАЧ",  "МИН",    "МАКС"};
    EXPECT_EQ(a.recent_functions, want);
}

std::vector<std::string> listed(const Window& w) {
    std::vector<std::string> out;
    for (const auto& n : w.ia.access_nodes())
        if (n.role == tavrinel_ui::ui::Role::ListItem) out.push_back(n.name);
    return out;
}

Window typing(const std::string& text) {
    Window w(frame_app(), 1200, 800);
    w.frame();
    w.type(text);
    w.frame();
    w.frame();
    return w;
}

TEST(HintsFrame, ListKeys) {
    Window w = typing("=СУ");
    const auto names = listed(w);
    ASSERT_GE(names.size(), 2u);
    EXPECT_EQ(names[0].substr(0, 4), "СУ");
    // Up from the first row wraps to the last; Down from there back again.
    w.key(key::Up);
    w.frame();
    EXPECT_EQ(w.app.hint_selected, names.size() - 1);
    w.key(key::Down);
    w.frame();
    EXPECT_EQ(w.app.hint_selected, 0u);
    // Ctrl+Down is not the list's.
    w.key(key::Down, ctrl);
    w.frame();
    EXPECT_EQ(w.app.hint_selected, 0u);
    // Escape hides the list until the prefix changes; the editor stays.
    w.key(key::Escape);
    w.frame();
    w.frame();
    EXPECT_TRUE(listed(w).empty());
    ASSERT_TRUE(w.app.cell_editor);
    w.type("М");
    w.frame();
    w.frame();
    EXPECT_FALSE(listed(w).empty());
    // Tab takes the highlighted name.
    w.key(key::Tab);
    w.frame();
    ASSERT_TRUE(w.app.cell_editor);
    EXPECT_TRUE(w.app.cell_editor->text.ends_with("("));
    EXPECT_EQ(w.app.recent_functions.front() + "(", w.app.cell_editor->text.substr(1));
}

// Accepting a name in the middle of a formula keeps what follows the caret.
TEST(HintsFrame, AcceptMidText) {
    Window w = typing("=СУ");
    ASSERT_TRUE(w.app.cell_editor);
    w.app.cell_editor->text = "=СУ+A1";
    w.app.cell_editor->caret = 3;
    hints::accept(w.app, "СУММ");
    EXPECT_EQ(w.app.cell_editor->text, "=СУММ(+A1");
    EXPECT_EQ(w.app.cell_editor->caret, 6u);
    EXPECT_EQ(w.app.recent_functions.front(), "СУММ");
}

// Ctrl+Shift+A names the arguments of the function at the caret: brackets
// and the trailing "…" dropped, "(" added only after a bare name.
TEST(HintsFrame, ArgumentNames) {
    struct Case {
        const char* text;
        std::size_t caret;
        const char* after;  // nullptr: nothing inserted
    } cases[] = {
        {"=СУММ", 5, "=СУММ(число1;число2)"},
        {"=сумм", 5, "=сумм(число1;число2)"},
        {"=СУММ(", 6, "=СУММ(число1;число2)"},
        {"=ЕСЛИ(СУММ(", 11, "=ЕСЛИ(СУММ(число1;число2)"},
        {"=ЕСЛИ", 5, "=ЕСЛИ(лог_выражение;значение_если_истина;значение_если_ложь)"},
        {"=СУММ+A1", 5, "=СУММ(число1;число2)+A1"},
        {"=ПИ", 3, "=ПИ()"},
        {"=СУММ(1;", 8, nullptr},
        {"=СУММ(A1", 8, nullptr},
        {"=НЕТТАКОЙ", 9, nullptr},
        {"=НЕТТАКОЙ(", 10, nullptr},
        {"=(", 2, nullptr},
        {"=", 1, nullptr},
    };
    for (const Case& c : cases) {
        App a = blank_app();
        a.cell_editor = edit::Editor::typed({0, 0, 0}, c.text);
        a.cell_editor->caret = c.caret;
        EXPECT_EQ(a.insert_arg_names(), c.after != nullptr) << c.text;
        EXPECT_EQ(a.cell_editor->text, c.after ? c.after : c.text) << c.text;
    }
    App none = blank_app();
    EXPECT_FALSE(none.insert_arg_names());
    // The key, while a formula is typed in the cell.
    Window w = typing("=СУММ");
    w.key('A', {.shift = true, .ctrl = true});
    w.frame();
    ASSERT_TRUE(w.app.cell_editor);
    EXPECT_EQ(w.app.cell_editor->text, "=СУММ(число1;число2)");
    EXPECT_FALSE(w.app.notice && w.app.notice->error);
}

TEST(HintsFrame, NoHintsWithoutEquals) {
    Window w = typing("СУ");
    EXPECT_TRUE(listed(w).empty());
}

TEST(HintsFrame, SignatureTooltip) {
    Window w = typing("=СУММ(1;2");
    bool shown = false;
    for (const auto& n : w.ia.access_nodes()) shown = shown || n.name.starts_with("СУММ(");
    EXPECT_TRUE(shown);
    Window unknown = typing("=ЯЯЯЯ(1;2");
    for (const auto& n : unknown.ia.access_nodes()) EXPECT_FALSE(n.name.starts_with("ЯЯЯЯ(")) << n.name;
}

TEST(HintsFrame, LongNestedFormula) {
    std::string text = "=";
    for (int i = 0; i < 200; ++i) text += "СУММ(";
    text += std::string(32767 - text.size() - 200, '1');
    for (int i = 0; i < 200; ++i) text += ")";
    Window w = typing(text);
    w.frame();
    EXPECT_TRUE(w.app.cell_editor);
}

}  // namespace TAVRINEL_FILE_LOCAL
