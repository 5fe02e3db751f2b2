// Tables in the window: the size picked on the insert's grid, the commands of
// the context menu and the ribbon on the caret's table, each read back from
// the saved DOCX by python-docx.
#include <gtest/gtest.h>

#include "../ribbon/ribbon.h"
#include "tavrinel-write/app/document/table_picker.h"
#include "testing/reference.h"

namespace write_test {
namespace TAVRINEL_FILE_LOCAL {

namespace tp = tavrinel_write::app::table_picker;
namespace key = tavrinel_platform::key;

// "tables rows columns bordered" of a DOCX, its first table's, as python-docx reads it.
std::string docx_shape(const std::filesystem::path& path) {
    const std::string code =
        "import docx,sys\n"
        "d=docx.Document(sys.argv[1])\n"
        "W='{http://schemas.openxmlformats.org/wordprocessingml/2006/main}'\n"
        "t=d.tables[0] if d.tables else None\n"
        "c=lambda e:e.tcPr is not None and e.tcPr.find(W+'tcBorders') is not None and "
        "len(e.tcPr.find(W+'tcBorders'))>=4\n"
        "b=t is not None and (t._tbl.tblPr.find(W+'tblBorders') is not None or "
        "all(c(e) for e in t._tbl.iter(W+'tc')))\n"
        "print(len(d.tables), len(t.rows) if t else 0, len(t.columns) if t else 0, 'bordered' if b else 'bare')\n";
    std::string out = run_command("/usr/bin/python3 -c \"" + code + "\" '" + path.string() + "' 2>&1");
    while (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
}

// The same of the document saved as DOCX.
std::string table_shape(App& app, const std::string& name) {
    const auto path = std::filesystem::path(scratch_dir()) / (name + ".docx");
    {
        auto guard = app.docs.at(0).document->lock();
        EXPECT_TRUE(guard.has_value());
        if (!guard) return {};
        const auto saved = (*guard)->save_docx(path);
        EXPECT_TRUE(saved.has_value()) << (saved ? "" : saved.error().text);
    }
    return docx_shape(path);
}

Window with_insert_tab() {
    Window w(1920, 800);
    w.app.new_doc();
    w.app.ribbon_tab = 1;
    w.frame();
    w.frame();
    return w;
}

TEST(WindowTables, TheGridPicksTheSize) {
    Window w = with_insert_tab();
    ASSERT_TRUE(click_named(w, "Таблица"));
    const auto box = w.node("Размер таблицы");
    ASSERT_TRUE(box) << "the picker opens, nothing inserted yet";
    EXPECT_EQ(table_shape(w.app, "picker-open"), "0 0 0 bare");
    // Two rows, four columns: the pointer lights them, the click inserts.
    const auto cell = tp::square(*box, 1, 3);
    w.h.wait(500);
    w.h.click(cell.x + cell.w / 2, cell.y + cell.h / 2);
    w.frame();
    w.frame();
    EXPECT_FALSE(w.has_node("Размер таблицы"));
    EXPECT_FALSE(w.app.edit.last_error);
    EXPECT_EQ(table_shape(w.app, "picked"), "1 2 4 bordered");
}

TEST(WindowTables, TheKeysPickAndEscapeInsertsNothing) {
    struct Case {
        std::vector<std::uint32_t> keys;
        const char* want;
    };
    const Case cases[] = {
        {{key::Right, key::Right, key::Down, key::Enter}, "1 2 3 bordered"},
        // Not past the grid, not below one.
        {{key::Up, key::Left, key::Enter}, "1 1 1 bordered"},
        {{key::Right, key::Escape}, "0 0 0 bare"},
    };
    for (const Case& c : cases) {
        Window w = with_insert_tab();
        ASSERT_TRUE(click_named(w, "Таблица"));
        for (const auto k : c.keys) {
            w.h.key(k);
            w.frame();
        }
        w.frame();
        EXPECT_FALSE(w.has_node("Размер таблицы")) << c.want;
        EXPECT_EQ(table_shape(w.app, "keys"), c.want);
    }
}

TEST(WindowTables, TheContextMenuAndTheRibbonEditTheCaretsTable) {
    struct Case {
        const char* command;
        bool from_ribbon;
        const char* want;
    };
    const Case cases[] = {
        {"Вставить строку выше", false, "1 3 2 bordered"},
        {"Вставить строку ниже", false, "1 3 2 bordered"},
        {"Вставить столбец слева", false, "1 2 3 bordered"},
        {"Вставить столбец справа", false, "1 2 3 bordered"},
        {"Удалить строку", false, "1 1 2 bordered"},
        {"Удалить столбец", false, "1 2 1 bordered"},
        {"Удалить таблицу", false, "0 0 0 bare"},
        {"Удалить таблицу", true, "0 0 0 bare"},
        // One cell: nothing to merge, said to the user.
        {"Объединить ячейки", true, "1 2 2 bordered"},
    };
    for (const Case& c : cases) {
        Window w = with_insert_tab();
        w.app.apply([](kernel::KernelDoc& d) { return d.insert_table(2, 2); }, w.app.now);
        w.frame();
        w.frame();
        if (!c.from_ribbon) {
            w.app.open_doc_menu(600, 400);
            w.frame();
        }
        ASSERT_TRUE(click_named(w, c.command)) << c.command;
        EXPECT_EQ(table_shape(w.app, "edited"), c.want) << c.command;
        EXPECT_EQ(w.app.edit.last_error.has_value(), std::string_view(c.command) == "Объединить ячейки") << c.command;
    }
}

// What opening an ODT says when the reader took all of it.
constexpr std::string_view ODT_COPY =
    "ODT открыт как редактируемая копия. Сохраняйте в отдельный KZX/DOCX; для ODT используйте экспорт.";

// Each edit saved as DOCX and as ODT, all the files read by LibreOffice in
// one run ("tables rows columns spans bordered left-padding" of its flat ODT
// copies: a cell of no margin keeps the 108 twips it is drawn with), and
// each ODT opened again by our reader: no note, the same table.
TEST(WindowTables, EachEditReadsBackInTheOfficeAndInOurReader) {
    TAVRINEL_REQUIRE_REFERENCE(std::system("command -v soffice >/dev/null 2>&1") == 0, "soffice");
    struct Case {
        const char* name;
        const char* command;  // none: the new table as inserted
        const char* office;   // LibreOffice's read of both files
        const char* ours;     // python-docx's of our reader's ODT, saved as DOCX
    };
    const Case cases[] = {
        {"new", nullptr, "1 2 2 - bordered 5.4", "1 2 2 bordered"},
        {"row-above", "Вставить строку выше", "1 3 2 - bordered 5.4", "1 3 2 bordered"},
        {"row-below", "Вставить строку ниже", "1 3 2 - bordered 5.4", "1 3 2 bordered"},
        {"column-left", "Вставить столбец слева", "1 2 3 - bordered 5.4", "1 2 3 bordered"},
        {"column-right", "Вставить столбец справа", "1 2 3 - bordered 5.4", "1 2 3 bordered"},
        {"delete-row", "Удалить строку", "1 1 2 - bordered 5.4", "1 1 2 bordered"},
        {"delete-column", "Удалить столбец", "1 2 1 - bordered 5.4", "1 2 1 bordered"},
        {"delete-table", "Удалить таблицу", "0 0 0 - bare -", "0 0 0 bare"},
        {"merge", "Объединить ячейки", "1 2 2 2 bordered 5.4", "1 2 2 bordered"},
    };
    const auto dir = std::filesystem::path(scratch_dir()) / "office-tables";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    std::string files;
    for (const Case& c : cases) {
        Window w = with_insert_tab();
        w.app.apply([](kernel::KernelDoc& d) { return d.insert_table(2, 2); }, w.app.now);
        w.frame();
        if (std::string_view(c.name) == "merge") {
            // From the first cell into the second.
            w.h.key(key::Right, {.shift = true});
            w.frame();
        }
        if (c.command) {
            w.app.open_doc_menu(600, 400);
            w.frame();
            ASSERT_TRUE(click_named(w, c.command)) << c.command;
            EXPECT_FALSE(w.app.edit.last_error) << c.name << ": " << *w.app.edit.last_error;
        }
        auto guard = w.app.docs.at(0).document->lock();
        ASSERT_TRUE(guard.has_value());
        const std::string stem = std::string(c.name);
        ASSERT_TRUE((*guard)->save_docx(dir / (stem + "-docx.docx"))) << c.name;
        ASSERT_TRUE((*guard)->export_odt(dir / (stem + "-odt.odt"))) << c.name;
        files += " '" + stem + "-docx.docx' '" + stem + "-odt.odt'";
    }
    const std::string convert = "cd '" + dir.string() + "' && timeout 240 soffice -env:UserInstallation=file://" +
                                dir.string() + "/profile --headless --convert-to fodt" + files + " >/dev/null 2>&1";
    ASSERT_EQ(std::system(convert.c_str()), 0);
    const std::string read = run_command(
        "/usr/bin/python3 '" TAVRINEL_WRITE_TESTS_DIR "/app/document/office_tables.py' '" + dir.string() + "' 2>&1");
    for (const Case& c : cases) {
        for (const char* kind : {"docx", "odt"}) {
            const std::string line = std::string(c.name) + "-" + kind + ": " + c.office + "\n";
            EXPECT_NE(read.find(line), std::string::npos) << line << "LibreOffice read:\n" << read;
        }
        auto opened = kernel::KernelDoc::open_checked(dir / (std::string(c.name) + "-odt.odt"), std::nullopt);
        auto* doc = std::get_if<kernel::Opened>(&opened);
        ASSERT_NE(doc, nullptr) << c.name;
        EXPECT_EQ(doc->doc.import_warnings(), ODT_COPY) << c.name;
        const auto again = dir / (std::string(c.name) + "-again.docx");
        ASSERT_TRUE(doc->doc.save_docx(again)) << c.name;
        EXPECT_EQ(docx_shape(again), c.ours) << c.name;
    }
}

TEST(WindowTables, OutsideATableTheMenuHasNoTableCommands) {
    Window w = with_insert_tab();
    for (const char* name : {"Строки и столбцы", "Объединить ячейки", "Удалить таблицу"}) {
        EXPECT_TRUE(w.has_node(name)) << name;
        EXPECT_TRUE(node_disabled(w, name)) << name;
    }
    w.app.open_doc_menu(600, 400);
    w.frame();
    EXPECT_TRUE(w.has_node("Абзац…"));
    EXPECT_FALSE(w.has_node("Вставить строку ниже"));
}

}  // namespace TAVRINEL_FILE_LOCAL
}  // namespace write_test
