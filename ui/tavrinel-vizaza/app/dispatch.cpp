/*
 * Carries out the window's commands. `App::run` is the way in: it holds back or drops a command
 * while a job or recalculation is under way, refuses some over several selected areas, then passes
 * the rest to `run_format` or to the matching overload in `Handlers`. An empty outcome means there
 * is nothing to refuse, and a text is shown as an error. Work for the caller, such as clipboard
 * access and repainting, is left in `Requests`. The tag predicates at the top steer these steps
 * and must agree with the numbers `Cmd::tag()` returns.
 */
#include "tavrinel-vizaza/app/dispatch.h"

#include <algorithm>

#include "tavrinel-vizaza/app/app.h"
#include "tavrinel-vizaza/app/files/files.h"
#include "tavrinel-vizaza/app/ribbon/palette.h"
#include "tavrinel-vizaza/app/styling/cell_styles.h"
#include "tavrinel-vizaza/bridge/functions.h"

namespace tavrinel_vizaza::app {

// Asked by `run` before anything is carried out, so a listed command leaves the cells and an open
// edit untouched when several areas are selected. An unlisted tag is let through, so a new command
// that can handle only one area has to be added here.
bool refused_on_several_areas(std::uint8_t tag) {
    switch (tag) {
        case 25:
        case 26:
        case 27:
        case 30:
        case 47:
        case 48:
        case 49:
        case 50:
        case 51:
        case 52:
        case 72:
        case 73:
        case 74:
        case 75:
        case 79:
        case 81:
        case 91:
        case 92:
        case 93:
        case 98:
        case 105:
        case 124:
        case 131:
        case 153:
        case 158:
            return true;
        default:
            return false;
    }
}

// Tells which commands `run` keeps in `last_command` for Redo to repeat. The three predicates are
// independent and may overlap: tag 72 is refused on several areas, repeatable and formatting at
// once.
bool repeatable(std::uint8_t tag) {
    return tag == 28 || tag == 29 || (tag >= 47 && tag <= 50) || (tag >= 56 && tag <= 70) || (tag >= 72 && tag <= 76) ||
           tag == 79 || tag == 123;
}

// Decides only whether `run` commits an open cell edit first. Which function carries the command
// out is decided separately by `format_command`.
bool formatting(std::uint8_t tag) {
    return tag == 7 || (tag >= 56 && tag <= 84) || tag == 112 || tag == 113;
}

namespace {

using Outcome = std::optional<std::string>;

// The visitor for one command, built afresh in `run` and holding only references to the app and
// the caller's requests. Overloads that return an `std::expected` error pass its text on as the
// outcome; plain messages go straight to `app.say` with false, and the outcome stays empty.
struct Handlers {
    App& app;
    Requests& requests;

    // The formatting commands, which `run_format` carries out instead.
    template <typename C>
    Outcome operator()(const C&) const {
        // An exact overload wins over this template, so a command type without its own overload
        // still compiles and ends here, doing nothing and counting as a success.
        return {};
    }

