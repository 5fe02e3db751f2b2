/*
 * Writes and reads CellStyle and its parts in the wire format. Enums travel as tags holding the
 * enumerator's number, so reordering enumerators changes what stored bytes mean. Each take reads
 * fields in the order its put wrote them, since nothing in the stream names them.
 */
#include "tavrinel-calc-xlsx/styles/style_snapshot.h"

namespace tavrinel_wire {

namespace style = tavrinel_calc_xlsx::style;

namespace {

// The variants argument has to match the number of enumerators, because the cast itself checks
// nothing; LineStyle has 14, so its tags run from 0 to 13.
template <class E>
Result<E> take_variant(Reader& r, std::uint64_t variants) {
    TAVRINEL_LET(t, r.tag(variants));
    return static_cast<E>(t);
}

}  // namespace

void Wire<style::HAlign>::put(const style::HAlign& v, Bytes& out) {
    put_tag(out, static_cast<std::uint64_t>(v));
}
Result<style::HAlign> Wire<style::HAlign>::take(Reader& r) {
    return take_variant<style::HAlign>(r, 8);
}

// Written where a flag once stood: its 0 and 1 read as before.
void Wire<style::Underline>::put(const style::Underline& v, Bytes& out) {
    put_tag(out, static_cast<std::uint64_t>(v));
}
Result<style::Underline> Wire<style::Underline>::take(Reader& r) {
    return take_variant<style::Underline>(r, 5);
}

void Wire<style::VAlign>::put(const style::VAlign& v, Bytes& out) {
    put_tag(out, static_cast<std::uint64_t>(v));
}
Result<style::VAlign> Wire<style::VAlign>::take(Reader& r) {
    return take_variant<style::VAlign>(r, 5);
}

void Wire<style::Line>::put(const style::Line& v, Bytes& out) {
    put_tag(out, static_cast<std::uint64_t>(v.style));
    tavrinel_wire::put(out, v.color);
}
Result<style::Line> Wire<style::Line>::take(Reader& r) {
    style::Line l;
    TAVRINEL_TRY_SET(l.style, take_variant<style::LineStyle>(r, 14));
    TAVRINEL_TRY_SET(l.color, tavrinel_wire::take<std::uint32_t>(r));
    return l;
}

// Two bytes for each of the four border sides and one for each of the other 14 fields make up the
// 22 of a default style.
void Wire<style::CellStyle>::put(const style::CellStyle& v, Bytes& out) {
    put_all(out, v.font_name, v.font_size, v.bold, v.italic, v.underline, v.strike, v.font_color, v.fill, v.halign,
            v.valign, v.wrap, v.indent, v.borders, v.unlocked, v.hidden);
}
Result<style::CellStyle> Wire<style::CellStyle>::take(Reader& r) {
    style::CellStyle v;
    TAVRINEL_TRY(take_all(r, v.font_name, v.font_size, v.bold, v.italic, v.underline, v.strike, v.font_color, v.fill,
                          v.halign, v.valign, v.wrap, v.indent, v.borders, v.unlocked, v.hidden));
    return v;
}

}  // namespace tavrinel_wire
