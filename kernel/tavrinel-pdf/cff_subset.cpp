/*
 * Shrinks a CID-keyed CFF font table by replacing the outlines of unused glyphs with an empty
 * charstring, while glyph numbers and count stay the same. subset drives it: read_source parses
 * and checks the table, first_pass builds the three replacement structures with their old offsets,
 * shift_over derives from their sizes where everything lands, and assemble splices the result. The
 * parsed structures are views into the caller's bytes, which must outlive them. Input that is
 * malformed or outside the supported forms gives nullopt rather than a partly rewritten table.
 */
#include "tavrinel-pdf/cff_subset.h"

#include <algorithm>
#include <array>

#include "tavrinel-base/byte_order.h"

namespace tavrinel_pdf::cff_subset {

namespace {

// Offsets in the table are written as signed 32-bit DICT integers.
constexpr std::size_t max_table = 0x7FFFFFFF;
constexpr std::size_t max_operands = 48;
constexpr std::uint32_t max_index_items = 65535;
constexpr std::uint32_t max_font_dicts = 256;
// As a whole charstring this single byte is a valid glyph that draws nothing.
constexpr std::uint8_t endchar = 14;
// The prefix and its four value bytes make every rewritten offset five bytes long, whatever its
// value. The two passes in subset depend on that.
constexpr std::uint8_t int32_prefix = 29;

namespace op {
// A two-byte operator, 12 followed by x, is numbered 1200 + x by Dict::parse, so 12 30 becomes
// 1230 and cannot collide with a one-byte operator.
constexpr std::uint16_t charset = 15, charstrings = 17, private_ = 18, subrs = 19, charstring_type = 1206,
                        font_matrix = 1207, ros = 1230, cid_font_type = 1233, fd_array = 1236, fd_select = 1237,
                        font_name = 1238;
}  // namespace op

// Operators outside this list make read_source give up. That matters for operators whose operand
// is an offset: Private (18) is refused here, because a Private offset in the Top DICT would not
// be corrected.
bool top_dict_operator(std::uint16_t o) {
    return o <= 5 || o == 13 || o == 14 || o == op::charset || o == op::charstrings || (o >= 1200 && o <= 1208) ||
           o == 1222 || (o >= 1230 && o <= 1238);
}

// Of these only Private carries an offset, and that is the one fd_array_index rewrites.
bool font_dict_operator(std::uint16_t o) {
    return o == op::private_ || o == op::font_name || o == op::font_matrix;
}

// Subrs is the offset here, and it counts from the start of the Private DICT. It stays right
// without a rewrite as long as both move together, which FontDict::preserved ensures.
bool private_dict_operator(std::uint16_t o) {
    return (o >= 6 && o <= 11) || o == op::subrs || o == 20 || o == 21 || (o >= 1209 && o <= 1214) ||
           (o >= 1217 && o <= 1219);
}

// Reads up to four bytes, high byte first. The bounds test subtracts instead of adding, so a huge
// `at` cannot wrap round and pass.
std::optional<std::uint32_t> read_be(Bytes data, std::size_t at, std::size_t width) {
    if (at > data.size() || width > data.size() - at) return std::nullopt;
    std::uint32_t v = 0;
    for (std::size_t i = 0; i < width; ++i) v = v << 8 | data[at + i];
    return v;
}

// Ranges are half-open, so neighbours do not overlap: for [2,5) and [5,9) the second test is 5 <
// 5.
bool overlaps(std::size_t a_start, std::size_t a_end, std::size_t b_start, std::size_t b_end) {
    return a_start < b_end && b_start < a_end;
}

// Where the real number starting at data[at] (after the 30) ends, or nothing.
std::optional<std::size_t> real_end(Bytes data, std::size_t at) {
    // A real is packed two nibbles to a byte and closed by 0xF. The bytes 1A 5F read 1, point, 5,
    // end, and the result is the position after 5F. At least one digit must have been seen.
    bool digit = false;
    for (; at < data.size(); ++at) {
        for (int shift : {4, 0}) {
            std::uint8_t nibble = (data[at] >> shift) & 0xF;
            if (nibble == 0xF) {
                if (!digit) return std::nullopt;
                // When the end mark falls in the high nibble, the low one must be 0xF as padding:
                // FF is accepted, F0 is not.
                if (shift == 4 && (data[at] & 0xF) != 0xF) return std::nullopt;
                return at + 1;
            }
            if (nibble == 0xD) return std::nullopt;
            if (nibble <= 9) digit = true;
        }
    }
    return std::nullopt;
}

// True for a DICT without entries; callers test for required operators separately.
bool all_allowed(const Dict& dict, bool (*allowed)(std::uint16_t)) {
    return std::all_of(dict.entries.begin(), dict.entries.end(), [&](const Entry& e) { return allowed(e.op); });
}

// Gives nullopt both when the operator is absent and when its operand is not a single non-negative
// integer. Callers that must tell the two apart ask find first.
std::optional<std::uint32_t> single_value(const Dict& dict, std::uint16_t o) {
    auto v = dict.values(o, 1);
    if (!v) return std::nullopt;
    return (*v)[0];
}

std::optional<Field> single_field(const Dict& dict, std::uint16_t o) {
    auto v = single_value(dict, o);
    if (!v) return std::nullopt;
    // find cannot return null here, since single_value has just found the same operator. The
    // positions in the Field count from the start of the DICT, not of the table.
    const Operand& operand = dict.find(o)->operands[0];
    return Field{operand.start, operand.end, *v};
}

// A parsed Font DICT with its Private-offset field and the range the
// subset must keep: the Private DICT and its local Subr INDEX.
struct FontDict {
    Dict dict;
    Field private_offset;
    Range preserved;
};

std::optional<FontDict> font_dict(Bytes cff, Bytes bytes) {
    auto dict = Dict::parse(bytes);
    if (!dict || !all_allowed(*dict, font_dict_operator)) return std::nullopt;
    auto priv = dict->values(op::private_, 2);
    auto field = dict->field();
    if (!priv || !field) return std::nullopt;
    // Private's operands are the size first, then the offset from the start of the table.
    std::size_t size = (*priv)[0], offset = (*priv)[1];
    if (offset > cff.size() || size > cff.size() - offset) return std::nullopt;
    auto private_dict = Dict::parse(cff.subspan(offset, size));
    if (!private_dict || !all_allowed(*private_dict, private_dict_operator)) return std::nullopt;
    Range preserved{offset, offset + size};
    if (private_dict->find(op::subrs)) {
        auto subrs = single_value(*private_dict, op::subrs);
        if (!subrs) return std::nullopt;
        std::size_t at = offset + *subrs;  // both below 2^32: no overflow in size_t
        // The local subroutines must follow the Private DICT. A gap between them is allowed and
        // becomes part of the preserved range: with size 20, offset 1000 and Subrs 30 the INDEX is
        // read at 1030, and the range runs from 1000 to the end of that INDEX.
        if (at < preserved.end) return std::nullopt;
        auto local = Index::parse(cff, at);
        if (!local) return std::nullopt;
        preserved.end = local->end;
    }
    return FontDict{std::move(*dict), *field, preserved};
}

std::optional<std::vector<std::uint8_t>> dict_index(Bytes dict, const std::vector<Field>& fields, const Mapping& map) {
    auto rewritten = relocate(dict, fields, map);
    if (!rewritten) return std::nullopt;
    // The DICT is wrapped as the single item of an INDEX, the form in which the Top DICT is
    // stored.
    Bytes item(*rewritten);
    return index(std::span<const Bytes>(&item, 1));
}

std::optional<std::vector<std::uint8_t>> fd_array_index(const std::vector<FontDict>& dicts, const Mapping& map) {
    std::vector<std::vector<std::uint8_t>> rewritten;
    rewritten.reserve(dicts.size());
    for (const FontDict& fd : dicts) {
        auto bytes = relocate(fd.dict.bytes, {fd.private_offset}, map);
        if (!bytes) return std::nullopt;
        rewritten.push_back(std::move(*bytes));
    }
    // These are views into `rewritten`, so they are made only once that vector has its final
    // content, and it must live until index has copied them.
    std::vector<Bytes> items(rewritten.begin(), rewritten.end());
    return index(items);
}

}  // namespace

// Checks the whole offset array once. With `at` 0, count 2, one-byte offsets and the values 1, 4,
// 6, the offsets start at 3, the data at 6, and the end is 6 + 6 - 1 = 11.
std::optional<Index> Index::parse(Bytes data, std::size_t at) {
    auto count = read_be(data, at, 2);
    if (!count) return std::nullopt;
    Index out;
    out.data = data;
    out.start = at;
    out.count = *count;
    // An empty INDEX is the count alone, two bytes without offset size or offsets.
    if (*count == 0) {
        out.end = out.offsets_start = out.data_start = at + 2;
        return out;
    }
    auto off_size = read_be(data, at + 2, 1);
    if (!off_size || *off_size < 1 || *off_size > 4) return std::nullopt;
    out.off_size = static_cast<std::uint8_t>(*off_size);
    out.offsets_start = at + 3;
    // One offset more than there are items, as the last one marks the end of the data.
    std::size_t width = out.off_size, entries = std::size_t{*count} + 1;
    if (out.offsets_start > data.size() || entries * width > data.size() - out.offsets_start) return std::nullopt;
    std::uint32_t previous = 1;
    for (std::size_t i = 0; i < entries; ++i) {
        std::uint32_t offset = *read_be(data, out.offsets_start + i * width, width);
        // Offsets count from the byte before the data, so the first must be 1. Equal neighbours
        // are fine and mean an empty item; a falling offset would give an item of negative length.
        if (offset < previous || (i == 0 && offset != 1)) return std::nullopt;
        previous = offset;
    }
    out.data_start = out.offsets_start + entries * width;
    if (previous - 1 > data.size() - out.data_start) return std::nullopt;
    out.end = out.data_start + previous - 1;
    return out;
}

// In the example above item 1 has the offsets 4 and 6 and covers the bytes from 9 up to 11. The
// result is a view, not a copy.
std::optional<Bytes> Index::get(std::uint32_t i) const {
    if (i >= count) return std::nullopt;
    auto first = read_be(data, offsets_start + std::size_t{i} * off_size, off_size);
    auto last = read_be(data, offsets_start + (std::size_t{i} + 1) * off_size, off_size);
    if (!first || !last || *first < 1 || *last < *first) return std::nullopt;
    std::size_t from = data_start + *first - 1, to = data_start + *last - 1;
    if (to > data.size()) return std::nullopt;
    return data.subspan(from, to - from);
}

// Collects operands until an operator arrives and hands them to it. Each operand keeps its byte
// positions so that relocate can later replace just that stretch.
std::optional<Dict> Dict::parse(Bytes bytes) {
    Dict out;
    out.bytes = bytes;
    std::vector<Operand> operands;
    std::size_t at = 0;
    // Must run before `at` moves, as it records `at` as the operand's start and then advances it
    // to `end`.
    auto integer = [&](std::size_t end, std::int32_t value) -> bool {
        if (end > bytes.size() || operands.size() == max_operands) return false;
        operands.push_back({true, value, at, end});
        at = end;
        return true;
    };
    while (at < bytes.size()) {
        std::uint8_t b = bytes[at];
        bool ok = true;
        if (b <= 21) {
            std::uint16_t code = b;
            std::size_t next = at + 1;
            if (b == 12) {
                if (next >= bytes.size()) return std::nullopt;
                code = static_cast<std::uint16_t>(1200 + bytes[next]);
                ++next;
            }
            // A repeated operator is refused, so find has a single answer and no second copy of an
            // offset can be left uncorrected.
            if (out.find(code)) return std::nullopt;
            out.entries.push_back({std::move(operands), code});
            // A moved-from vector has no guaranteed content, so it is emptied explicitly for the
            // next operator.
            operands.clear();
            at = next;
            continue;
        }
        if (b == 28) {
            // The cast to a signed 16-bit value restores the sign: FF FF becomes -1, not 65535.
            auto v = read_be(bytes, at + 1, 2);
            ok = v && integer(at + 3, static_cast<std::int16_t>(*v));
        } else if (b == 29) {
            auto v = read_be(bytes, at + 1, 4);
            ok = v && integer(at + 5, static_cast<std::int32_t>(*v));
        } else if (b == 30) {
            auto end = real_end(bytes, at + 1);
            ok = end && operands.size() < max_operands;
            if (ok) {
                // A real is recorded as non-integer with value 0. Its value is never needed, and
                // Dict::values refuses it where an offset or size is wanted.
                operands.push_back({false, 0, at, *end});
                at = *end;
            }
        } else if (b >= 32 && b <= 246) {
            // One byte covers -107 (32) to 107 (246).
            ok = integer(at + 1, b - 139);
        } else if (b >= 247 && b <= 250) {
            // Continues where the one-byte form stops: 247 0 is 108 and 250 255 is 3 * 256 + 255 +
            // 108 = 1131. The next branch mirrors this for -108 to -1131.
            ok = at + 1 < bytes.size() && integer(at + 2, (b - 247) * 256 + bytes[at + 1] + 108);
        } else if (b >= 251 && b <= 254) {
            ok = at + 1 < bytes.size() && integer(at + 2, -(b - 251) * 256 - bytes[at + 1] - 108);
        } else {
            ok = false;  // 22 to 27, 31 and 255 are reserved
        }
        if (!ok) return std::nullopt;
    }
    // Operands left without an operator mean the DICT is cut short.
    if (!operands.empty()) return std::nullopt;
    return out;
}

// The pointer leads into `entries` and is good only while this Dict lives unchanged.
const Entry* Dict::find(std::uint16_t o) const {
    for (const Entry& e : entries)
        if (e.op == o) return &e;
    return nullptr;
}

// Succeeds only with exactly `n` operands that are all non-negative integers, so callers can index
// the result without further checks.
std::optional<std::vector<std::uint32_t>> Dict::values(std::uint16_t o, std::size_t n) const {
    const Entry* e = find(o);
    if (!e || e->operands.size() != n) return std::nullopt;
    std::vector<std::uint32_t> out;
    out.reserve(n);
    for (const Operand& operand : e->operands) {
        if (!operand.integer || operand.value < 0) return std::nullopt;
        out.push_back(static_cast<std::uint32_t>(operand.value));
    }
    return out;
}

std::optional<Field> Dict::field() const {
    auto v = values(op::private_, 2);
    if (!v) return std::nullopt;
    // Only the second operand, the offset, is to be rewritten. The size before it does not change
    // when the Private DICT moves.
    const Operand& offset = find(op::private_)->operands[1];
    return Field{offset.start, offset.end, (*v)[1]};
}

// Copies the DICT and replaces each field by the mapped value in the five-byte form. An offset of
// 1000 stored as 28 3 232 becomes 29 0 0 3 232, so the DICT can grow even if the value stays the
// same.
std::optional<std::vector<std::uint8_t>> relocate(Bytes dict, std::vector<Field> fields, const Mapping& map) {
    std::stable_sort(fields.begin(), fields.end(), [](const Field& a, const Field& b) { return a.start < b.start; });
    std::vector<std::uint8_t> out;
    out.reserve(dict.size() + 4 * fields.size());
    std::size_t at = 0;
    for (const Field& f : fields) {
        // Fields that overlap or reach outside the DICT are refused; after the sort, a start
        // before `at` means an overlap.
        if (f.start < at || f.start > dict.size() || f.end < f.start || f.end > dict.size()) return std::nullopt;
        auto mapped = map(f.value);
        if (!mapped || *mapped > max_table) return std::nullopt;
        out.insert(out.end(), dict.begin() + at, dict.begin() + f.start);
        out.push_back(int32_prefix);
        tavrinel_base::append_be<std::uint32_t>(out, *mapped);
        at = f.end;
    }
    out.insert(out.end(), dict.begin() + at, dict.end());
    return out;
}

std::optional<std::vector<std::uint8_t>> index(std::span<const Bytes> items) {
    if (items.size() > max_index_items) return std::nullopt;
    if (items.empty()) return std::vector<std::uint8_t>{0, 0};
    std::uint64_t total = 0;
    for (Bytes item : items) total += item.size();
    // The last offset is the largest and so decides the width: 254 data bytes give 255 and
    // one-byte offsets, 255 give 256 and two-byte offsets.
    std::uint64_t last = total + 1;
    if (last >= (std::uint64_t{1} << 32)) return std::nullopt;
    std::size_t width = last < (1u << 8) ? 1 : last < (1u << 16) ? 2 : last < (1u << 24) ? 3 : 4;
    std::vector<std::uint8_t> out;
    out.reserve(3 + (items.size() + 1) * width + total);
    tavrinel_base::append_be<std::uint16_t>(out, static_cast<std::uint16_t>(items.size()));
    out.push_back(static_cast<std::uint8_t>(width));
    auto put = [&](std::uint32_t offset) {
        for (std::size_t i = width; i-- > 0;) out.push_back(static_cast<std::uint8_t>(offset >> (8 * i)));
    };
    std::uint32_t offset = 1;
    put(offset);
    // Each offset is the running sum plus 1: items of 3 and 2 bytes write 1, 4, 6.
    for (Bytes item : items) put(offset += static_cast<std::uint32_t>(item.size()));
    for (Bytes item : items) out.insert(out.end(), item.begin(), item.end());
    return out;
}

// Accepts only a charset that gives each glyph its own number as CID, and returns the bytes it
// takes up. Glyph 0 is not stored, so counting starts at 1. For 300 glyphs in format 2, a range
// with first 1 and 298 left moves `c` to 300 and the charset is 5 bytes long.
std::optional<Range> identity_charset(Bytes cff, std::size_t at, std::uint32_t num_glyphs) {
    auto format = read_be(cff, at, 1);
    if (!format || *format > 2) return std::nullopt;
    std::size_t pos = at + 1;
    std::uint32_t c = 1;
    while (c < num_glyphs) {
        auto first = read_be(cff, pos, 2);
        if (!first || *first != c) return std::nullopt;
        pos += 2;
        if (*format == 0) {
            ++c;
            continue;
        }
        std::size_t width = *format == 1 ? 1 : 2;
        auto left = read_be(cff, pos, width);
        if (!left) return std::nullopt;
        pos += width;
        c += *left + 1;
    }
    // The last range may have run past the glyph count.
    if (c > num_glyphs) return std::nullopt;
    return Range{at, pos};
}

// Returns the bytes of the glyph-to-Font-DICT table after checking that every glyph has a Font
// DICT and that each number is below `fd_count`. Format 0 has one byte per glyph, format 3 has
// ranges.
std::optional<Range> fd_select(Bytes cff, std::size_t at, std::uint32_t num_glyphs, std::uint32_t fd_count) {
    auto format = read_be(cff, at, 1);
    if (!format) return std::nullopt;
    if (*format == 0) {
        if (at + 1 > cff.size() || num_glyphs > cff.size() - at - 1) return std::nullopt;
        Bytes fds = cff.subspan(at + 1, num_glyphs);
        if (std::any_of(fds.begin(), fds.end(), [&](std::uint8_t fd) { return fd >= fd_count; })) return std::nullopt;
        return Range{at, at + 1 + num_glyphs};
    }
    if (*format != 3) return std::nullopt;
    auto ranges = read_be(cff, at + 1, 2);
    if (!ranges || *ranges < 1 || *ranges > num_glyphs) return std::nullopt;
    std::size_t pos = at + 3;
    std::optional<std::uint32_t> previous;
    for (std::uint32_t i = 0; i < *ranges; ++i, pos += 3) {
        auto first = read_be(cff, pos, 2);
        auto fd = read_be(cff, pos + 2, 1);
        if (!first || !fd || *fd >= fd_count || *first >= num_glyphs) return std::nullopt;
        // The first range must start at glyph 0 and later ones must ascend strictly, otherwise
        // some glyph would have no Font DICT or two.
        if (previous ? *first <= *previous : *first != 0) return std::nullopt;
        previous = first;
    }
    auto sentinel = read_be(cff, pos, 2);
    // The closing glyph number ends the last range, so it has to equal the glyph count. Two ranges
    // make 1 + 2 + 2 * 3 + 2 = 11 bytes.
    if (!sentinel || *sentinel != num_glyphs) return std::nullopt;
    return Range{at, pos + 2};
}

namespace {

// What the rewrite needs of the source table: the three structures it
// replaces, the Top DICT with its four offsets, the Font DICTs and the
// ranges that must come through untouched.
struct Source {
    Index tops, charstrings, fd_array;
    Dict top;
    // In the order read_source collects them: charset, charstrings, fd_array, fd_select.
    std::vector<Field> top_fields;
    std::vector<FontDict> font_dicts;
    std::vector<Range> preserved;
    std::size_t gsubr_end = 0;
};

std::optional<Source> read_source(Bytes cff, std::uint16_t num_glyphs) {
    if (cff.size() < 4 || cff.size() > max_table) return std::nullopt;
    if (cff[0] != 1 || cff[1] != 0 || cff[2] < 4 || cff[3] < 1 || cff[3] > 4) return std::nullopt;
    // These four INDEXes follow one another with no offsets pointing at them, so each can be found
    // only by parsing the one before. One failure empties all that follow.
    auto names = Index::parse(cff, cff[2]);
    auto tops = names ? Index::parse(cff, names->end) : std::nullopt;
    auto strings = tops ? Index::parse(cff, tops->end) : std::nullopt;
    auto gsubrs = strings ? Index::parse(cff, strings->end) : std::nullopt;
    if (!gsubrs || names->count != 1 || tops->count != 1) return std::nullopt;

    auto top_bytes = tops->get(0);
    auto top = top_bytes ? Dict::parse(*top_bytes) : std::nullopt;
    // ROS marks a CID-keyed font; a table without it is refused.
    if (!top || !top->values(op::ros, 3) || !all_allowed(*top, top_dict_operator)) return std::nullopt;
    // The operator may be missing, but if present it must be 2. An unusable operand gives nullopt,
    // which also differs from 2.
    if (top->find(op::charstring_type) && single_value(*top, op::charstring_type) != 2u) return std::nullopt;
    if (top->find(op::cid_font_type) && single_value(*top, op::cid_font_type) != 0u) return std::nullopt;
    std::vector<Field> fields;
    for (std::uint16_t o : {op::charset, op::charstrings, op::fd_array, op::fd_select}) {
        auto f = single_field(*top, o);
        if (!f) return std::nullopt;
        fields.push_back(*f);
    }
    if (num_glyphs == 0) return std::nullopt;

    auto charstrings = Index::parse(cff, fields[1].value);
    auto fd_array = Index::parse(cff, fields[2].value);
    if (!charstrings || !fd_array || charstrings->count != num_glyphs) return std::nullopt;
    if (fd_array->count < 1 || fd_array->count > max_font_dicts) return std::nullopt;
    // Both must lie behind the leading INDEXes, otherwise a replacement could cut into the names,
    // strings or global subroutines.
    if (charstrings->start < gsubrs->end || fd_array->start < gsubrs->end) return std::nullopt;

    auto charset = identity_charset(cff, fields[0].value, num_glyphs);
    auto select = fd_select(cff, fields[3].value, num_glyphs, fd_array->count);
    if (!charset || !select) return std::nullopt;
    Source out{*tops, *charstrings,        *fd_array,  std::move(*top), std::move(fields),
               {},    {*charset, *select}, gsubrs->end};
    for (std::uint32_t i = 0; i < fd_array->count; ++i) {
        auto bytes = fd_array->get(i);
        auto fd = bytes ? font_dict(cff, *bytes) : std::nullopt;
        if (!fd) return std::nullopt;
        // Font DICTs may share one Private DICT, so these ranges can repeat or overlap each other.
        // They are compared only with the edits.
        out.preserved.push_back(fd->preserved);
        out.font_dicts.push_back(std::move(*fd));
    }
    return out;
}

// The replaced structures with every rewritten offset as it was (first pass),
// sorted, apart from each other and from every preserved range.
std::optional<std::vector<Edit>> first_pass(const Source& s, const std::set<std::uint16_t>& used) {
    std::vector<Bytes> glyphs;
    glyphs.reserve(s.charstrings.count);
    static constexpr std::uint8_t empty_glyph[] = {endchar};
    for (std::uint32_t g = 0; g < s.charstrings.count; ++g) {
        // Glyph 0 keeps its outline even if `used` does not name it. Every other unused glyph
        // still gets an item, so the count and the numbering stay valid for charset and fd_select.
        if (g != 0 && !used.contains(static_cast<std::uint16_t>(g))) {
            glyphs.emplace_back(empty_glyph);
            continue;
        }
        auto charstring = s.charstrings.get(g);
        if (!charstring) return std::nullopt;
        glyphs.push_back(*charstring);
    }
    // The values are still the old ones, but they are already written in five bytes, so the sizes
    // of these structures are final.
    const Mapping identity = [](std::uint32_t v) { return std::optional(v); };
    auto top_index = dict_index(s.top.bytes, s.top_fields, identity);
    auto charstrings_index = index(glyphs);
    auto fd_index = fd_array_index(s.font_dicts, identity);
    if (!top_index || !charstrings_index || !fd_index) return std::nullopt;
    std::vector<Edit> edits{{s.tops.start, s.tops.end, std::move(*top_index)},
                            {s.charstrings.start, s.charstrings.end, std::move(*charstrings_index)},
                            {s.fd_array.start, s.fd_array.end, std::move(*fd_index)}};
    std::stable_sort(edits.begin(), edits.end(), [](const Edit& a, const Edit& b) { return a.start < b.start; });
    // Sorted by start, so comparing neighbours is enough. shift_over and assemble both need the
    // edits to be disjoint.
    for (std::size_t i = 1; i < edits.size(); ++i)
        if (overlaps(edits[i - 1].start, edits[i - 1].end, edits[i].start, edits[i].end)) return std::nullopt;
    for (const Range& r : s.preserved) {
        // Catches offsets that point into the header or the leading INDEXes.
        if (r.start < s.gsubr_end) return std::nullopt;
        for (const Edit& e : edits)
            if (overlaps(r.start, r.end, e.start, e.end)) return std::nullopt;
    }
    return edits;
}

// Where an offset of the source table lands once the edits are made; an
// offset inside a replaced structure has no place.
Mapping shift_over(const std::vector<Edit>& edits) {
    // Holds `edits` by reference and reads the sizes at each call, so the vector must outlive the
    // mapping. If [100,200) is replaced by 40 bytes, 250 moves to 190 and 200 to 140, 100 stays,
    // and 150 is refused.
    return [&edits](std::uint32_t v) -> std::optional<std::uint32_t> {
        std::int64_t moved = v;
        for (const Edit& e : edits) {
            if (v >= e.end)
                moved += std::int64_t(e.bytes.size()) - std::int64_t(e.end - e.start);
            else if (v > e.start)
                return std::nullopt;
        }
        if (moved < 0 || moved > std::int64_t{max_table}) return std::nullopt;
        return static_cast<std::uint32_t>(moved);
    };
}

std::optional<std::vector<std::uint8_t>> assemble(Bytes cff, const std::vector<Edit>& edits) {
    std::vector<std::uint8_t> out;
    out.reserve(cff.size());
    std::size_t at = 0;
    for (const Edit& e : edits) {
        // Relies on the order from first_pass: an edit that starts before the end of the previous
        // one is refused.
        if (e.start < at || e.start > cff.size()) return std::nullopt;
        out.insert(out.end(), cff.begin() + at, cff.begin() + e.start);
        out.insert(out.end(), e.bytes.begin(), e.bytes.end());
        at = e.end;
    }
    out.insert(out.end(), cff.begin() + at, cff.end());
    return out;
}

}  // namespace

std::optional<std::vector<std::uint8_t>> subset(Bytes cff, const std::set<std::uint16_t>& used,
                                                std::uint16_t num_glyphs) {
    auto source = read_source(cff, num_glyphs);
    // A std::set is sorted, so its last element is the largest glyph number.
    if (!source || (!used.empty() && *used.rbegin() >= num_glyphs)) return std::nullopt;
    auto edits = first_pass(*source, used);
    if (!edits) return std::nullopt;

    // Second pass: the offsets corrected. Both passes write every offset in
    // five bytes, so the lengths, and with them the shifts, stay as they were.
    const Mapping shift = shift_over(*edits);
    auto final_top = dict_index(source->top.bytes, source->top_fields, shift);
    auto final_fds = fd_array_index(source->font_dicts, shift);
    if (!final_top || !final_fds) return std::nullopt;
    for (Edit& e : *edits) {
        // Edits were sorted by position, so each is recognised by where it starts. The charstrings
        // match neither start and keep their first-pass bytes, which hold no table offsets.
        std::vector<std::uint8_t>* replacement = e.start == source->tops.start       ? &*final_top
                                                 : e.start == source->fd_array.start ? &*final_fds
                                                                                     : nullptr;
        if (!replacement) continue;
        // The shifts were computed from the first-pass sizes, so a different length here would
        // make every corrected offset behind it wrong.
        if (replacement->size() != e.bytes.size()) return std::nullopt;
        e.bytes = std::move(*replacement);
    }
    auto out = assemble(cff, *edits);
    // A result that is not smaller than the input also gives nullopt.
    if (!out || out->size() >= cff.size()) return std::nullopt;
    return out;
}

}  // namespace tavrinel_pdf::cff_subset
