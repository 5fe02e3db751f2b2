/*
 * Writes parsed rows into a sheet from its first cell, deciding for each field whether it goes in
 * as typed input or as text behind an apostrophe. The size is checked before the batch opens, so a
 * table over the limits writes nothing. The batch is ended after a cancel or a refused cell too,
 * and the reason for the stop is returned ahead of any recalculation error.
 */
#include "tavrinel-vizaza/app/import/fill_rows.h"

#include <variant>

#include "tavrinel-unicode/props.h"
#include "tavrinel-vizaza/app/import/source.h"
#include "tavrinel-vizaza/app/steps.h"
#include "tavrinel-vizaza/bridge/cells.h"
#include "tavrinel-vizaza/model/typed_values.h"

namespace tavrinel_vizaza::app::import {

namespace {

// More digits than a double holds exactly.
constexpr std::size_t MAX_NUMBER_DIGITS = 15;

bool within_limits(const Rows& rows) {
    if (rows.size() > MAX_ROWS) return false;
    std::uint64_t cells = 0;
    for (const auto& row : rows) {
        if (row.size() > MAX_FIELDS) return false;
        cells += row.size();
    }
    return cells <= MAX_CELLS;
}

}  // namespace

// "007" and "-0123" are kept as text, as is any run of 16 digits; "0", "+5" and "12.50" are not.
bool keeps_as_text(std::string_view field) {
    std::string_view digits = tavrinel_unicode::props::trim_white_space(field);
    if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) digits.remove_prefix(1);
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos) return false;
    return digits.size() > MAX_NUMBER_DIGITS || (digits.size() >= 2 && digits.front() == '0');
}

std::optional<std::string> fill_rows_controlled(book::Book& book, std::uint32_t sheet, const Rows& rows,
                                                const Cancel* cancel, std::atomic<std::uint64_t>* done) {
    if (!within_limits(rows)) return std::string(FILL_LIMIT_TEXT);
    auto batch = book.batch(cancel != nullptr ? cancel->token() : nullptr);
    std::optional<std::string> stopped;
    for (std::uint32_t r = 0; r < rows.size() && !stopped; ++r) {
        const auto& row = rows[r];
        for (std::uint32_t c = 0; c < row.size(); ++c) {
            if (cancel != nullptr && cancel->requested()) {
                stopped = std::string(IMPORT_CANCELLED_TEXT);
                break;
            }
            // Counted before the empty check, so a full run ends at the sum of the row sizes.
            // Relaxed order is enough for a bare counter.
            if (done != nullptr) done->fetch_add(1, std::memory_order_relaxed);
            const std::string& field = row[c];
            if (field.empty()) continue;
            if (keeps_as_text(field)) {
                if (auto set = book.set_input(sheet, r, c, "'" + field); !set) {
                    stopped = std::move(set.error());
                    break;
                }
                continue;
            }
            // As typed input is read: a date gets its date format, a currency its own.
            const auto proposed = fill::auto_format(field);
            // The proposed format is set only if the cell really became a number. A field refused
            // as input falls through and is tried again as text; only a second refusal stops the
            // fill.
            if (book.set_input(sheet, r, c, proposed && proposed->input ? *proposed->input : field)) {
                if (proposed && std::holds_alternative<double>(book.value(sheet, r, c)))
                    (void)book.set_format(sheet, r, c, proposed->code);
                continue;
            }
            if (auto set = book.set_input(sheet, r, c, "'" + field); !set) {
                stopped = std::move(set.error());
                break;
            }
        }
    }
    // Must come before the return for a stop, so that cells already written are recalculated.
    auto recalculated = batch.end();
    if (stopped) return stopped;
    if (!recalculated) return std::move(recalculated.error());
    return std::nullopt;
}

}  // namespace tavrinel_vizaza::app::import
