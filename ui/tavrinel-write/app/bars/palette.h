#pragma once
// The command palette: a fuzzy subsequence score of a query against the
// command table's labels and ribbon paths, and the best twelve records.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tavrinel_write::app {

// 0: no match. The query is trimmed; both sides are lower-cased in full.
std::uint32_t score(std::string_view text, std::string_view query);

namespace palette {

inline constexpr std::size_t MAX_RESULTS = 12;
inline constexpr std::string_view FIELD_NAME = "Палитра команд";
inline constexpr std::string_view PLACEHOLDER = "Скажите, что нужно сделать";
inline constexpr std::string_view INPUT_NAME = "Поиск команды";
inline constexpr std::string_view FOOTER = "↑↓ выбрать · ↵ выполнить · Esc закрыть";
inline constexpr std::string_view BADGE = "Ctrl+Shift+P";
// The query line shapes its whole value every frame; no command's label and
// path come near this many bytes, so longer typed or pasted text is dropped whole.
inline constexpr std::size_t QUERY_LIMIT = 4096;

// Pasted text as the query takes it: each line end and tab a space, other
// control characters dropped.
std::string pasted_line(std::string_view text);

}  // namespace palette

// Indices into the command table, best first, at most twelve.
std::vector<std::size_t> palette_results(std::string_view query);

}  // namespace tavrinel_write::app
