// The in-memory form of a parsed XML document or fragment: a plain value with
// no parent links, namespace table or source positions.
#pragma once

#include "tavrinel-wire/wire.h"
#include "tavrinel-xml/name.h"

#include <cstdint>
#include <optional>
#include <ostream>
#include <ranges>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace tavrinel_xml {

class Node;

class Element {
  public:
    // The name is shared between the attributes of a parse that bear it.
    using Attribute = std::pair<Name, std::string>;

    Name name;                     // shared between the elements of a parse that bear it
    std::vector<Attribute> attrs;  // document order; values unescaped
    std::vector<Node> children;    // document order

    Element();
    explicit Element(Name name);

    // Names are compared as exact bytes, canonical prefix included.
    std::optional<std::string_view> attr(std::string_view name) const;
    const Element* child(std::string_view name) const;
    // First matching descendant in breadth-first order; never this element.
    const Element* find(std::string_view name) const;
    // The direct text children joined; text of child elements is left out.
    std::string text() const;

    // The child elements in order, text skipped (a lazy range).
    auto elements() const;
    auto children_named(std::string_view wanted) const;

    bool operator==(const Element&) const;

    void put(tavrinel_wire::Bytes& out) const;
    static tavrinel_wire::Result<Element> take(tavrinel_wire::Reader& r);
};

// A child of an element: an element or a run of character data.
class Node {
  public:
    Node(Element element);
    Node(std::string text);
    Node(const Node&);
    Node(Node&&) noexcept;
    Node& operator=(const Node&);
    Node& operator=(Node&&) noexcept;
    ~Node();

    bool is_element() const { return value_.index() == 0; }
    const Element* element() const { return std::get_if<0>(&value_); }
    Element* element() { return std::get_if<0>(&value_); }
    const std::string* text() const { return std::get_if<1>(&value_); }
    std::string* text() { return std::get_if<1>(&value_); }

    bool operator==(const Node&) const;

    void put(tavrinel_wire::Bytes& out) const;
    static tavrinel_wire::Result<Node> take(tavrinel_wire::Reader& r);

  private:
    std::variant<Element, std::string> value_;
};

inline Element::Element() = default;
inline Element::Element(Name name) : name(std::move(name)) {}

// Inline: a parse moves every node at least once.
inline Node::Node(Element element) : value_(std::in_place_index<0>, std::move(element)) {}
inline Node::Node(std::string text) : value_(std::in_place_index<1>, std::move(text)) {}
inline Node::Node(const Node&) = default;
inline Node::Node(Node&&) noexcept = default;
inline Node& Node::operator=(const Node&) = default;
inline Node& Node::operator=(Node&&) noexcept = default;
inline Node::~Node() = default;

inline auto Element::elements() const {
    return children | std::views::filter(&Node::is_element) |
           std::views::transform([](const Node& n) -> const Element& { return *n.element(); });
}

inline auto Element::children_named(std::string_view wanted) const {
    return elements() | std::views::filter([wanted](const Element& e) { return e.name == wanted; });
}

// The parser's error: a static message and a byte offset into the decoded,
// line-end-normalised text.
struct XmlError {
    std::string_view message;
    std::uint64_t at = 0;

    std::string display() const;
    bool operator==(const XmlError&) const = default;
};

std::ostream& operator<<(std::ostream& os, const XmlError& e);

}  // namespace tavrinel_xml
