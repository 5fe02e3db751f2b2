// Adding a word to the user dictionary from the spelling dialog: four
// stages, each confirmed by the worker before the next, so that a crash at
// any point leaves an operation to finish or cancel later. An unconfirmed
// stage is never taken as done: the user repeats it.
#include "tavrinel-core/dictionary/journal.h"
#include "tavrinel-vizaza/app/app.h"

namespace tavrinel_vizaza::app {

namespace sp = spelling;
namespace req = spelling::sw::request;
namespace rep = spelling::sw::reply;

// Builds the request for one stage and hands it to the worker: 0 prepares, 1 commits, 2 finishes,
// and another number cancels. Stages from 1 on need the snapshot that an earlier reply stored in
// the intent, so without one the call ends before a request is built. Returns the error text, or
// nothing once the request is submitted.
std::optional<std::string> App::start_write(sp::Intent intent, std::uint8_t stage) {
    if (stage >= 1 && !intent.prepared) return std::string(sp::NO_SNAPSHOT_TEXT);
    spelling::sw::Request request;
    switch (stage) {
        case 0:
            request = req::Prepare{intent.folder, intent.source, intent.id, intent.word};
            break;
        case 1:
            request = req::Commit{intent.folder, intent.source, intent.id, intent.word, *intent.prepared};
            break;
        case 2:
            request = req::Finish{intent.folder, intent.source, intent.id, *intent.prepared};
            break;
        default:
            request = req::Cancel{intent.folder, intent.source, intent.id, *intent.prepared};
            break;
    }
    sp::Pending p{intent.folder, sp::Purpose::Write, stage, 0, 0, intent.generation, intent.stamp};
    // The write record is replaced after a successful submit, so a refused request leaves an
    // earlier record, with its intent and stage, ready for a repeat.
    if (auto e = spell.submit(std::move(request), p)) return e;
    spell.write = sp::Write{std::move(intent), std::nullopt, true, stage};
    return std::nullopt;
}

std::optional<std::string> App::spell_add() {
    if (!spell_dialog) return std::nullopt;
    auto& d = *spell_dialog;
    if (spell.write) {
        if (spell.write->in_flight) return std::string(sp::ADD_RUNNING_TEXT);
        if (spell.write->intent.generation != d.generation) return std::string(sp::OLD_ADD_TEXT);
        // The repeat sends the stored intent with its operation id and snapshot: a write that
        // stopped at stage 1 sends Commit again and does not start over under a new id.
        if (auto e = start_write(spell.write->intent, spell.write->stage)) return e;
        d.error.reset();
        return std::nullopt;
    }
    if (auto e = validate_miss()) return e;
    if (!d.miss) return std::nullopt;
    // The loaded dictionary must come from the folder now set. The inner test tells two cases
    // apart: neither folder known, or one absent or different from the other.
    if (!spell.loaded || !spell.loaded->folder || !spell.folder ||
        !sp::same_folder(spell.loaded->folder, spell.folder)) {
        if (!(spell.loaded && spell.loaded->folder) && !spell.folder) return std::string(sp::NO_FOLDER_TEXT);
        return std::string(sp::LOAD_FIRST_TEXT);
    }
    if (!spell.loaded->has_source) return std::string(sp::NO_FOLDER_TEXT);
    auto id = tavrinel_core::dictionary_store::journal::new_id();
    if (!id) return std::string(sp::NO_OPERATION_TEXT);
    sp::Intent intent{std::nullopt,   *spell.loaded->folder, std::string(d.miss->word()),
                      std::move(*id), spell.loaded->source,  d.generation,
                      d.stamp};
    if (auto e = start_write(std::move(intent), 0)) return e;
    d.error.reset();
    return std::nullopt;
}

std::optional<std::string> App::spell_retry() {
    if (spell.write) return spell_add();
    if (!spell_dialog) return std::nullopt;
    // A changed stamp ends the retry with the loaded dictionary and the old error still in place.
    if (spell_dialog->stamp != spell_stamp()) return std::string(sp::RETRY_CHANGED_TEXT);
    spell.loaded.reset();
    spell_dialog->error.reset();
    return std::nullopt;
}

void App::spell_write_reply(const sp::Pending& p, const spelling::sw::Outcome& result, bool current) {
    if (!spell.write) return;
    sp::Write& w = *spell.write;
    w.in_flight = false;
    if (result) {
        if (const auto* prepared = std::get_if<rep::Prepared>(&*result)) w.intent.prepared = prepared->snapshot;
        // The snapshot is taken even from a commit that is not durable; the stage then stays at 1
        // and its repeat carries this newer snapshot.
        if (const auto* committed = std::get_if<rep::Committed>(&*result)) w.intent.prepared = committed->snapshot;
    }
    // The reply the stage waits for, and the stage after it (4: done).
    std::optional<std::uint8_t> next;
    if (result) {
        const auto& r = *result;
        if (p.stage == 0 && std::holds_alternative<rep::Prepared>(r)) next = 1;
        if (p.stage == 1 && std::holds_alternative<rep::Committed>(r) && std::get<rep::Committed>(r).durable) next = 2;
        if ((p.stage == 2 || p.stage == 3) && std::holds_alternative<rep::Settled>(r) &&
            std::get<rep::Settled>(r).settled)
            next = 4;
    }
    std::optional<std::string> failed;
    if (next && *next < 4) {
        // The stage moves on before the submit: if Commit is refused right after Prepared came,
        // the record says 1 and the repeat sends Commit, not Prepare.
        w.stage = *next;
        if (auto e = start_write(w.intent, *next)) failed = std::string(*e) + ". " + std::string(sp::stage_text(*next));
        if (!failed) return;
    } else if (next) {
        if (current && spell_dialog && sp::same_folder(w.intent.folder, spell.folder)) {
            spell_dialog->miss.reset();
            spell_dialog->error.reset();
        }
        // `w` refers into spell.write, so the id has to be used here, before the record is reset
        // below.
        spell.unfinished.items = spelling::sw::journal::without(spell.unfinished.items, w.intent.id);
        // Keeps the selection inside the shorter list: with 3 items and index 2 selected, removing
        // one leaves 2 items and moves the selection to 1.
        if (spell.unfinished.selected >= spell.unfinished.items.size())
            spell.unfinished.selected = spell.unfinished.items.empty() ? 0 : spell.unfinished.items.size() - 1;
        spell_panel = !spell.unfinished.items.empty() && spell_panel;
        spell.unfinished.error.reset();
        spell.loaded.reset();
        spell.write.reset();
        spell_notice = false;
        const bool was_waiting = spell_close_waits;
        spell_close_waits = false;
        // The file view's part of the frame turns this into the close.
        if (was_waiting) deferred_close = true;
        return;
    }
    sp::Write& still = *spell.write;
    still.in_flight = false;
    std::string text;
    if (failed) {
        text = *failed + std::string(sp::REPEAT_TEXT);
    } else if (!result) {
        text = std::string(sp::failure_text(result.error())) + ". " + std::string(sp::stage_text(still.stage)) +
               std::string(sp::REPEAT_TEXT);
    } else {
        text = std::string(sp::stage_text(still.stage)) + std::string(sp::REPEAT_TEXT);
    }
    still.error = text;
    if (current && spell_dialog) spell_dialog->error = text;
    // The notice is raised where the dialog's own error line may not be enough: the reply is no
    // longer current, a close waits for this write, or the panel is open.
    if (!current || spell_close_waits || spell_panel) spell_notice = true;
}

void App::spell_change_all_done(std::uint64_t generation, bool applied) {
    if (!spell_dialog || spell_dialog->generation != generation) return;
    auto& d = *spell_dialog;
    if (!applied) {
        d.error = std::string(sp::NOT_APPLIED_TEXT);
        d.change_all_marker.reset();
        return;
    }
    // The change just applied is the dialog's own, so its stamp is taken anew; with the old one
    // spell_retry would answer that the text had changed.
    d.stamp = spell_stamp();
    if (d.change_all_marker) d.offset = *d.change_all_marker;
    d.change_all_marker.reset();
    d.miss.reset();
}

}  // namespace tavrinel_vizaza::app
