#pragma once
// The import dialog's state: the file read once, the options of the preview
// and its rows. Copies share the bytes and the rows; a re-parse replaces the
// rows and never reads the file again.
#include <cstddef>
#include <expected>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "tavrinel-vizaza/app/import/rows.h"
#include "tavrinel-vizaza/model/text_import.h"

namespace tavrinel_vizaza::app {
class Cancel;
}

namespace tavrinel_vizaza::app::import {

// The row parser the dialog parses with: all rows of the bytes under the
// options after `skip_rows`, or the text to show.
using RowParser = std::function<std::expected<Rows, std::string>(
    std::string_view bytes, const text_import::Options& options, const Cancel* cancel)>;

// The separator is guessed from this much of the file's start; the encoding
// from all of it.
inline constexpr std::size_t SEPARATOR_SAMPLE_BYTES = 65'536;

inline constexpr std::string_view TITLE_TEXT = "Импорт текста — ";
inline constexpr std::string_view DETECTED_TEXT = "определено: ";

// The options a file opens with: its detected encoding and separator, the
// decimal point on unless the separator is ";" (a semicolon file is
// written with decimal commas).
text_import::Options first_options(std::string_view bytes);
text_import::Options first_options(std::string_view bytes, const text_import::Detection& found);

struct ImportDialog {
    std::string path;
    text_import::Options options;
    std::shared_ptr<const std::string> bytes;
    std::shared_ptr<const Rows> rows;
    std::uint64_t columns = 0;  // of the widest row, counted once per parse
    // As detected when the file was read; picking another encoding keeps it.
    text_import::Encoding detected = text_import::Encoding::Utf8;
    // Which lines of the file UTF-8 reads and which it does not, for the
    // notice of a file whose lines disagree on their encoding.
    text_import::LineEncodings lines;

    static std::expected<ImportDialog, std::string> open_controlled(const std::string& path, const Cancel* cancel,
                                                                    const RowParser& parse);
    static std::expected<ImportDialog, std::string> with_options(ImportDialog dialog,
                                                                 const text_import::Options& options,
                                                                 const Cancel* cancel, const RowParser& parse);

    // "Импорт текста — " and the file name.
    std::string title() const;
    // "определено: " and the detected encoding's name.
    std::string detected_label() const;
    // The lines the chosen encoding reads wrong, when the file's lines
    // disagree; empty otherwise.
    std::string mixed_notice() const;
};

}  // namespace tavrinel_vizaza::app::import
