#pragma once
// The window's two command values: `Cmd` for the command table, the window
// menu and the global shortcuts, `Action` for the ribbon and the key tips.
// Both are plain values kept in static tables; the App runs them.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "tavrinel-write/model/ribbon.h"

namespace tavrinel_write::app {

struct Cmd {
    enum Tag : std::uint8_t {
        NewDocument = 0,
        NewWindow = 1,
        EncryptDocument = 2,
        ToggleComments = 3,
        LinkForm = 4,
        BookmarkForm = 5,
        CommentForm = 6,
        Statistics = 7,
        SymbolPicker = 8,
        Open = 9,
        History = 10,
        CloseDocument = 11,
        Backstage = 12,
        SetTheme = 13,
        ZoomTo = 14,
        ZoomBy = 15,
        ToggleNavigation = 16,
        ToggleStylesPane = 17,
        ToggleRuler = 18,
        ToggleRibbon = 19,
        RibbonTab = 20,
        InsertTable = 21,
        Save = 22,
        SaveAs = 23,
        CommandPalette = 24,
        Print = 25,
        ExportPdf = 26,
        ExportOdt = 27,
        SaveTemplateOtt = 28,
        Spelling = 29,
        ParagraphForm = 30,
        RestartNumbering = 31,
        ToggleHyphenation = 32,
        ToggleMarks = 33,
        Footnote = 34,
        EditHeader = 35,
        EditFooter = 36,
    };
    static constexpr std::uint8_t TAG_COUNT = 37;

    Tag tag = NewDocument;
    // At most one of these counts, by tag: the theme byte, the zoom value or
    // step, the backstage page or ribbon tab index.
    std::uint8_t byte = 0;
    float number = 0;
    std::uint64_t index = 0;

    constexpr Cmd(Tag t) : tag(t) {}
    static constexpr Cmd theme(std::uint8_t choice) {
        Cmd c{SetTheme};
        c.byte = choice;
        return c;
    }
    static constexpr Cmd zoom_to(float z) {
        Cmd c{ZoomTo};
        c.number = z;
        return c;
    }
    static constexpr Cmd zoom_by(float step) {
        Cmd c{ZoomBy};
        c.number = step;
        return c;
    }
    static constexpr Cmd backstage(std::uint64_t page) {
        Cmd c{Backstage};
        c.index = page;
        return c;
    }
    static constexpr Cmd ribbon_tab(std::uint64_t tab) {
        Cmd c{RibbonTab};
        c.index = tab;
        return c;
    }
    friend constexpr bool operator==(const Cmd&, const Cmd&) = default;
};

struct Action {
    enum Tag : std::uint8_t {
        None = 0,
        SetTheme = 1,
        ZoomBy = 2,
        ZoomTo = 3,
        SetView = 4,
        ToggleNavigation = 5,
        ToggleStylesPane = 6,
        ToggleComments = 7,
        LinkForm = 8,
        BookmarkForm = 9,
        CommentForm = 10,
        Statistics = 11,
        PageBreak = 12,
        BlankPage = 13,
        SymbolPicker = 14,
        ToggleRuler = 15,
        CommandPalette = 16,
        NewDocument = 17,
        Cut = 18,
        Copy = 19,
        Paste = 20,
        InsertTable = 21,
        KeepRowTogether = 22,
        RepeatHeaderRow = 23,
        Select = 24,
        Find = 25,
        Spelling = 26,
        ToggleHyphenation = 27,
        Menu = 28,
        ToggleMarks = 29,
        Footnote = 30,
        ParagraphForm = 31,
        DifferentFirstPage = 32,
        DifferentOddEven = 33,
        EditHeader = 34,
        EditFooter = 35,
        CloseHeaderFooter = 36,
        ToggleTracking = 37,
        PreviousChange = 38,
        NextChange = 39,
        PictureForm = 40,
        // The byte is tavrinel_doc_edit_table's command.
        TableEdit = 41,
    };
    static constexpr std::uint8_t TAG_COUNT = 42;

    Tag tag = None;
    std::uint8_t byte = 0;
    float number = 0;

    constexpr Action(Tag t, std::uint8_t b = 0, float f = 0) : tag(t), byte(b), number(f) {}
    friend constexpr bool operator==(const Action&, const Action&) = default;
};

// A ribbon table's action as the App runs it; an unknown tag is `None`.
Action from_ribbon(const ribbon::RibbonAction& action);

struct CommandRecord {
    std::string_view label;
    std::string_view path;  // ribbon path, parts joined by " › "
    std::string_view shortcut;
    std::string_view icon;
    Cmd cmd;
};

// The command table, in palette order.
std::span<const CommandRecord> command_table();

// The command a window-menu item number runs; none for an unassigned one.
std::optional<Cmd> menu_cmd(std::uint32_t item);

// The spoken name of a symbol-only ribbon control's key text; any other
// text comes back as it is.
std::string_view control_name(std::string_view key);

inline constexpr std::string_view NOT_YET_NOTE = "Появится в версии 1.0";

// The tooltip of a control with this label: the note for a disabled one,
// else the label with its shortcut when the label has one.
std::string tooltip_for(std::string_view label, bool disabled);

}  // namespace tavrinel_write::app
