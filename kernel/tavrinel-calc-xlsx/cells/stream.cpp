#include "tavrinel-calc-xlsx/cells/stream.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "tavrinel-calc-xlsx/numbering.h"
#include "tavrinel-calc-xlsx/xml_text.h"
#include "tavrinel-xml/chars.h"
#include "tavrinel-xml/parser.h"

namespace tavrinel_calc_xlsx::cells {

namespace {

constexpr std::size_t npos = std::string_view::npos;

// Deeper content is left to the tree reader, whose parser bounds the
// nesting of the whole document (MAX_OPEN_ELEMENTS) with the sheetData's
// own ancestors counted in.
constexpr std::size_t MAX_DEPTH = 200;

// Cells read before the vector's room is sized for the rest.
constexpr std::size_t ESTIMATE_AFTER = 4096;

// Attribute names the readers look for. An attribute written with a prefix
// is never one of them unless that prefix is bound to no namespace, which
// only the parser's bindings can tell: such a name is left to the tree.
constexpr std::string_view READ_NAMES[] = {
    "r", "t", "s", "cm", "ht", "customHeight", "hidden", "outlineLevel", "collapsed", "ref", "si",
};

// The parser's own scans, so names and spaces end where it ends them. Inside
// tags there is mostly no space or one ASCII space: those are decided here,
// without a call per attribute.
bool ascii_space(unsigned char b) {
    return b == ' ' || (b >= '\t' && b <= '\r');
}

std::size_t skip_space(std::string_view text, std::size_t pos) {
    if (pos < text.size()) {
        auto b = static_cast<unsigned char>(text[pos]);
        if (b < 0x80 && !ascii_space(b)) return pos;
        if (b == ' ' && pos + 1 < text.size()) {
            auto next = static_cast<unsigned char>(text[pos + 1]);
            if (next < 0x80 && !ascii_space(next)) return pos + 1;
        }
    }
    return tavrinel_xml::chars::skip_space(text, pos);
}

std::size_t skip_space_back(std::string_view text, std::size_t end, std::size_t begin) {
    if (end > begin) {
        auto b = static_cast<unsigned char>(text[end - 1]);
        if (b < 0x80 && !ascii_space(b)) return end;
    }
    return tavrinel_xml::chars::skip_space_back(text, end, begin);
}

// The parser's name scan, its ASCII bytes taken here: the names in a
// sheet's cells are a letter or a few. Bytes past ASCII go to the parser.
std::size_t scan_name(std::string_view text, std::size_t pos) {
    while (pos < text.size() && tavrinel_xml::chars::ASCII_NAME_BYTE[static_cast<unsigned char>(text[pos])]) ++pos;
    if (pos == text.size() || static_cast<unsigned char>(text[pos]) < 0x80) return pos;
    return tavrinel_xml::chars::name_end(text, pos);
}

// The next `c` from `pos`, or npos. Runs between tags, names and attribute
// values here are a few bytes, where a library call costs more than the
// search.
std::size_t find_byte(std::string_view text, std::size_t pos, char c) {
    constexpr std::size_t SHORT = 16;
    const std::size_t near = std::min(text.size(), pos + SHORT);
    for (; pos < near; ++pos)
        if (text[pos] == c) return pos;
    if (pos >= text.size()) return npos;
    const void* hit = std::memchr(text.data() + pos, c, text.size() - pos);
    return hit ? std::size_t(static_cast<const char*>(hit) - text.data()) : npos;
}

enum class Kind : std::uint8_t {
    Data,  // the sheetData content itself
    Other,
    Row,
    Cell,
    Value,        // the first v of a cell
    Formula,      // the first f of a cell
    MoreFormula,  // a later f, counted and checked for "shared"
    Inline,       // the first is of a cell
    InlineText,   // a t of that is
    Run,          // an r of that is
    RunText,      // the first t of such an r
};

struct RawAttr {
    std::string_view name;
    std::string_view raw;  // as written between the quotes
};

struct Open {
    std::string_view written;
    Kind kind;
};

// Attribute values unescaped as the parser does (references, and TAB and LF
// as spaces); the text has no carriage return, which the caller checks.
std::string_view value_of(std::string_view raw, std::string& buffer) {
    // The three bytes looked for are all at most "&": one comparison for most.
    bool plain = true;
    for (char c : raw)
        if (static_cast<unsigned char>(c) <= '&' && (c == '&' || c == '\t' || c == '\n')) {
            plain = false;
            break;
        }
    if (plain) return raw;
    buffer.clear();
    tavrinel_xml::unescape(raw, tavrinel_xml::UnescapeMode::Attribute, buffer);
    return buffer;
}

// The first attribute of that name, unescaped into `buffer` when it needs it.
std::optional<std::string_view> first(std::span<const RawAttr> attrs, std::string_view name, std::string& buffer) {
    for (const RawAttr& a : attrs)
        if (a.name == name) return value_of(a.raw, buffer);
    return std::nullopt;
}

// The first value of each of `names` in one pass over the attributes, as
// `first` gives them one by one: a large sheet's cells and rows are most of
// its tags.
template <std::size_t N>
void pick(std::span<const RawAttr> attrs, const std::array<std::string_view, N>& names,
          std::array<std::optional<std::string_view>, N>& out, std::array<std::string, N>& buffers) {
    out = {};
    for (const RawAttr& a : attrs)
        for (std::size_t i = 0; i < N; ++i)
            if (a.name == names[i]) {
                if (!out[i]) out[i] = value_of(a.raw, buffers[i]);
                break;
            }
}

constexpr std::array<std::string_view, 6> ROW_NAMES = {"r",      "ht",           "customHeight",
                                                       "hidden", "outlineLevel", "collapsed"};
constexpr std::array<std::string_view, 4> CELL_NAMES = {"r", "t", "s", "cm"};
constexpr std::array<std::string_view, 3> FORMULA_NAMES = {"t", "ref", "si"};

class Scanner {
  public:
    Scanner(std::string_view text, std::string_view sheet_name, std::span<const tavrinel_calc::value::Text> strings,
            StreamedData& out, std::uint64_t tags_before)
        : text_(text), sheet_name_(sheet_name), strings_(strings), out_(out), tags_before_(tags_before) {
        open_.reserve(16);
        attrs_.reserve(16);
    }

