// The tabs a window starts with, by its command line.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "support.h"
#include "tavrinel-write/bridge/bridge.h"
#include "tavrinel-write/main/start.h"
#include "tavrinel-write/model/args.h"
#include "testing/temp_dir.h"

namespace TAVRINEL_FILE_LOCAL {

using tavrinel_write::app::App;

const std::string data = std::string(TAVRINEL_WRITE_TESTS_DIR) + "/data/kernel/";
const std::string files = std::string(TAVRINEL_WRITE_TESTS_DIR) + "/data/files/";

struct Start {
    std::vector<std::string> args;
    std::vector<std::string> titles;
    std::size_t active;
    std::string err;
};

// Test names show the command line, not the record's bytes.
void PrintTo(const Start& s, std::ostream* os) {
    *os << testing::PrintToString(s.args);
}

class OpenInitial : public testing::TestWithParam<Start> {};

TEST_P(OpenInitial, MakesItsTabs) {
    ui_test::use_build_fonts();
    const auto opts = tavrinel_write::parse_args(GetParam().args);
    ASSERT_TRUE(opts.has_value()) << opts.error();
    App app(tavrinel_write::kernel::version());
    testing::internal::CaptureStderr();
    tavrinel_write::open_initial(app, *opts);
    const std::string err = testing::internal::GetCapturedStderr();
    std::vector<std::string> titles;
    for (const auto& d : app.docs) titles.push_back(d.title);
    EXPECT_EQ(titles, GetParam().titles);
    if (GetParam().titles.empty())
        EXPECT_FALSE(app.active);
    else
        EXPECT_EQ(app.active, GetParam().active);
    if (GetParam().err.empty())
        EXPECT_EQ(err, "");
    else
        EXPECT_TRUE(err.starts_with(GetParam().err)) << err;
}

INSTANTIATE_TEST_SUITE_P(
    Table, OpenInitial,
    testing::Values(
        // One empty document to start with; files open alone.
        Start{{}, {"Документ 1"}, 0, ""}, Start{{"--window"}, {"Документ 1"}, 0, ""},
        // A template makes the only tab; the paths are left alone.
        Start{{"--template", "business-letter", data + "office.docx"}, {"Деловое письмо"}, 0, ""},
        Start{{"--template", "meeting-notes"}, {"Протокол встречи"}, 0, ""},
        Start{{"--template", "technical-spec-a4"}, {"Техническое задание"}, 0, ""},
        Start{{"--template", "quobrix-template-v9:x"}, {}, 0, "шаблон / template: Неизвестная версия запроса шаблона"},
        Start{{"--window", data + "office.docx", data + "formats.docx"}, {"office.docx", "formats.docx"}, 1, ""},
        Start{{data + "office.docx"}, {"office.docx"}, 0, ""},
        // "--wait" takes its value; the path after it still opens.
        Start{{"--wait", "x", data + "formats.docx"}, {"formats.docx"}, 0, ""},
        Start{{data + "missing.docx", data + "office.docx"}, {"office.docx"}, 0, data + "missing.docx: "},
        // Only a missing file: the window still has a document.
        Start{{data + "missing.docx"}, {"Документ 1"}, 0, data + "missing.docx: "},
        Start{{"--window", data + "missing.docx"}, {"Документ 1"}, 0, data + "missing.docx: "},
        // The same document twice in one window is one tab.
        Start{{"--window", data + "office.docx", data + "office.docx"}, {"office.docx"}, 0, ""},
        // Opened as the App opens any file: an ODT is an import copy with its name.
        Start{{"--window", files + "notes.odt"}, {"notes.odt"}, 0, ""}));

// Started from the start centre nobody reads the error output: a template
// that cannot be made is said in the window too.
TEST(OpenInitial, ATemplateThatCannotBeMadeIsSaidInTheWindow) {
    ui_test::use_build_fonts();
    tavrinel_testing::TempDir dir("write-start");
    const auto damaged = dir / "Испорченный.docx";
    std::ofstream(damaged) << "not a package";
    for (const std::string& text : {damaged.string(), std::string("quobrix-template-v9:x")}) {
        SCOPED_TRACE(text);
        const std::vector<std::string> args{"--template", text};
        const auto opts = tavrinel_write::parse_args(args);
        ASSERT_TRUE(opts.has_value()) << opts.error();
        App app(tavrinel_write::kernel::version());
        testing::internal::CaptureStderr();
        tavrinel_write::open_initial(app, *opts);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_TRUE(app.docs.empty());
        ASSERT_EQ(app.notices.size(), 1u);
        EXPECT_FALSE(app.notices[0].empty());
        EXPECT_NE(err.find(app.notices[0]), std::string::npos) << "the same text as the error output";
    }
}

// An encrypted document named on the command line asks for its password.
TEST(OpenInitial, AnEncryptedPathShowsThePasswordPrompt) {
    ui_test::use_build_fonts();
    const auto dir = std::filesystem::path(TAVRINEL_WRITE_BUILD_DIR) / "start-scratch";
    std::filesystem::create_directories(dir);
    const auto locked = dir / "locked.docx";
    {
        App maker(tavrinel_write::kernel::version());
        maker.new_doc();
        maker.docs[0].password = "ключ";
        maker.save_to(0, locked, 1);
        ASSERT_FALSE(maker.edit.last_error) << *maker.edit.last_error;
    }
    const std::vector<std::string> args{"--window", locked.string()};
    const auto opts = tavrinel_write::parse_args(args);
    ASSERT_TRUE(opts.has_value());
    App app(tavrinel_write::kernel::version());
    testing::internal::CaptureStderr();
    tavrinel_write::open_initial(app, *opts);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_TRUE(app.password_prompt);
    // The window is not left empty behind the prompt.
    ASSERT_EQ(app.docs.size(), 1u);
    EXPECT_FALSE(app.docs[0].path);
}

}  // namespace TAVRINEL_FILE_LOCAL
