/*
 * Defines commands as plain records gathered in one `std::variant`, which `Cmd` wraps so that a
 * single value type can stand for any of them. A producer fills a record and converts it to a
 * `Cmd`; `tag` then gives its position in the variant, `name` its fixed text, and `eq` compares
 * positions first and calls the record's `same` second. Each record has to supply both `NAME` and
 * `same`, or the visits behind `name` and `eq` stop compiling. The number beside a record is its
 * place in the variant list, so the two have to change together.
 */
#pragma once
// The window's command vocabulary: one record per command, each carrying its
// small payload by value. Producers build a `Cmd` and hand it to `App::run`.
#include <bit>
#include <cstdint>
#include <optional>
#include <string_view>
#include <variant>

#include "tavrinel-vizaza/app/styling/popup.h"

namespace tavrinel_vizaza::app {

namespace cmd {

// `same` compares what tells two commands of one kind apart; a kind whose
// payload does not matter for that compares equal on the kind alone.
struct ProtectSheet {  // 0
    // Read through the type by the visitor in `Cmd::name`, so it takes no space in the record and
    // the text stays valid for the whole run.
    static constexpr std::string_view NAME = "ProtectSheet";
    // Nothing is read from the parameters: once `Cmd::eq` has matched the kinds, two of these are
    // equal. The method still has to exist, because the generic visitor is compiled for each
    // alternative, with or without payload.
    static bool same(const ProtectSheet&, const ProtectSheet&) { return true; }
};

// A kind of its own rather than a scope flag on `ProtectSheet`, so the two differ by tag, 1
// against 0, and never reach a common `same`.
struct ProtectWorkbook {  // 1
    static constexpr std::string_view NAME = "ProtectWorkbook";
    static bool same(const ProtectWorkbook&, const ProtectWorkbook&) { return true; }
};

// Carries no ranges; whatever the command works on has to come from outside the record.
struct AllowEditRanges {  // 2
    static constexpr std::string_view NAME = "AllowEditRanges";
    static bool same(const AllowEditRanges&, const AllowEditRanges&) { return true; }
};

// One kind covers both directions. `Group{true}` and `Group{false}` share tag 3 yet compare as
// different commands, so code that switches on the tag has to read the flag as well.
struct Group {  // 3
    // The empty braces make a record built without arguments hold false instead of an
    // indeterminate value; the other payload fields follow the same rule.
    bool group{};
    static constexpr std::string_view NAME = "Group";
    static bool same(const Group& a, const Group& b) { return a.group == b.group; }
};

// Same shape as `Group`, but `ShowDetail{true}` and `Group{true}` are unequal, because positions
// are compared before payloads.
struct ShowDetail {  // 4
    bool show{};
    static constexpr std::string_view NAME = "ShowDetail";
    static bool same(const ShowDetail& a, const ShowDetail& b) { return a.show == b.show; }
};

// Tells which axis is meant but not which position is wanted, so a handler cannot read the new
// position from the record.
struct SummaryPosition {  // 5
    bool rows{};
    static constexpr std::string_view NAME = "SummaryPosition";
    static bool same(const SummaryPosition& a, const SummaryPosition& b) { return a.rows == b.rows; }
};

// `target` is a bare number and no range is checked when the record is built, so producer and
// handler have to agree on what each value means.
struct OpenColorDialog {  // 6
    std::uint8_t target{};
    static constexpr std::string_view NAME = "OpenColorDialog";
    static bool same(const OpenColorDialog& a, const OpenColorDialog& b) { return a.target == b.target; }
};

// Names its pop-up by number, while `RibbonMenu` uses `format::Menu`. The two kinds do not compare
// equal, whatever their payloads.
struct TogglePopup {  // 7
    std::uint8_t kind{};
    static constexpr std::string_view NAME = "TogglePopup";
    static bool same(const TogglePopup& a, const TogglePopup& b) { return a.kind == b.kind; }
};

// Not the same command as `FileView`, tag 43. The common prefix has no effect, since kinds are
// told apart by position and not by name.
struct FileViewCreate {  // 8
    static constexpr std::string_view NAME = "FileViewCreate";
    static bool same(const FileViewCreate&, const FileViewCreate&) { return true; }
};

struct AmountInWords {  // 9
    static constexpr std::string_view NAME = "AmountInWords";
    static bool same(const AmountInWords&, const AmountInWords&) { return true; }
};

struct Palette {  // 10
    static constexpr std::string_view NAME = "Palette";
    static bool same(const Palette&, const Palette&) { return true; }
};

struct CleanData {  // 11
    static constexpr std::string_view NAME = "CleanData";
    static bool same(const CleanData&, const CleanData&) { return true; }
};

struct DependencyGraph {  // 12
    static constexpr std::string_view NAME = "DependencyGraph";
    static bool same(const DependencyGraph&, const DependencyGraph&) { return true; }
};

// No wanted state is carried, so two runs send two identical requests; which way each one goes has
// to be decided from state held outside the command.
struct ToggleNavigator {  // 13
    static constexpr std::string_view NAME = "ToggleNavigator";
    static bool same(const ToggleNavigator&, const ToggleNavigator&) { return true; }
};

struct OpenOptions {  // 14
    static constexpr std::string_view NAME = "OpenOptions";
    static bool same(const OpenOptions&, const OpenOptions&) { return true; }
};

struct CircularReferences {  // 15
    static constexpr std::string_view NAME = "CircularReferences";
    static bool same(const CircularReferences&, const CircularReferences&) { return true; }
};

struct ClipboardPanel {  // 16
    static constexpr std::string_view NAME = "ClipboardPanel";
    static bool same(const ClipboardPanel&, const ClipboardPanel&) { return true; }
};

struct CompareBooks {  // 17
    static constexpr std::string_view NAME = "CompareBooks";
    static bool same(const CompareBooks&, const CompareBooks&) { return true; }
};

struct CustomLists {  // 18
    static constexpr std::string_view NAME = "CustomLists";
    static bool same(const CustomLists&, const CustomLists&) { return true; }
};

struct Solver {  // 19
    static constexpr std::string_view NAME = "Solver";
    static bool same(const Solver&, const Solver&) { return true; }
};

struct Spelling {  // 20
    static constexpr std::string_view NAME = "Spelling";
    static bool same(const Spelling&, const Spelling&) { return true; }
};

struct NewBook {  // 21
    static constexpr std::string_view NAME = "NewBook";
    static bool same(const NewBook&, const NewBook&) { return true; }
};

struct Save {  // 22
    static constexpr std::string_view NAME = "Save";
    static bool same(const Save&, const Save&) { return true; }
};

// One record is one request without a step count, so a longer undo needs several commands or a
// count kept elsewhere.
struct Undo {  // 23
    static constexpr std::string_view NAME = "Undo";
    static bool same(const Undo&, const Undo&) { return true; }
};

// Differs from `Undo` by tag, 24 against 23, and not by a direction flag as the two forms of
// `NoteStep` do.
struct Redo {  // 24
    static constexpr std::string_view NAME = "Redo";
    static bool same(const Redo&, const Redo&) { return true; }
};

// Holds neither cells nor a range, so a stored `Copy` equals a later one even if the selection has
// changed in between.
struct Copy {  // 25
    static constexpr std::string_view NAME = "Copy";
    static bool same(const Copy&, const Copy&) { return true; }
};

struct Cut {  // 26
    static constexpr std::string_view NAME = "Cut";
    static bool same(const Cut&, const Cut&) { return true; }
};

// Takes no options. `PasteAs` is the kind that carries them, and `PasteSpecial` is a third one,
// again without payload.
struct Paste {  // 27
    static constexpr std::string_view NAME = "Paste";
    static bool same(const Paste&, const Paste&) { return true; }
};

struct ClearContents {  // 28
    static constexpr std::string_view NAME = "ClearContents";
    static bool same(const ClearContents&, const ClearContents&) { return true; }
};

// The record borrows its text: a `std::string_view` keeps a pointer and a length, so the
// characters must outlive every use of the command. A view of a literal meets this; a view of a
// temporary string dangles once that string is gone. Copying the `Cmd` copies the view and not the
// characters.
struct NumberFormat {  // 29
    std::string_view text{};
    static constexpr std::string_view NAME = "NumberFormat";
    // Compares characters, not addresses: two views of "0.00" in different buffers are equal,
    // while "0.0" and "0.00" differ.
    static bool same(const NumberFormat& a, const NumberFormat& b) { return a.text == b.text; }
};

// `text` is borrowed just as in `NumberFormat`, so its characters have to stay alive until the
// command has been run and is no longer compared.
struct AutoSum {  // 30
    std::string_view text{};
    static constexpr std::string_view NAME = "AutoSum";
    // The match is exact and case-sensitive: "SUM" and "sum" would be two different commands.
    static bool same(const AutoSum& a, const AutoSum& b) { return a.text == b.text; }
};

struct InsertSheet {  // 31
    static constexpr std::string_view NAME = "InsertSheet";
    static bool same(const InsertSheet&, const InsertSheet&) { return true; }
};

// Carries the chosen value itself, not a request for the next one, so repeating the command
// repeats the same choice.
struct SetTheme {  // 32
    std::uint8_t value{};
    static constexpr std::string_view NAME = "SetTheme";
    static bool same(const SetTheme& a, const SetTheme& b) { return a.value == b.value; }
};

// Distinct from `PrintGridlines`, tag 118. Neither has a payload, so the kind alone tells a
// handler which of the two is meant.
struct Gridlines {  // 33
    static constexpr std::string_view NAME = "Gridlines";
    static bool same(const Gridlines&, const Gridlines&) { return true; }
};

struct FocusCell {  // 34
    static constexpr std::string_view NAME = "FocusCell";
    static bool same(const FocusCell&, const FocusCell&) { return true; }
};

struct Split {  // 35
    static constexpr std::string_view NAME = "Split";
    static bool same(const Split&, const Split&) { return true; }
};

struct Close {  // 36
    static constexpr std::string_view NAME = "Close";
    static bool same(const Close&, const Close&) { return true; }
};

// `page` is part of the identity, so requests for pages 0 and 2 are different commands.
// `FormatCells` is yet another kind and does not equal `FormatCellsAt{0}`.
struct FormatCellsAt {  // 37
    std::uint8_t page{};
    static constexpr std::string_view NAME = "FormatCellsAt";
    static bool same(const FormatCellsAt& a, const FormatCellsAt& b) { return a.page == b.page; }
};

// Carries no choice; `QuickAnalysisRun` is the kind that holds one, as a pair of numbers.
struct QuickAnalysis {  // 38
    static constexpr std::string_view NAME = "QuickAnalysis";
    static bool same(const QuickAnalysis&, const QuickAnalysis&) { return true; }
};

// Both numbers have the same type, so swapping them in a braced initializer still compiles: {1, 2}
// and {2, 1} are different commands.
struct QuickAnalysisRun {  // 39
    std::uint8_t first{};
    std::uint8_t second{};
    static constexpr std::string_view NAME = "QuickAnalysisRun";
    static bool same(const QuickAnalysisRun& a, const QuickAnalysisRun& b) {
        // Both have to match: {1, 2} and {1, 3} agree on the first number and are still different.
        return a.first == b.first && a.second == b.second;
    }
};

struct Headings {  // 40
    static constexpr std::string_view NAME = "Headings";
    static bool same(const Headings&, const Headings&) { return true; }
};

// The record neither clamps nor validates `value`; a limit has to be applied where the command is
// produced or run.
struct Zoom {  // 41
    float value{};
    static constexpr std::string_view NAME = "Zoom";
    // Compares as numbers, unlike `FontSize`: 0.0 and -0.0 are equal, and a NaN is not even equal
    // to itself. There is no tolerance, so values computed along different routes may differ in
    // the last bit and count as different commands.
    static bool same(const Zoom& a, const Zoom& b) { return a.value == b.value; }
};

// Holds a difference where `Zoom` holds a level. The starting level is not in the record, so equal
// commands can end at different levels.
struct ZoomBy {  // 42
    float step{};
    static constexpr std::string_view NAME = "ZoomBy";
    // The sign counts, so steps of 0.1 and -0.1 are different commands; the match is exact here
    // too.
    static bool same(const ZoomBy& a, const ZoomBy& b) { return a.step == b.step; }
};

struct FileView {  // 43
    static constexpr std::string_view NAME = "FileView";
    static bool same(const FileView&, const FileView&) { return true; }
};

// No file path is carried, so the choice of file has to be settled outside the record.
struct Open {  // 44
    static constexpr std::string_view NAME = "Open";
    static bool same(const Open&, const Open&) { return true; }
};

struct VersionHistory {  // 45
    static constexpr std::string_view NAME = "VersionHistory";
    static bool same(const VersionHistory&, const VersionHistory&) { return true; }
};

// Holds neither a name nor a format for the target file. `SaveCsv` and `ExportPdf` are separate
// kinds and do not equal this one.
struct SaveAs {  // 46
    static constexpr std::string_view NAME = "SaveAs";
    static bool same(const SaveAs&, const SaveAs&) { return true; }
};

// The four fill directions are four kinds, tags 47 to 50, so the tag alone settles the direction
// and there is no payload to read.
struct FillDown {  // 47
    static constexpr std::string_view NAME = "FillDown";
    static bool same(const FillDown&, const FillDown&) { return true; }
};

struct FillRight {  // 48
    static constexpr std::string_view NAME = "FillRight";
    static bool same(const FillRight&, const FillRight&) { return true; }
};

struct FillUp {  // 49
    static constexpr std::string_view NAME = "FillUp";
    static bool same(const FillUp&, const FillUp&) { return true; }
};

struct FillLeft {  // 50
    static constexpr std::string_view NAME = "FillLeft";
    static bool same(const FillLeft&, const FillLeft&) { return true; }
};

struct Series {  // 51
    static constexpr std::string_view NAME = "Series";
    static bool same(const Series&, const Series&) { return true; }
};

// The flag starts false, so `Sort{}` is not the ascending command. The columns or keys to sort by
// are not part of the record.
struct Sort {  // 52
    bool ascending{};
    static constexpr std::string_view NAME = "Sort";
    static bool same(const Sort& a, const Sort& b) { return a.ascending == b.ascending; }
};

struct OpenFind {  // 53
    static constexpr std::string_view NAME = "OpenFind";
    static bool same(const OpenFind&, const OpenFind&) { return true; }
};

struct Replace {  // 54
    static constexpr std::string_view NAME = "Replace";
    static bool same(const Replace&, const Replace&) { return true; }
};

struct SaveCsv {  // 55
    static constexpr std::string_view NAME = "SaveCsv";
    static bool same(const SaveCsv&, const SaveCsv&) { return true; }
};

// The text style commands from here to `WrapText` carry no on or off value, so a handler has to
// learn the current state from another source.
struct Bold {  // 56
    static constexpr std::string_view NAME = "Bold";
    static bool same(const Bold&, const Bold&) { return true; }
};

struct Italic {  // 57
    static constexpr std::string_view NAME = "Italic";
    static bool same(const Italic&, const Italic&) { return true; }
};

struct Underline {  // 58
    static constexpr std::string_view NAME = "Underline";
    static bool same(const Underline&, const Underline&) { return true; }
};

struct Strikethrough {  // 59
    static constexpr std::string_view NAME = "Strikethrough";
    static bool same(const Strikethrough&, const Strikethrough&) { return true; }
};

struct WrapText {  // 60
    static constexpr std::string_view NAME = "WrapText";
    static bool same(const WrapText&, const WrapText&) { return true; }
};

// `AlignHorizontal{1}` and `AlignVertical{1}` hold the same number under tags 61 and 62, so the
// number has a meaning only together with the kind.
struct AlignHorizontal {  // 61
    std::uint8_t alignment{};
    static constexpr std::string_view NAME = "AlignHorizontal";
    static bool same(const AlignHorizontal& a, const AlignHorizontal& b) { return a.alignment == b.alignment; }
};

struct AlignVertical {  // 62
    std::uint8_t alignment{};
    static constexpr std::string_view NAME = "AlignVertical";
    static bool same(const AlignVertical& a, const AlignVertical& b) { return a.alignment == b.alignment; }
};

// `Indent{}` is not the increase, as the flag starts false. The amount of the change is not
// carried.
struct Indent {  // 63
    bool increase{};
    static constexpr std::string_view NAME = "Indent";
    static bool same(const Indent& a, const Indent& b) { return a.increase == b.increase; }
};

// Holds the size itself, where `FontSizeStep` holds only a direction.
struct FontSize {  // 64
    float size{};
    static constexpr std::string_view NAME = "FontSize";
    static bool same(const FontSize& a, const FontSize& b) {
        // Compares bit patterns, not values. 11.0f is 0x41300000 on both sides and so equal, and a
        // NaN equals another NaN with the same bits, which `==` would deny. In return 0.0f and
        // -0.0f, equal under `==`, are different sizes here. `std::bit_cast` compiles only if both
        // types have the same size, which holds for the four-byte float.
        return std::bit_cast<std::uint32_t>(a.size) == std::bit_cast<std::uint32_t>(b.size);
    }
};

// Gives a direction but no distance, so the new size has to be worked out where the command runs.
struct FontSizeStep {  // 65
    bool larger{};
    static constexpr std::string_view NAME = "FontSizeStep";
    static bool same(const FontSizeStep& a, const FontSizeStep& b) { return a.larger == b.larger; }
};

// An empty optional is a value in its own right, a request without a colour, and not the same as
// colour 0. Check it before reading, since dereferencing an empty optional is undefined behaviour.
struct FontColor {  // 66
    std::optional<std::uint32_t> color{};
    static constexpr std::string_view NAME = "FontColor";
    // Optional equality covers the empty case: two empties are equal, an empty one and 0 are not,
    // and two filled ones compare their numbers.
    static bool same(const FontColor& a, const FontColor& b) { return a.color == b.color; }
};

// Has the same payload type as `FontColor`, so only the kind says which colour is meant; the same
// number in both still gives unequal commands.
struct FillColor {  // 67
    std::optional<std::uint32_t> color{};
    static constexpr std::string_view NAME = "FillColor";
    static bool same(const FillColor& a, const FillColor& b) { return a.color == b.color; }
};

// The numbers listed at `BorderDraw` describe its `mode` and not this `border`, so a value from
// one record should not be read by the other's list.
struct Borders {  // 68
    std::uint8_t border{};
    static constexpr std::string_view NAME = "Borders";
    static bool same(const Borders& a, const Borders& b) { return a.border == b.border; }
};

// `ClearContents`, `ClearFormats` and `ClearAll` are tags 28, 69 and 70. The scope lies in the
// tag, so code that looks for one of them does not catch the others.
struct ClearFormats {  // 69
    static constexpr std::string_view NAME = "ClearFormats";
    static bool same(const ClearFormats&, const ClearFormats&) { return true; }
};

struct ClearAll {  // 70
    static constexpr std::string_view NAME = "ClearAll";
    static bool same(const ClearAll&, const ClearAll&) { return true; }
};

struct FormatPainter {  // 71
    static constexpr std::string_view NAME = "FormatPainter";
    static bool same(const FormatPainter&, const FormatPainter&) { return true; }
};

// Inserting and deleting have separate kinds for rows and columns, tags 72 to 75. `Hide`, `Unhide`
// and `AutoFit` use one kind with a `rows` flag instead, so their handlers have to branch on the
// payload.
struct InsertRows {  // 72
    static constexpr std::string_view NAME = "InsertRows";
    static bool same(const InsertRows&, const InsertRows&) { return true; }
};

struct DeleteRows {  // 73
    static constexpr std::string_view NAME = "DeleteRows";
    static bool same(const DeleteRows&, const DeleteRows&) { return true; }
};

struct InsertColumns {  // 74
    static constexpr std::string_view NAME = "InsertColumns";
    static bool same(const InsertColumns&, const InsertColumns&) { return true; }
};

struct DeleteColumns {  // 75
    static constexpr std::string_view NAME = "DeleteColumns";
    static bool same(const DeleteColumns&, const DeleteColumns&) { return true; }
};

// `Hide{true}` is the row form; `Hide{}` leaves the flag false and so is the other one.
struct Hide {  // 76
    bool rows{};
    static constexpr std::string_view NAME = "Hide";
    static bool same(const Hide& a, const Hide& b) { return a.rows == b.rows; }
};

// The opposite of `Hide` is its own kind, which lets `rows` keep one meaning, the axis, in both
// records.
struct Unhide {  // 77
    bool rows{};
    static constexpr std::string_view NAME = "Unhide";
    static bool same(const Unhide& a, const Unhide& b) { return a.rows == b.rows; }
};

struct AutoFit {  // 78
    bool rows{};
    static constexpr std::string_view NAME = "AutoFit";
    static bool same(const AutoFit& a, const AutoFit& b) { return a.rows == b.rows; }
};

// Separate from `Merge`, tag 146, which picks a variant by number; comparing the two gives false
// for every variant.
struct MergeCenter {  // 79
    static constexpr std::string_view NAME = "MergeCenter";
    static bool same(const MergeCenter&, const MergeCenter&) { return true; }
};

struct FormatCells {  // 80
    static constexpr std::string_view NAME = "FormatCells";
    static bool same(const FormatCells&, const FormatCells&) { return true; }
};

// The kinds with filter in their name sit at tags 81, 114, 134, 148 and 149, so a range test on
// tags cannot gather them.
struct Filter {  // 81
    static constexpr std::string_view NAME = "Filter";
    static bool same(const Filter&, const Filter&) { return true; }
};

// Leaves the counts out; `FreezeAt` is the form that states them.
struct FreezePanes {  // 82
    static constexpr std::string_view NAME = "FreezePanes";
    static bool same(const FreezePanes&, const FreezePanes&) { return true; }
};

// Both counts have the same type, so their order in braces matters: {1, 0} is one row and no
// columns, {0, 1} the reverse, and the two compare as different commands.
struct FreezeAt {  // 83
    std::uint32_t rows{};
    std::uint32_t columns{};
    static constexpr std::string_view NAME = "FreezeAt";
    static bool same(const FreezeAt& a, const FreezeAt& b) { return a.rows == b.rows && a.columns == b.columns; }
};

struct Print {  // 84
    static constexpr std::string_view NAME = "Print";
    static bool same(const Print&, const Print&) { return true; }
};

struct DeleteSheet {  // 85
    static constexpr std::string_view NAME = "DeleteSheet";
    static bool same(const DeleteSheet&, const DeleteSheet&) { return true; }
};

// The new name is not part of the command, so it has to be obtained separately; two renames
// compare equal whatever names follow.
struct RenameSheet {  // 86
    static constexpr std::string_view NAME = "RenameSheet";
    static bool same(const RenameSheet&, const RenameSheet&) { return true; }
};

// `direction` is a number and not a flag, so more than two values fit and a handler has to decide
// what to do with one it does not know.
struct MoveSheet {  // 87
    std::uint8_t direction{};
    static constexpr std::string_view NAME = "MoveSheet";
    static bool same(const MoveSheet& a, const MoveSheet& b) { return a.direction == b.direction; }
};

struct HideSheet {  // 88
    static constexpr std::string_view NAME = "HideSheet";
    static bool same(const HideSheet&, const HideSheet&) { return true; }
};

struct ShowVizaza {  // 89
    static constexpr std::string_view NAME = "ShowVizaza";
    static bool same(const ShowVizaza&, const ShowVizaza&) { return true; }
};

struct ImportText {  // 90
    static constexpr std::string_view NAME = "ImportText";
    static bool same(const ImportText&, const ImportText&) { return true; }
};

// Unlike `Sort`, it has no order in its payload, so it matches neither `Sort{true}` nor
// `Sort{false}`.
struct SortDialog {  // 91
    static constexpr std::string_view NAME = "SortDialog";
    static bool same(const SortDialog&, const SortDialog&) { return true; }
};

struct RemoveDuplicates {  // 92
    static constexpr std::string_view NAME = "RemoveDuplicates";
    static bool same(const RemoveDuplicates&, const RemoveDuplicates&) { return true; }
};

// Carries no range, so the area has to be taken from state outside the command at the time it
// runs.
struct SetPrintArea {  // 93
    static constexpr std::string_view NAME = "SetPrintArea";
    static bool same(const SetPrintArea&, const SetPrintArea&) { return true; }
};

struct ClearPrintArea {  // 94
    static constexpr std::string_view NAME = "ClearPrintArea";
    static bool same(const ClearPrintArea&, const ClearPrintArea&) { return true; }
};

struct PageBreaks {  // 95
    static constexpr std::string_view NAME = "PageBreaks";
    static bool same(const PageBreaks&, const PageBreaks&) { return true; }
};

struct PageLayoutView {  // 96
    static constexpr std::string_view NAME = "PageLayoutView";
    static bool same(const PageLayoutView&, const PageLayoutView&) { return true; }
};

struct PageBreakPreview {  // 97
    static constexpr std::string_view NAME = "PageBreakPreview";
    static bool same(const PageBreakPreview&, const PageBreakPreview&) { return true; }
};

struct PasteSpecial {  // 98
    static constexpr std::string_view NAME = "PasteSpecial";
    static bool same(const PasteSpecial&, const PasteSpecial&) { return true; }
};

// Names no function; `InsertFunctionAt` is the kind that does, by index.
struct InsertFunction {  // 99
    static constexpr std::string_view NAME = "InsertFunction";
    static bool same(const InsertFunction&, const InsertFunction&) { return true; }
};

struct TracePrecedents {  // 100
    static constexpr std::string_view NAME = "TracePrecedents";
    static bool same(const TracePrecedents&, const TracePrecedents&) { return true; }
};

struct TraceDependents {  // 101
    static constexpr std::string_view NAME = "TraceDependents";
    static bool same(const TraceDependents&, const TraceDependents&) { return true; }
};

struct RemoveArrows {  // 102
    static constexpr std::string_view NAME = "RemoveArrows";
    static bool same(const RemoveArrows&, const RemoveArrows&) { return true; }
};

struct EvaluateFormula {  // 103
    static constexpr std::string_view NAME = "EvaluateFormula";
    static bool same(const EvaluateFormula&, const EvaluateFormula&) { return true; }
};

struct ToggleWatchWindow {  // 104
    static constexpr std::string_view NAME = "ToggleWatchWindow";
    static bool same(const ToggleWatchWindow&, const ToggleWatchWindow&) { return true; }
};

struct TextToColumns {  // 105
    static constexpr std::string_view NAME = "TextToColumns";
    static bool same(const TextToColumns&, const TextToColumns&) { return true; }
};

struct GoTo {  // 106
    static constexpr std::string_view NAME = "GoTo";
    static bool same(const GoTo&, const GoTo&) { return true; }
};

struct GoToSpecial {  // 107
    static constexpr std::string_view NAME = "GoToSpecial";
    static bool same(const GoToSpecial&, const GoToSpecial&) { return true; }
};

// Carries the choice that `GoToSpecial` leaves out. Kinds 1 and 2 are different commands under the
// one tag 108.
struct SelectSpecial {  // 108
    std::uint8_t kind{};
    static constexpr std::string_view NAME = "SelectSpecial";
    static bool same(const SelectSpecial& a, const SelectSpecial& b) { return a.kind == b.kind; }
};

// Names one pop-up; its opener opens it itself.
struct RibbonMenu {  // 109
    // The type comes in through `popup.h`. A new value of it changes neither the list of command
    // kinds nor the tags.
    format::Menu menu{};
    static constexpr std::string_view NAME = "RibbonMenu";
    static bool same(const RibbonMenu& a, const RibbonMenu& b) { return a.menu == b.menu; }
};

struct CollapseRibbon {  // 110
    static constexpr std::string_view NAME = "CollapseRibbon";
    static bool same(const CollapseRibbon&, const CollapseRibbon&) { return true; }
};

struct ShowFormulas {  // 111
    static constexpr std::string_view NAME = "ShowFormulas";
    static bool same(const ShowFormulas&, const ShowFormulas&) { return true; }
};

struct ClearLinks {  // 112
    static constexpr std::string_view NAME = "ClearLinks";
    static bool same(const ClearLinks&, const ClearLinks&) { return true; }
};

struct ClearNotes {  // 113
    static constexpr std::string_view NAME = "ClearNotes";
    static bool same(const ClearNotes&, const ClearNotes&) { return true; }
};

struct FilterByCell {  // 114
    static constexpr std::string_view NAME = "FilterByCell";
    static bool same(const FilterByCell&, const FilterByCell&) { return true; }
};

// The number is stored without being interpreted or checked; its meaning is settled between
// producer and handler.
struct Margins {  // 115
    std::uint64_t value{};
    static constexpr std::string_view NAME = "Margins";
    static bool same(const Margins& a, const Margins& b) { return a.value == b.value; }
};

struct Orientation {  // 116
    std::uint8_t value{};
    static constexpr std::string_view NAME = "Orientation";
    static bool same(const Orientation& a, const Orientation& b) { return a.value == b.value; }
};

// `value` has the same type as in `Margins`, so a number meant for one fits the other without a
// complaint from the compiler. Only the record type keeps them apart.
struct PaperSize {  // 117
    std::uint64_t value{};
    static constexpr std::string_view NAME = "PaperSize";
    static bool same(const PaperSize& a, const PaperSize& b) { return a.value == b.value; }
};

struct PrintGridlines {  // 118
    static constexpr std::string_view NAME = "PrintGridlines";
    static bool same(const PrintGridlines&, const PrintGridlines&) { return true; }
};

struct PrintHeadings {  // 119
    static constexpr std::string_view NAME = "PrintHeadings";
    static bool same(const PrintHeadings&, const PrintHeadings&) { return true; }
};

// `NoteStep{}` is not the step forward, as `next` starts false. The note to start from is not in
// the record.
struct NoteStep {  // 120
    bool next{};
    static constexpr std::string_view NAME = "NoteStep";
    static bool same(const NoteStep& a, const NoteStep& b) { return a.next == b.next; }
};

// The text is a view, as in `NumberFormat`. If it points into an edit buffer, changing that buffer
// before the command runs changes what the command holds, and reallocating it leaves the view
// dangling.
struct TypeText {  // 121
    std::string_view text{};
    static constexpr std::string_view NAME = "TypeText";
    // Length and characters both count, so "A1" and "A1 " with a trailing space are different
    // commands.
    static bool same(const TypeText& a, const TypeText& b) { return a.text == b.text; }
};

struct ShowAllNotes {  // 122
    static constexpr std::string_view NAME = "ShowAllNotes";
    static bool same(const ShowAllNotes&, const ShowAllNotes&) { return true; }
};

// Refers to the style by a number and holds no formatting of its own, so it can be applied only
// where that number can be resolved.
struct ApplyCellStyle {  // 123
    std::uint64_t value{};
    static constexpr std::string_view NAME = "ApplyCellStyle";
    static bool same(const ApplyCellStyle& a, const ApplyCellStyle& b) { return a.value == b.value; }
};

struct FlashFill {  // 124
    static constexpr std::string_view NAME = "FlashFill";
    static bool same(const FlashFill&, const FlashFill&) { return true; }
};

// The index holds up to 65535. A wider number cast to this type keeps its low 16 bits, so 65536
// would become 0 and select another entry.
struct InsertFunctionAt {  // 125
    std::uint16_t index{};
    static constexpr std::string_view NAME = "InsertFunctionAt";
    static bool same(const InsertFunctionAt& a, const InsertFunctionAt& b) { return a.index == b.index; }
};

struct WorkbookStats {  // 126
    static constexpr std::string_view NAME = "WorkbookStats";
    static bool same(const WorkbookStats&, const WorkbookStats&) { return true; }
};

// The resulting level is not carried, unlike in `Zoom`, so it has to be computed where the command
// runs.
struct ZoomToSelection {  // 127
    static constexpr std::string_view NAME = "ZoomToSelection";
    static bool same(const ZoomToSelection&, const ZoomToSelection&) { return true; }
};

struct FormulaBar {  // 128
    static constexpr std::string_view NAME = "FormulaBar";
    static bool same(const FormulaBar&, const FormulaBar&) { return true; }
};

struct ExpandFormulaBar {  // 129
    static constexpr std::string_view NAME = "ExpandFormulaBar";
    static bool same(const ExpandFormulaBar&, const ExpandFormulaBar&) { return true; }
};

struct Consolidate {  // 130
    static constexpr std::string_view NAME = "Consolidate";
    static bool same(const Consolidate&, const Consolidate&) { return true; }
};

struct DataTable {  // 131
    static constexpr std::string_view NAME = "DataTable";
    static bool same(const DataTable&, const DataTable&) { return true; }
};

// One kind serves both axes: `OpenSizeDialog{true}` is the row form, and the tag 132 alone does
// not say which is wanted.
struct OpenSizeDialog {  // 132
    bool rows{};
    static constexpr std::string_view NAME = "OpenSizeDialog";
    static bool same(const OpenSizeDialog& a, const OpenSizeDialog& b) { return a.rows == b.rows; }
};

// `CellsDialog{}` is not the insert form, because the flag starts false.
struct CellsDialog {  // 133
    bool insert{};
    static constexpr std::string_view NAME = "CellsDialog";
    static bool same(const CellsDialog& a, const CellsDialog& b) { return a.insert == b.insert; }
};

struct AdvancedFilter {  // 134
    static constexpr std::string_view NAME = "AdvancedFilter";
    static bool same(const AdvancedFilter&, const AdvancedFilter&) { return true; }
};

struct Accessibility {  // 135
    static constexpr std::string_view NAME = "Accessibility";
    static bool same(const Accessibility&, const Accessibility&) { return true; }
};

struct FileInfo {  // 136
    static constexpr std::string_view NAME = "FileInfo";
    static bool same(const FileInfo&, const FileInfo&) { return true; }
};

struct OpenHeaderFooter {  // 137
    static constexpr std::string_view NAME = "OpenHeaderFooter";
    static bool same(const OpenHeaderFooter&, const OpenHeaderFooter&) { return true; }
};

struct CopySheet {  // 138
    static constexpr std::string_view NAME = "CopySheet";
    static bool same(const CopySheet&, const CopySheet&) { return true; }
};

// `more` gives the direction without a number of places, so the two flag values make up all the
// distinct commands of this kind.
struct Decimals {  // 139
    bool more{};
    static constexpr std::string_view NAME = "Decimals";
    static bool same(const Decimals& a, const Decimals& b) { return a.more == b.more; }
};

// Refers to a font by position in a list kept elsewhere; reordering that list changes what a
// stored index selects. A byte limits it to 256 entries.
struct FontFamily {  // 140
    std::uint8_t index{};
    static constexpr std::string_view NAME = "FontFamily";
    static bool same(const FontFamily& a, const FontFamily& b) { return a.index == b.index; }
};

struct ZoomDialog {  // 141
    static constexpr std::string_view NAME = "ZoomDialog";
    static bool same(const ZoomDialog&, const ZoomDialog&) { return true; }
};

// Has the same payload as `PasteAs`, but tag 142 instead of 150. Equal fields do not make the two
// kinds equal.
struct Repaste {  // 142
    std::uint8_t what{};
    bool transpose{};
    static constexpr std::string_view NAME = "Repaste";
    // Both fields count: {1, false} and {1, true} agree on `what` and are still different
    // commands.
    static bool same(const Repaste& a, const Repaste& b) { return a.what == b.what && a.transpose == b.transpose; }
};

// `unit` takes part in the comparison for kind 5 alone, so for other kinds a producer may leave it
// at its default without affecting equality.
struct Refill {  // 143
    std::uint8_t kind{};
    std::uint8_t unit{};
    static constexpr std::string_view NAME = "Refill";
    // Traced: {2, 0} and {2, 3} are equal, as kind 2 ignores the unit; {5, 0} and {5, 3} are not;
    // {5, 3} and {2, 3} fail on the kind. Testing `a.kind` alone is enough, because by then both
    // kinds are known to match.
    static bool same(const Refill& a, const Refill& b) { return a.kind == b.kind && (a.kind != 5 || a.unit == b.unit); }
};

// `wide` says which page count is meant, so one record states just one of the two: {true, 1} and
// {false, 1} are different commands. A count of 0 is not rejected here.
struct FitPages {  // 144
    bool wide{};
    std::uint16_t pages{};
    static constexpr std::string_view NAME = "FitPages";
    static bool same(const FitPages& a, const FitPages& b) { return a.wide == b.wide && a.pages == b.pages; }
};

// A whole number, so fractions of a percent cannot be expressed, and no range is enforced by the
// record.
struct PrintScale {  // 145
    std::uint16_t percent{};
    static constexpr std::string_view NAME = "PrintScale";
    static bool same(const PrintScale& a, const PrintScale& b) { return a.percent == b.percent; }
};

// `variant` starts at 0, so `Merge{}` equals `Merge{0}` but not `MergeCenter`.
struct Merge {  // 146
    std::uint8_t variant{};
    static constexpr std::string_view NAME = "Merge";
    static bool same(const Merge& a, const Merge& b) { return a.variant == b.variant; }
};

struct FormatAsTable {  // 147
    static constexpr std::string_view NAME = "FormatAsTable";
    static bool same(const FormatAsTable&, const FormatAsTable&) { return true; }
};

struct ClearFilter {  // 148
    static constexpr std::string_view NAME = "ClearFilter";
    static bool same(const ClearFilter&, const ClearFilter&) { return true; }
};

struct ReapplyFilter {  // 149
    static constexpr std::string_view NAME = "ReapplyFilter";
    static bool same(const ReapplyFilter&, const ReapplyFilter&) { return true; }
};

// Braces fill `what` first and `transpose` second. The flag is independent of `what`, so each
// value of `what` gives two distinct commands.
struct PasteAs {  // 150
    std::uint8_t what{};
    bool transpose{};
    static constexpr std::string_view NAME = "PasteAs";
    static bool same(const PasteAs& a, const PasteAs& b) { return a.what == b.what && a.transpose == b.transpose; }
};

struct CondGallery {  // 151
    std::uint8_t item{};
    static constexpr std::string_view NAME = "CondGallery";
    static bool same(const CondGallery& a, const CondGallery& b) { return a.item == b.item; }
};

// `colour` is a single byte, not the optional 32-bit number of `FillColor`. A full colour value
// cast to it would lose its upper bits: 0x112233 would become 0x33.
struct DataBar {  // 152
    std::uint8_t colour{};
    static constexpr std::string_view NAME = "DataBar";
    static bool same(const DataBar& a, const DataBar& b) { return a.colour == b.colour; }
};

struct Subtotals {  // 153
    static constexpr std::string_view NAME = "Subtotals";
    static bool same(const Subtotals&, const Subtotals&) { return true; }
};

struct CircleInvalid {  // 154
    static constexpr std::string_view NAME = "CircleInvalid";
    static bool same(const CircleInvalid&, const CircleInvalid&) { return true; }
};

struct ClearCircles {  // 155
    static constexpr std::string_view NAME = "ClearCircles";
    static bool same(const ClearCircles&, const ClearCircles&) { return true; }
};

struct GoalSeek {  // 156
    static constexpr std::string_view NAME = "GoalSeek";
    static bool same(const GoalSeek&, const GoalSeek&) { return true; }
};

struct OpenErrorCheck {  // 157
    static constexpr std::string_view NAME = "OpenErrorCheck";
    static bool same(const OpenErrorCheck&, const OpenErrorCheck&) { return true; }
};

struct DataValidation {  // 158
    static constexpr std::string_view NAME = "DataValidation";
    static bool same(const DataValidation&, const DataValidation&) { return true; }
};

struct Link {  // 159
    static constexpr std::string_view NAME = "Link";
    static bool same(const Link&, const Link&) { return true; }
};

// Carries no row or column, so the place of the break has to come from outside. Removing one break
// and resetting them are kinds 161 and 162, and `PageBreaks` is a separate kind, tag 95.
struct InsertPageBreak {  // 160
    static constexpr std::string_view NAME = "InsertPageBreak";
    static bool same(const InsertPageBreak&, const InsertPageBreak&) { return true; }
};

struct RemovePageBreak {  // 161
    static constexpr std::string_view NAME = "RemovePageBreak";
    static bool same(const RemovePageBreak&, const RemovePageBreak&) { return true; }
};

struct ResetPageBreaks {  // 162
    static constexpr std::string_view NAME = "ResetPageBreaks";
    static bool same(const ResetPageBreaks&, const ResetPageBreaks&) { return true; }
};

// `Note`, `DeleteNote` and `ClearNotes` are tags 163, 164 and 113. None of them names a cell, so
// the target has to be known to the handler.
struct Note {  // 163
    static constexpr std::string_view NAME = "Note";
    static bool same(const Note&, const Note&) { return true; }
};

struct DeleteNote {  // 164
    static constexpr std::string_view NAME = "DeleteNote";
    static bool same(const DeleteNote&, const DeleteNote&) { return true; }
};

// `BorderDraw{}` is the outline mode, as `mode` starts at 0. Values above 2 fit in the byte and
// are not rejected here.
struct BorderDraw {       // 165
    std::uint8_t mode{};  // 0 outline, 1 grid, 2 erase
    static constexpr std::string_view NAME = "BorderDraw";
    static bool same(const BorderDraw& a, const BorderDraw& b) { return a.mode == b.mode; }
};

// Last in the variant list, with index 166. A new kind appended after it leaves the existing tags
// alone; one inserted earlier would shift every tag behind it.
struct ExportPdf {  // 166
    static constexpr std::string_view NAME = "ExportPdf";
    static bool same(const ExportPdf&, const ExportPdf&) { return true; }
};

using Variant = std::variant<
    ProtectSheet, ProtectWorkbook, AllowEditRanges, Group, ShowDetail, SummaryPosition, OpenColorDialog, TogglePopup,
    FileViewCreate, AmountInWords, Palette, CleanData, DependencyGraph, ToggleNavigator, OpenOptions,
    CircularReferences, ClipboardPanel, CompareBooks, CustomLists, Solver, Spelling, NewBook, Save, Undo, Redo, Copy,
    Cut, Paste, ClearContents, NumberFormat, AutoSum, InsertSheet, SetTheme, Gridlines, FocusCell, Split, Close,
    FormatCellsAt, QuickAnalysis, QuickAnalysisRun, Headings, Zoom, ZoomBy, FileView, Open, VersionHistory, SaveAs,
    FillDown, FillRight, FillUp, FillLeft, Series, Sort, OpenFind, Replace, SaveCsv, Bold, Italic, Underline,
    Strikethrough, WrapText, AlignHorizontal, AlignVertical, Indent, FontSize, FontSizeStep, FontColor, FillColor,
    Borders, ClearFormats, ClearAll, FormatPainter, InsertRows, DeleteRows, InsertColumns, DeleteColumns, Hide, Unhide,
    AutoFit, MergeCenter, FormatCells, Filter, FreezePanes, FreezeAt, Print, DeleteSheet, RenameSheet, MoveSheet,
    HideSheet, ShowVizaza, ImportText, SortDialog, RemoveDuplicates, SetPrintArea, ClearPrintArea, PageBreaks,
    PageLayoutView, PageBreakPreview, PasteSpecial, InsertFunction, TracePrecedents, TraceDependents, RemoveArrows,
    EvaluateFormula, ToggleWatchWindow, TextToColumns, GoTo, GoToSpecial, SelectSpecial, RibbonMenu, CollapseRibbon,
    ShowFormulas, ClearLinks, ClearNotes, FilterByCell, Margins, Orientation, PaperSize, PrintGridlines, PrintHeadings,
    NoteStep, TypeText, ShowAllNotes, ApplyCellStyle, FlashFill, InsertFunctionAt, WorkbookStats, ZoomToSelection,
    FormulaBar, ExpandFormulaBar, Consolidate, DataTable, OpenSizeDialog, CellsDialog, AdvancedFilter, Accessibility,
    FileInfo, OpenHeaderFooter, CopySheet, Decimals, FontFamily, ZoomDialog, Repaste, Refill, FitPages, PrintScale,
    Merge, FormatAsTable, ClearFilter, ReapplyFilter, PasteAs, CondGallery, DataBar, Subtotals, CircleInvalid,
    ClearCircles, GoalSeek, OpenErrorCheck, DataValidation, Link, InsertPageBreak, RemovePageBreak, ResetPageBreaks,
    Note, DeleteNote, BorderDraw, ExportPdf>;

}  // namespace cmd

// The tag of a command is its index; tags run 0 to 166.
struct Cmd : cmd::Variant {
    using cmd::Variant::Variant;

    // The cast keeps the low eight bits of the index. Up to 166 nothing is lost, but a 257th kind
    // would have index 256 and come out as 0, the tag of `ProtectSheet`. A stored tag keeps its
    // meaning only while the list order stays the same. A default-built `Cmd` holds the first
    // alternative, so its tag is 0 as well.
    std::uint8_t tag() const { return static_cast<std::uint8_t>(index()); }
    // The view refers to static text and outlives the `Cmd`. It names the kind without the
    // payload: `Group{true}` and `Group{false}` both give "Group".
    std::string_view name() const;
    // Takes the place of `==`, which does not compile for `Cmd` because the records define `same`
    // and no equality operator. It says whether two commands count as the same, which for `Refill`
    // is looser than equality of all fields.
    static bool eq(const Cmd& a, const Cmd& b);
};

// Follows the variant list by itself: 167 at present, one more than the highest tag, so an array
// of this size has a slot for each tag.
inline constexpr std::size_t COMMAND_KINDS = std::variant_size_v<cmd::Variant>;

}  // namespace tavrinel_vizaza::app
