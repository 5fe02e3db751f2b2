/*
 * Parses each defined name's formula, offers the good ones to the workbook in one batch, and turns
 * each rejected one into a report issue. Every entry has its own message slot, so the issues come
 * out in input order whichever step refused them.
 */
#include "tavrinel-calc-xlsx/convert/names.h"

#include "tavrinel-calc/formula/parser.h"

namespace tavrinel_calc_xlsx::convert {

namespace book = tavrinel_calc::book;

void define_names(book::Workbook& workbook, std::span<const NameEntry> names, import::Report& report) {
    std::vector<std::optional<std::string>> messages(names.size());
    std::vector<book::NameDefinition> accepted;
    for (std::size_t i = 0; i < names.size(); ++i) {
        const NameEntry& n = names[i];
        auto parsed = tavrinel_calc::parser::parse_root(n.formula, true);
        if (!parsed)
            messages[i] = std::string(parsed.error().message) + " (позиция " + std::to_string(parsed.error().pos) + ")";
        else if (import::invalid_union(*parsed))
            messages[i] = std::string(import::msg::UNION_OF_VALUES);
        else
            accepted.push_back({std::string(n.name), n.scope, std::string(n.formula), n.hidden});
    }
    // One graph rebuild for all of them; when the workbook refuses one, the
    // names go in one by one so that each refusal has its own text.
    if (!workbook.define_names(accepted)) {
        for (std::size_t i = 0; i < names.size(); ++i) {
            // A message here means the formula was refused above, so the workbook is not asked
            // again.
            if (messages[i]) continue;
            if (auto ok = workbook.define_name(std::string(names[i].name), names[i].scope, names[i].formula); !ok)
                messages[i] = ok.error().message;
        }
    }
    for (std::size_t i = 0; i < names.size(); ++i) {
        const NameEntry& n = names[i];
        // define_name is given no hidden flag, so names that went in one by one get theirs here.
        workbook.set_name_hidden(n.name, n.scope, n.hidden);
        if (!messages[i]) continue;
        import::NamePlace place{std::string(n.name), std::nullopt};
        // A scope past the last sheet leaves the place without a sheet, and the name is shown like
        // a book-wide one.
        if (n.scope && *n.scope < workbook.sheets.size()) place.sheet = workbook.sheets[*n.scope].name;
        report.issues.push_back({std::string(n.formula), std::move(*messages[i]), std::move(place)});
    }
}

}  // namespace tavrinel_calc_xlsx::convert
