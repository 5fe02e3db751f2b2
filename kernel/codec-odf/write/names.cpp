#include "codec-odf/write/names.h"

#include <ranges>

#include "codec-odf/write/text.h"

namespace codec_odf::write {

namespace {

// Ids in ascending order to unique names; `taken` ends up holding them all.
template <class Ids>
Names::Table unique(const Ids& ids, std::set<std::string, std::less<>>& taken) {
    // Every plain name is reserved first, so that an id whose name clashes
    // with nobody keeps it even when an earlier clash would have reached it.
    std::map<std::string, std::size_t, std::less<>> uses;
    for (const auto& id : ids) ++uses[ncname(id)];
    for (const auto& [name, n] : uses) taken.insert(name);
    std::set<std::string, std::less<>> given;
    Names::Table out;
    for (const auto& id : ids) {
        std::string base = ncname(id);
        std::string name = base;
        if (given.contains(name)) {
            for (std::size_t k = 2;; ++k) {
                name = base + "_" + std::to_string(k);
                if (!taken.contains(name)) break;
            }
            taken.insert(name);
        }
        given.insert(name);
        out.emplace(std::string(id), std::move(name));
    }
    return out;
}

}  // namespace

Names::Names(const tavrinel_text_model::Document& doc) {
    styles_ = unique(doc.styles.styles | std::views::keys, style_names_);
    std::set<std::string, std::less<>> comment_names;
    Table comments = unique(doc.comments | std::views::keys, comment_names);
    for (auto& [id, name] : comments) comments_.emplace(id, "c" + name);
}

std::string Names::style(std::string_view id) const {
    if (auto found = styles_.find(id); found != styles_.end()) return found->second;
    return ncname(id);
}

std::string Names::comment(std::string_view id) const {
    if (auto found = comments_.find(id); found != comments_.end()) return found->second;
    return "c" + ncname(id);
}

bool Names::style_taken(std::string_view name) const {
    return style_names_.contains(name);
}

}  // namespace codec_odf::write
