/*
 * Builds the state behind the import dialog: it reads the file, guesses the first options, parses
 * the rows with a parser handed in by the caller, and later parses the same bytes again under
 * other options. A failure to read or parse comes back as text, and no half-filled dialog is
 * returned.
 */
#include "tavrinel-vizaza/app/import/dialog.h"

#include <algorithm>
#include <utility>

#include "tavrinel-vizaza/app/import/source.h"

namespace tavrinel_vizaza::app::import {

namespace {

// Rows may differ in length: rows of 3, 5 and 2 fields give 5, and no rows give 0.
std::uint64_t widest(const Rows& rows) {
    std::uint64_t n = 0;
    for (const auto& row : rows) n = std::max<std::uint64_t>(n, row.size());
    return n;
}

}  // namespace

text_import::Options first_options(std::string_view bytes) {
    return first_options(bytes, text_import::examine(bytes));
}

// Takes a detection already made, so open_controlled examines the bytes once and can still keep
// the line encodings from it.
text_import::Options first_options(std::string_view bytes, const text_import::Detection& found) {
    text_import::Options options;
    options.encoding = found.encoding;
    // The cut may fall inside a character; the decoded head serves only the separator guess and is
    // then dropped.
    const std::string head =
        text_import::decode(bytes.substr(0, std::min(bytes.size(), SEPARATOR_SAMPLE_BYTES)), options.encoding);
    options.separator = text_import::detect_separator(head);
    options.point_decimal = options.separator != U';';
    options.skip_rows = 0;
    return options;
}

std::expected<ImportDialog, std::string> ImportDialog::open_controlled(const std::string& path, const Cancel* cancel,
                                                                       const RowParser& parse) {
    auto bytes = read_source(path, cancel);
    if (!bytes) return std::unexpected(std::move(bytes.error()));
    text_import::Detection found = text_import::examine(*bytes);
    const text_import::Options options = first_options(*bytes, found);
    auto rows = parse(*bytes, options, cancel);
    if (!rows) return std::unexpected(std::move(rows.error()));
    ImportDialog dialog;
    dialog.path = path;
    dialog.options = options;
    // The bytes are moved only now because the parse above still reads them in place.
    dialog.bytes = std::make_shared<const std::string>(std::move(*bytes));
    dialog.rows = std::make_shared<const Rows>(std::move(*rows));
    dialog.columns = widest(*dialog.rows);
    dialog.detected = options.encoding;
    dialog.lines = std::move(found.lines);
    return dialog;
}

// Works on its own copy of the dialog, so after a failed parse the caller's dialog is unchanged.
// The bytes must be present, as they are read without a check.
std::expected<ImportDialog, std::string> ImportDialog::with_options(ImportDialog dialog,
                                                                    const text_import::Options& options,
                                                                    const Cancel* cancel, const RowParser& parse) {
    auto rows = parse(*dialog.bytes, options, cancel);
    if (!rows) return std::unexpected(std::move(rows.error()));
    dialog.options = options;
    dialog.rows = std::make_shared<const Rows>(std::move(*rows));
    dialog.columns = widest(*dialog.rows);
    return dialog;
}

// "/tmp/a.csv" gives "a.csv"; a path without a slash is shown whole.
std::string ImportDialog::title() const {
    const auto slash = path.find_last_of('/');
    return std::string(TITLE_TEXT) + (slash == std::string::npos ? path : path.substr(slash + 1));
}

std::string ImportDialog::detected_label() const {
    return std::string(DETECTED_TEXT) + std::string(text_import::display_name(detected));
}

std::string ImportDialog::mixed_notice() const {
    return text_import::mixed_notice(lines, options.encoding);
}

}  // namespace tavrinel_vizaza::app::import
