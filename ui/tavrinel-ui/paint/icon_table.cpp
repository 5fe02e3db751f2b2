// The built-in icons: 20 by 20 grid, strokes 1.5 units with round caps and
// joins inside a 2-unit margin, fills only for small solid marks.
#include <array>

#include "tavrinel-ui/paint/icons.h"

namespace tavrinel_ui::paint {

namespace {

// Rows must stay in byte order of their names, since the lookup is a binary search and can miss a
// row that is out of place: shapes goes before share because p comes before r. The array's size is
// written out, so a new row must raise it. One row too many does not compile, and one too few
// leaves a last row with an empty name, which breaks the order. As for the margin, the top bar of
// align-left runs from x 3 to 17; half the stroke, 0.75, added at both ends makes that 2.25 to
// 17.75, inside 2 to 18.
constexpr std::array<IconSource, 71> icons = {{
    {"align-center", R"(<path d="M3 4.5h14M5.5 8.5h9M3 12.5h14M5.5 16.5h9"/>)"},
    {"align-justify", R"(<path d="M3 4.5h14M3 8.5h14M3 12.5h14M3 16.5h14"/>)"},
    {"align-left", R"(<path d="M3 4.5h14M3 8.5h9M3 12.5h14M3 16.5h9"/>)"},
    {"align-right", R"(<path d="M3 4.5h14M8 8.5h9M3 12.5h14M8 16.5h9"/>)"},
    {"arrow-left", R"(<path d="M16 10H4M9 5l-5 5 5 5"/>)"},
    {"assist",
     R"(<path d="M10 2.5l1.6 4.9 4.9 1.6-4.9 1.6L10 15.5l-1.6-4.9L3.5 9l4.9-1.6z"/><circle cx="15.5" cy="15.5" r="1.25" fill="currentColor"/>)"},
    {"bold", R"(<path d="M6 3.5h5a3 3 0 0 1 0 6H6zM6 9.5h6a3.5 3.5 0 0 1 0 7H6z"/>)"},
    {"chart", R"(<path d="M3 3v14h14"/><path d="M7 13v-3M11 13V7M15 13V5"/>)"},
    {"check", R"(<path d="M4 10.5l4 4 8-9"/>)"},
    {"chevron-down", R"(<path d="M5 7.5l5 5 5-5"/>)"},
    {"chevron-left", R"(<path d="M12.5 5l-5 5 5 5"/>)"},
    {"chevron-up", R"(<path d="M5 12.5l5-5 5 5"/>)"},
    {"close", R"(<path d="M5 5l10 10M15 5L5 15"/>)"},
    {"cloud", R"(<path d="M6 15.5h8.5a3.5 3.5 0 0 0 .4-7A5 5 0 0 0 5.3 9.6 3 3 0 0 0 6 15.5z"/>)"},
    {"columns", R"(<rect x="3" y="3.5" width="14" height="13" rx="1.5"/><path d="M10 3.5v13"/>)"},
    {"comment",
     R"(<path d="M4.5 4h11A1.5 1.5 0 0 1 17 5.5v7a1.5 1.5 0 0 1-1.5 1.5H9l-4 3v-3h-.5A1.5 1.5 0 0 1 3 12.5v-7A1.5 1.5 0 0 1 4.5 4z"/>)"},
    {"copy",
     R"(<rect x="7" y="7" width="10" height="10" rx="1.5"/><path d="M13 7V4.5A1.5 1.5 0 0 0 11.5 3h-7A1.5 1.5 0 0 0 3 4.5v7A1.5 1.5 0 0 0 4.5 13H7"/>)"},
    {"cut",
     R"(<circle cx="6" cy="14.5" r="2.5"/><circle cx="14" cy="14.5" r="2.5"/><path d="M7.8 12.7L15 3M12.2 12.7L5 3"/>)"},
    {"download", R"(<path d="M10 3v10M6 9l4 4 4-4M4 17h12"/>)"},
    {"footnote", R"(<path d="M3 5h9M3 9h9M3 13h6"/><path d="M14.5 11.5l1.5-1v6"/>)"},
    {"format-painter",
     R"(<rect x="4" y="3" width="10.5" height="5" rx="1"/><path d="M14.5 5.5H16V10h-6v2.5"/><rect x="8.5" y="12.5" width="3" height="4.5" rx=".75"/>)"},
    {"header", R"(<rect x="3" y="3" width="14" height="14" rx="1.5"/><path d="M3 7.5h14"/>)"},
    {"highlighter", R"(<path d="M12 3.5l4.5 4.5-7 7H5v-4.5z"/><path d="M3 17h14"/>)"},
    {"image",
     R"(<rect x="3" y="4" width="14" height="12" rx="1.5"/><circle cx="7.5" cy="8" r="1.5"/><path d="M3.5 14.5l4-4 3 3 2-2 4 4"/>)"},
    {"indent", R"(<path d="M3 4.5h14M9 8.5h8M9 12.5h8M3 16.5h14M3 8l3 2.5L3 13"/>)"},
    {"italic", R"(<path d="M8.5 3.5H15M5 16.5h6.5M12 3.5l-4 13"/>)"},
    {"link",
     R"(<path d="M8.5 11.5a3 3 0 0 0 4.2 0l2.6-2.6a3 3 0 0 0-4.2-4.2L10 5.8"/><path d="M11.5 8.5a3 3 0 0 0-4.2 0l-2.6 2.6a3 3 0 0 0 4.2 4.2l1.1-1.1"/>)"},
    {"list-bullets",
     R"(<circle cx="4.5" cy="5.5" r="1.25" fill="currentColor"/><circle cx="4.5" cy="10" r="1.25" fill="currentColor"/><circle cx="4.5" cy="14.5" r="1.25" fill="currentColor"/><path d="M8 5.5h9M8 10h9M8 14.5h9"/>)"},
    {"list-numbers", R"(<path d="M3.5 4L5 3v4.5M8 5.5h9M8 10h9M8 14.5h9M3.2 11.8a1.3 1.3 0 1 1 2.3.8l-2.3 2.9h2.6"/>)"},
    {"lock", R"(<rect x="4" y="9" width="12" height="8.5" rx="1.5"/><path d="M6.5 9V6.5a3.5 3.5 0 0 1 7 0V9"/>)"},
    {"margins",
     R"(<rect x="3" y="3" width="14" height="14" rx="1"/><path d="M6.5 3v14M13.5 3v14M3 6.5h14M3 13.5h14"/>)"},
    {"minus", R"(<path d="M4 10h12"/>)"},
    {"new",
     R"(<path d="M5.5 2.5h6l4 4V16a1.5 1.5 0 0 1-1.5 1.5H5.5A1.5 1.5 0 0 1 4 16V4a1.5 1.5 0 0 1 1.5-1.5z"/><path d="M11.5 2.5v4h4"/>)"},
    {"open",
     R"(<path d="M3 15.5V5a1.5 1.5 0 0 1 1.5-1.5H8l2 2h5A1.5 1.5 0 0 1 16.5 7v1.5"/><path d="M3 15.5L5.5 9h12L15 15.5z"/>)"},
    {"orientation",
     R"(<rect x="3" y="3" width="8" height="11" rx="1"/><rect x="8" y="10" width="9" height="7" rx="1"/>)"},
    {"outdent", R"(<path d="M3 4.5h14M9 8.5h8M9 12.5h8M3 16.5h14M6 8l-3 2.5L6 13"/>)"},
    {"page-new",
     R"(<path d="M11 17.5H5.5A1.5 1.5 0 0 1 4 16V4a1.5 1.5 0 0 1 1.5-1.5h6l4 4V11"/><path d="M11.5 2.5v4h4M15 13.5v4M13 15.5h4"/>)"},
    {"palette",
     R"(<path d="M10 3a7 7 0 0 0 0 14c1.2 0 1.6-.8 1.2-1.7-.5-1.1.2-2.3 1.4-2.3H15a2 2 0 0 0 2-2 7 7 0 0 0-7-8z"/><circle cx="6.5" cy="9" r="1" fill="currentColor"/><circle cx="9" cy="6.2" r="1" fill="currentColor"/><circle cx="12.8" cy="7" r="1" fill="currentColor"/>)"},
    {"panel-left", R"(<rect x="3" y="3.5" width="14" height="13" rx="1.5"/><path d="M7.5 3.5v13"/>)"},
    {"panel-right", R"(<rect x="3" y="3.5" width="14" height="13" rx="1.5"/><path d="M12.5 3.5v13"/>)"},
    {"paste",
     R"(<rect x="4" y="4" width="12" height="13.5" rx="1.5"/><rect x="7" y="2.5" width="6" height="3" rx="1"/>)"},
    {"pilcrow", R"(<path d="M10 16.5v-13M14 16.5v-13M16 3.5H8.5a3.5 3.5 0 0 0 0 7H10"/>)"},
    {"plus", R"(<path d="M10 4v12M4 10h12"/>)"},
    {"print",
     R"(<path d="M6 7.5V3h8v4.5"/><rect x="3" y="7.5" width="14" height="6.5" rx="1.5"/><rect x="6" y="11.5" width="8" height="5.5"/>)"},
    {"record", R"(<circle cx="10" cy="10" r="6.5"/><circle cx="10" cy="10" r="3" fill="currentColor"/>)"},
    {"redo", R"(<path d="M16 7.5H8a4 4 0 0 0 0 8h3M13 4.5l3 3-3 3"/>)"},
    {"replace", R"(<path d="M4 7.5a6 6 0 0 1 11-2M16 12.5a6 6 0 0 1-11 2"/><path d="M15.5 2.5v3h-3M4.5 17.5v-3h3"/>)"},
    {"ruler",
     R"(<rect x="2.5" y="6.5" width="15" height="7" rx="1"/><path d="M5.5 6.5V9M8.5 6.5V10M11.5 6.5V9M14.5 6.5V10"/>)"},
    {"save",
     R"(<path d="M4.5 3h9L17 6.5v9a1.5 1.5 0 0 1-1.5 1.5h-11A1.5 1.5 0 0 1 3 15.5v-11A1.5 1.5 0 0 1 4.5 3z"/><path d="M6.5 3v4h6V3M6 17v-5h8v5"/>)"},
    {"script", R"(<path d="M7 6l-4 4 4 4M13 6l4 4-4 4M11 4.5l-2 11"/>)"},
    {"search", R"(<circle cx="9" cy="9" r="5.5"/><path d="M13 13l4 4"/>)"},
    {"select", R"(<path d="M5 3l10 7-4.5.8 2.7 5-2 1-2.7-5L5 15z"/>)"},
    {"settings",
     R"(<circle cx="10" cy="10" r="2.5"/><circle cx="10" cy="10" r="5.5"/><path d="M10 2.5v2M10 15.5v2M2.5 10h2M15.5 10h2M4.7 4.7l1.4 1.4M13.9 13.9l1.4 1.4M4.7 15.3l1.4-1.4M13.9 6.1l1.4-1.4"/>)"},
    {"shapes", R"(<circle cx="7" cy="7" r="4"/><rect x="9" y="9" width="8" height="8" rx="1"/>)"},
    {"share",
     R"(<circle cx="14.5" cy="5" r="2.25"/><circle cx="5.5" cy="10" r="2.25"/><circle cx="14.5" cy="15" r="2.25"/><path d="M7.5 8.9l5-2.8M7.5 11.1l5 2.8"/>)"},
    {"spell", R"(<path d="M3 13l3.5-9 3.5 9M4.3 10h4.4"/><path d="M11 13.5l2.5 2.5 4.5-5"/>)"},
    {"symbol", R"(<path d="M4 16.5h4v-2a5.5 5.5 0 1 1 4 0v2h4"/>)"},
    {"table",
     R"(<rect x="3" y="3.5" width="14" height="13" rx="1.5"/><path d="M3 8h14M3 12.5h14M8 8v8.5M12.5 8v8.5"/>)"},
    {"text-box", R"(<rect x="3" y="3.5" width="14" height="13" rx="1.5"/><path d="M6.5 7h7M10 7v6.5"/>)"},
    {"theme", R"(<circle cx="10" cy="10" r="6.5"/><path d="M10 3.5a6.5 6.5 0 0 1 0 13z" fill="currentColor"/>)"},
    {"toc",
     R"(<path d="M3 4.5h9M5.5 8.5h9M5.5 12.5h9M3 16.5h9"/><circle cx="16" cy="4.5" r="1" fill="currentColor"/><circle cx="16" cy="16.5" r="1" fill="currentColor"/>)"},
    {"track-changes", R"(<path d="M3.5 16.5l1-4L13 4l3 3-8.5 8.5z"/><path d="M11 6l3 3M11 16.5h5.5"/>)"},
    {"trash", R"(<path d="M3.5 5.5h13M8 5.5v-2h4v2M5 5.5l1 11.5h8l1-11.5M8.5 8.5V14M11.5 8.5V14"/>)"},
    {"underline", R"(<path d="M6 3v6a4 4 0 0 0 8 0V3M4.5 17h11"/>)"},
    {"undo", R"(<path d="M4 7.5h8a4 4 0 0 1 0 8H9M7 4.5l-3 3 3 3"/>)"},
    {"user", R"(<circle cx="10" cy="7" r="3.5"/><path d="M3.5 17a6.5 6.5 0 0 1 13 0"/>)"},
    {"view-print", R"(<rect x="5" y="2.5" width="10" height="15" rx="1"/><path d="M7.5 6h5M7.5 9h5M7.5 12h3"/>)"},
    {"view-read",
     R"(<path d="M10 5.5C8.5 4 6 3.5 3 4v11.5c3-.5 5.5 0 7 1.5 1.5-1.5 4-2 7-1.5V4c-3-.5-5.5 0-7 1.5zM10 5.5V17"/>)"},
    {"view-web",
     R"(<circle cx="10" cy="10" r="7"/><path d="M3 10h14M10 3c-2.5 2-2.5 12 0 14M10 3c2.5 2 2.5 12 0 14"/>)"},
    {"zoom-in", R"(<circle cx="9" cy="9" r="5.5"/><path d="M13 13l4 4M9 6.5v5M6.5 9h5"/>)"},
    {"zoom-out", R"(<circle cx="9" cy="9" r="5.5"/><path d="M13 13l4 4M6.5 9h5"/>)"},
}};

// The marks drawn for symbols in interface texts that no bundled face has,
// where the icons above have no shape for them (text/marks.h).
constexpr std::array<IconSource, 3> marks = {{
    {"mark-pencil", R"(<path d="M13.5 3.5l3 3-9 9h-3v-3z"/><path d="M11.5 5.5l3 3"/>)"},
    {"mark-triangle-down", R"(<path d="M6.5 8h7l-3.5 5z" fill="currentColor"/>)"},
    {"mark-triangle-right", R"(<path d="M8 6.5v7l5-3.5z" fill="currentColor"/>)"},
}};

}  // namespace

// Names and bodies are views of string literals, which live as long as the program, and the array
// has static storage. That is why source_of may hand out a pointer to a row, and why Icons keys
// its maps by a row's name without copying the text. A table built at run time would have to keep
// its rows and their strings in place for as long as those maps live.
std::span<const IconSource> icon_table() {
    // The span takes its length from the array, so a longer table needs no change here or in the
    // lookup. The array sits in an unnamed namespace, which leaves this function as the way to
    // reach it from other sources.
    return icons;
}

// Searched after the icons by the same lookup, so a mark that shared an icon's name would never be
// reached; the prefix mark-, which no icon row has, keeps the two apart. Order counts here as
// well: the two triangle names first differ at the d of down and the r of right. Painter::text
// draws these rows through Painter::icon, in the colour of the text and at a size taken from the
// font's, so they share the icons' 20-unit grid, parsing and caches.
std::span<const IconSource> mark_table() {
    // The grid's middle is 10, 10, the point Painter::icon puts at the centre it is given, so a
    // mark sits where its path lies about that point: mark-triangle-down runs from 6.5, 8 to 13.5,
    // 8 and down to 10, 13, even about x 10.
    return marks;
}

}  // namespace tavrinel_ui::paint
