/*
 * Rewrites number-format codes to show one decimal more or fewer, and applies that to the selected
 * cells. step_decimals splits a code at its semicolons, has step_section edit each part and joins
 * the results; an empty or General code has no digits to edit, so it is replaced by one built from
 * the active cell's count of shown decimals. step_selection_decimals collects old and new codes
 * per area, with runs telling which cells take which, and only then writes and records the step,
 * so a failed read changes nothing.
 */
#include "tavrinel-vizaza/app/styling/decimals.h"

#include <algorithm>
#include <vector>

#include "tavrinel-vizaza/app/app.h"

namespace tavrinel_vizaza::app {

namespace decimals {

namespace {

// An empty code counts as General. Only A to Z are lowered, so the match does not depend on the C
// locale.
bool general(std::string_view code) {
    if (code.empty()) return true;
    if (code.size() != 7) return false;
    std::string lower(code);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    return lower == "general";
}

bool placeholder(char c) {
    return c == '0' || c == '#' || c == '?';
}

// Edits the last digit run of one section and copies the rest as it stands. A section without a
// live placeholder, such as "@" or "yyyy", comes back unchanged.
std::string step_section(std::string_view s, bool add) {
    // Marks the characters that act as format: quoted text, bracketed parts and backslash-escaped
    // characters stay false, so the "e" of [Red] is not taken for an exponent.
    std::vector<bool> live(s.size(), false);
    bool quoted = false, bracketed = false, skip = false;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        if (c == '"') {
            quoted = !quoted;
            continue;
        }
        if (quoted) continue;
        if (c == '[') {
            bracketed = true;
            continue;
        }
        if (c == ']') {
            bracketed = false;
            continue;
        }
        if (bracketed) continue;
        if (skip) {
            skip = false;
            continue;
        }
        if (c == '\\') {
            skip = true;
            continue;
        }
        live[i] = true;
    }
    // The digits of an exponent are not decimals, so the search stops at the first live E:
    // "0.00E+00" becomes "0.000E+00". Without an E the whole section is searched.
    std::size_t e = s.size();
    for (std::size_t i = 0; i < s.size(); ++i)
        if (live[i] && (s[i] == 'E' || s[i] == 'e')) {
            e = i;
            break;
        }
    if (e == 0) return std::string(s);
    std::size_t p = e;
    for (std::size_t i = e; i-- > 0;)
        if (live[i] && placeholder(s[i])) {
            p = i;
            break;
        }
    if (p == e) return std::string(s);
    // Widens the run leftwards from its last placeholder over digits, commas and dots, so
    // "#,##0.00" is taken whole and any text before it stays out.
    std::size_t start = p;
    while (start > 0 && live[start - 1] && (placeholder(s[start - 1]) || s[start - 1] == ',' || s[start - 1] == '.'))
        --start;
    std::string run(s.substr(start, p - start + 1));
    const std::size_t dot = run.find('.');
    // Removing from "0.00" drops one digit and gives "0.0"; from "0.0" it drops the dot too and
    // gives "0", so no bare dot is left. A run without a dot gains ".0" when adding and stays as
    // it is when removing.
    if (dot != std::string::npos) {
        if (add)
            run += '0';
        else if (dot + 2 >= run.size())
            run.erase(dot);
        else
            run.pop_back();
    } else if (add) {
        run += ".0";
    }
    return std::string(s.substr(0, start)) + run + std::string(s.substr(p + 1));
}

}  // namespace

std::string step_decimals(std::string_view code, bool add, std::uint32_t shown) {
    if (general(code)) {
        // With 2 decimals shown, adding gives "0.000" and removing "0.0". The count stops at 0,
        // which gives plain "0".
        const std::uint32_t n = add ? shown + 1 : (shown > 0 ? shown - 1 : 0);
        return n == 0 ? "0" : "0." + std::string(n, '0');
    }
    if (code.size() > MAX_CODE_BYTES) return std::string(code);
    std::string out;
    std::size_t from = 0;
    bool quoted = false;
    // Runs one step past the end so that the last section is flushed as well. A semicolon inside
    // quotes does not split, and an empty section keeps its place: "0;" becomes "0.0;".
    for (std::size_t i = 0; i <= code.size(); ++i) {
        if (i < code.size() && code[i] == '"') quoted = !quoted;
        if (i == code.size() || (code[i] == ';' && !quoted)) {
            if (from > 0) out += ';';
            out += step_section(code.substr(from, i - from), add);
            from = i + 1;
        }
    }
    return out;
}

// "12,50 ₽" gives 2; a text without a comma gives 0.
std::uint32_t shown_decimals(std::string_view text) {
    const std::size_t comma = text.rfind(',');
    if (comma == std::string_view::npos) return 0;
    std::uint32_t n = 0;
    for (std::size_t i = comma + 1; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) ++n;
    return n;
}

}  // namespace decimals

