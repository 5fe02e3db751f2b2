#pragma once
// Texts of the file layer's refusals; the user sees them.

namespace tavrinel_file_platform::messages {

inline constexpr char metadata[] =
    "Метаданные Windows не сохранить; оригинал не изменён. Сохраните отдельную копию / Windows metadata cannot be preserved; original unchanged; use Save As to a new file";
inline constexpr char hard_link[] =
    "Файл имеет жёсткие ссылки. Сохраните отдельную копию / Hard-linked file; use Save As to a new file";
inline constexpr char read_only[] = "Файл только для чтения / File is read-only";
inline constexpr char stream_inventory[] = "Неверный перечень потоков файла Windows / Invalid Windows file stream inventory";
inline constexpr char stream_changed[] = "Поток файла изменился во время сохранения / File stream changed during save";
inline constexpr char source_security_changed[] = "Права доступа к файлу изменились во время сохранения / Source access metadata changed during save";
inline constexpr char missing_file_name[] = "Не указано имя файла / Missing file name";
inline constexpr char nul_in_path[] = "Символ NUL в пути к файлу / NUL in file path";
inline constexpr char write_zero[] = "не удалось записать весь буфер / failed to write whole buffer";

}  // namespace tavrinel_file_platform::messages
