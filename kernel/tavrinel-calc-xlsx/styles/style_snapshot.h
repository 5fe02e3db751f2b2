// The snapshot encoding of flattened cell formats: the per-cell style map
// crosses from the parse worker to the window in it.
#pragma once

#include "tavrinel-calc-xlsx/styles/cell_style.h"
#include "tavrinel-wire/wire.h"

namespace tavrinel_wire {

template <>
struct Wire<tavrinel_calc_xlsx::style::HAlign> {
    static void put(const tavrinel_calc_xlsx::style::HAlign& v, Bytes& out);
    static Result<tavrinel_calc_xlsx::style::HAlign> take(Reader& r);
};

template <>
struct Wire<tavrinel_calc_xlsx::style::Underline> {
    static void put(const tavrinel_calc_xlsx::style::Underline& v, Bytes& out);
    static Result<tavrinel_calc_xlsx::style::Underline> take(Reader& r);
};

template <>
struct Wire<tavrinel_calc_xlsx::style::VAlign> {
    static void put(const tavrinel_calc_xlsx::style::VAlign& v, Bytes& out);
    static Result<tavrinel_calc_xlsx::style::VAlign> take(Reader& r);
};

template <>
struct Wire<tavrinel_calc_xlsx::style::Line> {
    static void put(const tavrinel_calc_xlsx::style::Line& v, Bytes& out);
    static Result<tavrinel_calc_xlsx::style::Line> take(Reader& r);
};

// The default style is 22 zero bytes; the indent is one raw byte.
template <>
struct Wire<tavrinel_calc_xlsx::style::CellStyle> {
    static void put(const tavrinel_calc_xlsx::style::CellStyle& v, Bytes& out);
    static Result<tavrinel_calc_xlsx::style::CellStyle> take(Reader& r);
};

}  // namespace tavrinel_wire
