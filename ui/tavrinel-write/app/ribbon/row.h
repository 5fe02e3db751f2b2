#pragma once
// The ribbon's tab row and body: which tabs exist, how the row fits a
// narrow window, and the numbers the pass lays them out with. The drawing
// is `App::ribbon` (app.h).
#include <array>
#include <cstdint>

namespace tavrinel_write::app::row {

inline constexpr std::size_t TABS = 10;
inline constexpr std::uint64_t HEADER_FOOTER_TAB = 8, PICTURE_TAB = 9;
inline constexpr float TAB_ROW_H = 34;
inline constexpr float BODY_H = 92;
inline constexpr float AREA_H = 127, COLLAPSED_AREA_H = 35;
inline constexpr float GROUP_TOP = 40;  // below the row's top
inline constexpr float GROUP_H = 82, ITEMS_H = 64;
inline constexpr float RIGHT_MARGIN = 36;  // the collapse button's column
inline constexpr float GALLERY_GROWTH = 410;
inline constexpr std::uint64_t UNDERLINE_MS = 160;
inline constexpr std::array<float, 4> UNDERLINE_CURVE{0.2f, 0, 0, 1};

// Tabs 2 and 7 never show; 8 only while a header or footer is edited, 9
// only while a picture is selected.
bool tab_shown(std::uint64_t tab, bool header_footer, bool picture);
// The tab the row shows: an absent one falls back to 0.
std::uint64_t valid_tab(std::uint64_t tab, bool header_footer, bool picture);

struct TabFit {
    std::array<bool, TABS> chosen{};
    bool overflow = false;  // a shown tab was left out
};

// Which tabs of these widths (0 for an absent one) the row draws in
// `available` px: all that fit, else the selected one first and then the
// others in number order beside the overflow button.
TabFit fit_tabs(const std::array<float, TABS>& widths, std::uint64_t selected, float available);

}  // namespace tavrinel_write::app::row
