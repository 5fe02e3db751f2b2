// The package's "[Content_Types].xml" as two lookup tables, and the content
// type of one part.
#pragma once

#include <map>
#include <string>
#include <string_view>

#include "codec-ooxml/package/opc.h"

namespace tavrinel_calc_xlsx::drawing {

inline constexpr std::string_view OCTET_STREAM = "application/octet-stream";
inline constexpr std::string_view RELATIONSHIPS_TYPE = "application/vnd.openxmlformats-package.relationships+xml";

struct ContentTypes {
    std::map<std::string, std::string, std::less<>> defaults;   // lower-cased extension, "." kept
    std::map<std::string, std::string, std::less<>> overrides;  // lower-cased part name, no leading "/"

    // Never fails: an unreadable or malformed part gives empty tables.
    static ContentTypes read(const codec_ooxml::opc::Package& package);
    std::string of(std::string_view part_name) const;
};

}  // namespace tavrinel_calc_xlsx::drawing
