/*
 * Puts the App into the middle of a long operation chosen by name, building the input that
 * operation needs. The CSV scene goes through a temporary file, the others put their texts and
 * formulas into the App directly. An empty optional means the scene was set up, a text is the
 * reason it was not.
 */
#include "tavrinel-vizaza/main/bulk_scene.h"

#include "tavrinel-core/temp_folder.h"
#include "tavrinel-vizaza/main/open_initial.h"

namespace tavrinel_vizaza {

namespace {

constexpr std::uint32_t SCENE_LINES = 10'000;
constexpr std::uint32_t HISTORY_LINES = 100'000;

std::string numbered(char separator) {
    std::string out;
    // The longest line has 5 digits, the separator, 19 bytes of formula and a line feed, 26 bytes
    // in all, so 28 a line saves regrowing the string.
    out.reserve(SCENE_LINES * 28);
    for (std::uint32_t i = 1; i <= SCENE_LINES; ++i) {
        if (i > 1) out += '\n';
        out += std::to_string(i);
        out += separator;
        out += "=SUM($A$1:$A$10000)";
    }
    return out;
}

}  // namespace

std::string bulk_paste_text() {
    return numbered('\t');
}

std::string csv_scene_text() {
    return numbered(';');
}

std::optional<std::string> write_csv_scene(std::string& path) {
    namespace tf = tavrinel_core::temp_folder;
    auto folder = tf::private_folder();
    if (!folder) return folder.error().text;
    auto written = tf::write_unique(*folder, CSV_SCENE_PREFIX, CSV_SCENE_SUFFIX, csv_scene_text());
    if (!written) return written.error().text;
    // Set on success alone; after an error the caller's path is unchanged.
    path = std::move(*written);
    return std::nullopt;
}

std::optional<std::string> start_bulk_scene(app::App& app, std::string_view name) {
    if (name == "bulk-fill") {
        if (auto failed = app.input_cell(0, 0, "=SUM($B$1:$B$10000)+1")) return failed;
        // Spreads A1 down to A10000. The formula sums column B, so the filled column does not
        // refer to itself.
        return app.fill_drop_interactive({0, 0, 0, 0}, {0, 0, 9999, 0}, 2, 0);
    }
    if (name == "csv-import") {
        std::string path;
        if (auto failed = write_csv_scene(path)) return failed;
        return app.start_import_csv(path);
    }
    if (name == "bulk-history") {
        std::string text;
        for (std::uint32_t i = 1; i <= HISTORY_LINES; ++i) {
            if (i > 1) text += '\n';
            text += std::to_string(i);
        }
        // Pasted here, whatever its size: the scene's job is the undo.
        if (auto failed = app.paste_text(text)) return failed;
        const std::uint32_t sheet = 0;
        // The rename comes after the paste, which makes two actions before history_interactive is
        // called with 2.
        if (auto failed = app.sheet_op([&]() -> book::Result<std::uint32_t> {
                if (auto r = app.book.rename_sheet(sheet, HISTORY_SHEET_NAME); !r) return std::unexpected(r.error());
                return sheet;
            }))
            return failed;
        auto started = app.history_interactive(false, 2);
        if (!started) return started.error();
        return std::nullopt;
    }
    if (name == "history-budget") {
        // Checked before the limits change, so a refusal leaves them as they were.
        if (app.bulk_job) return std::string(app::JOB_RUNNING_TEXT);
        // Eight separate inputs into A1:A8 follow a limit of 3, so there are more actions than the
        // history is set to keep.
        if (auto r = app.set_history_limits(app::HISTORY_BYTES, 3); !r) return r.error();
        app.enforce_history_limits();
        for (std::uint32_t i = 1; i <= 8; ++i)
            if (auto failed = app.input_cell(i - 1, 0, "Действие " + std::to_string(i))) return failed;
        return std::nullopt;
    }
    return app.start_bulk_paste(bulk_paste_text());
}

}  // namespace tavrinel_vizaza
