// The reference: expat with namespace processing, building the same element
// tree in its callbacks. Names come out as "{uri}local" (no prefix mapping),
// "xml:" attributes keep their written form, adjacent text is joined.
#pragma once

#include "tavrinel-xml/detail/scan.h"
#include "tavrinel-xml/element.h"

#include <expat.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tavrinel_xml::reference {

class ExpatTree {
  public:
    // The whole document, or nothing when expat rejects it. Without
    // `share_names` every element gets a name of its own.
    static std::optional<Element> parse(std::string_view bytes, bool share_names = true) {
        ExpatTree t;
        t.share_names_ = share_names;
        XML_Parser p = XML_ParserCreateNS(nullptr, SEPARATOR);
        XML_SetUserData(p, &t);
        XML_SetElementHandler(p, &ExpatTree::start, &ExpatTree::end);
        XML_SetCharacterDataHandler(p, &ExpatTree::characters);
        bool ok = XML_Parse(p, bytes.data(), static_cast<int>(bytes.size()), 1) == XML_STATUS_OK;
        XML_ParserFree(p);
        if (!ok || !t.root_) return std::nullopt;
        return std::move(*t.root_);
    }

  private:
    static constexpr char SEPARATOR = '\x01';

    static std::string name_of(const char* expat_name, bool attribute) {
        std::string_view n = expat_name;
        auto sep = n.find(SEPARATOR);
        if (sep == std::string_view::npos) return std::string(n);
        std::string_view uri = n.substr(0, sep), local = n.substr(sep + 1);
        if (attribute && uri == "http://www.w3.org/XML/1998/namespace") return "xml:" + std::string(local);
        return "{" + std::string(uri) + "}" + std::string(local);
    }

    static void start(void* data, const char* name, const char** atts) {
        auto* t = static_cast<ExpatTree*>(data);
        Element e(t->shared_name(t->element_names_, name, false));
        for (int i = 0; atts[i] != nullptr; i += 2)
            e.attrs.emplace_back(t->shared_name(t->attribute_names_, atts[i], true), atts[i + 1]);
        t->open_.push_back(std::move(e));
    }

    static void end(void* data, const char*) {
        auto* t = static_cast<ExpatTree*>(data);
        Element e = std::move(t->open_.back());
        t->open_.pop_back();
        if (!t->open_.empty())
            t->open_.back().children.emplace_back(std::move(e));
        else
            t->root_ = std::move(e);
    }

    static void characters(void* data, const char* s, int len) {
        auto* t = static_cast<ExpatTree*>(data);
        if (!t->open_.empty()) push_text(t->open_.back(), std::string_view(s, static_cast<std::size_t>(len)));
    }

    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
    };
    using Names = std::unordered_map<std::string, Name, Hash, std::equal_to<>>;

    // Each distinct element and attribute name is built once and shared, as
    // the parser under test does, so the comparison does not charge expat for
    // the tree. (Attributes apart: "xml:" attributes are named differently.)
    Name shared_name(Names& names, const char* expat_name, bool attribute) {
        if (!share_names_) return Name(name_of(expat_name, attribute));
        std::string_view n = expat_name;
        auto it = names.find(n);
        if (it != names.end()) return it->second;
        return names.emplace(std::string(n), Name(name_of(expat_name, attribute))).first->second;
    }

    bool share_names_ = true;
    std::vector<Element> open_;
    std::optional<Element> root_;
    Names element_names_, attribute_names_;
};

}  // namespace tavrinel_xml::reference
