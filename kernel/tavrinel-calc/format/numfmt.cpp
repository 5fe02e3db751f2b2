/*
 * Splits a number-format code into sections of items that the renderer lays out later. Reader
 * decodes the code to code points, walks them once with a single index, and appends to the last
 * section until a ";" opens another. When all is read, a second pass tells minutes from months,
 * which needs the items on both sides. Queries such as is_date_format and has_calendar parse the
 * code again and look at the finished items. The length checks at the end count UTF-16 units and
 * do not parse.
 */
#include "tavrinel-calc/format/numfmt.h"

#include <algorithm>
#include <charconv>

#include "tavrinel-calc/format/date.h"
#include "tavrinel-unicode/utf.h"

namespace tavrinel_calc::numfmt {

namespace {

using Kind = Item::Kind;

Item make(Item::Kind kind, char32_t ch = 0, std::uint32_t width = 0) {
    Item it;
    it.kind = kind;
    it.ch = ch;
    it.width = width;
    return it;
}

// Takes the minimum before narrowing, so a huge length cannot wrap to a small width.
std::uint32_t clamp(std::size_t width) {
    return std::uint32_t(std::min<std::size_t>(width, MAX_WIDTH));
}

// Folds A to Z only; other letters, Cyrillic ones included, pass unchanged.
char32_t ascii_lower(char32_t c) {
    return c >= 'A' && c <= 'Z' ? c + 32 : c;
}

bool is_date_letter(char32_t c) {
    c = ascii_lower(c);
    return c == 'd' || c == 'h' || c == 'm' || c == 's' || c == 'y';
}

std::string utf8(std::u32string_view s) {
    std::string out;
    for (char32_t c : s) tavrinel_unicode::utf::append_utf8(out, c);
    return out;
}

// Hexadecimal of at most 32 bits with an optional "+", nothing beside it.
std::optional<std::uint32_t> read_hex(std::string_view s) {
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    if (s.empty()) return std::nullopt;
    std::uint32_t v = 0;
    auto r = std::from_chars(s.data(), s.data() + s.size(), v, 16);
    // More than 32 bits or a stray character gives no value: "0x419" stops at the "x" and is
    // refused.
    if (r.ec != std::errc() || r.ptr != s.data() + s.size()) return std::nullopt;
    return v;
}

// Ordinary decimal notation: sign, digits, point, exponent.
std::optional<double> read_decimal(std::string_view s) {
    std::size_t i = 0, digits = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    // from_chars takes no leading "+", so the sign is skipped here and a minus is applied to the
    // result: "-.5" is read as "0.5", then negated.
    std::size_t body = i;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
    }
    if (digits == 0) return std::nullopt;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
        std::size_t exp_digits = 0;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++exp_digits;
        if (exp_digits == 0) return std::nullopt;
    }
    if (i != s.size()) return std::nullopt;
    std::string t(s.substr(body));
    if (t.front() == '.') t.insert(t.begin(), '0');
    double v = 0;
    auto r = std::from_chars(t.data(), t.data() + t.size(), v);
    if (r.ec != std::errc() || r.ptr != t.data() + t.size()) return std::nullopt;
    return s.front() == '-' ? -v : v;
}

// Holds the position and the sections built so far. Good for one run, since run() moves the
// sections out.
class Reader {
  public:
    explicit Reader(std::string_view code) {
        for (std::size_t i = 0; i < code.size();) s_.push_back(tavrinel_unicode::utf::next_utf8(code, i));
        // One section exists from the start, so sec() is valid at once and even an empty code
        // parses to one empty section.
        out_.emplace_back();
    }

    std::vector<Section> run() {
        while (i_ < s_.size()) step();
        for (Section& sec : out_) minute_pass(sec);
        return std::move(out_);
    }

  private:
    std::u32string s_;
    std::size_t i_ = 0;
    std::vector<Section> out_;

    Section& sec() { return out_.back(); }

