#include "tavrinel-calc/functions/text.h"

#include "tavrinel-calc/functions/rows.h"

namespace tavrinel_calc::functions::text {

// Ids are positions in the registry: never reorder, insert or remove rows.
const Def DEFS[43] = {
    V("LEN", 1, 1),
    V("LEFT", 1, 2),
    V("RIGHT", 1, 2),
    V("MID", 3, 3),
    V("UPPER", 1, 1),
    V("LOWER", 1, 1),
    V("PROPER", 1, 1),
    V("TRIM", 1, 1),
    V("CLEAN", 1, 1),
    L("CONCATENATE", 1, 255),
    L("CONCAT", 1, 255),
    L("TEXTJOIN", 3, 255),
    V("REPT", 2, 2),
    V("SUBSTITUTE", 3, 4),
    V("REPLACE", 4, 4),
    V("FIND", 2, 3),
    V("SEARCH", 2, 3),
    V("EXACT", 2, 2),
    T("VALUE", 1, 1),
    V("NUMBERVALUE", 1, 3),
    V("T", 1, 1),
    V("CHAR", 1, 1),
    V("CODE", 1, 1),
    V("UNICHAR", 1, 1),
    V("UNICODE", 1, 1),
    V("TEXTBEFORE", 2, 6),
    V("TEXTAFTER", 2, 6),
    L("TEXTSPLIT", 2, 6),
    T("TEXT", 2, 2),
    V("FIXED", 1, 3),
    V("DOLLAR", 1, 2),
    V("VALUETOTEXT", 1, 2),
    L("ARRAYTOTEXT", 1, 2),
    V("ENCODEURL", 1, 1),
    V("ASC", 1, 1),
    V("LENB", 1, 1),
    V("LEFTB", 1, 2),  // shares the body of LEFT
    V("RIGHTB", 1, 2),  // shares the body of RIGHT
    V("MIDB", 3, 3),
    V("FINDB", 2, 3),  // shares the body of FIND
    V("SEARCHB", 2, 3),  // shares the body of SEARCH
    V("REPLACEB", 4, 4),
    L("HYPERLINK", 1, 2),
};

}  // namespace tavrinel_calc::functions::text
