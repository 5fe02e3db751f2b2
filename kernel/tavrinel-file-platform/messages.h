/*
 * Keeps the wording of the file layer's errors in one place, Russian first and English after a
 * slash, for code that pairs a text with an error kind when it builds an IoError.
 */
#pragma once
// Texts of the file layer's refusals; the user sees them.

namespace tavrinel_file_platform::messages {

// Several causes in posix.cpp share this text: an oversized attribute list or value, a malformed
// creation record, and security that reads back different.
inline constexpr char metadata[] =
    "Метаданные Windows не сохранить; оригинал не изменён. Сохраните отдельную копию / Windows metadata cannot be "
    "preserved; original unchanged; use Save As to a new file";
inline constexpr char HARD_LINK[] =
    "Файл имеет жёсткие ссылки. Сохраните отдельную копию / Hard-linked file; use Save As to a new file";
inline constexpr char READ_ONLY[] = "Файл только для чтения / File is read-only";
inline constexpr char STREAM_CHANGED[] = "Поток файла изменился во время сохранения / File stream changed during save";
inline constexpr char SOURCE_SECURITY_CHANGED[] =
    "Права доступа к файлу изменились во время сохранения / Source access metadata changed during save";
inline constexpr char MISSING_FILE_NAME[] = "Не указано имя файла / Missing file name";
inline constexpr char NUL_IN_PATH[] = "Символ NUL в пути к файлу / NUL in file path";
inline constexpr char WRITE_ZERO[] = "не удалось записать весь буфер / failed to write whole buffer";

}  // namespace tavrinel_file_platform::messages
