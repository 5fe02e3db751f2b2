#pragma once
// A text file's bytes split into rows of fields: in the parse worker's job
// "csv" when there is a worker, else in this process the same way.
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tavrinel-vizaza/model/text_import.h"
#include "tavrinel-wire/wire.h"

namespace tavrinel_vizaza::app {
class Cancel;
}

namespace tavrinel_vizaza::app::import {

using Rows = std::vector<std::vector<std::string>>;

inline constexpr char CSV_JOB[] = "csv";

// The sheet's own size: a file past it could not be shown whole.
inline constexpr std::uint64_t MAX_ROWS = 1'048'576;
inline constexpr std::uint64_t MAX_FIELDS = 16'384;
// Cells one import may bring: the rows of a file at the source limit, each
// field a string of its own, stay within the window's memory.
inline constexpr std::uint64_t MAX_CELLS = 1'000'000;
// The in-process parse looks at the cancel flag this often, in bytes read.
inline constexpr std::size_t CANCEL_EVERY = 1024;

inline constexpr std::string_view CELL_LIMIT_TEXT = "Превышен предел числа ячеек CSV";
inline constexpr std::string_view SHEET_SIZE_TEXT = "Размер CSV превышает число строк или столбцов листа";
inline constexpr std::string_view REQUEST_TEXT = "запрос CSV / CSV request: ";
inline constexpr std::string_view REPLY_TEXT = "ответ разбора CSV / CSV reply: ";

// The options' snapshot form: encoding, separator, skip_rows, point_decimal.
void put_options(tavrinel_wire::Bytes& out, const text_import::Options& options);
tavrinel_wire::Result<text_import::Options> take_options(tavrinel_wire::Reader& r);

// The rows of the bytes under the options, `skip_rows` left out and point
// decimals rewritten. An empty line is a row of one empty field; a final
// line end adds no row.
std::expected<Rows, std::string> parse(std::string_view bytes, const text_import::Options& options,
                                       const Cancel* cancel = nullptr);

// The job's request: the options, then the file's bytes with their length.
tavrinel_wire::Bytes csv_request(std::string_view bytes, const text_import::Options& options);
// The worker's side: a request in, the encoded rows out.
std::expected<tavrinel_wire::Bytes, std::string> csv_job(std::span<const std::uint8_t> request);
// The rows of a reply, or why it is not one.
std::expected<Rows, std::string> decode_reply(std::span<const std::uint8_t> reply);

// In the worker when one runs, else here; the rows within the sheet's size.
std::expected<Rows, std::string> parsed_rows(std::string_view bytes, const text_import::Options& options,
                                             const Cancel* cancel);

}  // namespace tavrinel_vizaza::app::import
