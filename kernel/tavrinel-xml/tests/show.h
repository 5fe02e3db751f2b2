// A compact text form of a parse result for table tests:
//   name[attr=value attr=value]{"text",child}   or   error@offset
#pragma once

#include "tavrinel-xml/parser.h"

#include <string>

namespace tavrinel_xml::testing_support {

inline std::string show(const Element& e) {
    std::string s = e.name;
    if (!e.attrs.empty()) {
        s += '[';
        for (std::size_t i = 0; i < e.attrs.size(); ++i) {
            if (i) s += ' ';
            s += e.attrs[i].first + "=" + e.attrs[i].second;
        }
        s += ']';
    }
    if (!e.children.empty()) {
        s += '{';
        for (std::size_t i = 0; i < e.children.size(); ++i) {
            if (i) s += ',';
            if (const Element* c = e.children[i].element())
                s += show(*c);
            else
                s += '"' + *e.children[i].text() + '"';
        }
        s += '}';
    }
    return s;
}

// The English half of a message is enough to tell them apart in a table.
inline std::string english(std::string_view message) {
    auto slash = message.find(" / ");
    return std::string(slash == std::string_view::npos ? message : message.substr(slash + 3));
}

inline std::string show(const ParseResult& r) {
    if (r) return show(*r);
    return english(r.error().message) + "@" + std::to_string(r.error().at);
}

}  // namespace tavrinel_xml::testing_support
