/*
 * Implements lookups in an element tree, its equality and its binary snapshot form, and the
 * wording of parser errors. Writing and reading recurse through Element and Node in turn, and both
 * directions must keep the same field order. Lookups hand out pointers and views into the tree,
 * which hold only while it is left unchanged.
 */
#include "tavrinel-xml/element.h"

#include "tavrinel-base/try.h"

#include <deque>

namespace tavrinel_xml {

namespace tw = tavrinel_wire;

bool Node::operator==(const Node& other) const {
    return value_ == other.value_;
}

// The first of several equal names wins; an empty value is still a result, distinct from nullopt.
std::optional<std::string_view> Element::attr(std::string_view wanted) const {
    for (const auto& [n, v] : attrs)
        if (n == wanted) return v;
    return std::nullopt;
}

const Element* Element::child(std::string_view wanted) const {
    for (const Element& e : elements())
        if (e.name == wanted) return &e;
    return nullptr;
}

const Element* Element::find(std::string_view wanted) const {
    std::deque<const Element*> queue;
    for (const Element& e : elements()) queue.push_back(&e);
    while (!queue.empty()) {
        const Element* e = queue.front();
        queue.pop_front();
        if (e->name == wanted) return e;
        // Children queue behind everything already waiting, so one level is tested in full before
        // the next.
        for (const Element& c : e->elements()) queue.push_back(&c);
    }
    return nullptr;
}

std::string Element::text() const {
    std::string out;
    for (const Node& n : children)
        if (const std::string* t = n.text()) out += *t;
    return out;
}

bool Element::operator==(const Element& other) const {
    return name == other.name && attrs == other.attrs && children == other.children;
}

// Snapshot form: name, attributes as a sequence of pairs, children as a
// sequence of nodes. Each list passes the depth guard, so every level of
// nesting costs one level.
void Element::put(tw::Bytes& out) const {
    tw::put_all(out, name, attrs, children);
}

tw::Result<Element> Element::take(tw::Reader& r) {
    Element e;
    TAVRINEL_TRY(tw::take_all(r, e.name, e.attrs, e.children));
    return e;
}

void Node::put(tw::Bytes& out) const {
    // The tag is the variant's index, 0 for an element and 1 for text, which `take` relies on;
    // swapping the alternatives would change the stored form.
    tw::put_tag(out, value_.index());
    if (const Element* e = element())
        e->put(out);
    else
        tw::put(out, *text());
}

tw::Result<Node> Node::take(tw::Reader& r) {
    TAVRINEL_LET(tag, r.tag(2));
    if (tag == 0) {
        TAVRINEL_LET(e, Element::take(r));
        return Node(std::move(e));
    }
    TAVRINEL_LET(t, tw::take<std::string>(r));
    return Node(std::move(t));
}

std::string XmlError::display() const {
    return "XML: " + std::string(message) + " (байт / byte " + std::to_string(at) + ")";
}

std::ostream& operator<<(std::ostream& os, const XmlError& e) {
    return os << "XmlError { message: \"" << e.message << "\", at: " << e.at << " }";
}

}  // namespace tavrinel_xml
