#pragma once
// The one body of every workbook save, and the package bytes it writes.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "tavrinel-ffi/sheet/handle.h"

namespace tavrinel_ffi::sheet {

inline constexpr std::uint32_t NO_MACROS_BIT_VALUE = 0x100;

enum class MacroChoice : std::uint8_t { Keep, LeaveOut, Unspecified };

// The package of the handle in `flavor`; the macro project stays out when
// asked and whenever the flavour carries none. Every part written is read
// back first: a part that would not read again is the writer's text.
std::expected<std::vector<std::uint8_t>, std::string> package_bytes(const TavrinelBook& book,
                                                                    tavrinel_calc_xlsx::compat::Flavor flavor,
                                                                    bool leave_out_macros);

// As the workbook's own file through the saved-file session, or as a
// recovery copy; `flavor` counts only with an explicit macro choice.
int save_xlsx(const TavrinelBook* book, const char* path, bool recovery, std::optional<std::uint32_t> flavor,
              MacroChoice macros);

// A notice's kind across the interface: 1 when the feature survives a save, 0 when it is lost.
inline std::int32_t notice_kind(const tavrinel_calc_xlsx::compat::Notice& notice) {
    return notice.kept ? 1 : 0;
}

}  // namespace tavrinel_ffi::sheet
