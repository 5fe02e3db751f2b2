/*
 * Expands shared formulas, stored as one master text per group, into a text for each member cell.
 * expand first checks that the sheet has any, then walks the cells and passes the shared ones to
 * Gathering::member, which files them by group index and refuses at the first fault. finish checks
 * each group's master and area, shifts the parsed master to the other members and leaves the
 * result sorted, because both find methods search it by position. Repeated addresses are worked
 * out only when the cells came out of order, and finish rejects a member found among them.
 */
#include "tavrinel-calc-xlsx/cells/shared.h"

#include <algorithm>
#include <map>
#include <optional>

#include "tavrinel-base/try.h"
#include "tavrinel-calc-xlsx/attr_numbers.h"
#include "tavrinel-calc-xlsx/numbering.h"
#include "tavrinel-calc/formula/address.h"
#include "tavrinel-calc/formula/adjust.h"
#include "tavrinel-calc/formula/parser.h"
#include "tavrinel-calc/formula/print.h"

namespace tavrinel_calc_xlsx::shared {

using tavrinel_xml::Element;
using tavrinel_xml::Node;
using Kind = ExpandError::Kind;

using cells::named;

namespace {

std::unexpected<ExpandError> fail(Kind kind, std::string message) {
    return std::unexpected(ExpandError{kind, std::move(message)});
}

std::string group_message(std::uint32_t si, std::string_view rest) {
    return "Общая формула " + std::to_string(si) + std::string(rest);
}

bool is_shared(const Element& f) {
    for (const auto& [name, value] : f.attrs) {
        // The first "t" decides, whatever a later one says.
        if (named(name, "t")) return value == "shared";
    }
    return false;
}

const Element* sheet_data(std::span<const Node> children) {
    for (const Node& n : children) {
        if (const Element* e = n.element(); e && e->name == "x:sheetData") return e;
    }
    return nullptr;
}

// The child elements of one name, by a plain loop: the walks below visit
// every cell of the sheet.
template <std::size_t N, class F>
bool each_named(const Element& parent, const char (&name)[N], F&& f) {
    for (const Node& n : parent.children) {
        const Element* e = n.element();
        if (e && named(e->name, name) && !f(*e)) return false;
    }
    // True also when no child has the name; false means that f stopped the walk.
    return true;
}

bool any_shared(const Element& data) {
    // The innermost test returns false at the first shared formula, which ends all three walks at
    // once; the negation turns that false into "found".
    return !each_named(data, "x:row", [](const Element& row) {
        return each_named(row, "x:c", [](const Element& c) {
            return each_named(c, "x:f", [](const Element& f) { return !is_shared(f); });
        });
    });
}

std::expected<std::pair<Cell, Cell>, ExpandError> master_area(std::string_view ref) {
    auto colon = ref.find(':');
    auto a = tavrinel_calc::ast::parse_cell(ref.substr(0, colon));
    // A ref without a colon, such as "B2", stands for an area of that one cell.
    auto b = colon == std::string_view::npos ? a : tavrinel_calc::ast::parse_cell(ref.substr(colon + 1));
    if (!a || !b) return fail(Kind::BadArea, "Общая формула: неверная область");
    Cell first{std::uint32_t(a->row.index), std::uint32_t(a->col.index)};
    Cell last{std::uint32_t(b->row.index), std::uint32_t(b->col.index)};
    // Both corners must be in order, since finish tests members with plain first and last bounds;
    // "B10:B2" is refused, not swapped.
    if (first.first > last.first || first.second > last.second)
        return fail(Kind::ReversedArea, "Общая формула: обратная область");
    return std::pair{first, last};
}

}  // namespace

const std::string* Formulas::find(Cell at) const {
    // Relies on items_ being sorted by cell, which finish sees to.
    auto it = std::lower_bound(items_.begin(), items_.end(), at,
                               [](const std::pair<Cell, std::string>& item, Cell key) { return item.first < key; });
    return it != items_.end() && it->first == at ? &it->second : nullptr;
}

const std::string* Formulas::find(Cell at, std::size_t& next) const {
    // Lookups in ascending order hit here without a search, and the position moves on by one.
    if (next < items_.size() && items_[next].first == at) return &items_[next++].second;
    auto it = std::lower_bound(items_.begin(), items_.end(), at,
                               [](const std::pair<Cell, std::string>& item, Cell key) { return item.first < key; });
    // On a miss the position rests on the first item not before the cell. With items at (0,0) and
    // (2,0), asking for (1,0) finds nothing and sets next to 1, so a later (2,0) hits at once.
    next = std::size_t(it - items_.begin());
    if (it == items_.end() || it->first != at) return nullptr;
    ++next;
    return &it->second;
}

// Adds one shared cell to its group, or records the fault and returns false. The fault is kept in
// the object because the bool cannot carry it; finish hands it to the caller.
bool Gathering::member(Cell at, std::size_t formulas, bool nested, std::optional<std::string_view> si,
                       std::optional<std::string_view> ref, std::string master_text) {
    auto stop = [&](Kind kind, std::string message) {
        fault_ = ExpandError{kind, std::move(message)};
        return false;
    };
    if (formulas > 1) return stop(Kind::SeveralFormulas, "Общая формула: несколько формул в одной ячейке");
    if (nested) return stop(Kind::NestedElements, "Общая формула: вложенные элементы не поддержаны");
    auto index = si ? numbers::unsigned_as<std::uint32_t>(*si) : std::nullopt;
    if (!index) return stop(Kind::BadGroupIndex, "Общая формула: отсутствует или неверен индекс группы");
    // Members of one group mostly follow each other.
    if (!group_ || group_index_ != *index) group_ = &groups_[*index], group_index_ = *index;
    // A "ref" is what makes a cell a master; other members keep NO_MASTER and their own text is
    // not used.
    std::uint32_t master = NO_MASTER;
    if (ref) {
        // Taken before the push, so it is the index the new entry is about to get.
        master = std::uint32_t(masters_.size());
        masters_.push_back({std::string(*ref), std::move(master_text)});
    }
    group_->push_back({at, master});
    return true;
}

// repeated must be sorted, because it is searched by halves for every member.
std::expected<Formulas, ExpandError> Gathering::finish(std::span<const Cell> repeated) {
    Formulas out;
    // A fault from the gathering comes first: the groups are then incomplete, and checking them
    // could report something misleading.
    if (fault_) return std::unexpected(std::move(*fault_));
    std::size_t total = 0;
    for (const auto& [si, members] : groups_) total += members.size();
    out.items_.reserve(total);
    for (const auto& [si, members] : groups_) {
        const Member* master = nullptr;
        std::size_t masters = 0;
        for (const Member& m : members) {
            // Counts every master, so that a group with none and a group with two both fail below.
            if (m.master != NO_MASTER) master = &m, ++masters;
        }
        if (masters != 1)
            return fail(Kind::NoSingleMaster, group_message(si, ": требуется одна главная ячейка с областью ref"));
        const Master& parts = masters_[master->master];
        // A bad or reversed area returns from finish here, with the error of master_area.
        TAVRINEL_LET(area, master_area(parts.ref));
        const std::string& master_text = parts.text;
        auto expr = tavrinel_calc::parser::parse_stored(master_text);
        if (!expr)
            return fail(Kind::MasterDoesNotParse, group_message(si, ": не удалось развернуть главную формулу: ") +
                                                      std::string(expr.error().message));
        // Built once per group, so the master is parsed a single time however many members copy
        // it.
        const tavrinel_calc::print::ShiftedText copies(*expr);
        for (const Member& m : members) {
            if (std::binary_search(repeated.begin(), repeated.end(), m.at))
                return fail(Kind::RepeatedAddress, "Общая формула: повторяющийся адрес ячейки");
            auto [first, last] = area;
            if (m.at.first < first.first || m.at.first > last.first || m.at.second < first.second ||
                m.at.second > last.second)
                return fail(Kind::OutsideArea, group_message(si, ": ячейка вне области главной формулы"));
            // The master keeps its text exactly as stored; the other members get a printed,
            // shifted copy.
            if (m.at == master->at) {
                out.items_.emplace_back(m.at, master_text);
                continue;
            }
            // Offsets are signed, as the master need not be the first cell of its area: with the
            // master in row 4 and a member in row 1 the row offset is -3, which unsigned
            // arithmetic would wrap.
            out.items_.emplace_back(m.at, copies.at(std::int64_t(m.at.first) - master->at.first,
                                                    std::int64_t(m.at.second) - master->at.second));
        }
    }
    // Each position is in one group at most: a repeated one fails above.
    auto by_cell = [](const auto& a, const auto& b) { return a.first < b.first; };
    // Groups are appended one after another, so two groups whose cells interleave by row leave the
    // list out of order.
    if (!std::is_sorted(out.items_.begin(), out.items_.end(), by_cell))
        std::sort(out.items_.begin(), out.items_.end(), by_cell);
    return out;
}

std::expected<Formulas, ExpandError> expand(std::span<const Node> children) {
    const Element* data = sheet_data(children);
    if (!data || !any_shared(*data)) return Formulas();

    // Cells almost always come in row-major order, and then no address can
    // repeat; only when one breaks the order are the addresses gathered (by
    // a second walk) for the check.
    Gathering gathering;
    cells::each_cell(*data, [&](const Element& cell, std::uint32_t r, std::uint32_t c) {
        Cell at{r, c};
        // Called for every cell, also one without a formula, because the order check has to see
        // each address.
        gathering.cell(at);
        const Element* shared = nullptr;
        std::size_t formulas = 0;
        each_named(cell, "x:f", [&](const Element& f) {
            // Plain formulas count as well, so a cell holding a shared and an ordinary formula is
            // refused by member.
            ++formulas;
            if (!shared && is_shared(f)) shared = &f;
            return true;
        });
        if (!shared) return true;
        // "si" and "ref" in one pass, the first of each name counting.
        std::optional<std::string_view> si, ref;
        for (const auto& [name, value] : shared->attrs) {
            if (!si && named(name, "si")) {
                si = value;
            } else if (!ref && named(name, "ref")) {
                ref = value;
            }
        }
        // The text is read only for a master, which saves building a string for the other members.
        return gathering.member(at, formulas, !std::ranges::empty(shared->elements()), si, ref,
                                ref ? shared->text() : std::string());
    });

    std::vector<Cell> repeated;
    if (!gathering.ordered()) {
        std::vector<Cell> seen;
        seen.reserve(cells::cell_bound(*data));
        cells::each_cell(*data, [&](const Element&, std::uint32_t r, std::uint32_t c) {
            seen.emplace_back(r, c);
            return true;
        });
        std::sort(seen.begin(), seen.end());
        for (std::size_t i = 1; i < seen.size(); ++i) {
            // Equal addresses are neighbours after the sort. One that occurs three times is added
            // once, and repeated comes out sorted, as finish needs.
            if (seen[i] == seen[i - 1] && (repeated.empty() || repeated.back() != seen[i])) repeated.push_back(seen[i]);
        }
    }
    return gathering.finish(repeated);
}

}  // namespace tavrinel_calc_xlsx::shared
