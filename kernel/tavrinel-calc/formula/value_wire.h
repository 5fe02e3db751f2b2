// The snapshot form of cell values, shared by formula trees and workbooks.
#pragma once

#include "tavrinel-calc/value.h"
#include "tavrinel-wire/wire.h"

namespace tavrinel_calc::ast {

void put_value_wire(tavrinel_wire::Bytes& out, const value::Value& v);
tavrinel_wire::Result<value::Value> take_value_wire(tavrinel_wire::Reader& r);

}  // namespace tavrinel_calc::ast