    void literal(std::string_view piece) {
        // An empty piece adds no item, so a section holding only an empty pair of quotes counts as
        // empty.
        if (piece.empty()) return;
        auto& items = sec().items;
        // Neighbouring literals join into one item, but never onto a "_" room item, whose single
        // space must stay recognisable to the fraction layout.
        if (!items.empty() && items.back().kind == Kind::Literal && items.back().ch != '_')
            items.back().text += piece;
        else {
            items.push_back(make(Kind::Literal));
            items.back().text = std::string(piece);
        }
    }
    void literal(char32_t c) {
        std::string piece;
        tavrinel_unicode::utf::append_utf8(piece, c);
        literal(piece);
    }
    void add(Kind k, char32_t ch = 0) { sec().items.push_back(make(k, ch)); }

    static bool is_placeholder(char32_t c) { return c == '0' || c == '#' || c == '?'; }
    // Looks at the current section only, so in "0;E0" the "E" is a plain literal.
    bool has_digit() {
        for (const Item& it : sec().items)
            if (it.kind == Kind::Digit) return true;
        return false;
    }

    // The rest of the code from here starts with `word`, ASCII case ignored.
    bool at_word(std::string_view word) const {
        // The subtraction is unsigned; it holds because step() runs only while `i_` is inside the
        // code.
        if (s_.size() - i_ < word.size()) return false;
        for (std::size_t k = 0; k < word.size(); ++k)
            if (ascii_lower(s_[i_ + k]) != char32_t(word[k])) return false;
        return true;
    }

    // Reads one element. Each path must move `i_` forward or run() would loop forever: cases that
    // break advance by one at the bottom, those that return have advanced already. `i_` may end
    // past the size, which the `<` in run() allows.
    void step() {
        char32_t c = s_[i_];
        switch (c) {
            case '"': {
                std::size_t end = s_.find(U'"', i_ + 1);
                // An unclosed quote takes the rest of the code as text.
                if (end == std::u32string::npos) end = s_.size();
                literal(utf8(std::u32string_view(s_).substr(i_ + 1, end - i_ - 1)));
                i_ = end + 1;
                return;
            }
            case '#':
            case '0':
            case '?':
                add(Kind::Digit, c);
                break;
            case '.':
                add(Kind::Point);
                break;
            case ',':
                // Commas are stored as they come. Whether one groups digits or scales by a
                // thousand depends on placeholders further on, so number_layout decides it.
                add(Kind::Comma);
                break;
            case '%':
                add(Kind::Percent);
                break;
            case '/':
                add(Kind::Slash);
                break;
            case ';':
                out_.emplace_back();
                break;
            case '@':
                add(Kind::Text);
                sec().has_text = true;
                break;
            case '\\':
                if (i_ + 1 < s_.size()) literal(s_[i_ + 1]);
                i_ += 2;
                return;
            case '*':
                // The fill character after "*" is dropped together with it.
                i_ += 2;
                return;
            case '_':
                add(Kind::Literal, '_');
                sec().items.back().text = " ";
                i_ += 2;
                return;
            case '[':
                bracket();
                return;
            case 'E':
            case 'e':
                if (i_ + 1 < s_.size() && (s_[i_ + 1] == '+' || s_[i_ + 1] == '-')) {
                    add(Kind::Exponent);
                    sec().items.back().plus = s_[i_ + 1] == '+';
                    sec().items.back().text = c == 'e' ? "e" : "E";
                    i_ += 2;
                    return;
                }
                // Without a sign, after a digit placeholder and before one,
                // it is still an exponent, signed only when negative ("0E0"
                // shows 1E3 and 1E-4), in the letter's own case.
                if (i_ + 1 < s_.size() && is_placeholder(s_[i_ + 1]) && has_digit()) {
                    add(Kind::Exponent);
                    sec().items.back().text = c == 'e' ? "e" : "E";
                    // Steps over the letter alone: the placeholder after it is read next as the
                    // exponent's first digit.
                    i_ += 1;
                    return;
                }
                general_branch();
                return;
            default:
                general_branch();
                return;
        }
        ++i_;
    }

