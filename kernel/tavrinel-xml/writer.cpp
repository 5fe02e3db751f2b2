/*
 * Appends XML piece by piece to a string the caller owns, which must outlive the writer. A start
 * tag stays unterminated after `open`, so attributes can still join it; the next child, content or
 * `close` settles whether it ends in ">" or "/>". The stack of open names supplies the end tags.
 */
#include "tavrinel-xml/writer.h"

namespace tavrinel_xml::writer {

void append_attribute(std::string& out, std::string_view name, std::string_view value, const escape::Options& how) {
    out += ' ';
    out += name;
    out += "=\"";
    escape::append(out, value, how);
    out += '"';
}

Writer::Writer(std::string& out, const escape::Options& text, const escape::Options& attribute)
    : out_(out), text_(text), attribute_(attribute) {}

// Does nothing when no start tag is pending, so `open`, `text` and `raw` can call it before they
// write.
void Writer::end_start_tag() {
    if (!in_start_tag_) return;
    out_ += '>';
    in_start_tag_ = false;
}

Writer& Writer::open(std::string_view name) {
    end_start_tag();
    out_ += '<';
    out_ += name;
    open_.emplace_back(name);
    in_start_tag_ = true;
    return *this;
}

Writer& Writer::attribute(std::string_view name, std::string_view value) {
    // An attribute after content would be malformed; it is dropped instead.
    if (in_start_tag_) append_attribute(out_, name, value, attribute_);
    return *this;
}

Writer& Writer::text(std::string_view content) {
    end_start_tag();
    escape::append(out_, content, text_);
    return *this;
}

Writer& Writer::raw(std::string_view markup) {
    end_start_tag();
    out_ += markup;
    return *this;
}

Writer& Writer::close() {
    if (open_.empty()) return *this;
    // `open("a")` then `close()` gives <a/>; with `raw("")` between them it gives <a></a>, since
    // even empty content ends the start tag.
    if (in_start_tag_) {
        out_ += "/>";
        in_start_tag_ = false;
    } else {
        out_ += "</";
        out_ += open_.back();
        out_ += '>';
    }
    open_.pop_back();
    return *this;
}

void Writer::finish() {
    while (!open_.empty()) close();
}

}  // namespace tavrinel_xml::writer