    bool run(std::size_t start);

  private:
    bool tag(std::size_t lt, std::size_t& next, std::string_view& written, bool& empty);
    bool start_element(std::size_t lt, std::size_t& next);
    bool end_element(std::size_t lt, std::size_t& next, bool& done);
    bool open_element(Kind kind);
    void close_element(Kind kind);
    void add_text(std::string_view run, bool raw);
    Kind child_kind(Kind parent, std::string_view local);
    bool finish();
    void make_room();

    std::string_view text_;
    std::string_view sheet_name_;
    std::span<const tavrinel_calc::value::Text> strings_;
    StreamedData& out_;
    std::uint64_t tags_before_ = 0;

    std::string_view prefix_;  // of the sheetData's written name, ':' included
    std::vector<Open> open_;
    std::size_t tag_at_ = 0;      // the tag being read
    std::vector<RawAttr> attrs_;  // of the tag just read
    Numbering numbering_;
    shared::Gathering gathering_;
    bool gathering_ended_ = false;
    std::vector<std::size_t> pending_shared_;  // cells whose group text comes after the walk
    std::string scratch_;

    // The cell being read, its first f and its first is.
    std::pair<std::uint32_t, std::uint32_t> at_{};
    std::optional<std::string_view> cell_t_, cell_s_;
    std::array<std::string, 4> cell_buffers_;
    bool dynamic_ = false, has_v_ = false, has_is_ = false;
    std::string v_text_, is_text_, t_text_;
    std::size_t formulas_ = 0;
    bool any_shared_ = false, nested_ = false, run_text_seen_ = false;
    std::optional<std::string_view> f_t_, f_ref_, f_si_;
    std::array<std::string, 3> f_buffers_;
    std::string f_text_;
    std::array<std::string, 6> row_buffers_;
};

// A start or empty-element tag at `lt`, by the parser's rules; false for
// anything the parser would refuse or read otherwise, and for a namespace
// declaration.
bool Scanner::tag(std::size_t lt, std::size_t& next, std::string_view& written, bool& empty) {
    std::size_t name_end = scan_name(text_, lt + 1);
    if (name_end == lt + 1) return false;
    written = text_.substr(lt + 1, name_end - lt - 1);
    attrs_.clear();
    std::size_t pos = name_end;
    empty = false;
    while (true) {
        pos = skip_space(text_, pos);
        if (pos >= text_.size()) return false;
        if (text_[pos] == '>') {
            ++pos;
            break;
        }
        if (text_[pos] == '/' && pos + 1 < text_.size() && text_[pos + 1] == '>') {
            pos += 2;
            empty = true;
            break;
        }
        std::size_t first = pos;
        std::size_t end = scan_name(text_, pos);
        if (end == pos) return false;
        std::size_t p = skip_space(text_, end);
        if (p >= text_.size() || text_[p] != '=') return false;
        p = skip_space(text_, p + 1);
        if (p >= text_.size() || (text_[p] != '"' && text_[p] != '\'')) return false;
        std::size_t close = find_byte(text_, p + 1, text_[p]);
        if (close == npos) return false;
        std::string_view name = text_.substr(first, end - first);
        if (name == "xmlns" || name.starts_with("xmlns:")) return false;
        if (auto colon = find_byte(name, 0, ':'); colon != npos) {
            std::string_view local = name.substr(colon + 1);
            for (std::string_view read : READ_NAMES)
                if (local == read) return false;
        }
        std::string_view raw = text_.substr(p + 1, close - p - 1);
        if (out_.tags_only && find_byte(raw, 0, '<') != npos) out_.tags_only = false;
        attrs_.push_back({name, raw});
        pos = close + 1;
    }
    next = pos;
    return true;
}

Kind Scanner::child_kind(Kind parent, std::string_view local) {
    switch (parent) {
        case Kind::Data:
            return local == "row" ? Kind::Row : Kind::Other;
        case Kind::Row:
            return local == "c" ? Kind::Cell : Kind::Other;
        case Kind::Cell:
            if (local == "v") return has_v_ ? Kind::Other : Kind::Value;
            if (local == "f") return formulas_ == 0 ? Kind::Formula : Kind::MoreFormula;
            if (local == "is") return has_is_ ? Kind::Other : Kind::Inline;
            return Kind::Other;
        case Kind::Formula:
            nested_ = true;
            return Kind::Other;
        case Kind::Inline:
            if (local == "t") return Kind::InlineText;
            if (local == "r") return Kind::Run;
            return Kind::Other;
        case Kind::Run:
            return local == "t" && !run_text_seen_ ? Kind::RunText : Kind::Other;
        default:
            return Kind::Other;
    }
}

bool Scanner::open_element(Kind kind) {
    switch (kind) {
        case Kind::Row: {
            std::array<std::optional<std::string_view>, 6> v;
            pick(attrs_, ROW_NAMES, v, row_buffers_);
            std::uint32_t r = numbering_.row(v[0]);
            sheet_layout::RowAttrs a{
                .ht = v[1], .custom_height = v[2], .hidden = v[3], .outline_level = v[4], .collapsed = v[5]};
            out_.rows.add(r, a);
            if (!attrs_.empty() && a.outline_level && *a.outline_level != "0") out_.row_outline = true;
            break;
        }
        case Kind::Cell: {
            std::array<std::optional<std::string_view>, 4> v;
            pick(attrs_, CELL_NAMES, v, cell_buffers_);
            at_ = numbering_.cell(v[0]);
            if (!gathering_ended_) gathering_.cell(at_);
            cell_t_ = v[1];
            cell_s_ = v[2];
            dynamic_ = v[3].has_value();
            has_v_ = has_is_ = any_shared_ = nested_ = false;
            formulas_ = 0;
            break;
        }
        case Kind::Value:
            has_v_ = true;
            v_text_.clear();
            break;
        case Kind::Formula: {
            ++formulas_;
            std::array<std::optional<std::string_view>, 3> v;
            pick(attrs_, FORMULA_NAMES, v, f_buffers_);
            f_t_ = v[0], f_ref_ = v[1], f_si_ = v[2];
            any_shared_ = f_t_ && *f_t_ == "shared";
            f_text_.clear();
            break;
        }
        case Kind::MoreFormula: {
            ++formulas_;
            auto t = first(attrs_, "t", scratch_);
            any_shared_ = any_shared_ || (t && *t == "shared");
            break;
        }
        case Kind::Inline:
            has_is_ = true;
            is_text_.clear();
            break;
        case Kind::InlineText:
        case Kind::RunText:
            t_text_.clear();
            if (kind == Kind::RunText) run_text_seen_ = true;
            break;
        case Kind::Run:
            run_text_seen_ = false;
            break;
        default:
            break;
    }
    return true;
}

void Scanner::close_element(Kind kind) {
    if (kind == Kind::InlineText || kind == Kind::RunText) {
        is_text_ += xml_text::x_decoded(t_text_);
        return;
    }
    if (kind != Kind::Cell) return;
    const auto [r, col] = at_;
    if (!gathering_ended_ && any_shared_) {
        if (!gathering_.member(at_, formulas_, nested_, f_si_, f_ref_, f_ref_ ? f_text_ : std::string()))
            gathering_ended_ = true;
    }
    if (out_.cell_fault) return;
    std::string_view type = cell_t_.value_or("n");
    std::optional<std::string> inline_text;
    if (has_is_ && type == "inlineStr") inline_text = std::move(is_text_);
    std::optional<std::string_view> v;
    if (has_v_) v = v_text_;
    auto value = cell_value(type, v, inline_text, sheet_name_, strings_, r, col);
    if (!value) {
        out_.cell_fault = std::move(value).error();
        return;
    }
    CellFormula formula;
    bool shared = false;
    if (formulas_ > 0) {
        if (f_t_ && *f_t_ == "shared") {
            formula = std::pair{std::string(), FormulaKind{FormulaKind::Tag::Shared, {}}};
            shared = true;
        } else {
            formula = own_formula(f_t_, f_ref_, [&]() -> const std::string& { return f_text_; });
        }
    }
    note_string(out_.cells, type, has_v_, *value, r, col);
    if (shared) pending_shared_.push_back(out_.cells.cells.size());
    if (out_.cells.cells.size() == ESTIMATE_AFTER) make_room();
    keep(out_.cells, std::move(formula), std::move(*value), r, col, cell_s_, dynamic_);
}

// Character data (`raw` for a CDATA section) of the innermost element.
void Scanner::add_text(std::string_view run, bool raw) {
    std::string* into = nullptr;
    switch (open_.back().kind) {
        case Kind::Value:
            into = &v_text_;
            break;
        case Kind::Formula:
            into = &f_text_;
            break;
        case Kind::InlineText:
        case Kind::RunText:
            into = &t_text_;
            break;
        default:
            return;
    }
    if (raw || find_byte(run, 0, '&') == npos) {
        into->append(run);
    } else {
        tavrinel_xml::unescape(run, tavrinel_xml::UnescapeMode::Text, *into);
    }
}

bool Scanner::start_element(std::size_t lt, std::size_t& next) {
    std::string_view written;
    bool empty = false;
    if (!tag(lt, next, written, empty)) return false;
    // Checked here, before the cells are built: a part past the parser's
    // limit is refused, however many more cells it holds.
    if (++out_.start_tags > tavrinel_xml::MAX_START_TAGS - std::min(tags_before_, tavrinel_xml::MAX_START_TAGS)) {
        out_.past_tag_limit = next;
        return false;
    }
    // Every element inside carries the sheetData's own prefix, so the
    // binding that names sheetData names them too.
    if (!written.starts_with(prefix_)) return false;
    std::string_view local = written.substr(prefix_.size());
    if (find_byte(local, 0, ':') != npos) return false;
    if (written == "rowBreaks" || written == "colBreaks") out_.tags_only = false;
    Kind kind = child_kind(open_.back().kind, local);
    open_element(kind);
    if (empty) {
        close_element(kind);
        return true;
    }
    if (open_.size() >= MAX_DEPTH) return false;
    open_.push_back({written, kind});
    return true;
}

bool Scanner::end_element(std::size_t lt, std::size_t& next, bool& done) {
    std::size_t gt = find_byte(text_, lt + 2, '>');
    if (gt == npos) return false;
    std::size_t begin = skip_space(text_.substr(0, gt), lt + 2);
    std::size_t end = skip_space_back(text_, gt, begin);
    std::string_view name = text_.substr(begin, end - begin);
    if (name != open_.back().written) return false;
    Kind kind = open_.back().kind;
    open_.pop_back();
    if (kind == Kind::Data) {
        out_.content_end = lt;
        done = true;
    } else {
        close_element(kind);
    }
    next = gt + 1;
    return true;
}

bool Scanner::run(std::size_t start) {
    if (start >= text_.size() || text_[start] != '<') return false;
    std::string_view written;
    bool empty = false;
    std::size_t pos = 0;
    if (!tag(start, pos, written, empty) || empty) return false;
    auto colon = written.find(':');
    prefix_ = written.substr(0, colon == npos ? 0 : colon + 1);
    if (written.substr(prefix_.size()) != "sheetData") return false;
    out_.content_begin = pos;
    open_.push_back({written, Kind::Data});
    bool done = false;
    while (!done) {
        std::size_t lt = find_byte(text_, pos, '<');
        if (lt == npos) return false;
        tag_at_ = lt;
        if (lt > pos) add_text(text_.substr(pos, lt - pos), false);
        char second = lt + 1 < text_.size() ? text_[lt + 1] : '\0';
        if (second == '/') {
            if (!end_element(lt, pos, done)) return false;
        } else if (second == '?') {
            out_.tags_only = false;
            std::size_t end = text_.find("?>", lt + 1);
            if (end == npos) return false;
            pos = end + 2;
        } else if (second == '!') {
            out_.tags_only = false;
            std::string_view rest = text_.substr(lt);
            if (rest.starts_with("<!--")) {
                std::size_t end = text_.find("-->", lt + 2);
                if (end == npos) return false;
                pos = end + 3;
            } else if (rest.starts_with("<![CDATA[")) {
                std::size_t end = text_.find("]]>", lt + 9);
                if (end == npos) return false;
                add_text(text_.substr(lt + 9, end - lt - 9), true);
                pos = end + 3;
            } else {
                return false;
            }
        } else if (!start_element(lt, pos)) {
            return false;
        }
    }
    return finish();
}

// A large sheet's cells would grow their vector by doubling, each step
// copying them all into memory touched for the first time. Once a few
// thousand are read, room is made for as many as the rest of the text
// holds at the density so far; a wrong guess only means growing again.
void Scanner::make_room() {
    const std::size_t read = tag_at_ - out_.content_begin, rest = text_.size() - tag_at_;
    if (read == 0) return;
    const double per_byte = double(ESTIMATE_AFTER) / double(read);
    out_.cells.cells.reserve(ESTIMATE_AFTER + std::size_t(per_byte * double(rest) * 1.05) + 1);
}

// The checks that need the whole content, and the shared groups' texts.
bool Scanner::finish() {
    std::string_view content = text_.substr(out_.content_begin, out_.content_end - out_.content_begin);
    // Values longer than the parser's cap, or line ends it would normalise,
    // are the tree's to read.
    if (content.size() > tavrinel_xml::MAX_VALUE_BYTES) return false;
    if (std::memchr(content.data(), '\r', content.size()) != nullptr) return false;
    if (gathering_.empty()) return true;
    // Out of order, the expansion checks addresses for repeats: the tree
    // reader gathers them.
    if (!gathering_.ordered()) return false;
    auto formulas = gathering_.finish({});
    if (!formulas) {
        out_.shared_fault = std::move(formulas).error();
        return true;
    }
    if (out_.cell_fault) return true;
    std::size_t next = 0;
    for (std::size_t i : pending_shared_) {
        CellData& c = out_.cells.cells[i];
        const std::string* text = formulas->find({c.row, c.col}, next);
        if (!text) return false;
        c.formula->first = *text;
    }
    return true;
}

}  // namespace

std::optional<StreamedData> stream_sheet_data(std::string_view text, std::size_t start, std::string_view sheet_name,
                                              std::span<const tavrinel_calc::value::Text> strings,
                                              std::uint64_t tags_before) {
    StreamedData out;
    if (Scanner(text, sheet_name, strings, out, tags_before).run(start)) return out;
    if (!out.past_tag_limit) return std::nullopt;
    StreamedData refused;
    refused.past_tag_limit = out.past_tag_limit;
    return refused;
}

}  // namespace tavrinel_calc_xlsx::cells
