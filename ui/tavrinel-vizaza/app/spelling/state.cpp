/*
 * Walks the text cells of a sheet or selection through a spelling worker process and turns its
 * answers into misses the user can change or ignore. spell_advance sends the next request (load,
 * then recovery list, then check batches) and poll_spelling takes the reply, so the two alternate
 * through spell.pending. The dialog's scan and offset hold the place reached, and a stored miss,
 * message or error stops the scan. A Stamp of the book's counters travels with each request, so a
 * reply for an older state is dropped. Change-all works apart from this, as a bulk job with its
 * own worker.
 */
#include "tavrinel-vizaza/app/spelling/state.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "tavrinel-core/dictionary/journal.h"
#include "tavrinel-core/dictionary/store.h"
#include "tavrinel-unicode/casing.h"
#include "tavrinel-vizaza/app/app.h"

namespace tavrinel_vizaza::app::spelling {

namespace fs = std::filesystem;
using sw::Failure;

// The switch has no default, so a compiler that checks enum switches can point out a newly added
// failure; a value outside the enum falls through to the bad reply text.
std::string_view failure_text(Failure failure) {
    switch (failure) {
        case Failure::Io:
            return "Не удалось прочитать или записать словарь";
        case Failure::InvalidData:
            return BAD_REPLY_TEXT;
        case Failure::Limit:
            return "Превышен лимит орфографии";
        case Failure::Changed:
            return "Папка или файл словаря изменились";
        case Failure::NotLoaded:
            return LOAD_FIRST_TEXT;
        case Failure::TimedOut:
            return "Словарь не ответил вовремя";
        case Failure::Cancelled:
            return "Проверка отменена";
        case Failure::Incomplete:
            return "Процесс орфографии не завершил запрос";
        case Failure::Unavailable:
            return UNAVAILABLE_TEXT;
        case Failure::Busy:
            return "Предыдущая операция орфографии ещё выполняется";
    }
    return BAD_REPLY_TEXT;
}

// Stage 3 and anything above it share the default text about an unconfirmed cancel.
std::string_view stage_text(std::uint8_t stage) {
    switch (stage) {
        case 0:
            return "Намерение добавить слово не подтверждено";
        case 1:
            return "Добавление слова не подтверждено";
        case 2:
            return "Слово добавлено; завершение операции не подтверждено";
        default:
            return "Отмена операции не подтверждена";
    }
}

// Bounds are inclusive: rows 2 to 4 and columns 1 to 3 give 3 * 3 = 9. The sums are done in 64
// bits so that last + 1 cannot wrap, and the floor of 1 keeps the modulo in cell from dividing by
// zero.
std::uint64_t SpellDialog::total() const {
    const std::uint64_t width = std::uint64_t{last_col} - first_col + 1;
    return std::max<std::uint64_t>(1, width * (std::uint64_t{last_row} - first_row + 1));
}

// With rows 0 to 2, columns 0 to 3 and start_index 6, index 0 gives k = 6, which is row 1, column
// 2. Index 6 gives 12 % 12 = 0, so the scan wraps to row 0, column 0 and ends just before the
// start cell.
std::pair<std::uint32_t, std::uint32_t> SpellDialog::cell(std::uint64_t index) const {
    const std::uint64_t width = std::uint64_t{last_col} - first_col + 1;
    const std::uint64_t k = (index + start_index) % total();
    return {static_cast<std::uint32_t>(first_row + k / width), static_cast<std::uint32_t>(first_col + k % width)};
}

// Two absent folders count as the same, one absent folder does not. Paths are compared component
// by component without touching the disk, so doubled separators do not matter, but a link and its
// target differ.
bool same_folder(const std::optional<fs::path>& a, const std::optional<fs::path>& b) {
    if (!a || !b) return !a && !b;
    return std::equal(a->begin(), a->end(), b->begin(), b->end());
}

// A command set in the state wins over the installed one; the reason for a failed lookup is
// dropped, and callers show the unavailable text instead.
std::optional<sw::process::CommandSpec> Spell::worker_command() const {
    if (command) return command;
    auto installed = sw::process::CommandSpec::installed();
    if (!installed) return std::nullopt;
    return *installed;
}

// The client is made on the first request and kept for later ones. The record's id is filled in
// here from the client, so callers leave it 0. When any step fails, pending keeps its former
// value.
std::optional<std::string> Spell::submit(sw::Request request, Pending record) {
    if (!client) {
        auto spec = worker_command();
        if (!spec) return std::string(UNAVAILABLE_TEXT);
        auto made = sw::process::Client::make(*spec);
        if (!made) return std::string(UNAVAILABLE_TEXT);
        client.emplace(std::move(*made));
        // The waker may have been set before a client existed, so it is handed over here.
        if (waker) client->set_waker(waker);
    }
    auto id = client->submit(std::move(request));
    if (!id) return std::string(failure_text(id.error()));
    record.id = *id;
    pending = std::move(record);
    return std::nullopt;
}

// Words are stored in lower case, so one entry covers every casing of a word. A word already in
// the set succeeds even when the set is full; false means that a limit was hit and nothing was
// stored.
bool Spell::ignore(std::string_view word) {
    std::string folded = tavrinel_unicode::casing::to_lower_utf8(word);
    if (ignored.contains(folded)) return true;
    std::size_t bytes = folded.size();
    for (const auto& w : ignored) bytes += w.size();
    // The byte sum already includes the new word, so a total of exactly MAX_IGNORED_BYTES still
    // fits, while the count is tested before insertion and stops at MAX_IGNORED entries.
    if (ignored.size() >= MAX_IGNORED || bytes > MAX_IGNORED_BYTES) return false;
    ignored.insert(std::move(folded));
    return true;
}

}  // namespace tavrinel_vizaza::app::spelling

