// A small element writer over `escape`: start tags with their attributes,
// text, and end tags, appended to one string. The writer keeps the names of
// the open elements, so every end tag matches its start tag; what lies
// between (indentation, declarations) the caller adds with `raw`.
#pragma once

#include "tavrinel-xml/escape.h"

#include <string>
#include <string_view>
#include <vector>

namespace tavrinel_xml::writer {

// ` name="value"`, the value escaped as `how` says.
void append_attribute(std::string& out, std::string_view name, std::string_view value, const escape::Options& how);

class Writer {
  public:
    // `text` escapes element content, `attribute` attribute values.
    Writer(std::string& out, const escape::Options& text, const escape::Options& attribute);

    // "<name"; attributes may follow until content or `close`.
    Writer& open(std::string_view name);
    Writer& attribute(std::string_view name, std::string_view value);
    Writer& text(std::string_view content);
    // Markup as it is, for declarations and indentation.
    Writer& raw(std::string_view markup);
    // "/>" when the innermost open element holds nothing, else its end tag.
    Writer& close();
    // Closes every element still open.
    void finish();

    std::size_t depth() const { return open_.size(); }

  private:
    // Ends a start tag still waiting for attributes.
    void end_start_tag();

    std::string& out_;
    escape::Options text_;
    escape::Options attribute_;
    std::vector<std::string> open_;
    bool in_start_tag_ = false;
};

}  // namespace tavrinel_xml::writer
