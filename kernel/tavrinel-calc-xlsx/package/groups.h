// Groups of package parts kept byte for byte: the start parts and all they
// reach through internal relationships, each part followed by its own
// relationships part.
#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "codec-ooxml/package/opc.h"
#include "tavrinel-calc-xlsx/package/content_types.h"
#include "tavrinel-calc-xlsx/package/read_error.h"
#include "tavrinel-calc-xlsx/sheet/drawing.h"

namespace tavrinel_calc_xlsx::drawing {

// The parts of one group together stay within this (relationships parts
// not counted), so a group cannot hold more than one part may.
// An XML part kept as bytes is written back as it came: each character XML
// 1.0 forbids in it becomes U+FFFD, as the parser reads it, so that no save
// writes a part no reader takes.
void mend_forbidden(std::vector<std::uint8_t>& bytes);

inline constexpr std::uint64_t GROUP_CAP = std::uint64_t{256} << 20;
inline constexpr std::string_view GROUP_LIMIT = "рисунки листа больше предела / sheet drawings exceed the limit";

template <class T>
using Result = std::expected<T, ReadError>;

// Breadth first from `names`, each part once whatever the letter case of
// the names that reach it; missing parts are passed over.
Result<std::vector<Part>> collect(const codec_ooxml::opc::Package& package, std::span<const std::string> names,
                                  const ContentTypes& types);

// The sheet's drawing: the first internal "/drawing" relationship of the
// worksheet part. Null when there is none or its part is missing.
Result<SharedDrawing> read(const codec_ooxml::opc::Package& package, std::string_view sheet_part,
                           const ContentTypes& types);

// What `part` reaches through internal relationships whose type ends with
// `suffix`; null when none does. Named by the targets joined with "|", kept
// even when every target is missing.
Result<SharedDrawing> read_related(const codec_ooxml::opc::Package& package, std::string_view part,
                                   const ContentTypes& types, std::string_view suffix);

std::string join_names(std::span<const std::string> names);

}  // namespace tavrinel_calc_xlsx::drawing
