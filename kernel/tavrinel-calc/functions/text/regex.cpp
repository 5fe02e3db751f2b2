/*
 * Parses a pattern into a flat vector of nodes that refer to each other by index, then matches it
 * by backtracking without recursion. Parsing is recursive descent: alt calls concat, concat calls
 * atom, and atom returns to alt through group; a refusal anywhere makes compile give nothing.
 * find_at tries successive start positions with one Matcher, and find_all repeats find_at past
 * each match. The Matcher keeps continuations, choices and a capture undo log in its own vectors,
 * so a costly pattern uses up the caller's Budget rather than the call stack. One Budget is drawn
 * down across all these attempts.
 */
#include "tavrinel-calc/functions/text/regex.h"

#include "tavrinel-base/try.h"
#include "tavrinel-unicode/casing.h"
#include "tavrinel-unicode/props.h"
#include "tavrinel-unicode/utf.h"

namespace tavrinel_calc::regex {

namespace {

namespace props = tavrinel_unicode::props;

// ---------------------------------------------------------------- parsing

class Parser {
  public:
    // Holds a view of the pattern and fills the Regex in place, so both must outlive the parser.
    // After a refusal the Regex is left half built and has to be dropped, as compile does.
    Parser(std::u32string_view p, Regex& re) : p_(p), re_(re) {}

    std::optional<std::uint32_t> alt();
    bool at_end() const { return pos_ >= p_.size(); }

  private:
    std::u32string_view p_;
    Regex& re_;
    std::size_t pos_ = 0;
    // Groups open at this point. Each one nests further calls of alt, so the limit bounds the
    // depth of the call stack.
    std::size_t depth_ = 0;

    // Children are added before their parent, and links are indices because the vector may move
    // its elements as it grows.
    std::uint32_t add(Node n) {
        re_.nodes.push_back(std::move(n));
        return std::uint32_t(re_.nodes.size() - 1);
    }
    // False past the end of the pattern, so callers need no bounds check of their own.
    bool peek(char32_t c, std::size_t ahead = 0) const { return pos_ + ahead < p_.size() && p_[pos_ + ahead] == c; }

