#pragma once
// What the document rows show: the short time, the date group, the text
// around a content match and whether an entry matches a search. Times are
// seconds since 1970; days and hours are read in local time ("TZ").

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "tavrinel-hub/model/recent.h"

namespace tavrinel_hub::rows {

using recents::Recent;

inline constexpr std::string_view GROUP_PINNED = "Закреплённые";
inline constexpr std::string_view GROUP_TODAY = "Сегодня";
inline constexpr std::string_view GROUP_YESTERDAY = "Вчера";
inline constexpr std::string_view GROUP_WEEK = "Последние 7 дней";
inline constexpr std::string_view GROUP_MONTH = "Последние 30 дней";
inline constexpr std::string_view GROUP_EARLIER = "Ранее";
// A row shows at most this many bytes of a name; a 64 KiB path component
// would otherwise be shaped whole on every frame only to be elided.
inline constexpr std::size_t MAX_SHOWN_BYTES = 1024;
// The rows show this many characters around a content match.
inline constexpr std::size_t SNIPPET_WIDTH = 60;

// The local calendar day of a time, counted from 1970-01-01.
std::int64_t local_day(std::uint64_t time);
// The local hour (0 to 23) of a time.
int local_hour(std::uint64_t time);

// "сегодня, 09:05", "вчера, 23:10" or "3 мая, 14:00"; a future time reads as now.
std::string when_short(std::uint64_t time, std::uint64_t now);
// The label of the group an entry falls in.
std::string_view date_group(const Recent& entry, std::uint64_t now);

// Without the Unicode white space at either end.
std::string trimmed(std::string_view text);
// The query as the search compares it: trimmed and lower-cased.
std::string search_key(std::string_view query);
// The file name as text: the last component, or the whole path without one.
std::string file_name(const Recent& entry);
// The text cut to `MAX_SHOWN_BYTES` at a character boundary.
std::string shown(std::string text);
// True when the name or the folder name holds the key.
bool name_matches(const Recent& entry, std::string_view key);
// The same, or when `content` (the document's indexed text) holds the key.
bool matches(const Recent& entry, std::string_view key, const std::string* content);

}  // namespace tavrinel_hub::rows

namespace tavrinel_hub::content {

// The Unicode white space the snippet turns into plain spaces.
bool is_space(char32_t c);

// The part of `text` around the first match of `query`, `width` characters
// at most, runs of spaces collapsed, "…" where it was cut. None for an empty
// query or no match; empty when lower-casing changes the character count.
std::optional<std::string> snippet(std::string_view text, std::string_view query, std::size_t width);

// The same snippet in three parts: the text before the match (with its "…"),
// the match as the text has it, and the text after. The match is whole even
// when it is longer than the width.
struct SnippetParts {
    std::string before, match, after;
    bool operator==(const SnippetParts&) const = default;
};
std::optional<SnippetParts> snippet_parts(std::string_view text, std::string_view query, std::size_t width);

// The parts cut to `width` as `measure` gives widths (the match in its marked
// look): the match kept whole, the text on each side cut away from it with a
// "…", each side given half of what the match leaves and the other side's rest.
SnippetParts fit_snippet(const SnippetParts& parts, float width,
                         const std::function<float(std::string_view, bool marked)>& measure);

}  // namespace tavrinel_hub::content