std::optional<std::string> App::step_selection_decimals(bool add) {
    // Comes before the reads below, so that the text, codes and used range are taken after it.
    commit_edit(0, 0);
    const Cell at = active_cell();
    const std::uint32_t shown = decimals::shown_decimals(book.text(active_sheet, at.row, at.col));
    const std::string active_code = book.format(active_sheet, at.row, at.col);
    const std::string active_new = decimals::step_decimals(active_code, add, shown);
    const auto [rows, cols] = book.used_range(active_sheet);
    // Each area's codes read as runs and each distinct code stepped once; the
    // cells past MAX_CELLS in all are left as they are.
    step::Styles step;
    std::uint64_t visited = 0;
    for (grid::Range r : sel_areas()) {
        // An area outside the used range is skipped here, which also keeps rows - 1 and cols - 1
        // from being computed for an empty sheet.
        if (r.first_row >= rows || r.first_col >= cols || visited >= MAX_CELLS) continue;
        r.last_row = std::min(r.last_row, rows - 1);
        r.last_col = std::min(r.last_col, cols - 1);
        auto read = book.range_code_runs(active_sheet, r.first_row, r.first_col, r.last_row, r.last_col);
        if (!read) return read.error();
        step::Recoded area;
        area.sheet = active_sheet;
        area.range = r;
        // Maps a code's place in the read list to its place in before and after, which grow in
        // step. If only the second of three codes is unchanged, the result is 0, KEEP, 1.
        std::vector<std::uint32_t> index(read->codes.size(), TAVRINEL_STYLE_RUN_KEEP);
        for (std::size_t i = 0; i < read->codes.size(); ++i) {
            const std::string& code = read->codes[i];
            std::string next = code == active_code ? active_new : decimals::step_decimals(code, add, shown);
            if (next == code) continue;
            index[i] = static_cast<std::uint32_t>(area.before.size());
            area.before.push_back(code);
            area.after.push_back(std::move(next));
        }
        for (const TavrinelStyleRun& run : read->runs) {
            // visited grows by whole runs and can pass MAX_CELLS, so it is capped before the
            // subtraction to avoid wrapping. With 30 cells left, a run of 100 recodes 30 and keeps
            // 70. Cells whose code does not change use up the allowance too.
            const std::uint64_t left = MAX_CELLS - std::min<std::uint64_t>(visited, MAX_CELLS);
            const std::uint32_t taken = static_cast<std::uint32_t>(std::min<std::uint64_t>(run.length, left));
            const std::uint32_t code = run.style < index.size() ? index[run.style] : TAVRINEL_STYLE_RUN_KEEP;
            add_run(area.runs, area.cells, code, taken);
            add_run(area.runs, area.cells, TAVRINEL_STYLE_RUN_KEEP, run.length - taken);
            visited += run.length;
        }
        if (area.cells > 0) step.codes.push_back(std::move(area));
    }
    if (step.codes.empty()) return {};
    auto failed = write_styles(book, step);
    // Recorded even after a failure, so the areas written can be undone.
    if (!step.codes.empty()) push_step(std::move(step));
    return failed;
}

}  // namespace tavrinel_vizaza::app
