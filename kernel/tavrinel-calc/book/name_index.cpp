#include "tavrinel-calc/book/name_index.h"

#include "tavrinel-calc/casefold.h"

namespace tavrinel_calc::eval {

namespace {

thread_local const NameScope* innermost = nullptr;

}  // namespace

NameScope::NameScope(const std::vector<book::DefinedName>& names) : names_(names), previous_(innermost) {
    innermost = this;
}

NameScope::~NameScope() {
    innermost = previous_;
}

const NameScope* NameScope::active(const std::vector<book::DefinedName>& names) {
    for (const NameScope* s = innermost; s; s = s->previous_)
        if (&s->names_ == &names) return s;
    return nullptr;
}

// Case mapping is one code point at a time, so two names are equal ignoring
// case exactly when their folded forms are equal.
const book::DefinedName* NameScope::find(std::optional<std::size_t> sheet, std::string_view name) const {
    if (!built_) {
        positions_.reserve(names_.size());
        for (std::size_t i = 0; i < names_.size(); ++i)
            positions_[casefold::fold(names_[i].name)].push_back(std::uint32_t(i));
        built_ = true;
    }
    auto it = positions_.find(casefold::fold(name));
    if (it == positions_.end()) return nullptr;
    const book::DefinedName* global = nullptr;
    for (std::uint32_t i : it->second) {
        const book::DefinedName& n = names_[i];
        if (sheet && n.scope == sheet) return &n;
        if (!n.scope && !global) global = &n;
    }
    return global;
}

}  // namespace tavrinel_calc::eval
