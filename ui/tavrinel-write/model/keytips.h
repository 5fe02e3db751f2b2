#pragma once
// The ribbon's key tips: the toolkit's rules, shared with the spreadsheet.
#include "tavrinel-ui/keytips.h"

namespace tavrinel_write {
namespace keytips = tavrinel_ui::keytips;
}  // namespace tavrinel_write