    std::optional<std::uint32_t> concat();
    std::optional<std::uint32_t> atom();
    std::optional<std::uint32_t> group();
    std::optional<std::uint32_t> char_class();
    // Outside a class: a node. Inside: an item (a single character is a Range of one).
    std::optional<std::uint32_t> escape_node();
    std::optional<ClassItem> escape_item();
    bool quantifier(std::uint64_t& min, std::uint64_t& max);
    bool braces(std::uint64_t& min, std::uint64_t& max);
};

// Branches keep their written order, which is their priority in matching. A single branch returns
// its Concat without an Alt around it, and an empty branch, as in "a|", is a Concat without
// children.
std::optional<std::uint32_t> Parser::alt() {
    std::vector<std::uint32_t> seqs;
    auto first = concat();
    if (!first) return std::nullopt;
    seqs.push_back(*first);
    while (peek('|')) {
        ++pos_;
        auto next = concat();
        if (!next) return std::nullopt;
        seqs.push_back(*next);
    }
    if (seqs.size() == 1) return seqs[0];
    Node n;
    n.kind = NodeKind::Alt;
    n.kids = std::move(seqs);
    return add(std::move(n));
}

// Stops in front of "|", ")" or the end and leaves that character to the caller. With no items the
// result is an empty Concat, which matches without consuming anything.
std::optional<std::uint32_t> Parser::concat() {
    std::vector<std::uint32_t> items;
    while (!at_end() && !peek('|') && !peek(')')) {
        auto a = atom();
        if (!a) return std::nullopt;
        std::uint64_t min = 0, max = 0;
        std::size_t before = pos_;
        // Reads one quantifier for the atom. In "a**" the second star therefore comes to atom as
        // the start of a new item, which refuses the pattern.
        if (quantifier(min, max)) {
            bool greedy = true;
            if (peek('?')) {
                greedy = false;
                ++pos_;
            } else if (peek('+')) {
                ++pos_;  // possessive-looking, but it backtracks as usual
            }
            // Bounds in the wrong order, as in "a{3,1}", refuse the whole pattern.
            if (min > max) return std::nullopt;
            Node r;
            r.kind = NodeKind::Repeat;
            r.flag = greedy;
            r.min = min;
            r.max = max;
            r.kids = {*a};
            a = add(std::move(r));
        } else {
            // A "{" that does not form a count stays unread, and the next atom takes it as a plain
            // character: "a{x}" matches that same text.
            pos_ = before;
        }
        items.push_back(*a);
    }
    Node n;
    n.kind = NodeKind::Concat;
    n.kids = std::move(items);
    return add(std::move(n));
}

std::optional<std::uint32_t> Parser::atom() {
    // Needs a character to read; concat has checked that the pattern is not at its end.
    char32_t c = p_[pos_];
    Node n;
    switch (c) {
        case '.':
            ++pos_;
            n.kind = NodeKind::Any;
            return add(std::move(n));
        case '^':
            ++pos_;
            n.kind = NodeKind::Start;
            return add(std::move(n));
        case '$':
            ++pos_;
            n.kind = NodeKind::End;
            return add(std::move(n));
        case '*':
        case '+':
        case '?':
            return std::nullopt;  // nothing to repeat
        case '[':
            ++pos_;
            return char_class();
        case '(':
            ++pos_;
            return group();
        case '\\':
            ++pos_;
            return escape_node();
        default:
            ++pos_;
            n.kind = NodeKind::Char;
            n.ch = c;
            return add(std::move(n));
    }
}

// Entered just after "(". A capturing group takes its number before its content is parsed, so
// numbers follow the opening parentheses: in "((a)b)" the outer group is 1 and the inner 2.
std::optional<std::uint32_t> Parser::group() {
    Node g;
    g.kind = NodeKind::Group;
    if (peek('?')) {
        ++pos_;
        if (peek(':')) {
            ++pos_;
        } else if (peek('<') || (peek('P') && peek('<', 1))) {
            // Steps over "P<" or "<", so that pos_ stands on the first character of the name.
            pos_ += peek('P') ? 2 : 1;
            std::size_t close = p_.find(U'>', pos_);
            if (close == std::u32string_view::npos) return std::nullopt;
            g.group = ++re_.groups;
            re_.names.emplace_back(std::u32string(p_.substr(pos_, close - pos_)), g.group);
            pos_ = close + 1;
        } else if (peek('i') && peek(')', 1)) {
            pos_ += 2;
            // The flag belongs to the whole Regex and is read while matching, so "(?i)" also
            // affects what stands before it. The group itself turns into an empty Concat.
            re_.ignore_case = true;
            Node empty;
            empty.kind = NodeKind::Concat;
            return add(std::move(empty));
        } else {
            return std::nullopt;  // lookaround, comments, other flags
        }
    } else {
        g.group = ++re_.groups;
    }
    if (++depth_ > MAX_NESTING) return std::nullopt;
    auto inner = alt();
    --depth_;
    // The inner alt also stops at the end of the pattern, so a missing ")" has to be caught here.
    if (!inner || !peek(')')) return std::nullopt;
    ++pos_;
    g.kids = {*inner};
    return add(std::move(g));
}

std::optional<std::uint32_t> Parser::char_class() {
    Node n;
    n.kind = NodeKind::Class;
    if (peek('^')) {
        n.flag = true;
        ++pos_;
    }
    // A "]" in first place, also after "^", is an ordinary member: "[]a]" matches "]" or "a".
    bool first = true;
    while (true) {
        if (at_end()) return std::nullopt;
        if (!first && peek(']')) {
            ++pos_;
            break;
        }
        first = false;
        ClassItem item;
        if (peek('\\')) {
            ++pos_;
            auto e = escape_item();
            if (!e) return std::nullopt;
            item = *e;
        } else {
            item.lo = item.hi = p_[pos_++];
        }
        // A "-" makes a range just after a single character and when something other than "]"
        // follows. In "[a-]" and "[\d-x]" it is an ordinary member.
        if (item.kind == ItemKind::Range && peek('-') && pos_ + 1 < p_.size() && p_[pos_ + 1] != ']') {
            pos_ += 1;
            if (peek('\\')) {
                ++pos_;  // the upper bound is taken raw
                if (at_end()) return std::nullopt;
            }
            char32_t hi = p_[pos_++];
            if (hi < item.lo) return std::nullopt;
            item.hi = hi;
        }
        n.items.push_back(item);
    }
    return add(std::move(n));
}

// Entered just after the backslash. A character without a special meaning stands for itself, so
// "\." is a full stop. The word boundary and back references are handled in escape_node alone;
// inside a class "\b" is the letter b.
std::optional<ClassItem> Parser::escape_item() {
    if (at_end()) return std::nullopt;
    char32_t c = p_[pos_++];
    ClassItem item;
    switch (c) {
        case 'd':
        case 'D':
            item.kind = ItemKind::Digit;
            item.positive = c == 'd';
            return item;
        case 'w':
        case 'W':
            item.kind = ItemKind::Word;
            item.positive = c == 'w';
            return item;
        case 's':
        case 'S':
            item.kind = ItemKind::Space;
            item.positive = c == 's';
            return item;
        case 'n':
            c = '\n';
            break;
        case 'r':
            c = '\r';
            break;
        case 't':
            c = '\t';
            break;
        default:
            break;
    }
    item.lo = item.hi = c;
    return item;
}

std::optional<std::uint32_t> Parser::escape_node() {
    if (at_end()) return std::nullopt;
    char32_t c = p_[pos_];
    Node n;
    if (c == 'b' || c == 'B') {
        ++pos_;
        n.kind = NodeKind::WordBoundary;
        n.flag = c == 'b';
        return add(std::move(n));
    }
    // One digit is read and no more: "\12" is back reference 1 followed by the character 2.
    if (c >= '1' && c <= '9') {
        ++pos_;
        n.kind = NodeKind::Backref;
        n.ch = c - '0';
        return add(std::move(n));
    }
    auto item = escape_item();
    if (!item) return std::nullopt;
    // Outside a class "\d" and its kin become a Class node with one item, so the matcher needs no
    // separate node kind for them.
    if (item->kind != ItemKind::Range) {
        n.kind = NodeKind::Class;
        n.items = {*item};
        return add(std::move(n));
    }
    n.kind = NodeKind::Char;
    n.ch = item->lo;
    return add(std::move(n));
}

bool Parser::quantifier(std::uint64_t& min, std::uint64_t& max) {
    if (at_end()) return false;
    switch (p_[pos_]) {
        case '*':
            ++pos_;
            min = 0;
            max = UNBOUNDED;
            return true;
        case '+':
            ++pos_;
            min = 1;
            max = UNBOUNDED;
            return true;
        case '?':
            ++pos_;
            min = 0;
            max = 1;
            return true;
        case '{':
            return braces(min, max);
        default:
            return false;
    }
}

// An unsigned decimal of at most 64 bits, white space around it, one optional "+".
std::optional<std::uint64_t> count_number(std::u32string_view s) {
    while (!s.empty() && props::is_white_space(s.front())) s.remove_prefix(1);
    while (!s.empty() && props::is_white_space(s.back())) s.remove_suffix(1);
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    if (s.empty()) return std::nullopt;
    std::uint64_t v = 0;
    for (char32_t c : s) {
        if (c < '0' || c > '9') return std::nullopt;
        std::uint64_t d = c - '0';
        // Tests before multiplying, since unsigned arithmetic would wrap: 18446744073709551615
        // still passes, and one more is refused.
        if (v > (UINT64_MAX - d) / 10) return std::nullopt;
        v = v * 10 + d;
    }
    return v;
}

// Entered with pos_ on "{" and moves it just on success, which lets concat read a failed count as
// text. "{2}" sets both bounds to 2, "{2,}" leaves the upper one open, and "{,3}" is no count
// because the lower bound is missing.
bool Parser::braces(std::uint64_t& min, std::uint64_t& max) {
    std::size_t close = p_.find(U'}', pos_ + 1);
    if (close == std::u32string_view::npos) return false;
    std::u32string_view body = p_.substr(pos_ + 1, close - pos_ - 1);
    std::size_t comma = body.find(U',');
    if (comma == std::u32string_view::npos) {
        auto n = count_number(body);
        if (!n) return false;
        min = max = *n;
    } else {
        auto n = count_number(body.substr(0, comma));
        if (!n) return false;
        std::u32string_view rest = body.substr(comma + 1);
        bool blank = true;
        for (char32_t c : rest) blank = blank && props::is_white_space(c);
        min = *n;
        if (blank) {
            max = UNBOUNDED;
        } else {
            auto m = count_number(rest);
            if (!m) return false;
            max = *m;
        }
    }
    pos_ = close + 1;
    return true;
}

// ---------------------------------------------------------------- matching

bool is_word(char32_t c) {
    return c == '_' || props::is_alphabetic(c) || props::is_numeric(c);
}

// Lower-case mapping of one character, up to three characters.
struct Lower {
    // Slots past n stay 0, so the comparison can look at all three without checking the length
    // first.
    char32_t c[3] = {0, 0, 0};
    std::uint8_t n = 0;
    friend bool operator==(const Lower& a, const Lower& b) {
        return a.n == b.n && a.c[0] == b.c[0] && a.c[1] == b.c[1] && a.c[2] == b.c[2];
    }
};

Lower lower_of(char32_t ch) {
    Lower l;
    // ASCII letters are mapped by arithmetic, which avoids building a string for each comparison.
    if (ch < 0x80) {
        l.c[0] = (ch >= 'A' && ch <= 'Z') ? ch + 32 : ch;
        l.n = 1;
        return l;
    }
    std::u32string m;
    tavrinel_unicode::casing::append_lower(m, ch);
    for (char32_t x : m)
        if (l.n < 3) l.c[l.n++] = x;
    return l;
}

// A continuation: what to do once the current node has matched. Frames form linked lists through
// next, an index into frames_, and several choices may share one tail, so a frame is not changed
// after it is pushed.
struct Frame {
    enum Kind : std::uint8_t { Done, Seq, GroupEnd, RepNext } kind;
    std::uint32_t node;
    std::uint32_t next;
    std::uint32_t pos;    // GroupEnd: the group's start; RepNext: where the pass began
    std::uint64_t count;  // Seq: next member; RepNext: passes done
};

// A saved state to return to when matching fails. The last two fields are the lengths of frames_
// and trail_ at that moment, to which backtrack cuts them down again.
struct Choice {
    bool run_node;  // else: call the continuation `k` at `pos`
    std::uint32_t node;
    std::uint32_t pos;
    std::uint32_t k;
    std::uint32_t frames;
    std::uint32_t trail;
};

enum class Outcome : std::uint8_t { Match, NoMatch, Budget, Cancelled };

// A small machine: run_node_ decides whether the next step matches node_ at pos_ or calls the
// continuation k_. A failed step takes the newest choice.
class Matcher {
  public:
    Matcher(const Regex& re, std::u32string_view s, Budget& b) : re_(re), s_(s), budget_(b) {}

