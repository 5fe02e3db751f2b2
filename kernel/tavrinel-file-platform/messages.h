#pragma once
// Texts of the file layer's refusals; the user sees them.

namespace tavrinel_file_platform::messages {

inline constexpr char metadata[] =
    "Windows metadata cannot be preserved; original unchanged; use Save As to a new file";
inline constexpr char hard_link[] =
    "Файл имеет жёсткие ссылки. Сохраните отдельную копию / Hard-linked file; use Save As to a new file";
inline constexpr char read_only[] = "File is read-only";
inline constexpr char stream_inventory[] = "Invalid Windows file stream inventory";
inline constexpr char stream_changed[] = "File stream changed during save";
inline constexpr char source_security_changed[] = "Source access metadata changed during save";
inline constexpr char missing_file_name[] = "Missing file name";
inline constexpr char nul_in_path[] = "NUL in file path";
inline constexpr char write_zero[] = "failed to write whole buffer";

}  // namespace tavrinel_file_platform::messages
