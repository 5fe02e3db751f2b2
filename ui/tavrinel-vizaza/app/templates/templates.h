#pragma once
// New workbooks from the built-in templates and from verified template
// files. A built-in template is a catalogue entry and a generator that types
// a small worked example into the empty workbook `apply` has just made.
#include <array>
#include <atomic>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "tavrinel-vizaza/app/app.h"
#include "tavrinel-vizaza/model/template_catalogue.h"

namespace tavrinel_vizaza::app {
struct App;
}

namespace tavrinel_vizaza::app::templates {

using tavrinel_vizaza::templates::CATALOGUE;
using Done = std::expected<void, std::string>;
using Digest = std::array<std::uint8_t, 32>;

inline constexpr std::string_view UNKNOWN_ID_HEAD = "нет шаблона «";
inline constexpr std::string_view UNKNOWN_ID_TAIL = "» / no such template";
inline constexpr std::string_view FILE_TYPE_TEXT =
    "Из этого файла книгу не создать: нужен шаблон .xltx/.xltm или книга .xlsx/.xlsm";
inline constexpr std::string_view NOT_READ_TEXT = "Шаблон не прочитан: ";
inline constexpr std::string_view DIGEST_TEXT = "Шаблон изменился после выбора в Vav — выберите его снова";
inline constexpr std::string_view NO_COPY_TEXT = "Временная копия шаблона не создана";
inline constexpr std::string_view NOT_WRITTEN_TEXT = "Временная копия шаблона не записана: ";
inline constexpr std::string_view NOT_REGULAR_TEXT = "не обычный файл / not a regular file";
inline constexpr std::string_view TOO_LARGE_TEXT = "файл больше 512 МиБ / file larger than 512 MiB";
inline constexpr std::string_view COPY_PREFIX = "quobrix-sheets-template-";
inline constexpr std::string_view DEFAULT_STEM = "Книга";

// Names tried for the private copy before giving up: a clash means a stale
// copy of an earlier process with our id, and a few of those are plenty.
inline constexpr int COPY_NAMES = 32;
// The workbook open hands the whole file to its parse worker, which takes
// requests of at most this size; a larger file could never open anyway, and
// reading it whole first would only exhaust memory.
inline constexpr std::uint64_t MAX_TEMPLATE_BYTES = 512ull << 20;

// The counter of copy names, process-wide: one value per attempt.
extern std::atomic<std::uint64_t> NEXT;

// A catalogue id or a template request; replaces the window's workbook.
Done apply(App& app, std::string_view text);
// The top-left corner of a built-in template's first sheet, made in a
// window of its own: what its gallery card shows. None when it cannot be made.
std::optional<App::TemplatePage> first_page(std::string_view id);
// The corner's size: what a card of 176 × 88 px can show.
inline constexpr std::uint32_t PAGE_ROWS = 8, PAGE_COLS = 5;
// A column without a width of its own, in characters, as a new sheet has it.
inline constexpr double DEFAULT_WIDTH = 8.43;
// A verified private copy of the file opened as a new, untitled workbook.
Done apply_file(App& app, std::string_view path, const Digest& digest);
// The copy's name for this process id and counter value.
std::string copy_name(std::uint64_t pid, std::uint64_t counter, std::string_view extension);
// The accepted extension of the path's file name, lower-cased; none when the
// file type is refused.
std::optional<std::string> template_extension(std::string_view path);

// The number format on every cell of the rectangle, row by row; nothing when
// it is empty.
Done fmt(App& app, std::uint32_t first_row, std::uint32_t first_col, std::uint32_t last_row, std::uint32_t last_col,
         std::string_view code);
// Bold, filled, centred, a thin grey line below.
Done header(App& app, std::uint32_t row, std::uint32_t first_col, std::uint32_t last_col, std::uint32_t fill);
// Bold with a thin black line above.
Done total(App& app, std::uint32_t row, std::uint32_t first_col, std::uint32_t last_col);

// The generators, each on the current sheet of a new workbook.
Done budget(App& app);
Done expenses(App& app);
Done todo(App& app);
Done loan(App& app);
Done payments(App& app);
Done sales(App& app);
Done invoice(App& app);
Done reconciliation(App& app);
Done salary(App& app);
Done timesheet(App& app);
Done stock(App& app);
Done schedule(App& app);
Done tpl_cashbook(App& app);
Done tpl_vat(App& app);
Done tpl_depreciation(App& app);
Done tpl_breakeven(App& app);
Done tpl_trips(App& app);
Done tpl_savings(App& app);
Done tpl_subscriptions(App& app);
Done tpl_project_budget(App& app);
Done tpl_sales_plan(App& app);
Done tpl_kpi(App& app);
Done tpl_events(App& app);
Done tpl_hours_log(App& app);
Done tpl_vacations(App& app);
Done tpl_purchases(App& app);
Done tpl_suppliers(App& app);
Done tpl_contracts(App& app);
Done tpl_requests(App& app);
Done tpl_assets(App& app);

using Generator = Done (*)(App&);
// The generator of the catalogue entry at the same place.
extern const std::array<Generator, tavrinel_vizaza::templates::TEMPLATE_COUNT> GENERATORS;

}  // namespace tavrinel_vizaza::app::templates