    Outcome operator()(const cmd::TogglePopup& c) const {
        // 255 stands for no toggled popup. Asking for the kind already set clears it, while
        // another kind replaces it: with 3 set, 3 gives 255 and 4 gives 4.
        app.toggled_popup = app.toggled_popup == c.kind ? 255 : c.kind;
        return {};
    }
    Outcome operator()(const cmd::Accessibility&) const {
        app.open_accessibility();
        return {};
    }
    Outcome operator()(const cmd::FileViewCreate&) const {
        // Unlike `FileView` below, this sets the view rather than toggling it, so a repeated
        // command keeps the create page up. The other page flags are cleared so that one page is
        // chosen.
        app.file_view = true;
        app.file_view_print = app.file_view_info = false;
        app.file_view_create = true;
        return {};
    }
    Outcome operator()(const cmd::ClipboardPanel&) const { return flip(app.clipboard_panel); }
    // The galleries' tiles: a colour scale or a data bar over the selection.
    Outcome operator()(const cmd::CondGallery& c) const { return app.apply_cond_gallery(false, c.item); }
    Outcome operator()(const cmd::DataBar& c) const { return app.apply_cond_gallery(true, c.colour); }
    Outcome operator()(const cmd::ApplyCellStyle& c) const {
        return app.restyle([k = c.value](CellStyle& s) { cell_styles::apply_cell_style(k, s); });
    }
    Outcome operator()(const cmd::Palette&) const {
        cmd_palette::toggle(app);
        return {};
    }
    // Formula auditing (app/audit/).
    Outcome operator()(const cmd::TracePrecedents&) const {
        // Finding nothing more to trace is a plain message, not a refusal, so the command still
        // ends as a success.
        if (app.trace_precedents() == 0) app.say(std::string(trace::NO_MORE_PRECEDENTS), false);
        return {};
    }
    Outcome operator()(const cmd::TraceDependents&) const {
        if (app.trace_dependents() == 0) app.say(std::string(trace::NO_MORE_DEPENDENTS), false);
        return {};
    }
    Outcome operator()(const cmd::RemoveArrows&) const {
        app.remove_arrows();
        return {};
    }
    Outcome operator()(const cmd::EvaluateFormula&) const {
        if (auto opened = app.open_eval_dialog(); !opened) return opened.error();
        return {};
    }
    Outcome operator()(const cmd::ToggleWatchWindow&) const {
        app.toggle_watch();
        return {};
    }
    Outcome operator()(const cmd::ToggleNavigator&) const {
        app.toggle_navigator();
        return {};
    }
    Outcome operator()(const cmd::DependencyGraph&) const {
        app.toggle_dep_graph();
        return {};
    }
    Outcome operator()(const cmd::CircularReferences&) const {
        app.open_circular_list(app.now);
        return {};
    }
    Outcome operator()(const cmd::OpenErrorCheck&) const {
        if (auto opened = app.open_error_check(); !opened) return opened.error();
        return {};
    }
    Outcome operator()(const cmd::NewBook&) const {
        app.create_from_template(std::nullopt, requests, app.now);
        return {};
    }
    Outcome operator()(const cmd::Open&) const {
        app.open_dialog();
        return {};
    }
    Outcome operator()(const cmd::SaveAs&) const {
        app.save_as_dialog();
        return {};
    }
    Outcome operator()(const cmd::Save&) const {
        // A book without a saved path has nowhere to be written yet, so the command turns into
        // Save As.
        if (!app.saved_path) {
            app.save_as_dialog();
            return {};
        }
        return app.save_noticed(app.request_save_at(*app.saved_path, false));
    }
    Outcome operator()(const cmd::FileInfo&) const {
        app.open_file_info();
        return {};
    }
    Outcome operator()(const cmd::OpenFind&) const {
        app.commit_edit(0, 0);
        // An open bar is kept as it is, with what was typed in it. A new one takes the remembered
        // options as bits: match case 1, whole cell 2, in formulas 4, so case and formulas
        // together give 5.
        if (!app.find) {
            App::FindBar bar;
            const FindFlags& kept = app.find_options;
            bar.options = static_cast<std::uint8_t>((kept.match_case ? 1 : 0) | (kept.whole_cell ? 2 : 0) |
                                                    (kept.in_formulas ? 4 : 0));
            app.find = std::move(bar);
        }
        return {};
    }
    Outcome operator()(const cmd::Replace&) const {
        // Going through `OpenFind` commits the edit and makes sure `app.find` holds a bar before
        // it is used below. The replacement is emptied only when its row first appears, so a
        // repeated command keeps the typed text.
        if (auto opened = (*this)(cmd::OpenFind{})) return opened;
        if (!app.find->replace_row) {
            app.find->replace_row = true;
            app.find->replacement = {};
        }
        return {};
    }
    Outcome operator()(const cmd::SaveCsv&) const {
        auto written = app.export_csv();
        if (!written) return written.error();
        app.say(std::string(CSV_SAVED_TEXT) + files::shown(*written), false);
        return {};
    }
    Outcome operator()(const cmd::VersionHistory&) const {
        app.show_history();
        return {};
    }
    Outcome operator()(const cmd::CopySheet&) const { return app.copy_sheet(); }
    Outcome operator()(const cmd::RenameSheet&) const {
        app.start_rename(app.active_sheet);
        return {};
    }
    Outcome operator()(const cmd::GoTo&) const {
        app.open_goto();
        return {};
    }
    Outcome operator()(const cmd::GoToSpecial&) const {
        app.open_go_special();
        return {};
    }
    Outcome operator()(const cmd::SelectSpecial& c) const {
        const auto areas = app.select_special(c.kind, true, true, true, true);
        if (!areas) return areas.error();
        app.say(std::string(SPECIAL_COUNT_TEXT) + std::to_string(*areas), false);
        return {};
    }
    Outcome operator()(const cmd::OpenSizeDialog& c) const {
        app.open_size_dialog(c.rows);
        return {};
    }
    Outcome operator()(const cmd::PasteSpecial&) const {
        app.open_paste_special();
        return {};
    }
    Outcome operator()(const cmd::PasteAs& c) const {
        // The edit is committed before pasting, so that the paste works on the book with the typed
        // text already in it.
        app.commit_edit(0, 0);
        return app.paste_special_interactive(c.what, 0, false, c.transpose);
    }
    Outcome operator()(const cmd::Refill& c) const { return app.refill(c.kind, c.unit); }
    Outcome operator()(const cmd::Repaste& c) const { return app.repaste(c.what, c.transpose); }
    Outcome operator()(const cmd::FormatCells&) const {
        app.open_format_dialog();
        return {};
    }
    Outcome operator()(const cmd::FormatCellsAt& c) const {
        app.open_format_dialog();
        // The page is set only if a dialog is there after the call, and a number past 5 lands on
        // page 5.
        if (app.format_dialog) app.format_dialog->page = std::min<std::uint32_t>(c.page, 5);
        return {};
    }
    Outcome operator()(const cmd::OpenColorDialog& c) const {
        app.open_color_dialog(c.target == 0);
        return {};
    }
    Outcome operator()(const cmd::AmountInWords&) const {
        app.open_propis();
        return {};
    }
    Outcome operator()(const cmd::ZoomDialog&) const {
        app.open_zoom_dialog();
        return {};
    }
    Outcome operator()(const cmd::WorkbookStats&) const {
        app.open_workbook_stats();
        return {};
    }
    Outcome operator()(const cmd::ZoomToSelection&) const { return app.zoom_to_selection(); }
    Outcome operator()(const cmd::Undo&) const {
        // While a cell is being edited, undo concerns only the editor: its text goes back to what
        // the book holds, the caret moves to the end, and the selection and suggestion are
        // dropped. No step of the workbook is undone.
        if (app.cell_editor) {
            edit::Editor& e = *app.cell_editor;
            e.text = app.book.input(e.cell.sheet, e.cell.row, e.cell.col);
            e.caret = e.length();
            e.anchor.reset();
            e.suggestion.reset();
            return {};
        }
        if (!app.undo_step()) app.say(std::string(NOTHING_TO_UNDO_TEXT), false);
        return {};
    }
    Outcome operator()(const cmd::Redo&) const {
        // Redo has two meanings: it puts back an undone step if there is one, and otherwise
        // repeats the last repeatable command.
        if (app.redo_step()) return {};
        if (!app.last_command) {
            app.say(std::string(NOTHING_TO_REPEAT_TEXT), false);
            return {};
        }
        // Copied because `run` may assign `last_command` while it still reads the command through
        // its reference. The repeat passes all the checks in `run` again, so it may be put off
        // until the recalculation ends even though Redo itself was let through.
        const Cmd again = *app.last_command;
        app.run(again, requests);
        return {};
    }
    Outcome operator()(const cmd::Copy&) const {
        // The text is only handed over in the requests; the caller of `run` has to put it on the
        // clipboard.
        requests.clipboard = app.copy_selection();
        app.say(std::string(COPIED_TEXT), false);
        return {};
    }
    Outcome operator()(const cmd::Cut&) const {
        auto text = app.cut_selection();
        // A refused cut returns before the request is set, so no clipboard text is asked for.
        if (!text) return text.error();
        requests.clipboard = std::move(*text);
        app.say(std::string(CUT_TEXT), false);
        return {};
    }
    Outcome operator()(const cmd::Paste&) const {
        // Nothing is pasted here: the caller is asked to read the clipboard, and the paste itself
        // follows from that.
        requests.read_clipboard = true;
        return {};
    }
    Outcome operator()(const cmd::ClearContents&) const { return app.clear_selection(); }
    Outcome operator()(const cmd::NumberFormat& c) const { return app.format_selection(c.text); }
    Outcome operator()(const cmd::InsertSheet&) const {
        if (auto r = app.add_sheet(); !r) return r.error();
        return {};
    }
    Outcome operator()(const cmd::SetTheme& c) const {
        app.theme = c.value;
        return {};
    }
    Outcome operator()(const cmd::Gridlines&) const {
        if (auto done = app.toggle_gridlines(); !done) return done.error();
        return {};
    }
    Outcome operator()(const cmd::FocusCell&) const { return flip(app.focus_cell); }
    Outcome operator()(const cmd::Split&) const {
        if (auto done = app.toggle_split(); !done) return done.error();
        return {};
    }
    Outcome operator()(const cmd::Close&) const {
        app.request_close(requests);
        return {};
    }
    Outcome operator()(const cmd::Headings&) const { return flip(app.show_headings); }
    Outcome operator()(const cmd::Zoom& c) const {
        app.zoom = c.value;
        return {};
    }
    Outcome operator()(const cmd::ZoomBy& c) const {
        // Steps stop at the same limits as the dialog's 25 to 400 percent: from 3.95 a step of 0.1
        // gives 4.0.
        app.zoom = std::clamp(app.zoom + c.step, 0.25f, 4.0f);
        return {};
    }
    Outcome operator()(const cmd::FileView&) const {
        // The page flags are cleared both on opening and on closing, so the view never comes back
        // on a page left from last time.
        app.file_view = !app.file_view;
        app.file_view_print = app.file_view_info = app.file_view_create = false;
        return {};
    }
    Outcome operator()(const cmd::FormatAsTable&) const { return app.insert_table(); }
    Outcome operator()(const cmd::Series&) const {
        app.open_series();
        return {};
    }
    Outcome operator()(const cmd::Spelling&) const {
        app.open_spelling();
        return {};
    }
    Outcome operator()(const cmd::CustomLists&) const {
        app.open_custom_lists();
        return {};
    }
    Outcome operator()(const cmd::DataTable&) const { return app.open_data_table(); }
    Outcome operator()(const cmd::GoalSeek&) const {
        app.open_goal_seek();
        return {};
    }
    Outcome operator()(const cmd::Solver&) const {
        app.open_solver();
        return {};
    }
    Outcome operator()(const cmd::FillDown&) const { return app.fill_direction_interactive(0); }
    Outcome operator()(const cmd::FillRight&) const { return app.fill_direction_interactive(1); }
    Outcome operator()(const cmd::FillUp&) const { return app.fill_direction_interactive(2); }
    Outcome operator()(const cmd::FillLeft&) const { return app.fill_direction_interactive(3); }
    Outcome operator()(const cmd::InsertRows&) const { return app.insert_lines(true); }
    Outcome operator()(const cmd::DeleteRows&) const { return app.delete_lines(true); }
    Outcome operator()(const cmd::InsertColumns&) const { return app.insert_lines(false); }
    Outcome operator()(const cmd::DeleteColumns&) const { return app.delete_lines(false); }
    Outcome operator()(const cmd::Hide& c) const { return app.hide_lines(c.rows, true); }
    Outcome operator()(const cmd::Unhide& c) const { return app.hide_lines(c.rows, false); }
    Outcome operator()(const cmd::MergeCenter&) const { return app.merge_and_center(); }
    Outcome operator()(const cmd::Merge& c) const { return app.merge_variant(c.variant); }
    Outcome operator()(const cmd::Group& c) const { return app.outline_group(c.group); }
    Outcome operator()(const cmd::ShowDetail& c) const { return app.outline_detail(c.show); }
    Outcome operator()(const cmd::SummaryPosition& c) const { return app.outline_toggle_summary(c.rows); }
    Outcome operator()(const cmd::CellsDialog& c) const {
        app.open_cells_dialog(c.insert);
        return {};
    }
    Outcome operator()(const cmd::Subtotals&) const { return app.open_subtotals(); }
    Outcome operator()(const cmd::Filter&) const { return app.toggle_filter(); }
    Outcome operator()(const cmd::FilterByCell&) const { return app.filter_by_cell(); }
    Outcome operator()(const cmd::ReapplyFilter&) const { return app.reapply_filter(); }
    // An in-place advanced filter goes first; without one, the autofilter's conditions.
    Outcome operator()(const cmd::ClearFilter&) const {
        // Three results: an error is reported, true means an advanced filter was cleared and the
        // command is done, and false passes on to the autofilter. One command therefore never
        // clears both.
        const std::expected<bool, std::string> cleared = app.clear_adv_filter();
        if (!cleared) return cleared.error();
        if (*cleared) return {};
        return app.clear_filter_conditions();
    }
    Outcome operator()(const cmd::AdvancedFilter&) const {
        app.open_adv_filter();
        return {};
    }
    Outcome operator()(const cmd::Consolidate&) const {
        app.open_consolidate();
        return {};
    }
    // Tools that reshape texts (app/data_tools/).
    Outcome operator()(const cmd::FlashFill&) const {
        auto done = app.flash_fill();
        if (!done) return done.error();
        app.say(std::string(FLASH_FILL_DONE) + std::to_string(*done), false);
        return {};
    }
    Outcome operator()(const cmd::CleanData&) const {
        app.open_clean_data();
        return {};
    }
    Outcome operator()(const cmd::TextToColumns&) const { return app.open_text_columns(); }
    Outcome operator()(const cmd::CompareBooks&) const {
        app.open_compare_pick();
        return {};
    }
    Outcome operator()(const cmd::DeleteSheet&) const {
        // The name is read before the deletion, since afterwards `active_sheet` can no longer be
        // used to look it up for the message.
        const std::string name = app.book.sheet_name(app.active_sheet);
        if (auto e = app.delete_sheet()) return e;
        app.say("Лист «" + name + "» удалён — Ctrl+Z вернёт", false);
        return {};
    }
    Outcome operator()(const cmd::Sort& c) const {
        return app.request_sort(c.ascending ? SORT_ASCENDING : SORT_DESCENDING);
    }
    Outcome operator()(const cmd::SortDialog&) const { return app.request_sort(SORT_DIALOG); }
    Outcome operator()(const cmd::RemoveDuplicates&) const { return app.request_sort(DEDUP_DIALOG); }
    Outcome operator()(const cmd::SetPrintArea&) const { return app.set_print_area(); }
    Outcome operator()(const cmd::ClearPrintArea&) const { return app.clear_print_area(); }
    // Printing (app/print/).
    Outcome operator()(const cmd::Print&) const {
        app.open_print();
        return {};
    }
    Outcome operator()(const cmd::ExportPdf&) const {
        app.pdf_export_dialog();
        return {};
    }
    // The layout commands share one entry that takes a whole `Cmd`, so the visited alternative is
    // wrapped back into one here.
    Outcome page_layout(const Cmd& c) const {
        app.page_layout_cmd(c);
        return {};
    }
    Outcome operator()(const cmd::Margins& c) const { return page_layout(c); }
    Outcome operator()(const cmd::Orientation& c) const { return page_layout(c); }
    Outcome operator()(const cmd::PaperSize& c) const { return page_layout(c); }
    Outcome operator()(const cmd::PrintGridlines& c) const { return page_layout(c); }
    Outcome operator()(const cmd::PrintHeadings& c) const { return page_layout(c); }
    Outcome operator()(const cmd::FitPages& c) const {
        // The setup is a copy: it is changed here and takes effect only through `set_page_setup`.
        // With fitting off and both counts at 1, asking for 2 pages wide gives width 2 and height
        // 0, which is automatic.
        print::SheetSetup s = app.sheet_setup();
        // While fitting is off the file's page counts mean nothing (the
        // format's default is 1): the other side starts automatic.
        if (!s.fit) s.fit_width = s.fit_height = 0;
        (c.wide ? s.fit_width : s.fit_height) = std::min<std::uint16_t>(c.pages, print::MAX_FIT_PAGES);
        // Fitting stays on while either side has a count, so setting the last one to 0 turns it
        // off.
        s.fit = s.fit_width != 0 || s.fit_height != 0;
        app.set_page_setup(s);
        return {};
    }
    Outcome operator()(const cmd::PrintScale& c) const {
        print::SheetSetup s = app.sheet_setup();
        // A fixed scale and fitting to pages exclude each other, so choosing a scale ends the
        // fitting.
        s.fit = false;
        // The clamp comes before the narrowing to 16 bits; the other way round 65636 would wrap to
        // 100 and pass as a valid scale.
        s.scale = static_cast<std::uint16_t>(std::clamp<std::uint32_t>(c.percent, print::MIN_SCALE, print::MAX_SCALE));
        app.set_page_setup(s);
        return {};
    }
    Outcome operator()(const cmd::OpenHeaderFooter&) const {
        // The dialog opens over the page layout view, so that view is switched on, not toggled,
        // and the break preview is switched off.
        app.page_layout_view = true;
        app.page_break_preview = false;
        app.open_hf_dialog(header_footer::HEADER);
        return {};
    }
    Outcome operator()(const cmd::InsertPageBreak&) const { return app.insert_page_break(); }
    Outcome operator()(const cmd::RemovePageBreak&) const { return app.remove_page_break(); }
    Outcome operator()(const cmd::ResetPageBreaks&) const { return app.reset_page_breaks(); }
    Outcome operator()(const cmd::OpenOptions&) const {
        app.open_options();
        return {};
    }
    Outcome operator()(const cmd::MoveSheet& c) const { return app.move_sheet(c.direction != 0); }
    Outcome operator()(const cmd::HideSheet&) const { return app.hide_sheet(); }
    Outcome operator()(const cmd::ShowVizaza&) const { return app.show_vizaza(); }
    Outcome operator()(const cmd::PageBreaks&) const { return flip(app.show_page_breaks); }
    Outcome operator()(const cmd::PageLayoutView&) const {
        app.commit_edit(0, 0);
        app.page_layout_view = !app.page_layout_view;
        // The scroll starts from the top on each switch, whether the view is entered or left.
        app.page_layout_scroll = 0;
        return {};
    }
    Outcome operator()(const cmd::PageBreakPreview&) const {
        app.page_break_preview = !app.page_break_preview;
        app.page_layout_view = false;
        return {};
    }
    // Nothing to do here, but the command matters in `run`, where it is the one that leaves a
    // popped ribbon open.
    Outcome operator()(const cmd::RibbonMenu&) const { return {}; }
    Outcome operator()(const cmd::CollapseRibbon&) const {
        app.ribbon_collapsed = !app.ribbon_collapsed;
        app.ribbon_popped = false;
        return {};
    }
    Outcome operator()(const cmd::ShowFormulas&) const { return flip(app.show_formulas); }
    Outcome operator()(const cmd::TypeText& c) const {
        app.type_into_cell(c.text);
        return {};
    }
    Outcome operator()(const cmd::ShowAllNotes&) const { return flip(app.show_all_notes); }
    Outcome operator()(const cmd::InsertFunctionAt& c) const {
        const auto catalog = book::function_catalog(LOCALE);
        // The index counts in the catalog for `LOCALE`, so whoever issues the command must number
        // the functions in that same order. An index past the end inserts nothing and gives no
        // message.
        if (c.index < catalog.size()) app.insert_function(catalog[c.index].name);
        return {};
    }
    Outcome operator()(const cmd::FormulaBar&) const { return flip(app.show_formula_bar); }
    Outcome operator()(const cmd::ExpandFormulaBar&) const {
        // The bar is shown first, so that the change of height is not made on a hidden bar.
        app.show_formula_bar = true;
        return flip(app.formula_bar_expanded);
    }
    Outcome operator()(const cmd::FontFamily& c) const {
        // The first font is the default one, kept as no name, as is any past the list.
        const std::string font(c.index > 0 && c.index < FONT_FAMILIES.size() ? FONT_FAMILIES[c.index] : "");
        return app.restyle([&](CellStyle& s) { s.font = font; });
    }
    Outcome operator()(const cmd::ClearCircles&) const {
        app.invalid_circles.clear();
        return {};
    }
    Outcome operator()(const cmd::AutoSum& c) const { return app.total(c.text); }
    Outcome operator()(const cmd::QuickAnalysis&) const { return app.open_quick_analysis(); }
    Outcome operator()(const cmd::QuickAnalysisRun& c) const { return app.run_quick(c.first, c.second); }
    Outcome operator()(const cmd::ImportText&) const {
        app.import_text_dialog();
        return {};
    }
    Outcome operator()(const cmd::InsertFunction&) const {
        app.open_fn_wizard();
        return {};
    }
    Outcome operator()(const cmd::CircleInvalid&) const {
        auto marked = app.circle_invalid();
        if (!marked) return marked.error();
        // A count of zero gets its own text instead of the marked text with a 0 after it.
        app.say(*marked == 0 ? std::string(validation::NO_INVALID_TEXT)
                             : std::string(validation::CIRCLED_TEXT) + std::to_string(*marked),
                false);
        return {};
    }
    Outcome operator()(const cmd::ProtectSheet&) const { return app.open_protect_sheet(); }
    Outcome operator()(const cmd::ProtectWorkbook&) const { return app.open_protect_workbook(); }
    Outcome operator()(const cmd::AllowEditRanges&) const {
        app.open_protect_ranges();
        return {};
    }
    Outcome operator()(const cmd::DataValidation&) const {
        app.open_validation_dialog();
        return {};
    }
    Outcome operator()(const cmd::Link&) const {
        app.open_link_dialog();
        return {};
    }
    Outcome operator()(const cmd::Note&) const {
        app.open_note();
        return {};
    }
    Outcome operator()(const cmd::NoteStep& c) const { return app.note_step(c.next); }
    Outcome operator()(const cmd::DeleteNote&) const {
        // A note is removed by setting none on the anchor cell, whatever else is selected.
        return app.set_note(app.anchor.row, app.anchor.col, std::nullopt);
    }