    // Reads "[...]", or up to the end of the code when unclosed. `i_` moves past the bracket
    // before the content is examined, so every return below is free to drop what it does not know,
    // as with "[Red]".
    void bracket() {
        std::size_t close = s_.find(U']', i_ + 1);
        std::size_t end = close == std::u32string::npos ? s_.size() : close;
        std::u32string_view content = std::u32string_view(s_).substr(i_ + 1, end - i_ - 1);
        i_ = close == std::u32string::npos ? s_.size() : close + 1;
        if (content.empty()) return;
        if (content.front() == '$') return locale_tag(content.substr(1));
        if (content.front() == '<' || content.front() == '=' || content.front() == '>') return condition(content);
        bool elapsed = true;
        for (char32_t c : content) {
            char32_t l = ascii_lower(c);
            elapsed = elapsed && (l == 'h' || l == 'm' || l == 's');
        }
        if (elapsed) {
            // The first letter sets the unit and the length sets the width: "[hh]" is unit 'h',
            // width 2.
            sec().items.push_back(make(Kind::Elapsed, ascii_lower(content.front()), clamp(content.size())));
            sec().is_date = true;
        }
    }

    // The text before the first dash is shown, the hexadecimal after it picks the language.
    // "[$₽-419]" gives the literal "₽" and 0x419 & 0x3FF = 0x19, Russian. The low ten bits are the
    // primary language, so regional variants match too; other languages leave `lang` as it was.
    void locale_tag(std::u32string_view rest) {
        std::size_t dash = rest.find(U'-');
        literal(utf8(rest.substr(0, dash)));
        if (dash == std::u32string_view::npos) return;
        std::string tail = utf8(rest.substr(dash + 1));
        auto id = read_hex(date::trim_space(tail));
        if (!id) return;
        if ((*id & 0x3FF) == 0x09) sec().lang = Lang::English;
        if ((*id & 0x3FF) == 0x19) sec().lang = Lang::Russian;
    }

    void condition(std::u32string_view content) {
        // Two-character operators come first: were "<" tried before "<=", "[<=5]" would leave
        // "=5", which is no number, and the condition would be lost.
        static constexpr std::pair<std::u32string_view, CondOp> ops[] = {
            {U"<=", CondOp::Le}, {U">=", CondOp::Ge}, {U"<>", CondOp::Ne},
            {U"<", CondOp::Lt},  {U"=", CondOp::Eq},  {U">", CondOp::Gt},
        };
        for (auto [text, op] : ops) {
            if (!content.starts_with(text)) continue;
            std::string number = utf8(content.substr(text.size()));
            // A bad number drops the condition and leaves the section; a later valid condition in
            // the same section replaces an earlier one.
            if (auto v = read_decimal(date::trim_space(number))) sec().condition = Condition{op, *v};
            return;
        }
    }

    void general_branch() {
        if (at_word("general")) {
            add(Kind::General);
            sec().has_general = true;
            i_ += 7;
            return;
        }
        for (std::string_view marker : {std::string_view("am/pm"), std::string_view("a/p")}) {
            if (!at_word(marker)) continue;
            add(Kind::AmPm);
            // Kept in the case it was written, since the marker's own text is stored for display.
            sec().items.back().text = utf8(std::u32string_view(s_).substr(i_, marker.size()));
            sec().is_date = true;
            i_ += marker.size();
            return;
        }
        char32_t c = s_[i_];
        if (is_date_letter(c)) {
            char32_t letter = ascii_lower(c);
            std::size_t end = i_ + 1;
            while (end < s_.size() && ascii_lower(s_[end]) == letter) ++end;
            // A run is one item whatever its case: "YYYY" and "yyYY" are both 'y' with width 4.
            sec().items.push_back(make(Kind::DateCode, letter, clamp(end - i_)));
            sec().is_date = true;
            i_ = end;
            return;
        }
        literal(c);
        ++i_;
    }

    static bool timed(const Item& it) { return it.kind == Kind::DateCode || it.kind == Kind::Elapsed; }

