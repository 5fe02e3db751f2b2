/*
 * Turns the bytes of a delimited text file into rows of string fields, through a sandboxed job or
 * in this process. parsed_rows packs options and bytes into a request and hands it to the job
 * runner; csv_job unpacks such a request, calls parse and encodes the rows, and decode_reply reads
 * them back. When the runner yields neither a reply nor an error text, parse runs here on the same
 * input, so both routes share one parser. The sheet's size is checked in parsed_rows after either
 * route, while the cell limit already applies during the split.
 */
#include "tavrinel-vizaza/app/import/rows.h"

#include <algorithm>
#include <variant>

#include "tavrinel-ffi/sandbox/client.h"
#include "tavrinel-unicode/props.h"
#include "tavrinel-unicode/utf.h"
#include "tavrinel-vizaza/app/import/source.h"
#include "tavrinel-vizaza/app/steps.h"

namespace tavrinel_vizaza::app::import {

namespace utf = tavrinel_unicode::utf;
namespace wire = tavrinel_wire;

namespace {

// The bound given to the tag reader in take_options. It must keep step with text_import::Encoding,
// since the tag read is cast straight to it.
constexpr std::uint64_t ENCODINGS = 5;

bool cancelled(const Cancel* cancel) {
    return cancel != nullptr && cancel->requested();
}

std::unexpected<std::string> cancel_error() {
    return std::unexpected(std::string(IMPORT_CANCELLED_TEXT));
}

// One pass over the decoded text; `cancel` is looked at every CANCEL_EVERY
// bytes (the worker passes none).
std::expected<Rows, std::string> split(std::string_view text, char32_t separator, const Cancel* cancel) {
    Rows rows;
    std::vector<std::string> row;
    std::string field;
    // A quote opens a quoted field only while at_start holds, so in a"b it stays an ordinary
    // character.
    bool at_start = true;
    bool quoted = false;
    std::uint64_t cells = 0;
    std::size_t next_check = CANCEL_EVERY;
    auto complete_field = [&]() -> bool {
        // Counted before storing: the cell that reaches MAX_CELLS is still accepted, the next one
        // ends the parse.
        if (++cells > MAX_CELLS) return false;
        row.push_back(std::move(field));
        // A moved-from string has no guaranteed value, so it is emptied before the next field uses
        // it.
        field.clear();
        at_start = true;
        return true;
    };
    std::size_t pos = 0;
    while (pos < text.size()) {
        if (pos >= next_check) {
            if (cancelled(cancel)) return cancel_error();
            next_check = pos + CANCEL_EVERY;
        }
        if (quoted) {
            // Everything up to the next quote is the field's, taken at once.
            const std::size_t quote = std::min(text.find('"', pos), text.size());
            field.append(text.substr(pos, quote - pos));
            pos = quote;
            // A quote that is never closed takes the rest of the text, separators and line ends
            // included; the field is stored after the loop.
            if (pos == text.size()) break;
            ++pos;
            // A doubled quote stands for one: "a""b" gives a"b.
            if (pos < text.size() && text[pos] == '"') {
                field.push_back('"');
                ++pos;
                continue;
            }
            // The closing quote; what follows is read as outside quotes.
            quoted = false;
            // Text after the closing quote joins the same field, and a later quote is literal:
            // "a"b" gives ab".
            at_start = false;
            continue;
        }
        const std::size_t from = pos;
        const unsigned char b = static_cast<unsigned char>(text[pos]);
        // An ASCII byte is its own code point and needs no decoding. Both branches move pos past
        // the character, while from keeps its start for the copy below.
        const char32_t c = b < 0x80 ? (++pos, char32_t{b}) : utf::next_utf8(text, pos);
        // CR LF is one line end; a CR alone ends a line as LF does.
        if (c == U'\r' && pos < text.size() && text[pos] == '\n') continue;
        if (c == U'\n' || c == U'\r') {
            if (!complete_field()) return std::unexpected(std::string(CELL_LIMIT_TEXT));
            rows.push_back(std::move(row));
            row.clear();
            continue;
        }
        if (c == separator) {
            if (!complete_field()) return std::unexpected(std::string(CELL_LIMIT_TEXT));
            continue;
        }
        if (c == U'"' && at_start) {
            quoted = true;
            continue;
        }
        field.append(text.substr(from, pos - from));
        at_start = false;
    }
    // Text without a final line end still owes its last row. With a comma as separator, "a,b" and
    // "a," are finished here with two fields each, while "a,b" followed by a line end leaves
    // nothing to add.
    if (!field.empty() || !row.empty()) {
        if (!complete_field()) return std::unexpected(std::string(CELL_LIMIT_TEXT));
        rows.push_back(std::move(row));
    }
    return rows;
}

void rewrite_point_decimals(Rows& rows) {
    for (auto& row : rows)
        for (auto& field : row) {
            // Only a field that passes this check is trimmed and changed, as 12.5 to 12,5; others
            // keep their spaces and points.
            if (!text_import::is_point_decimal(field)) continue;
            std::string trimmed(tavrinel_unicode::props::trim_white_space(field));
            std::replace(trimmed.begin(), trimmed.end(), '.', ',');
            field = std::move(trimmed);
        }
}

std::optional<std::string> beyond_sheet(const Rows& rows) {
    if (rows.size() > MAX_ROWS) return std::string(SHEET_SIZE_TEXT);
    // Rows may differ in length, so each is measured; one of exactly MAX_FIELDS fields still
    // passes.
    for (const auto& row : rows)
        if (row.size() > MAX_FIELDS) return std::string(SHEET_SIZE_TEXT);
    return std::nullopt;
}

std::string_view as_text(std::span<const std::uint8_t> bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

}  // namespace

// take_options reads the same fields in the same order, so a change to one needs the matching
// change in the other.
void put_options(wire::Bytes& out, const text_import::Options& options) {
    wire::put_tag(out, static_cast<std::uint8_t>(options.encoding));
    wire::put(out, options.separator);
    wire::put_uint(out, options.skip_rows);
    wire::put(out, options.point_decimal);
}

wire::Result<text_import::Options> take_options(wire::Reader& r) {
    text_import::Options options;
    auto encoding = r.tag(ENCODINGS);
    if (!encoding) return std::unexpected(encoding.error());
    options.encoding = static_cast<text_import::Encoding>(*encoding);
    auto separator = wire::take<char32_t>(r);
    if (!separator) return std::unexpected(separator.error());
    options.separator = *separator;
    auto skip = r.uint();
    if (!skip) return std::unexpected(skip.error());
    options.skip_rows = *skip;
    auto point = wire::take<bool>(r);
    if (!point) return std::unexpected(point.error());
    options.point_decimal = *point;
    return options;
}

std::expected<Rows, std::string> parse(std::string_view bytes, const text_import::Options& options,
                                       const Cancel* cancel) {
    std::string text = text_import::decode(bytes, options.encoding);
    std::string_view rest = text;
    // A mark left after decoding (a doubled one) is no part of the first field.
    if (rest.starts_with("\xEF\xBB\xBF")) rest.remove_prefix(3);
    auto rows = split(rest, options.separator, cancel);
    if (!rows) return rows;
    // Clamped to the rows present, so skipping 5 of 3 leaves none instead of running past the end.
    // Skipped rows were split already and count towards the cell limit.
    const auto skip = static_cast<std::size_t>(std::min<std::uint64_t>(options.skip_rows, rows->size()));
    rows->erase(rows->begin(), rows->begin() + static_cast<std::ptrdiff_t>(skip));
    if (options.point_decimal) rewrite_point_decimals(*rows);
    return rows;
}

wire::Bytes csv_request(std::string_view bytes, const text_import::Options& options) {
    wire::Bytes out;
    out.reserve(bytes.size() + 32);
    put_options(out, options);
    wire::put_uint(out, bytes.size());
    out.insert(out.end(), bytes.begin(), bytes.end());
    return out;
}

std::expected<wire::Bytes, std::string> csv_job(std::span<const std::uint8_t> request) {
    wire::Reader r(request);
    auto request_error = [](const wire::WireError& e) {
        return std::unexpected(std::string(REQUEST_TEXT) + e.display());
    };
    auto options = take_options(r);
    if (!options) return request_error(options.error());
    auto length = r.len_prefix();
    if (!length) return request_error(length.error());
    auto bytes = r.raw(*length);
    if (!bytes) return request_error(bytes.error());
    // Leftover bytes mean this is not a request as csv_request builds it, so it is refused instead
    // of parsed in part.
    if (r.unread() != 0) return request_error(wire::WireError::trailing());
    auto rows = parse(as_text(*bytes), *options);
    if (!rows) return std::unexpected(std::move(rows.error()));
    return wire::encode(*rows);
}

std::expected<Rows, std::string> decode_reply(std::span<const std::uint8_t> reply) {
    auto rows = wire::decode<Rows>(reply);
    if (!rows) return std::unexpected(std::string(REPLY_TEXT) + rows.error().display());
    return std::move(*rows);
}

std::expected<Rows, std::string> parsed_rows(std::string_view bytes, const text_import::Options& options,
                                             const Cancel* cancel) {
    if (cancelled(cancel)) return cancel_error();
    const wire::Bytes request = csv_request(bytes, options);
    auto ran = tavrinel_ffi::sandbox::run_job(CSV_JOB, request);
    std::expected<Rows, std::string> rows;
    // An error text from the job is final and is not tried again here; only the third outcome
    // falls back to the local parse.
    if (auto* reply = std::get_if<tavrinel_ffi::sandbox::Bytes>(&ran))
        rows = decode_reply(*reply);
    else if (auto* error = std::get_if<std::string>(&ran))
        rows = std::unexpected(std::move(*error));
    else
        rows = parse(bytes, options, cancel);
    if (!rows) return rows;
    // The job is not given the cancel flag, so a cancellation during it is noticed here and its
    // rows are dropped.
    if (cancelled(cancel)) return cancel_error();
    if (auto refused = beyond_sheet(*rows)) return std::unexpected(std::move(*refused));
    return rows;
}

}  // namespace tavrinel_vizaza::app::import
