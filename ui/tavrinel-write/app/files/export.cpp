/*
 * Takes an export from the click to the written copy over several frames. request_export records
 * the tab's serial, revision and protection; export_panel_pass has the user confirm where
 * something is lost; pick_export opens the save dialog; export_chosen checks the record against
 * the tab again and writes. pending_export, file_dialog and file_purpose are set together when the
 * dialog opens and cleared together after a successful write. backstage_export draws the page with
 * the export buttons and shows what export_result holds.
 */
#include "tavrinel-write/app/files/export.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "tavrinel-base/ascii.h"
#include "tavrinel-ui/dialogs/filedialog.h"
#include "tavrinel-write/app/app.h"

namespace tavrinel_write::app {

namespace exporting {

// The kind must be a valid index into KINDS; request_export turns others away before it gets here.
std::string panel_title(std::uint8_t kind, std::string_view tab_title) {
    return "Экспорт " + std::string(KINDS[kind].label) + ": " + std::string(tab_title);
}

// "a\r\n\nb" gives "a", "" and "b", while "a\n" gives just "a", because the loop ends once the
// text is used up.
std::vector<std::string> split_lines(std::string_view text) {
    std::vector<std::string> out;
    while (!text.empty()) {
        const std::size_t feed = text.find('\n');
        std::string_view line = text.substr(0, feed);
        // A carriage return at the very end of the text, with no line feed after it, stays in the
        // line.
        if (feed != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);
        out.emplace_back(line);
        if (feed == std::string_view::npos) break;
        text.remove_prefix(feed + 1);
    }
    return out;
}

// The entries go from general to specific, with the kernel's warnings last. PDF takes no warnings,
// so a protected PDF gets two entries: the copy notice and the loss of the password.
std::vector<std::string> panel_lines(std::uint8_t kind, bool is_protected, std::string_view warnings) {
    std::vector<std::string> lines{std::string(COPY_LINE)};
    if (is_protected) lines.emplace_back(NO_PASSWORD_LINE);
    if (kind == 1) lines.emplace_back(ODT_LINE);
    if (kind == 2) lines.emplace_back(OTT_LINE);
    if (kind != 0)
        for (auto& line : split_lines(warnings)) lines.push_back(std::move(line));
    return lines;
}

std::string suggested_name(const std::filesystem::path& source) {
    const std::string name = source.filename().native();
    if (name.empty()) return {};
    const std::size_t dot = name.rfind('.');
    // Only the last dot counts: "a.tar.gz" gives "a.tar", and ".profile" stays whole because its
    // dot is at 0.
    const bool whole = name == ".." || dot == std::string::npos || dot == 0;
    return tavrinel_ui::filedialog::lossy_utf8(whole ? name : name.substr(0, dot));
}

// Tries the tab's own folder, then the documents folder under HOME, then the current directory.
// The result is nullopt only when the current directory cannot be read.
std::optional<std::filesystem::path> start_folder(const std::optional<std::filesystem::path>& tab_path) {
    if (tab_path && tab_path->has_parent_path()) return tab_path->parent_path();
    // A bare file name such as "a.docx" has no parent; the empty path stands for the directory it
    // is relative to and keeps the search from going on to HOME.
    if (tab_path && tab_path->has_filename()) return std::filesystem::path();
    if (const char* home = std::getenv("HOME")) {
        std::error_code ec;
        const std::filesystem::path documents = std::filesystem::path(home) / DOCUMENTS_FOLDER;
        // The overload with an error code makes an absent or unreadable folder a plain false
        // instead of an exception.
        if (std::filesystem::is_directory(documents, ec)) return documents;
    }
    std::error_code ec;
    std::filesystem::path here = std::filesystem::current_path(ec);
    if (ec) return std::nullopt;
    return here;
}

// Uses the same dot rule as suggested_name: "a.PDF" fits kind 0, while ".pdf" has no extension and
// "a.pdf.txt" is judged by "txt".
bool extension_fits(const std::filesystem::path& path, std::uint8_t kind) {
    const std::string name = path.filename().native();
    const std::size_t dot = name.rfind('.');
    if (name == ".." || dot == std::string::npos || dot == 0) return false;
    return tavrinel_base::ascii::equal_fold(std::string_view(name).substr(dot + 1), KINDS[kind].extension);
}

// Joins a table row into one text for its passive element, as backstage_export draws the row in
// separate pieces.
std::string row_text(const FormatRow& row) {
    return std::string(row.format) + ": открыть " + (row.opens ? "да" : "нет") + ", записать " +
           std::string(row.writes) + ", пароль " + (row.password ? "да" : "нет") + ". " + std::string(row.description);
}

}  // namespace exporting

// Starts over whatever was going on: an open file dialog, whatever its purpose, an earlier
// request, the panel and the last result are all dropped, even if no tab is active. An unknown
// kind leaves everything as it was.
void App::request_export(std::uint8_t kind) {
    if (kind >= exporting::KINDS.size()) return;
    file_dialog.reset();
    file_purpose.reset();
    pending_export.reset();
    export_confirm.reset();
    export_result.reset();
    backstage_page = 4;
    if (!active) return;
    Doc& d = docs[*active];
    std::uint64_t revision = 0;
    std::string warnings;
    {
        // The revision and the warnings are read under one lock, so they describe the same state.
        // The block ends the lock before the panel or dialog is set up.
        auto guard = d.document->lock();
        if (!guard) {
            export_result = std::unexpected(guard.error().text);
            return;
        }
        revision = (*guard)->revision();
        if (kind != 0) warnings = (*guard)->odt_warnings();
    }
    const exporting::Request request{d.serial, revision, kind, d.password.has_value()};
    // Only a PDF of a document without a password goes straight to the dialog. A protected one
    // needs the panel to say that the copy will have none.
    if (kind == 0 && !request.is_protected) {
        pick_export(request);
        return;
    }
    export_confirm = exporting::ExportConfirm{exporting::panel_title(kind, d.title),
                                              exporting::panel_lines(kind, request.is_protected, warnings), request, 0};
}

// Opens the save dialog for a request. If the tab has closed since, nothing opens. The revision is
// not compared here; export_chosen does that just before writing.
void App::pick_export(const exporting::Request& request) {
    const auto at = index_of(request.tab);
    if (!at) return;
    const Doc& d = docs[*at];
    // A tab without a path has its title treated as a file name, so the stem rule of
    // suggested_name applies to it too.
    const std::filesystem::path source = d.path ? *d.path : std::filesystem::path(d.title);
    const exporting::Kind& kind = exporting::KINDS[request.kind];
    namespace fd = tavrinel_ui::filedialog;
    fd::Options options = fd::Options::save_as("Экспорт копии в " + std::string(kind.label), "W",
                                               fd::Filter::make(std::string(kind.label), {std::string(kind.extension)}),
                                               exporting::suggested_name(source));
    file_dialog.emplace(std::move(options), exporting::start_folder(d.path), std::vector<std::filesystem::path>{});
    file_purpose = FilePurpose{FilePurpose::Kind::Export, request.tab};
    pending_export = request;
}

// Handles the path picked in the dialog. After a failure the dialog and the request stay, so
// another path can be tried. The request is not refreshed, though: once the document has changed,
// the export has to be started again.
void App::export_chosen(const std::filesystem::path& path) {
    if (!pending_export || !file_dialog) return;
    const exporting::Request request = *pending_export;
    const auto at = index_of(request.tab);
    if (!at) {
        file_dialog->message = std::string(exporting::TAB_CLOSED_TEXT);
        return;
    }
    if (!exporting::extension_fits(path, request.kind)) {
        file_dialog->message = std::string(exporting::WRONG_EXTENSION_TEXT);
        return;
    }
    Doc& d = docs[*at];
    std::optional<std::string> failure;
    {
        // The revision is compared and the copy written under the same lock, so the state that was
        // checked is the state that gets written.
        auto guard = d.document->lock();
        if (!guard) {
            failure = guard.error().text;
        } else if ((*guard)->revision() != request.revision || d.password.has_value() != request.is_protected) {
            failure = std::string(exporting::CHANGED_TEXT);
        } else {
            kernel::KernelDoc& doc = **guard;
            const kernel::Result<void> written = request.kind == 0   ? doc.export_pdf(path)
                                                 : request.kind == 1 ? doc.export_odt(path)
                                                                     : doc.export_ott(path);
            if (!written) failure = written.error().text;
        }
    }
    if (failure) {
        // Copied before the text is moved into the dialog's message. Kept here, the error can
        // still be shown on the export page once the dialog is gone; the closed tab and wrong
        // extension above set only the message.
        export_result = std::unexpected(*failure);
        file_dialog->message = std::move(failure);
        return;
    }
    export_result = path;
    pending_export.reset();
    file_dialog.reset();
    file_purpose.reset();
}

// Draws the panel and handles its input for one frame. The text is wrapped and measured first,
// because the scroll limit depends on its height. For a notice, which has no request, both buttons
// just close it.
void App::export_panel_pass(Ui& ui, float width, float height) {
    if (!export_confirm) return;
    namespace key = tavrinel_platform::key;
    using tavrinel_ui::widgets::ButtonStyle;
    using tavrinel_ui::widgets::TextStyle;
    ui::Interaction& ia = ui.interaction;
    exporting::ExportConfirm& panel = *export_confirm;
    const bool notice = !panel.request.has_value();

    ia.block(ui::Id::of("export-scrim"), {0, 0, width, height});
    ui.painter.fill_rect({0, 0, width, height}, ui.color(15));

    const float w = std::min(width - 32, 660.0f);
    const TextStyle body{13};
    std::vector<std::vector<std::string>> wrapped;
    float c = 0;
    for (const auto& line : panel.lines) {
        auto parts = ui.painter.fonts.wrap(line, body, w - 40, exporting::MAX_WRAP_LINES);
        // An entry that wraps to nothing still gets one blank line, so it keeps its height in the
        // panel.
        if (parts.empty()) parts.emplace_back();
        c += static_cast<float>(parts.size()) * 20 + 12;
        wrapped.push_back(std::move(parts));
    }
    // The 146 is what surrounds the text: 58 above and 88 below. With 900 of text in a window 800
    // high, the panel is 768, the text area 622, and the scroll limit m 278.
    const float h = std::min(c + 146, height - 32);
    const float x = (width - w) / 2, y = (height - h) / 2;
    const Rect region{x + 20, y + 58, w - 40, h - 146};
    const float m = std::max(c - (h - 146), 0.0f);

    if (ia.pointer && region.contains(ia.pointer->x, ia.pointer->y) && ia.wheel_dy != 0) {
        panel.scroll += ia.wheel_dy;
        ia.wheel_dy = 0;
    }
    // Keys and buttons only set these flags, acted on at the end: panel refers into
    // export_confirm, and resetting that earlier would leave the reference dangling. If both are
    // set in one frame, cancelling wins.
    bool left = false, right = false;
    for (const auto& k : ia.keys) {
        if (k.key == key::Up) panel.scroll -= 40;
        if (k.key == key::Down) panel.scroll += 40;
        if (k.key == key::Home) panel.scroll = 0;
        if (k.key == key::End) panel.scroll = m;
        if (k.key == key::Enter) right = true;
        if (k.key == key::Escape) left = true;
    }
    // All keys and typed text are dropped, used or not, so they do not reach what runs after the
    // panel.
    ia.keys.clear();
    ia.text.clear();
    // Clamped once after all the changes, which also pulls the text back when a larger window
    // lowers the limit.
    panel.scroll = std::clamp(panel.scroll, 0.0f, m);

    ia.hit(ui::Id::of("export-box"), {x, y, w, h}, tavrinel_platform::Cursor::Arrow);
    ui.painter.fill_rrect({x, y, w, h}, 14, ui.color(1));
    const TextStyle heading{15, tavrinel_ui::text::Weight::SemiBold};
    const Rect title_rect{x + 20, y + 15, w - 40, 30};
    const float title_lh = ui.painter.fonts.line_height(heading);
    ui.painter.text(x + 20, y + 15 + (30 - title_lh) / 2, ui.painter.fonts.elide(panel.title, heading, w - 40, false),
                    heading, ui.color(7));
    ia.passive(ui::Id::of("export-title"), title_rect, ui::Role::Text, panel.title);

    ui.push_clip(region);
    const float lh = ui.painter.fonts.line_height(body);
    float top = y + 58 - panel.scroll;
    const ui::Id entry = ui::Id::of("export-entry");
    for (std::size_t i = 0; i < wrapped.size(); ++i) {
        const float lines_h = static_cast<float>(wrapped[i].size()) * 20;
        // The passive element gets the whole entry, even where wrapping cut the drawn lines short.
        ia.passive(entry.with(i), {x + 20, top, w - 40, lines_h}, ui::Role::Text, panel.lines[i]);
        for (std::size_t j = 0; j < wrapped[i].size(); ++j)
            ui.painter.text(x + 20, top + static_cast<float>(j) * 20 + (20 - lh) / 2, wrapped[i][j], body, ui.color(8));
        top += lines_h + 12;
    }
    ui.pop_clip();

    if (m > 0) {
        const TextStyle small{12};
        const Rect hint{x + 20, y + h - 80, w - 40, 24};
        ui.painter.text(hint.x, hint.y + (24 - ui.painter.fonts.line_height(small)) / 2, exporting::SCROLL_HINT, small,
                        ui.color(8));
        ia.passive(ui::Id::of("export-hint"), hint, ui::Role::Text, exporting::SCROLL_HINT);
    }
    const float row = y + h - 48;
    if (ui.button(ui::Id::of("export-cancel"), {x + 20, row, 110, 32}, notice ? "Закрыть" : "Отмена", "", 0,
                  ButtonStyle::Outlined, false)
            .clicked)
        left = true;
    if (ui.button(ui::Id::of("export-choose"), {x + w - 205, row, 185, 32}, notice ? "Продолжить" : "Выбрать файл…", "",
                  0, ButtonStyle::Primary, false)
            .clicked)
        right = true;
    if (left) {
        export_confirm.reset();
    } else if (right) {
        // Copied out first, since the reset destroys the panel that holds it.
        const std::optional<exporting::Request> request = panel.request;
        export_confirm.reset();
        if (request) pick_export(*request);
    }
}

// Draws the export page and scrolls it. The page height is added up before drawing, from the same
// steps the drawing takes below, so a change of spacing has to be made in both places or the
// scroll range no longer matches.
void App::backstage_export(Ui& ui, const Rect& content, float content_top) {
    using tavrinel_ui::widgets::ButtonStyle;
    using tavrinel_ui::widgets::TextStyle;
    ui::Interaction& ia = ui.interaction;
    const float x = content.x, w = content.w;
    const TextStyle body{13}, small{12};
    const auto intro = ui.painter.fonts.wrap(exporting::INTRO, body, w, exporting::MAX_WRAP_LINES);
    const bool narrow = w < 740;
    // In a narrow page the description goes under the cells, 28 down, instead of beside them at
    // 320, hence the 28 more per row. A two-line description makes a row of 80 when narrow and 52
    // when wide.
    const float b = narrow ? 44 : 16;
    std::vector<std::vector<std::string>> descriptions;
    std::vector<float> row_h;
    float rows = 0;
    for (const auto& r : exporting::FORMATS) {
        descriptions.push_back(
            ui.painter.fonts.wrap(r.description, small, narrow ? w : w - 320, exporting::MAX_WRAP_LINES));
        row_h.push_back(std::max(static_cast<float>(descriptions.back().size()) * 18 + b, 40.0f));
        rows += row_h.back();
    }
    // A width of 500 gives two columns and two rows of buttons, so block is 48 + 62 = 110; from
    // 600 up all three fit in one row and it is 62.
    const int columns = std::clamp(static_cast<int>(std::floor(w / 200)), 1, 3);
    const int button_rows = (3 + columns - 1) / columns;
    const float block = static_cast<float>(button_rows - 1) * 48 + 62;
    float page = static_cast<float>(intro.size()) * 20 + 16 + block + 32 + 30 + rows + 12;
    if (export_result) page += 80;
    const float v = content.y + content.h - content_top;
    const float u = std::max(page - v, 0.0f);
    const Rect view{x, content_top, w, v};
    // The wheel is left alone while the panel or the file dialog is open over the page.
    if (!export_confirm && !file_dialog && ia.pointer && view.contains(ia.pointer->x, ia.pointer->y) &&
        ia.wheel_dy != 0) {
        export_scroll += ia.wheel_dy;
        ia.wheel_dy = 0;
    }
    export_scroll = std::clamp(export_scroll, 0.0f, u);

    ui.push_clip(view);
    float y = content_top - export_scroll;
    const float lh = ui.painter.fonts.line_height(body), small_lh = ui.painter.fonts.line_height(small);
    for (const auto& line : intro) {
        ui.painter.text(x, y, line, body, ui.color(8));
        y += 20;
    }
    y += 16;
    struct Button {
        std::string_view label, key;
    };
    // The order must match KINDS, as the position of the clicked button is passed on as the kind.
    constexpr Button buttons[] = {
        {"Экспорт в PDF", "bs-export"}, {"Экспорт в ODT", "bs-export-odt"}, {"Шаблон OTT", "bs-export-ott"}};
    std::optional<std::uint8_t> clicked;
    for (int k = 0; k < 3; ++k) {
        const Rect r{x + static_cast<float>(k % columns) * 200, y + static_cast<float>(k / columns) * 48,
                     std::min(w, 184.0f), 36};
        if (ui.button(ui::Id::of(buttons[k].key), r, buttons[k].label, "share", 16, ButtonStyle::Primary, false)
                .clicked)
            clicked = static_cast<std::uint8_t>(k);
    }
    y += block;
    const TextStyle heading{15};
    ui.painter.text(x, y, exporting::TABLE_HEADING, heading, ui.color(7));
    y += 32;
    constexpr float cells[] = {0, 68, 148, 238};
    constexpr std::string_view heads[] = {"Формат", "Открыть", "Записать", "Пароль"};
    for (int i = 0; i < 4; ++i) ui.painter.text(x + cells[i], y + (24 - lh) / 2, heads[i], body, ui.color(8));
    y += 30;
    for (std::size_t k = 0; k < exporting::FORMATS.size(); ++k) {
        const auto& r = exporting::FORMATS[k];
        ia.passive(ui::Id::of("format-support").with(k), {x, y, w, row_h[k]}, ui::Role::Text, exporting::row_text(r));
        const std::string_view texts[] = {r.format, r.opens ? "Да" : "Нет", r.writes, r.password ? "Да" : "Нет"};
        for (int i = 0; i < 4; ++i) ui.painter.text(x + cells[i], y + (24 - lh) / 2, texts[i], body, ui.color(7));
        float dy = y + (narrow ? 28 : 0);
        for (const auto& line : descriptions[k]) {
            ui.painter.text(narrow ? x : x + 320, dy + (18 - small_lh) / 2, line, small, ui.color(8));
            dy += 18;
        }
        ui.painter.fill_rect({x, y + row_h[k] - 6, w, 1}, ui.color(5));
        y += row_h[k];
    }
    y += 12;
    // The outer optional says whether there is a result at all, the inner expected whether it is a
    // path or an error text; hence the two stars below.
    if (export_result && !*export_result) {
        ui.painter.text(x, y + (24 - lh) / 2, "Не удалось: " + export_result->error(), body, ui.color(18));
    } else if (export_result) {
        const std::filesystem::path& path = **export_result;
        const std::string shown =
            "Копия экспортирована: " + tavrinel_ui::filedialog::lossy_utf8(path.filename().native());
        ui.painter.text(x, y + (24 - lh) / 2, ui.painter.fonts.elide(shown, body, w, false), body, ui.color(16));
        // The line above shows just the file name; the button copies the full path.
        if (ui.button(ui::Id::of("bs-copy-path"), {x, y + 34, 180, 32}, "Копировать путь", "copy", 16,
                      ButtonStyle::Outlined, false)
                .clicked)
            clipboard_out = tavrinel_ui::filedialog::lossy_utf8(path.native());
    }
    ui.pop_clip();
    if (u > 0) {
        // With 400 visible of 1000, the thumb is 160 high, and at scroll 300 of 600 it sits 120
        // down. The test for u > 0 also keeps the division from dividing by zero.
        const float thumb = std::max(v * v / page, 24.0f);
        ui.painter.fill_rrect({x + w + 10, content_top + (v - thumb) * export_scroll / u, 4, thumb}, 2, ui.color(5));
    }
    // Left until the page is drawn, because request_export clears export_result, which the drawing
    // above reads and the page height already counts.
    if (clicked) request_export(*clicked);
}

}  // namespace tavrinel_write::app