    // "m" and "mm" are minutes right after an hour, or right before or after
    // seconds: the saving program shows "s:m" as seconds and minutes.
    static void minute_pass(Section& sec) {
        auto& items = sec.items;
        for (std::size_t k = 0; k < items.size(); ++k) {
            Item& it = items[k];
            // Runs of three or more stay 'm' even beside an hour. Elapsed "[m]" is another kind
            // and is not touched.
            if (it.kind != Kind::DateCode || it.ch != 'm' || it.width > 2) continue;
            bool time_before = false, seconds_after = false;
            // Only the nearest date or elapsed item counts, with separators and AM/PM skipped. In
            // "[h]:mm:ss" it is the "[h]", so "mm" becomes 'M'; in "dd.mm.yyyy" it is 'd', and no
            // seconds follow, so it stays a month.
            for (std::size_t b = k; b-- > 0;)
                if (timed(items[b])) {
                    time_before = items[b].ch == 'h' || items[b].ch == 's';
                    break;
                }
            for (std::size_t a = k + 1; a < items.size(); ++a)
                if (timed(items[a])) {
                    seconds_after = items[a].ch == 's';
                    break;
                }
            // Changed in place, so later items see 'M', which is neither hour nor seconds: the
            // second "mm" of "h:mm mm" stays 'm'.
            if (time_before || seconds_after) it.ch = 'M';
        }
    }
};

}  // namespace

bool Condition::met_by(double x) const {
    switch (op) {
        case CondOp::Lt:
            return x < threshold;
        case CondOp::Eq:
            return x == threshold;
        case CondOp::Gt:
            return x > threshold;
        case CondOp::Le:
            return x <= threshold;
        case CondOp::Ge:
            return x >= threshold;
        case CondOp::Ne:
            // A NaN compares unequal to any threshold, so it meets "<>" and none of the other
            // operators.
            return !(x == threshold);
    }
    return false;
}

std::string_view op_text(CondOp op) {
    // Indexed by the enumerator's value: the order must match CondOp, not the matching table in
    // Reader::condition.
    static constexpr std::string_view texts[] = {"<", "=", ">", "<=", ">=", "<>"};
    return texts[static_cast<int>(op)];
}

bool Section::has(Item::Kind k) const {
    for (const Item& it : items)
        if (it.kind == k) return true;
    return false;
}

// Dropped brackets leave no item, so "[Red]@" is still text only, while "0@" is not.
bool Section::text_only() const {
    if (!has_text) return false;
    for (const Item& it : items)
        if (it.kind != Kind::Literal && it.kind != Kind::Text) return false;
    return true;
}

std::vector<Section> parse(std::string_view code) {
    return Reader(code).run();
}

bool is_date_format(std::string_view code) {
    // front() needs no check, as parse() returns at least one section.
    return parse(code).front().is_date;
}

// Relies on the minute pass: an 'm' still in lower case is a month, so "h:mm" and "mm:ss" have no
// calendar part. Unlike is_date_format, it looks at all sections.
bool has_calendar(const std::vector<Section>& sections) {
    for (const Section& s : sections)
        for (const Item& it : s.items)
            if (it.kind == Kind::DateCode && (it.ch == 'd' || it.ch == 'm' || it.ch == 'y')) return true;
    return false;
}

bool has_calendar(std::string_view code) {
    return has_calendar(parse(code));
}

}  // namespace tavrinel_calc::numfmt

namespace tavrinel_calc::numfmt {

namespace {

std::size_t units_of(std::string_view code) {
    std::size_t n = 0;
    // Code points from 0x10000 up take a surrogate pair in UTF-16, hence two units.
    for (std::size_t pos = 0; pos < code.size();) n += tavrinel_unicode::utf::next_utf8(code, pos) >= 0x10000 ? 2 : 1;
    return n;
}

}  // namespace

std::expected<void, CodeError> check_typed_code(std::string_view code) {
    // UTF-8 never has fewer bytes than UTF-16 units, so a short byte length settles it without
    // decoding. 200 Cyrillic letters are 400 bytes but 200 units, and pass on the second test.
    if (code.size() <= MAX_CODE_UNITS || units_of(code) <= MAX_CODE_UNITS) return {};
    return std::unexpected(CodeError{"код формата длиннее 255 знаков / number format code longer than 255 characters"});
}

// Returns the caller's own view or a static literal, so the result must not outlive the text
// behind `code`.
std::string_view shown_code(std::string_view code) {
    if (code.size() <= MAX_CODE_UNITS || units_of(code) <= MAX_CODE_UNITS) return code;
    return "General";
}

}  // namespace tavrinel_calc::numfmt
