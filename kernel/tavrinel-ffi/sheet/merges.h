#pragma once
// Merged ranges, cell comments and hyperlinks of a sheet's side model.

#include <cstdint>

namespace tavrinel_ffi::sheet::merges {

inline constexpr char SINGLE_CELL_TEXT[] = "одна ячейка — нечего объединять / a single cell";
inline constexpr char COMMENT_WHICH_TEXT[] = "which 0 или 1 / which 0 or 1";
inline constexpr char LINK_WHICH_TEXT[] = "which 0–3";
// Sheet protection bits that allow editing comments and inserting links.
inline constexpr std::uint32_t OBJECTS = 0x2000, INSERT_HYPERLINKS = 0x80;

}  // namespace tavrinel_ffi::sheet::merges
