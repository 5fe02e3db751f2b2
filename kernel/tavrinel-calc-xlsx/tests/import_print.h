// Readable failures for the import report's records.
#pragma once

#include <ostream>

#include "tavrinel-calc-xlsx/convert/report.h"

namespace tavrinel_calc_xlsx::import {

inline void PrintTo(const Issue& issue, std::ostream* os) {
    *os << issue.place() << " =" << issue.formula << " — " << issue.message;
}

}  // namespace tavrinel_calc_xlsx::import
