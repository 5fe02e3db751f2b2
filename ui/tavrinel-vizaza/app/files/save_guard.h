#pragma once
// What a save to a chosen path would lose, asked before it is written: the
// flavour a path names, a free name for a copy, and the pending question
// with its ways to proceed.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavrinel_vizaza::app::save_guard {

// The four kinds of the XLSX family, by extension.
inline constexpr std::uint8_t XLSX = 0, XLSM = 1, XLTX = 2, XLTM = 3;
// The save code's bit that leaves the macro project out.
inline constexpr std::uint32_t WITHOUT_MACROS = 0x100;
// Copies numbered up to this; past it the guard still never names a file
// that exists (`copy_path`).
inline constexpr std::uint32_t MAX_COPY_NUMBER = 999;

inline constexpr std::string_view MACROS_KIND = "macros";
inline constexpr std::string_view NO_OPTION_TEXT = "нет варианта / no option";
inline constexpr std::string_view ACKNOWLEDGE_TEXT = "Отметьте «Я понимаю, что макросы будут удалены»";
inline constexpr std::string_view ACKNOWLEDGE_BOX = "Я понимаю, что макросы будут удалены";
inline constexpr std::string_view INTRO_TEXT =
    "Quobrix Vizaza 0.9 сохраняет книги в XLSX. Вот что не сохранится в этом формате:";

// The extension after the last dot that is not the name's first character,
// compared in ASCII lower case; none for any other name.
std::optional<std::uint8_t> flavor_of(const std::filesystem::path& path);

// A free ".xlsx" name beside `path` for a copy: the stem alone unless
// `skip_plain`, then "(копия)", "(копия 2)" … "(копия 999)"; past those a
// name with a number still higher, so a copy never replaces a file.
std::filesystem::path copy_path(const std::filesystem::path& path, bool skip_plain);

// "1 модуль VBA", "3 модуля VBA", "11 модулей VBA".
std::string vba_phrase(std::uint64_t modules);

// What the user chooses: 0 a copy as XLSX, 1 the target in its own format,
// 2 the target without macros, 3 the target as plain XLSX.
struct SaveOption {
    std::string label;
    std::string detail;
    std::string outcome;
    std::uint32_t action = 0;
    std::uint8_t flavour = 0;
    std::string path;
    bool needs_acknowledgement = false;
};

struct SaveGuard {
    std::string title;
    std::string intro;
    std::vector<SaveOption> options;
    std::size_t selected = 0;
    bool acknowledged = false;
    bool close_after_save = false;
};

// What a save request came to.
struct SaveResult {
    enum Kind : std::uint8_t { Saved, Failed, Asked };
    Kind kind = Saved;
    std::string text;  // the written path or the message
};

// One notice of the workbook as the guard weighs it.
struct GuardNotice {
    std::string kind;
    std::string text;
    bool kept = false;
};

// The question for saving to `path`, or none when nothing is at stake.
std::optional<SaveGuard> plan(const std::filesystem::path& path, const std::vector<GuardNotice>& notices,
                              std::uint64_t macro_count, bool losses_accepted, bool close_after_save);

// The notice list's rows: 12 px text wrapped to the width less 24 in at
// most three lines, each row max(1, lines) × 19 px and 4 px of gap.
inline constexpr float NOTICE_LINE = 19;
inline constexpr float NOTICE_GAP = 4;
inline constexpr unsigned NOTICE_MAX_LINES = 3;

}  // namespace tavrinel_vizaza::app::save_guard

namespace tavrinel_ui::widgets {
struct Ui;
}
namespace tavrinel_ui::text {
class Fonts;
}

namespace tavrinel_vizaza::app::save_guard {

// The height `notice_lines` needs for every notice at this width.
float notice_height(const std::vector<GuardNotice>& notices, const tavrinel_ui::text::Fonts& fonts, float width);
// Draws the notices top down, a check for what is kept (a "macros" notice
// too when `macros_kept`), a cross for what is lost; a row that would reach
// below `height` ends the list with "…и ещё {}". Each drawn row is a passive
// accessibility element. Gives the count of notices not drawn.
std::size_t notice_lines(tavrinel_ui::widgets::Ui& ui, const std::vector<GuardNotice>& notices, float x, float y,
                         float width, float height, bool macros_kept);

}  // namespace tavrinel_vizaza::app::save_guard
