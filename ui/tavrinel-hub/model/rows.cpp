/*
 * Prepares what the document rows show and decides which entries a search keeps. Times go through
 * one local-time conversion and are compared as calendar day numbers, not as elapsed seconds. A
 * search trims and lower-cases its query once into a key, which the match functions compare with
 * lower-cased names and content. The snippet functions build the same key, cut the text around the
 * first match into three parts, and can then shrink the outer two to a measured width. The two
 * namespaces lean on each other: trimming uses the white-space test, and snippets use the search
 * key.
 */
#include "tavrinel-hub/model/rows.h"

#include <algorithm>
#include <array>
#include <ctime>
#include <functional>
#include <vector>

#include "tavrinel-unicode/casing.h"
#include "tavrinel-unicode/utf.h"

namespace tavrinel_hub::rows {

namespace {

constexpr std::array<std::string_view, 12> MONTHS = {"янв", "фев", "мар", "апр", "мая", "июн",
                                                     "июл", "авг", "сен", "окт", "ноя", "дек"};

std::tm local_tm(std::uint64_t time) {
    // localtime_r need not read "TZ" again; a changed zone must count.
    ::tzset();
    // The cap keeps a huge unsigned time from turning negative in the signed time_t.
    const std::time_t t = static_cast<std::time_t>(std::min<std::uint64_t>(time, INT64_MAX / 2));
    std::tm tm{};
    ::localtime_r(&t, &tm);
    return tm;
}

// Days from 1970-01-01 of a civil date (proleptic Gregorian).
std::int64_t days_from_civil(std::int64_t y, unsigned m, unsigned d) {
    // January and February count as months 10 and 11 of the year before, so a leap day falls at
    // the year's end. For 1970-01-01 that is year 1969, day 306, and the sum comes to 0.
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // The -3 wraps as unsigned and the addition wraps back, so March gives 0 and January 10.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

std::int64_t day_of(const std::tm& tm) {
    return days_from_civil(tm.tm_year + 1900LL, static_cast<unsigned>(tm.tm_mon + 1),
                           static_cast<unsigned>(tm.tm_mday));
}

// Expects 0 to 99: 9 gives "09". Higher digits are dropped.
std::string two(int n) {
    return std::string{static_cast<char>('0' + n / 10 % 10), static_cast<char>('0' + n % 10)};
}

bool contains(std::string_view hay, std::string_view needle) {
    return hay.find(needle) != std::string_view::npos;
}

}  // namespace

std::int64_t local_day(std::uint64_t time) {
    return day_of(local_tm(time));
}

int local_hour(std::uint64_t time) {
    return local_tm(time).tm_hour;
}

std::string when_short(std::uint64_t time, std::uint64_t now) {
    const std::tm t = local_tm(std::min(time, now));
    // Counted in calendar days: at 00:01, a time two minutes earlier is already yesterday.
    const std::int64_t d = local_day(now) - day_of(t);
    const std::string hm = two(t.tm_hour) + ":" + two(t.tm_min);
    if (d == 0) return "сегодня, " + hm;
    if (d == 1) return "вчера, " + hm;
    return std::to_string(t.tm_mday) + " " + std::string(MONTHS[static_cast<std::size_t>(t.tm_mon)]) + ", " + hm;
}

std::string_view date_group(const Recent& entry, std::uint64_t now) {
    // A pin wins over the date, so a pinned entry appears under no date group.
    if (entry.pinned) return GROUP_PINNED;
    const std::int64_t d = local_day(now) - local_day(std::min(entry.opened, now));
    if (d <= 0) return GROUP_TODAY;
    if (d == 1) return GROUP_YESTERDAY;
    // Two to six days back: with today and yesterday this makes seven calendar days. The next
    // limit, 29, makes thirty in the same way.
    if (d <= 6) return GROUP_WEEK;
    if (d <= 29) return GROUP_MONTH;
    return GROUP_EARLIER;
}

std::string trimmed(std::string_view text) {
    std::u32string chars;
    for (std::size_t i = 0; i < text.size();) chars.push_back(tavrinel_unicode::utf::next_utf8(text, i));
    const auto space = [](char32_t c) { return content::is_space(c); };
    const auto first = std::find_if_not(chars.begin(), chars.end(), space);
    // base() points just past the last character kept. In a text of white space alone, first is
    // the end and last the beginning, which is why the loop below tests with < and not !=.
    const auto last = std::find_if_not(chars.rbegin(), chars.rend(), space).base();
    std::string kept;
    for (auto it = first; it < last; ++it) tavrinel_unicode::utf::append_utf8(kept, *it);
    return kept;
}

std::string search_key(std::string_view query) {
    return tavrinel_unicode::casing::to_lower_utf8(trimmed(query));
}

std::string file_name(const Recent& entry) {
    const auto name = entry.path.filename();
    // A path such as "/" has no last component, so the whole path stands in for it.
    return recents::lossy_text(name.empty() ? entry.path.native() : name.native());
}

std::string shown(std::string text) {
    if (text.size() <= MAX_SHOWN_BYTES) return text;
    // The text is longer than the limit here, so text[cut] exists. If it is a continuation byte,
    // the cut moves back to the start of its character: a two-byte character at 1,023 and 1,024 is
    // dropped whole.
    std::size_t cut = MAX_SHOWN_BYTES;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    text.resize(cut);
    return text;
}

// The key must come from search_key; a capital letter in it would not be found in the lower-cased
// names.
bool name_matches(const Recent& entry, std::string_view key) {
    using tavrinel_unicode::casing::to_lower_utf8;
    return contains(to_lower_utf8(file_name(entry)), key) || contains(to_lower_utf8(entry.folder()), key);
}

bool matches(const Recent& entry, std::string_view key, const std::string* content) {
    // An empty key keeps every entry, and the content is lowered only when the names do not match,
    // since it can be much longer.
    if (key.empty() || name_matches(entry, key)) return true;
    return content != nullptr && contains(tavrinel_unicode::casing::to_lower_utf8(*content), key);
}

}  // namespace tavrinel_hub::rows

namespace tavrinel_hub::content {

bool is_space(char32_t c) {
    switch (c) {
        case U'\t':
        case U'\n':
        case U'\v':
        case U'\f':
        case U'\r':
        case U' ':
        case 0x85:
        case 0xA0:
        case 0x1680:
        case 0x2028:
        case 0x2029:
        case 0x202F:
        case 0x205F:
        case 0x3000:
            return true;
        default:
            return c >= 0x2000 && c <= 0x200A;
    }
}

// No value means no match or an empty query. Parts that are all empty mean that the positions
// could not be trusted, and the text was not searched at all.
std::optional<SnippetParts> snippet_parts(std::string_view text, std::string_view query, std::size_t width) {
    const std::string key = rows::search_key(query);
    if (key.empty()) return std::nullopt;
    std::u32string shown, lowered, q;
    for (std::size_t i = 0; i < key.size();) q.push_back(tavrinel_unicode::utf::next_utf8(key, i));
    for (std::size_t i = 0; i < text.size();) {
        const char32_t c = tavrinel_unicode::utf::next_utf8(text, i);
        // Each white-space character becomes exactly one space, which keeps positions aligned and
        // lets a query with a space match across a line break.
        shown.push_back(is_space(c) ? U' ' : c);
    }
    lowered.reserve(shown.size());
    for (char32_t c : shown) tavrinel_unicode::casing::append_lower(lowered, c);
    // A character that lowers to several would shift every position after it.
    if (lowered.size() != shown.size()) return SnippetParts{};
    const auto found =
        std::search(lowered.begin(), lowered.end(), std::boyer_moore_horspool_searcher(q.begin(), q.end()));
    if (found == lowered.end()) return std::nullopt;
    const std::size_t f = static_cast<std::size_t>(found - lowered.begin());
    const std::size_t lead = width / 3;
    const std::size_t start = f > lead ? f - lead : 0;
    // A third of the width goes before the match. With width 60 and a match at 100, the window is
    // 80 to 140; a match that reaches further moves the end, so it stays whole.
    const std::size_t end = std::min(std::max(start + width, f + q.size()), shown.size());
    SnippetParts out;
    if (f > lead) out.before = "…";
    std::string* part = &out.before;
    bool pending_space = false;
    bool any = false;
    for (std::size_t i = start; i < end; ++i) {
        // The switch comes before a waiting space is written, so a space after the match lands in
        // the after part. At the start of the match the order is reversed, and the space stays in
        // the before part.
        if (i == f + q.size()) part = &out.after;
        if (shown[i] == U' ') {
            // A space is only remembered here and written before the next visible character. Runs
            // thus shrink to one, and spaces at either end of the window vanish.
            pending_space = any;
            continue;
        }
        if (pending_space) *part += ' ';
        pending_space = false;
        // The query is trimmed, so the match starts on a letter.
        if (i == f) part = &out.match;
        any = true;
        tavrinel_unicode::utf::append_utf8(*part, shown[i]);
    }
    if (end < shown.size()) out.after += "…";
    return out;
}

std::optional<std::string> snippet(std::string_view text, std::string_view query, std::size_t width) {
    auto parts = snippet_parts(text, query, width);
    if (!parts) return std::nullopt;
    return parts->before + parts->match + parts->after;
}

SnippetParts fit_snippet(const SnippetParts& parts, float width,
                         const std::function<float(std::string_view, bool marked)>& measure) {
    const float match_w = measure(parts.match, true);
    // A match wider than the width leaves no room for the sides, but is not cut itself.
    const float left = std::max(width - match_w, 0.0f);
    const float before_w = measure(parts.before, false), after_w = measure(parts.after, false);
    // Each side first gets at most half, then takes what the other leaves. With 100 left and sides
    // of 20 and 200, the rooms start as 20 and 50 and end as 20 and 80.
    float before_room = std::min(before_w, left / 2), after_room = std::min(after_w, left / 2);
    before_room = std::min(before_w, left - after_room);
    after_room = std::min(after_w, left - before_room);
    SnippetParts out{parts.before, parts.match, parts.after};
    std::u32string chars;
    const auto cut = [&](const std::string& text, float room, bool keep_end) {
        if (measure(text, false) <= room) return text;
        chars.clear();
        for (std::size_t i = 0; i < text.size();) chars.push_back(tavrinel_unicode::utf::next_utf8(text, i));
        // The side's own "…" goes: one is put back at its far end.
        if (!chars.empty() && chars.front() == U'…') chars.erase(chars.begin());
        if (!chars.empty() && chars.back() == U'…') chars.pop_back();
        // Tries the longest piece first and measures it whole with its "…", as the width of a text
        // need not be the sum of its characters.
        for (std::size_t keep = chars.size(); keep > 0; --keep) {
            std::string piece;
            // The before side keeps its end and the after side its beginning, so both stay next to
            // the match.
            const std::size_t from = keep_end ? chars.size() - keep : 0;
            for (std::size_t i = from; i < from + keep; ++i) tavrinel_unicode::utf::append_utf8(piece, chars[i]);
            piece = keep_end ? "…" + piece : piece + "…";
            if (measure(piece, false) <= room) return piece;
        }
        // Not even one character fits beside the "…", so the side is left out.
        return std::string();
    };
    out.before = cut(parts.before, before_room, true);
    out.after = cut(parts.after, after_room, false);
    return out;
}

}  // namespace tavrinel_hub::content