    Outcome attempt(std::uint32_t start, std::uint32_t& end);
    std::vector<std::optional<Span>> caps;

  private:
    const Regex& re_;
    std::u32string_view s_;
    Budget& budget_;
    std::vector<Frame> frames_;
    std::vector<Choice> stack_;
    // Undo log for captures: the group number and the value it had before being overwritten.
    std::vector<std::pair<std::uint32_t, std::optional<Span>>> trail_;

    // Machine registers.
    std::uint32_t node_ = 0, pos_ = 0, k_ = 0;
    bool run_node_ = true;

    std::uint32_t frame(Frame f) {
        frames_.push_back(f);
        return std::uint32_t(frames_.size() - 1);
    }
    void choice(bool run_node, std::uint32_t node, std::uint32_t pos, std::uint32_t k) {
        stack_.push_back({run_node, node, pos, k, std::uint32_t(frames_.size()), std::uint32_t(trail_.size())});
    }
    void rep(std::uint32_t r, std::uint64_t count);
    bool eq(char32_t subject, char32_t pattern) const;
    bool in_class(const Node& n, char32_t c) const;
    bool step_node();
    bool step_cont(bool& done);
    bool backtrack();
};

bool Matcher::eq(char32_t a, char32_t b) const {
    if (a == b) return true;
    if (!re_.ignore_case) return false;
    // Compares the complete lower-case mappings, so a character whose mapping has several
    // characters equals just one with the same sequence.
    return lower_of(a) == lower_of(b);
}

bool range_holds(const ClassItem& it, char32_t c, bool ignore_case) {
    // Without regard to case, the subject's lower and upper forms are tried as well: "k" falls
    // into A to Z through "K". One character of a longer mapping inside the range is enough.
    if (c >= it.lo && c <= it.hi) return true;
    if (!ignore_case) return false;
    std::u32string m;
    tavrinel_unicode::casing::append_lower(m, c);
    tavrinel_unicode::casing::append_upper(m, c);
    for (char32_t x : m)
        if (x >= it.lo && x <= it.hi) return true;
    return false;
}

bool Matcher::in_class(const Node& n, char32_t c) const {
    bool hit = false;
    for (const ClassItem& it : n.items) {
        switch (it.kind) {
            case ItemKind::Range:
                hit = range_holds(it, c, re_.ignore_case);
                break;
            case ItemKind::Digit:
                hit = (c >= '0' && c <= '9') == it.positive;
                break;
            case ItemKind::Word:
                hit = is_word(c) == it.positive;
                break;
            case ItemKind::Space:
                hit = props::is_white_space(c) == it.positive;
                break;
        }
        if (hit) break;
    }
    // The flag marks a negated class: for "[^a]" against "b" there is no hit, and false != true
    // makes it match.
    return hit != n.flag;
}

// Decides what follows after count finished passes. Expects k_ to be the continuation after the
// whole repeat. For "a{2,3}" counts 0 and 1 must run another pass, count 2 has a choice, and count
// 3 goes on to k_.
void Matcher::rep(std::uint32_t r, std::uint64_t count) {
    const Node& n = re_.nodes[r];
    std::uint32_t inner = n.kids[0];
    if (count < n.min) {
        k_ = frame({Frame::RepNext, r, k_, pos_, count});
        node_ = inner;
        run_node_ = true;
    } else if (n.flag) {
        if (count < n.max) {
            // Greedy: stopping here is kept as the fallback. The choice is pushed before the
            // frame, so backtracking to it also discards that frame.
            choice(false, 0, pos_, k_);
            k_ = frame({Frame::RepNext, r, k_, pos_, count});
            node_ = inner;
            run_node_ = true;
        } else {
            run_node_ = false;
        }
    } else {
        if (count < n.max) {
            // Lazy: going on is tried first and another pass is the fallback. Here the frame must
            // come before the choice, which refers to it; otherwise backtrack would cut the frame
            // off.
            std::uint32_t f = frame({Frame::RepNext, r, k_, pos_, count});
            choice(true, inner, pos_, f);
        }
        run_node_ = false;
    }
}

// One node at the current position; false when it fails here.
bool Matcher::step_node() {
    const Node& n = re_.nodes[node_];
    switch (n.kind) {
        case NodeKind::Char:
            if (pos_ >= s_.size() || !eq(s_[pos_], n.ch)) return false;
            ++pos_;
            run_node_ = false;
            return true;
        case NodeKind::Any:
            if (pos_ >= s_.size() || s_[pos_] == '\n') return false;
            ++pos_;
            run_node_ = false;
            return true;
        case NodeKind::Class:
            if (pos_ >= s_.size() || !in_class(n, s_[pos_])) return false;
            ++pos_;
            run_node_ = false;
            return true;
        case NodeKind::Start:
            run_node_ = false;
            // Matches at the start of the subject alone, not after a newline nor at a later search
            // start.
            return pos_ == 0;
        case NodeKind::End:
            run_node_ = false;
            // Matches at the very end alone, not in front of a final newline.
            return pos_ == s_.size();
        case NodeKind::WordBoundary: {
            bool before = pos_ > 0 && is_word(s_[pos_ - 1]);
            bool after = pos_ < s_.size() && is_word(s_[pos_]);
            run_node_ = false;
            return (before != after) == n.flag;
        }
        case NodeKind::Group:
            // Just capturing groups need a frame to record their end; the others go straight to
            // their content.
            if (n.group) k_ = frame({Frame::GroupEnd, node_, k_, pos_, 0});
            node_ = n.kids[0];
            return true;
        case NodeKind::Concat:
            if (n.kids.empty()) {
                run_node_ = false;
                return true;
            }
            // Member 0 runs now, and the frame remembers that member 1 is next.
            if (n.kids.size() > 1) k_ = frame({Frame::Seq, node_, k_, 0, 1});
            node_ = n.kids[0];
            return true;
        case NodeKind::Alt:
            // Pushed from last to second, so that the second branch lies on top and is tried next
            // after the first. Order decides, not length: "a|ab" on "ab" matches "a".
            for (std::size_t i = n.kids.size(); i-- > 1;) choice(true, n.kids[i], pos_, k_);
            node_ = n.kids[0];
            return true;
        case NodeKind::Repeat:
            rep(node_, 0);
            return true;
        case NodeKind::Backref: {
            run_node_ = false;
            std::uint32_t g = n.ch;
            // A group that does not exist or has not matched yet counts as an empty match, not a
            // failure.
            if (g > re_.groups || !caps[g]) return true;
            Span sp = *caps[g];
            std::uint32_t len = sp.end - sp.start;
            // Compares with what is left of the subject, so the loop below stays inside it.
            if (len > s_.size() - pos_) return false;
            for (std::uint32_t i = 0; i < len; ++i)
                if (!eq(s_[pos_ + i], s_[sp.start + i])) return false;
            pos_ += len;
            return true;
        }
    }
    return false;
}

// Calls the current continuation; false when it fails here.
bool Matcher::step_cont(bool& done) {
    // A copy, because the calls to frame below may reallocate frames_.
    Frame f = frames_[k_];
    switch (f.kind) {
        case Frame::Done:
            done = true;
            return true;
        case Frame::Seq: {
            const Node& c = re_.nodes[f.node];
            node_ = c.kids[f.count];
            // The last member continues directly with the sequence's own continuation, so no
            // further frame is pushed for it.
            k_ = f.count + 1 < c.kids.size() ? frame({Frame::Seq, f.node, f.next, 0, f.count + 1}) : f.next;
            run_node_ = true;
            return true;
        }
        case Frame::GroupEnd: {
            std::uint32_t g = re_.nodes[f.node].group;
            // The old value goes to the trail before it is overwritten, so that backtrack can
            // restore it. run_node_ is still false afterwards, and the next step calls f.next.
            trail_.emplace_back(g, caps[g]);
            caps[g] = Span{f.pos, pos_};
            k_ = f.next;
            return true;
        }
        case Frame::RepNext:
            // Without this test "(a*)*" would repeat an empty pass until the budget ran out.
            if (pos_ == f.pos) return false;  // a pass that consumes nothing fails
            // Must come before rep, which builds the next pass's frame on top of k_.
            k_ = f.next;
            rep(f.node, f.count + 1);
            return true;
    }
    return false;
}

bool Matcher::backtrack() {
    if (stack_.empty()) return false;
    Choice c = stack_.back();
    stack_.pop_back();
    // Undone from newest to oldest, so a group set several times since the choice ends with the
    // value it had at the choice.
    while (trail_.size() > c.trail) {
        caps[trail_.back().first] = trail_.back().second;
        trail_.pop_back();
    }
    frames_.resize(c.frames);
    run_node_ = c.run_node;
    node_ = c.node;
    pos_ = c.pos;
    k_ = c.k;
    return true;
}

// Tries a match that begins exactly at start. On a match, end and caps hold the result; caps[0] is
// left for find_at to fill.
Outcome Matcher::attempt(std::uint32_t start, std::uint32_t& end) {
    frames_.clear();
    stack_.clear();
    trail_.clear();
    // One slot more than there are groups, because group numbers start at 1.
    caps.assign(re_.groups + 1, std::nullopt);
    k_ = frame({Frame::Done, 0, 0, 0, 0});
    node_ = re_.root;
    pos_ = start;
    run_node_ = true;
    while (true) {
        if (budget_.steps == 0) return Outcome::Budget;
        --budget_.steps;
        // Polls the cancel flag when the low 12 bits of the counter are zero, once in 4096 steps.
        if ((budget_.steps & 4095) == 0 && budget_.cancel && budget_.cancel->load(std::memory_order_relaxed))
            return Outcome::Cancelled;
        // Bounds memory as well as time: the three vectors together may not hold more entries than
        // live allows.
        if (frames_.size() + stack_.size() + trail_.size() > budget_.live) return Outcome::Budget;
        bool done = false;
        bool ok = run_node_ ? step_node() : step_cont(done);
        if (done) {
            end = pos_;
            return Outcome::Match;
        }
        // No match here is certain once a step fails and no saved choice is left.
        if (!ok && !backtrack()) return Outcome::NoMatch;
    }
}

}  // namespace

std::optional<Regex> Regex::compile(std::u32string_view pattern, bool ignore_case) {
    Regex re;
    re.ignore_case = ignore_case;
    Parser p(pattern, re);
    auto root = p.alt();
    if (!root || !p.at_end()) return std::nullopt;  // a stray ")" stops the parse early
    re.root = *root;
    return re;
}

std::optional<Regex> Regex::compile_utf8(std::string_view pattern, bool ignore_case) {
    // The converted pattern is a temporary that lives until compile returns; that is long enough,
    // since group names are copied into strings.
    return compile(to_chars(pattern), ignore_case);
}

std::expected<std::optional<Match>, Stop> Regex::find_at(std::u32string_view subject, std::size_t start,
                                                         Budget& budget) const {
    if (start > subject.size()) return std::nullopt;
    Matcher m(*this, subject, budget);
    // Includes the position just past the last character, so that an empty pattern or "$" can
    // match there.
    for (std::size_t s = start; s <= subject.size(); ++s) {
        std::uint32_t end = 0;
        switch (m.attempt(std::uint32_t(s), end)) {
            case Outcome::Match: {
                Match out;
                // Captures are indexed by group number, with the whole match in slot 0. Moving
                // them out is possible because the search ends here.
                out.captures = std::move(m.caps);
                out.captures[0] = Span{std::uint32_t(s), end};
                out.start = std::uint32_t(s);
                out.end = end;
                return out;
            }
            case Outcome::NoMatch:
                // Leaves the switch alone; the loop goes on with the next start and what remains
                // of the budget.
                break;
            case Outcome::Budget:
                return std::unexpected(Stop::Budget);
            case Outcome::Cancelled:
                return std::unexpected(Stop::Cancelled);
        }
    }
    return std::nullopt;
}

// Collects matches that do not overlap, from left to right. If the search is stopped, the matches
// found so far are dropped and the Stop is returned.
std::expected<std::vector<Match>, Stop> Regex::find_all(std::u32string_view subject, Budget& budget) const {
    std::vector<Match> out;
    std::size_t at = 0;
    while (at <= subject.size()) {
        TAVRINEL_LET(m, find_at(subject, at, budget));
        if (!m) break;
        // An empty match moves on by one, or the same place would be found forever. "a*" on "baa"
        // gives an empty match at 0, "aa" from 1 to 3, and an empty match at 3.
        at = m->end == m->start ? m->end + 1 : m->end;
        out.push_back(std::move(*m));
    }
    return out;
}

std::u32string to_chars(std::string_view utf8) {
    std::u32string out;
    // The byte count is enough room, since a character takes at least one byte.
    out.reserve(utf8.size());
    std::size_t pos = 0;
    while (pos < utf8.size()) out.push_back(tavrinel_unicode::utf::next_utf8(utf8, pos));
    return out;
}

std::string to_utf8(std::u32string_view chars) {
    std::string out;
    out.reserve(chars.size());
    for (char32_t c : chars) tavrinel_unicode::utf::append_utf8(out, c);
    return out;
}

}  // namespace tavrinel_calc::regex
