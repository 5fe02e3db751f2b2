#pragma once
// Which ribbon groups collapse to one button, and how much spare width the
// growing ones take, so that a tab fits the window. Run every frame.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace tavrinel_write::ribbon {

struct GroupSize {
    float full_width = 0;
    float collapsed_width = 0;
    std::int32_t priority = 0;  // lower collapses first
    float growth = 0;           // the most extra width it may take; 0 never grows
};

struct GroupFit {
    float extra = 0;
    bool collapsed = false;
    friend bool operator==(const GroupFit&, const GroupFit&) = default;
};

// One record per group, in the groups' order.
std::vector<GroupFit> relayout(float width, std::span<const GroupSize> groups);

// What a ribbon item runs: a tag and, for zoom steps and values (tags 2 and
// 3), a float, for the others a small number (0 where the tag takes none).
// Tag 0 is a placeholder that does nothing.
struct RibbonAction {
    std::uint8_t tag = 0;
    std::variant<std::uint8_t, float> payload = std::uint8_t{0};
};

// When an item shows as selected; the argument counts for kinds 3 and 4.
struct RibbonCheck {
    std::uint8_t kind = 2;  // 2: never
    std::uint8_t argument = 0;
};

struct SmallButton {
    RibbonAction action;
    std::string_view label;
    std::string_view icon;
    RibbonCheck check;
    bool dropdown = false;
};

struct Large {
    std::string_view label;
    std::string_view icon;
    bool dropdown = false;
    RibbonCheck check;
    RibbonAction action;
};

struct Small {
    RibbonAction action;
    std::string_view label;
    std::string_view icon;
    RibbonCheck check;
    bool dropdown = false;
};

// Small buttons stacked top to bottom.
struct Column {
    std::span<const SmallButton> buttons;
};

// Blocks the App draws itself.
struct Font {};
struct Paragraph {};
struct Styles {};  // may grow by up to `STYLES_GROWTH` in `relayout`
struct DocumentFormats {};

inline constexpr float STYLES_GROWTH = 410;

using RibbonItem = std::variant<Large, Small, Column, Font, Paragraph, Styles, DocumentFormats>;

struct RibbonGroup {
    std::string_view label;  // also the collapsed button's label
    std::string_view icon;
    std::span<const RibbonItem> items;
    std::int32_t priority = 0;  // handed to `relayout`
};

using RibbonTab = std::span<const RibbonGroup>;

extern const RibbonTab HOME;
extern const RibbonTab INSERT;
extern const RibbonTab DESIGN;
extern const RibbonTab LAYOUT;
extern const RibbonTab REFERENCES;
extern const RibbonTab REVIEW;
extern const RibbonTab VIEW;
extern const RibbonTab SCRIPTS;
extern const RibbonTab HEADER_FOOTER;
extern const RibbonTab PICTURE;

inline constexpr std::size_t TAB_COUNT = 10;

// The table of the App's current tab; 10 and above give `SCRIPTS`.
RibbonTab tab(std::size_t index);
// The tab row's title for it.
std::string_view tab_title(std::size_t index);

// A small or column button runs only with a real action; the row buttons
// (tags 22 and 23) only while the caret is in a table. Large items are
// always enabled.
// The actions on the caret's table row or table, dim outside one.
bool on_table(const RibbonAction& action);
bool enabled(const SmallButton& button, bool caret_in_table);
bool enabled(const Small& item);

// What a placeholder's tooltip says.
std::string placeholder_tooltip(std::string_view label);

}  // namespace tavrinel_write::ribbon
