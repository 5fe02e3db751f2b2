// Why a package could not be read: the kind, the package layer's own error
// when it was the cause, and the text the import shows.
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>

#include "codec-ooxml/package/opc.h"

namespace tavrinel_calc_xlsx {

struct ReadError {
    enum class Kind : std::uint8_t {
        Package,        // opening, a part, a relationships part
        Xml,            // a part that must parse does not
        NoWorkbook,     // the workbook part is absent
        GroupLimit,     // a kept group of parts is over its cap
        SharedFormula,  // a shared-formula group does not expand
        CellNumber,     // a number cell holds no number
    };
    Kind kind;
    std::string message;
    std::optional<codec_ooxml::opc::PackageError> package{};

    static ReadError of(codec_ooxml::opc::PackageError e) {
        std::string text = e.display();
        return {Kind::Package, std::move(text), std::move(e)};
    }

    friend bool operator==(const ReadError&, const ReadError&) = default;
    friend std::ostream& operator<<(std::ostream& os, const ReadError& e) { return os << e.message; }
};

}  // namespace tavrinel_calc_xlsx