namespace tavrinel_vizaza::app {

namespace fs = std::filesystem;
namespace sp = spelling;
using sp::Purpose;
using spelling::sw::Failure;

// The initializer follows the field order of Stamp. A difference in any one of the five values
// makes a reply or a dialog stale; the cursor is not part of it, so moving to a miss does not
// invalidate the check.
spelling::Stamp App::spell_stamp() const {
    return {book.id(), book.generation(), book_generation, edit_revision, active_sheet};
}

// Returns false, with no dialog opened, when the cell edit in progress cannot be committed. A
// reply that is already waiting is taken before anything is cancelled.
bool App::open_spelling() {
    if (!commit_edit(0, 0)) return false;
    poll_spelling();
    if (spell.client && spell.client->cancellable()) {
        spell.client->cancel();
        // Dropping the loaded state along with the cancelled request makes spell_advance start
        // again from a load.
        spell.loaded.reset();
    }
    // Has the unfinished operations listed again for the new dialog, unless an addition is still
    // being held.
    if (spell.loaded && !spell.write) spell.loaded->listed = false;
    // The new number makes replies to an earlier dialog fail the generation test in poll_spelling.
    // It stops at the maximum instead of wrapping to numbers already used.
    if (spell_generation < UINT64_MAX) ++spell_generation;
    grid::Range r = grid::Range::make(cursor.row, cursor.col, anchor.row, anchor.col);
    // Grow over every merged area it touches until it no longer grows.
    const auto merges = book.merges(active_sheet);
    // Growing over one merge can bring another into touch, hence the repeated passes. A selection
    // of rows 1 to 1, columns 1 to 2 with a merge over rows 0 to 2 of column 1 becomes rows 0 to
    // 2, columns 1 to 2, which may then meet a merge in row 2.
    for (bool grew = true; grew;) {
        grew = false;
        for (const auto& m : merges) {
            const bool touches = m.first_row <= r.last_row && r.first_row <= m.last_row && m.first_col <= r.last_col &&
                                 r.first_col <= m.last_col;
            if (!touches) continue;
            const grid::Range both{std::min(r.first_row, m.first_row), std::min(r.first_col, m.first_col),
                                   std::max(r.last_row, m.last_row), std::max(r.last_col, m.last_col)};
            // Only a real change sets grew; without this test a merge already inside the range
            // would keep the loop running forever.
            if (!(both.first_row == r.first_row && both.first_col == r.first_col && both.last_row == r.last_row &&
                  both.last_col == r.last_col)) {
                r = both;
                grew = true;
            }
        }
    }
    sp::SpellDialog d;
    // A range of several cells, including a single merged area after the growth above, limits the
    // check to itself. A lone cell means the whole used range, begun at the cursor.
    const bool several = r.first_row != r.last_row || r.first_col != r.last_col;
    if (several) {
        d.first_row = r.first_row;
        d.first_col = r.first_col;
        d.last_row = r.last_row;
        d.last_col = r.last_col;
    } else {
        const auto [rows, cols] = book.used_range(active_sheet);
        d.last_row = rows > 0 ? rows - 1 : 0;
        d.last_col = cols > 0 ? cols - 1 : 0;
        // The cursor may lie outside the used range, so it is clamped. With 10 used rows, 5
        // columns and the cursor at row 20, column 2, the start is row 9, column 2, and
        // start_index is 9 * 5 + 2 = 47.
        const std::uint32_t row = std::min(cursor.row, d.last_row), col = std::min(cursor.col, d.last_col);
        d.start_index = std::uint64_t{row} * (std::uint64_t{d.last_col} + 1) + col;
    }
    d.generation = spell_generation;
    d.stamp = spell_stamp();
    // An unfinished addition takes precedence: the message keeps spell_advance from scanning, and
    // spell_frame_check removes it once the write is gone.
    if (spell.write) {
        d.message = std::string(sp::WAIT_WRITE_TEXT);
        d.waiting = true;
        spell_notice = true;
    }
    spell_dialog = std::move(d);
    return true;
}

void App::close_spelling() {
    if (spell.client && spell.client->cancellable()) {
        spell.client->cancel();
        spell.loaded.reset();
    }
    spell_dialog.reset();
    spell_panel = false;
    // The write outlives the dialog; one that is no longer in flight still needs a decision, so
    // its notice is raised.
    if (spell.write && !spell.write->in_flight) spell_notice = true;
}

// Stops a dialog whose book or sheet has moved on under it. The message set here also blocks
// spell_advance, and comparing with it first keeps the cancel and reset from being repeated on
// each frame.
void App::spell_frame_check() {
    if (!spell_dialog || spell_notice || spell_panel) return;
    auto& d = *spell_dialog;
    if (d.waiting && !spell.write) {
        d.waiting = false;
        d.message.reset();
    }
    if (d.stamp != spell_stamp() && !(d.message && *d.message == sp::BOOK_CHANGED_TEXT)) {
        if (spell.client && spell.client->cancellable()) {
            spell.client->cancel();
            spell.loaded.reset();
        }
        d.miss.reset();
        d.message = std::string(sp::BOOK_CHANGED_TEXT);
    }
}

std::string App::missing_dictionary() const {
    if (!spell.folder) return std::string(sp::NO_DICTIONARY_TEXT);
    return std::string(sp::NO_DICTIONARY_IN_TEXT) + spell.folder->string();
}

// Kept for clients made later by submit and passed on at once to one that already exists.
void App::set_spelling_waker(spelling::sw::process::Waker waker) {
    spell.waker = std::move(waker);
    if (spell.client) spell.client->set_waker(spell.waker);
}

// Sends at most one request per call and returns early while a miss awaits the user, a text is
// shown, or a reply or write is outstanding. Each later step relies on the state the earlier ones
// left in spell.loaded.
void App::spell_advance() {
    if (!spell_dialog || spell_notice || spell_panel) return;
    auto& d = *spell_dialog;
    if (d.miss || d.message || d.error || spell.pending || spell.write) return;
    // Shared by the requests below, which change just the purpose and reached; submit fills in the
    // id.
    const sp::Pending base{spell.folder, Purpose::Load, 0, 0, 0, d.generation, d.stamp};
    if (!spell.loaded || !sp::same_folder(spell.loaded->folder, spell.folder)) {
        spell.loaded.reset();
        // The profile's folder is made on first use: a load of a folder that
        // does not exist has no source, and its dictionaries are refused.
        if (spell.folder) (void)tavrinel_core::dictionary_store::ensure(*spell.folder);
        if (auto e = spell.submit(spelling::sw::request::Load{spell.folder}, base)) d.error = *e;
        return;
    }
    sp::Loaded& loaded = *spell.loaded;
    // Recoveries can be listed only for a folder with a source. Otherwise there is nothing to ask,
    // and the flag is set directly so the scan can go on.
    if (!loaded.listed) {
        if (loaded.folder && loaded.has_source) {
            sp::Pending p = base;
            p.purpose = Purpose::List;
            if (auto e = spell.submit(spelling::sw::request::ListRecoveries{*loaded.folder, loaded.source}, p))
                d.error = *e;
            return;
        }
        loaded.listed = true;
    }
    if (loaded.dictionaries == 0) {
        d.message = missing_dictionary();
        return;
    }
    const auto [rows, cols] = book.used_range(active_sheet);
    // An empty sheet leaves the dialog at a single cell. A larger selection on an empty sheet is
    // scanned and ends with the usual closing message.
    if ((rows == 0 || cols == 0) && d.first_row == d.last_row && d.first_col == d.last_col) {
        d.message = std::string(sp::NOTHING_TEXT);
        return;
    }
    const std::uint64_t total = d.total();
    std::vector<spelling::sw::Cell> cells;
    std::size_t bytes = 0;
    std::uint64_t i = d.scan, examined = 0;
    const auto began = std::chrono::steady_clock::now();
    while (i < total && examined < sp::CELLS_PER_FRAME && cells.size() < sp::BATCH_CELLS) {
        // The time limit applies once a cell has been gathered, so a slow frame still has
        // something to send; runs of cells without text are bounded by CELLS_PER_FRAME instead.
        if (!cells.empty() && std::chrono::steady_clock::now() - began >= std::chrono::milliseconds(4)) break;
        const auto [row, col] = d.cell(i);
        ++examined;
        if (!std::holds_alternative<book::TextValue>(book.value(active_sheet, row, col))) {
            ++i;
            continue;
        }
        auto input = book.input_bounded(active_sheet, row, col);
        if (!input) {
            d.error = input.error();
            return;
        }
        // A formula may yield a text value, but its input starts with an equals sign and must not
        // be spelled or rewritten.
        if (input->empty() || input->front() == '=') {
            ++i;
            continue;
        }
        // MAX_CELL_TEXT bounds the whole batch here. Since i is not advanced, the cell that did
        // not fit opens the next batch.
        if (bytes + input->size() > spelling::sw::MAX_CELL_TEXT) break;
        bytes += input->size();
        // Only the first cell resumes in the middle, behind the last miss; the others start at
        // byte 0. The clamp covers an input shorter than the stored offset. The scan index is sent
        // as the cell's id and comes back with a miss.
        const std::uint32_t start = i == d.scan ? std::min<std::uint32_t>(d.offset, input->size()) : 0;
        cells.push_back({std::move(*input), i, start, row, col});
        ++i;
    }
    if (!cells.empty()) {
        sp::Pending p = base;
        p.purpose = Purpose::Check;
        // The scan position moves only when the reply arrives, so a check that fails or goes stale
        // has not skipped any cells.
        p.reached = i;
        std::vector<std::string> ignored(spell.ignored.begin(), spell.ignored.end());
        if (auto e = spell.submit(spelling::sw::request::Check{std::move(cells), std::move(ignored)}, p)) d.error = *e;
        return;
    }
    // No text was found in this stretch, so the position advances without asking the worker.
    d.scan = i;
    d.offset = 0;
    if (d.scan >= total) d.message = std::string(d.misses == 0 ? sp::DONE_CLEAN_TEXT : sp::DONE_TEXT);
}

// Returns true whenever a reply was taken from the client, even if it was then dropped as
// unmatched or stale.
bool App::poll_spelling() {
    if (!spell.client) return false;
    auto done = spell.client->poll();
    if (!done) return false;
    if (!spell.pending || spell.pending->id != done->id) return true;
    const sp::Pending p = std::move(*spell.pending);
    spell.pending.reset();
    // After these failures the loaded state is not relied on, and the next advance loads again.
    // This is done before the staleness test because it concerns the worker, not the dialog.
    if (!done->result && (done->result.error() == Failure::Limit || done->result.error() == Failure::NotLoaded ||
                          done->result.error() == Failure::TimedOut || done->result.error() == Failure::Cancelled ||
                          done->result.error() == Failure::Incomplete || done->result.error() == Failure::Unavailable))
        spell.loaded.reset();
    // The stamp must match both the book now and the dialog, since spell_change moves the dialog's
    // stamp forward after its own edit.
    const bool current = spell_dialog && spell_dialog->generation == p.generation && p.stamp == spell_stamp() &&
                         p.stamp == spell_dialog->stamp && sp::same_folder(p.folder, spell.folder);
    // A write's reply is handled even when its dialog is gone, because the addition lives in
    // spell.write; the flag tells the handler whether the dialog still matches.
    if (p.purpose == Purpose::Write) {
        spell_write_reply(p, done->result, current);
        return true;
    }
    if (!current) return true;
    auto& d = *spell_dialog;
    if (!done->result) {
        // A cancelled request shows no error; with loaded cleared above, the scan starts over from
        // a load.
        if (done->result.error() != Failure::Cancelled) d.error = std::string(sp::failure_text(done->result.error()));
        return true;
    }
    const auto& reply = *done->result;
    if (const auto* loaded = std::get_if<spelling::sw::reply::Loaded>(&reply); loaded && p.purpose == Purpose::Load) {
        spell.loaded = sp::Loaded{loaded->source.has_value(), loaded->source.value_or(spelling::sw::Source{}),
                                  loaded->dictionaries, p.folder, false};
        return true;
    }
    if (const auto* checked = std::get_if<spelling::sw::reply::Checked>(&reply);
        checked && p.purpose == Purpose::Check) {
        if (!checked->miss) {
            d.scan = p.reached;
            d.offset = 0;
            return true;
        }
        const auto& m = *checked->miss;
        auto input = book.input_bounded(active_sheet, m.cell.row, m.cell.column);
        // The miss carries byte offsets into the text that was sent, so they are usable only if
        // the cell still holds exactly that text.
        if (!input || *input != m.cell.text) {
            d.message = std::string(sp::CELL_CHANGED_TEXT);
            d.miss.reset();
            return true;
        }
        // The position is set past the word at once, so dropping the miss is enough to continue
        // from there.
        d.scan = m.cell.id;
        d.offset = m.end;
        ++d.misses;
        if (d.serial < UINT64_MAX) ++d.serial;
        d.selected = d.first_visible = 0;
        cursor = anchor = Cell{m.cell.row, m.cell.column};
        reveal();
        d.miss = sp::Miss{m.cell.text, m.suggestions, m.start, m.end, m.cell.row, m.cell.column};
        return true;
    }
    if (const auto* list = std::get_if<spelling::sw::reply::Recoveries>(&reply); list && p.purpose == Purpose::List) {
        if (spell.loaded) spell.loaded->listed = true;
        spell.unfinished = sp::Unfinished{list->items, 0, 0, std::nullopt, p.folder, list->source};
        // The panel opens only if something is unfinished, and while it is open spell_advance
        // waits.
        if (!list->items.empty()) spell_panel = true;
        return true;
    }
    // Reached when the kind of reply does not fit the purpose of the request.
    d.error = std::string(sp::BAD_REPLY_TEXT);
    return true;
}

// An empty result means either that the miss still fits its cell or that there is no miss, so
// callers test for the miss first.
std::optional<std::string> App::validate_miss() const {
    if (!spell_dialog || !spell_dialog->miss) return std::nullopt;
    const auto& d = *spell_dialog;
    if (d.stamp != spell_stamp()) return std::string(sp::RETRY_CHANGED_TEXT);
    auto input = book.input_bounded(active_sheet, d.miss->row, d.miss->column);
    if (!input) return input.error();
    if (*input != d.miss->text) return std::string(sp::CELL_CHANGED_TEXT);
    return std::nullopt;
}

// Replaces the missed bytes alone and keeps the rest of the cell. In "a wrd b" the miss spans 2 to
// 5; with "word" the text becomes "a word b" and the offset 2 + 4 = 6, right behind the new word.
// Having no selected suggestion is not an error: nothing happens.
std::optional<std::string> App::spell_change() {
    if (!spell_dialog || !spell_dialog->miss) return std::nullopt;
    if (spell.write || bulk_job) return std::string(sp::WRITE_PENDING_TEXT);
    if (auto e = validate_miss()) return e;
    auto& d = *spell_dialog;
    const sp::Miss& m = *d.miss;
    if (d.selected >= m.suggestions.size()) return std::nullopt;
    const std::string& s = m.suggestions[d.selected];
    std::string text = m.text.substr(0, m.start) + s + m.text.substr(m.end);
    Edit edit;
    edit.input = std::move(text);
    edit.sheet = active_sheet;
    edit.row = m.row;
    edit.col = m.column;
    pending_step_name = std::string(sp::CHANGE_STEP);
    if (auto e = apply({std::move(edit)})) return e;
    // Taken again after the edit, or spell_frame_check would treat the dialog's own change as a
    // foreign one. The offset must be computed before the reset, because m and s refer into the
    // miss.
    d.stamp = spell_stamp();
    d.offset = static_cast<std::uint32_t>(m.start + s.size());
    d.miss.reset();
    d.error.reset();
    return std::nullopt;
}

void App::spell_ignore() {
    if (!spell_dialog || !spell_dialog->miss || spell.write || bulk_job) return;
    spell_dialog->miss.reset();
    spell_dialog->error.reset();
}

// When the list is full the miss stays, so the user can still choose another action.
void App::spell_ignore_all() {
    if (!spell_dialog || !spell_dialog->miss || spell.write || bulk_job) return;
    auto& d = *spell_dialog;
    if (!spell.ignore(d.miss->word())) {
        d.error = std::string(sp::IGNORED_FULL_TEXT);
        return;
    }
    d.miss.reset();
    d.error.reset();
}

namespace {

// One batch of the change-all job through its own worker, polled until its
// reply; the replaced cells become edits.
book::Result<> replace_batch(spelling::sw::process::Client& client, std::vector<spelling::sw::Cell>& cells,
                             const std::string& from, const std::string& to, std::uint32_t sheet, const Cancel& cancel,
                             Prepared& out, std::size_t& bytes) {
    // An empty batch succeeds at once, which lets the caller flush the remainder without a test.
    if (cells.empty()) return {};
    auto id = client.submit(spelling::sw::request::ReplaceAll{std::move(cells), from, to});
    // A moved-from vector has unspecified contents; clearing it makes it ready for the next batch.
    cells.clear();
    if (!id) return std::unexpected(std::string(sp::failure_text(id.error())));
    for (;;) {
        if (cancel.requested()) {
            client.cancel();
            return std::unexpected(std::string(sp::CANCELLED_TEXT));
        }
        if (auto done = client.poll()) {
            if (!done->result) return std::unexpected(std::string(sp::failure_text(done->result.error())));
            const auto* replaced = std::get_if<spelling::sw::reply::Replaced>(&*done->result);
            if (!replaced) return std::unexpected(std::string(sp::BAD_REPLY_TEXT));
            for (const auto& r : replaced->cells) {
                bytes += r.text.size();
                // The byte count and the edits accumulate over all batches, so the limits hold for
                // the whole job. Crossing one fails the job instead of returning a partial result.
                if (bytes > sp::MAX_REPLACED_BYTES || out.edits.size() >= sp::MAX_REPLACED_EDITS)
                    return std::unexpected(std::string(sp::TOO_MUCH_TEXT));
                Edit e;
                e.input = r.text;
                e.sheet = sheet;
                e.row = r.cell.row;
                e.col = r.cell.column;
                out.edits.push_back(std::move(e));
            }
            return {};
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

}  // namespace

// Covers the dialog's whole range, including cells already passed by the scan. The job receives
// copies of everything it needs, so it does not depend on the dialog or the miss staying alive.
std::optional<std::string> App::spell_change_all() {
    if (!spell_dialog || !spell_dialog->miss) return std::nullopt;
    if (spell.write || bulk_job) return std::string(sp::WRITE_PENDING_TEXT);
    if (auto e = validate_miss()) return e;
    auto& d = *spell_dialog;
    const sp::Miss& m = *d.miss;
    if (d.selected >= m.suggestions.size()) return std::nullopt;
    auto spec = spell.worker_command();
    if (!spec) return std::string(sp::UNAVAILABLE_TEXT);
    const std::string from(m.word()), to = m.suggestions[d.selected];
    const grid::Range range{d.first_row, d.first_col, d.last_row, d.last_col};
    const std::uint32_t sheet = active_sheet;
    const Cell at = cursor, from_cell = anchor;
    pending_step_name = std::string(sp::CHANGE_ALL_STEP);
    auto started = start_bulk_edits(
        std::string(sp::CHANGE_ALL_STEP),
        [spec = *spec, from, to, range, sheet, at, from_cell](const book::Book& copy,
                                                              const Cancel& cancel) -> book::Result<Prepared> {
            // A separate client keeps the job's polling from taking replies meant for
            // spell.pending.
            auto client = spelling::sw::process::Client::make(spec);
            if (!client) return std::unexpected(std::string(sp::UNAVAILABLE_TEXT));
            Prepared out;
            out.sheet = sheet;
            out.anchor = {from_cell.row, from_cell.col};
            out.cursor = {at.row, at.col};
            std::vector<spelling::sw::Cell> cells;
            std::size_t batch = 0, bytes = 0;
            for (std::uint32_t row = range.first_row; row <= range.last_row; ++row) {
                for (std::uint32_t col = range.first_col; col <= range.last_col; ++col) {
                    if (cancel.requested()) return std::unexpected(std::string(sp::CANCELLED_TEXT));
                    if (!std::holds_alternative<book::TextValue>(copy.value(sheet, row, col))) continue;
                    auto input = copy.input_bounded(sheet, row, col);
                    // Unlike the scan, which stops with an error, the job passes over a cell whose
                    // input cannot be read.
                    if (!input || input->empty() || input->front() == '=') continue;
                    // The batch is sent before the cell that would overflow it is added, and that
                    // cell then starts the next one.
                    if (cells.size() >= sp::BATCH_CELLS || batch + input->size() > spelling::sw::MAX_CELL_TEXT) {
                        if (auto r = replace_batch(*client, cells, from, to, sheet, cancel, out, bytes); !r)
                            return std::unexpected(r.error());
                        batch = 0;
                    }
                    batch += input->size();
                    // Ids are distinct as long as col stays below 16384: row 2, column 3 gives
                    // 32771. The edits use the row and column, not the id.
                    cells.push_back({std::move(*input), std::uint64_t{row} * 16384 + col, 0, row, col});
                }
            }
            if (auto r = replace_batch(*client, cells, from, to, sheet, cancel, out, bytes); !r)
                return std::unexpected(r.error());
            return out;
        },
        false, BulkJob::Kind::SpellingReplace);
    // A value here is the error text; the marker and job number below are set only after a
    // successful start. The miss is left in place, which keeps spell_advance from scanning
    // meanwhile.
    if (started) return started;
    if (bulk_job) bulk_job->spell_request = d.generation;
    d.change_all_marker = static_cast<std::uint32_t>(m.start + to.size());
    d.error.reset();
    return std::nullopt;
}

}  // namespace tavrinel_vizaza::app