  private:
    // Gives toggles the empty outcome, so a handler can switch a flag and return in one statement.
    static Outcome flip(bool& flag) {
        flag = !flag;
        return {};
    }
};

}  // namespace

namespace {

// What runs while formulas wait for the recalculation off the window
// thread: it reads no value (saving writes the book as it stands, undo
// puts back what a step holds) or only moves the view.
bool runs_while_values_wait(const Cmd& command) {
    // A command not listed here waits, which is the cautious default for a new one. List a command
    // only if it needs no computed value; `Redo` is listed because the command it may repeat is
    // checked again by its own `run`.
    return std::holds_alternative<cmd::Save>(command) || std::holds_alternative<cmd::SaveAs>(command) ||
           std::holds_alternative<cmd::Close>(command) || std::holds_alternative<cmd::Undo>(command) ||
           std::holds_alternative<cmd::Redo>(command) || std::holds_alternative<cmd::ZoomBy>(command) ||
           std::holds_alternative<cmd::NewBook>(command) || std::holds_alternative<cmd::Open>(command) ||
           std::holds_alternative<cmd::ExpandFormulaBar>(command);
}

}  // namespace

// The order of the checks matters: a running job comes first, then waiting values, then the
// several areas, and only then does the command touch the book. The first two return early, before
// the command is counted or recorded in `last_run`.
void App::run(const Cmd& command, Requests& requests) {
    const std::uint8_t tag = command.tag();
    if (bulk_job) {
        // A running job takes no command but closing the window.
        if (std::holds_alternative<cmd::Close>(command)) {
            // The close is noted on the job along with the request to cancel, since the job cannot
            // be dropped in the middle. Any other command that arrives now is discarded, not
            // queued.
            bulk_job->close_after = true;
            bulk_job->cancel->request();
        }
        requests.repaint = true;
        return;
    }
    // `after_recalc` is assigned, not appended to, so a later command replaces the one already
    // waiting.
    if (values_wait() && !runs_while_values_wait(command)) {
        // It reads what the recalculation computes: it runs once that has
        // ended, the card showing meanwhile; a stopped one starts again.
        after_recalc = command;
        if (recalc_stopped) restart_recalc();
        requests.repaint = true;
        return;
    }
    ++command_count;
    last_run = command;
    // A nested `run`, as when Redo repeats a command, finds a name already set. It neither changes
    // nor clears it, so the outermost command names the step and the name lasts until that command
    // ends.
    const bool owns_name = !pending_step_name;
    if (owns_name) pending_step_name = command_name(command);
    // Any command that gets this far closes a popped ribbon, even one refused just below.
    if (!std::holds_alternative<cmd::RibbonMenu>(command)) ribbon_popped = false;
    if (several_areas() && refused_on_several_areas(tag)) {
        say(std::string(SEVERAL_AREAS_TEXT), true);
    } else {
        // Committed before the formatting so that the typed text is in the book when the cells are
        // styled. It comes after the check on several areas, so a refused command does not end the
        // edit.
        if (formatting(tag)) commit_edit(0, 0);
        // Exactly one of the two paths runs. `std::visit` is given the command as its `Variant`
        // base and picks the overload by the type held.
        Outcome outcome = format_command(command)
                              ? run_format(command)
                              : std::visit(Handlers{*this, requests}, static_cast<const cmd::Variant&>(command));
        // A refused command leaves `last_command` as it was, so Redo goes on repeating the last
        // one that succeeded.
        if (outcome)
            say(std::move(*outcome), true);
        else if (repeatable(tag))
            last_command = command;
    }
    if (owns_name) pending_step_name.reset();
    // Asked for after a refusal too, since the error message has to be drawn.
    requests.repaint = true;
}

}  // namespace tavrinel_vizaza::app
