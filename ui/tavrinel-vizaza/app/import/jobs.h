#pragma once
// The text import's jobs as the window names them and what it says when
// one ends.
#include <cstdint>
#include <string_view>

namespace tavrinel_vizaza::app::import {

inline constexpr std::string_view BOOK_JOB_NAME = "Импорт CSV";
inline constexpr std::string_view PREVIEW_JOB_NAME = "Чтение CSV";
inline constexpr std::string_view REPARSE_JOB_NAME = "Предпросмотр CSV";
inline constexpr std::string_view SHEET_JOB_NAME = "Импорт CSV на лист";

inline constexpr std::string_view PREVIEW_READY_TEXT = "Предпросмотр CSV готов";
inline constexpr std::string_view BOOK_IMPORTED_TEXT = "CSV импортирован в новую книгу. Сохраните её как XLSX.";
inline constexpr std::string_view SHEET_IMPORTED_TEXT = "CSV импортирован на новый лист. Доступна отмена.";
inline constexpr std::string_view NO_UNDO_COPY_TEXT = "Не удалось запомнить книгу для отмены";
inline constexpr std::string_view NO_RESULT_COPY_TEXT = "Не удалось запомнить результат для отмены";
inline constexpr std::string_view IMPORTED_ROWS_TEXT = "Импортировано строк: ";
inline constexpr std::string_view IMPORTED_SHEET_TEXT = " — лист «";

inline constexpr std::string_view PICK_TITLE = "Импорт из текста или CSV";
inline constexpr std::string_view PICK_FILTER = "Текстовые файлы (.csv, .tsv, .txt)";

// Where the name of a sheet without a file name comes from.
inline constexpr std::string_view DEFAULT_SHEET_BASE = "Импорт";
// A sheet name holds at most 31 UTF-16 units; the base keeps 28 so that a
// first suffix " (2)" still fits whole.
inline constexpr std::size_t SHEET_NAME_UNITS = 31;
inline constexpr std::size_t SHEET_BASE_UNITS = 28;

// Files from this size are read and parsed off the window thread; a
// dialog's rows from this many cells are written there.
inline constexpr std::uint64_t BACKGROUND_BYTES = 32'768;
inline constexpr std::uint64_t BACKGROUND_CELLS = 4'096;

}  // namespace tavrinel_vizaza::app::import
