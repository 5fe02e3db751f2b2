/*
 * Gathers facts about the workbook and turns them into label and value rows for the information
 * page. `App::open_file_info` walks the sheets once and stores the counts, then switches the file
 * view to that page. `App::file_info_rows` joins the stored counts with the path, disk data,
 * unsaved state and autosave interval as they are at each call, and returns no rows while no
 * counts are stored.
 */
#include "tavrinel-vizaza/app/files/file_info.h"

#include <sys/stat.h>

#include "tavrinel-vizaza/app/app.h"
#include "tavrinel-vizaza/app/files/files.h"
#include "tavrinel-vizaza/app/files/recover.h"
#include "tavrinel-vizaza/bridge/edits.h"
#include "tavrinel-vizaza/model/localtime.h"

namespace tavrinel_vizaza::app {

namespace file_info {

// Kilobytes are cut, not rounded: 2047 bytes give "1 КБ" and 1048575 give "1023 КБ".
std::string size_text(std::uint64_t bytes) {
    if (bytes < 1024) return std::to_string(bytes) + " Б";
    if (bytes < 1'048'576) return std::to_string(bytes / 1024) + " КБ";
    // One decimal, rounded half up; 128-bit so no size overflows.
    const auto tenths = static_cast<std::uint64_t>((static_cast<unsigned __int128>(bytes) * 10 + 524'288) / 1'048'576);
    // For 1572864 bytes the sum is 15728640 + 524288 = 16252928, which divides to 15 tenths and
    // prints "1,5 МБ".
    return std::to_string(tenths / 10) + "," + std::to_string(tenths % 10) + " МБ";
}

std::string autosave_text(std::optional<std::uint64_t> interval_ms) {
    if (!interval_ms)
        return "копия через " + std::to_string(recover::DEFAULT_INTERVAL_MS / 1000) + " с после правки, в фоне";
    if (*interval_ms == 0) return "выключено (Vav → Параметры → Сохранение)";
    // Rounded up, so 1 ms shows as 1 s and 1500 ms as 2 s; a short interval does not read as zero,
    // which stands for switched off.
    return "копия через " + std::to_string((*interval_ms + 999) / 1000) + " с после правки";
}

}  // namespace file_info

void App::open_file_info() {
    // The open edit is committed first, so the counts are taken after it.
    commit_edit(0, 0);
    file_info::FileInfoState state;
    state.sheets = book.sheet_count();
    for (std::uint32_t s = 0; s < state.sheets; ++s) {
        const SheetCounts counts = sheet_counts(s);
        state.cells += counts.data_cells;
        state.formulas += counts.formulas;
        state.tables += counts.tables;
        state.notes += counts.notes;
        if (book::sheet_hidden(book, s)) ++state.hidden;
    }
    file_info_panel = state;
    // Only the file view's information page shows the counts.
    file_view = file_view_info = true;
    file_view_print = file_view_create = false;
}

std::vector<file_info::Row> App::file_info_rows() const {
    std::vector<file_info::Row> rows;
    if (!file_info_panel) return rows;
    const file_info::FileInfoState& s = *file_info_panel;
    rows.emplace_back("Файл", saved_path ? files::shown(*saved_path) : "книга ещё не сохранена");
    if (saved_path) {
        struct stat st {};
        // The disk is asked on each call, so a file removed while the page is open turns into the
        // "not found" row and the date row drops out.
        if (::stat(saved_path->c_str(), &st) != 0) {
            rows.emplace_back("Размер", "файл не найден на диске");
        } else {
            rows.emplace_back("Размер", file_info::size_text(static_cast<std::uint64_t>(st.st_size)));
            const auto [date, time] = localtime::local_text_seconds(st.st_mtim.tv_sec);
            rows.emplace_back("Изменён", date + " " + time);
        }
    }
    if (dirty) rows.emplace_back("Изменения", "есть несохранённые изменения");
    rows.emplace_back("Листы", s.hidden == 0
                                   ? std::to_string(s.sheets)
                                   : std::to_string(s.sheets) + " (скрытых — " + std::to_string(s.hidden) + ")");
    rows.emplace_back("Ячейки с данными", std::to_string(s.cells));
    rows.emplace_back("Формулы", std::to_string(s.formulas));
    rows.emplace_back("Таблицы", std::to_string(s.tables));
    rows.emplace_back("Примечания", std::to_string(s.notes));
    rows.emplace_back("Автовосстановление", file_info::autosave_text(recovery.interval));
    return rows;
}

}  // namespace tavrinel_vizaza::app
