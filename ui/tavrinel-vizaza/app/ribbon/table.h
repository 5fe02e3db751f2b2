#pragma once
// The ribbon's vocabulary as data: seven tabs, their groups and every
// control with its label, icon or glyph and command. Drawing, accessible
// names, key tips and the palette's command entries all read this table.
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "tavrinel-vizaza/app/cmd.h"

namespace tavrinel_vizaza::app::ribbon {

inline constexpr std::size_t TAB_COUNT = 7;

enum class Kind : std::uint8_t {
    Large,   // one large button
    Column,  // up to three small buttons stacked
    Menu,    // a large button that opens a pop-up
    Split,   // a large button with its main command and a pop-up part
    Font,    // the fixed layouts of three groups of the first tab
    Alignment,
    Number,
};

// How a control of a fixed group is drawn.
enum class Face : std::uint8_t {
    Square,     // a 26 × 22 toggle with an icon or a glyph
    Combo,      // a field that opens its pop-up
    Small,      // a small button with a label
    SplitMain,  // the main part of a square split button
    Arrow,      // the pop-up part of a split button
};

// One button of a column, or one control of a fixed group. A control whose
// command is `cmd::RibbonMenu` opens a pop-up.
struct Control {
    std::string_view label;  // also its accessible name, before any ": меню"
    std::string_view icon;
    std::string_view glyph;
    Cmd command;
    std::string_view menu;  // the pop-up's name when it opens one
    // Fixed groups only: where the control sits.
    Face face = Face::Small;
    float dx = 0, width = 0;
    std::uint8_t row = 0;
};

struct Item {
    Kind kind = Kind::Large;
    std::string_view label;
    std::string_view icon;
    std::string_view glyph;
    Cmd command = cmd::RibbonMenu{};  // the main command; a menu button's is its pop-up
    std::string_view menu;            // the pop-up of a menu or split button
    std::vector<Control> controls;    // a column's buttons, a fixed group's controls
};

struct Group {
    std::string_view label;
    std::string_view icon;
    std::vector<Item> items;
};

struct Tab {
    std::string_view name;
    std::vector<Group> groups;
};

const std::vector<Tab>& tabs();

// The pop-up a name of the table opens.
format::Menu popup_of(std::string_view name);

// The label the ribbon gives a command, the first control that runs it; a
// command opening a pop-up has none.
std::optional<std::string_view> label_of(const Cmd& command);

// Every control of the table with its place: the large, menu and split
// buttons, each split's pop-up part, column buttons and fixed controls.
struct Place {
    std::size_t tab = 0, group = 0, item = 0;
    std::optional<std::size_t> control;
    bool arrow = false;  // a large split button's pop-up part
    std::string_view label;
    std::string_view icon;
    Cmd command;
    std::string_view menu;
};
std::vector<Place> places();

}  // namespace tavrinel_vizaza::app::ribbon
