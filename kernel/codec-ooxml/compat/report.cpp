/*
 * Turns two scans of a DOCX file, one of the source and one of its rewrite, into a list of items
 * with Russian wording. report reads the document and passes it to report_for, which writes the
 * copy, scans both packages, lets compare set the counts side by side and then appends the picture
 * items. An item's outcome drives the grouping, the totals and the text from to_text. Items follow
 * the order of KINDS, with pictures last.
 */
#include "codec-ooxml/compat/report.h"

#include "codec-ooxml/docx_write/package.h"
#include "tavrinel-image/dispatch.h"
#include "tavrinel-image/metafile.h"

#include <algorithm>
#include <array>

namespace codec_ooxml::compat {

namespace {

struct Words {
    std::string_view one, few, many;
};

// Indexed by the numeric value of Unit, so the rows must stay in the enum's order. NoAmount is 9,
// one past the last row, and so has no words.
constexpr std::array<Words, 9> UNIT_WORDS = {{
    {"место", "места", "мест"},
    {"знак", "знака", "знаков"},
    {"ячейка", "ячейки", "ячеек"},
    {"таблица", "таблицы", "таблиц"},
    {"абзац", "абзаца", "абзацев"},
    {"стиль", "стиля", "стилей"},
    {"объект", "объекта", "объектов"},
    {"часть", "части", "частей"},
    {"шт.", "шт.", "шт."},
}};

// Matched against Item::key, which compare copies from Kind::key. A key renamed there must be
// renamed here too, or its loss stops counting as content.
constexpr std::array<std::string_view, 19> CONTENT_KEYS = {
    "ole",
    "vml",
    "vba",
    "text",
    "math",
    "notes",
    "chart",
    "tables",
    "images",
    "shapes",
    "headers",
    "endnotes",
    "comments",
    "smartart",
    "glossary",
    "alt-chunk",
    "protection",
    "shape-groups",
    "write-protection",
};

}  // namespace

std::string_view group_title(Outcome outcome) {
    switch (outcome) {
        case Outcome::Unchanged:
            return "Без изменений";
        case Outcome::Simplified:
            return "Показано упрощённо";
        case Outcome::Lost:
            return "Будет потеряно при сохранении в DOCX";
    }
    return {};
}

std::string_view unit_word(Unit unit, uint64_t n) {
    const auto i = static_cast<std::size_t>(unit);
    if (i >= UNIT_WORDS.size()) return {};
    const Words& w = UNIT_WORDS[i];
    // The last two digits can override the last one: 21 gives one but 11 gives many, 22 gives few
    // but 12 and 112 give many. Zero also falls through to many.
    const uint64_t tens = n % 100, ones = n % 10;
    if (ones == 1 && tens != 11) return w.one;
    if (ones >= 2 && ones <= 4 && (tens < 12 || tens > 14)) return w.few;
    return w.many;
}

std::string Item::amount() const {
    if (unit == Unit::NoAmount) return {};
    std::string out = std::to_string(found);
    out += ' ';
    out += unit_word(unit, found);
    return out;
}

bool Item::is_content_loss() const {
    return outcome == Outcome::Lost && std::ranges::find(CONTENT_KEYS, key) != CONTENT_KEYS.end();
}

uint64_t Report::lost_count() const {
    return static_cast<uint64_t>(std::ranges::count(items, Outcome::Lost, &Item::outcome));
}

uint64_t Report::simplified_count() const {
    return static_cast<uint64_t>(std::ranges::count(items, Outcome::Simplified, &Item::outcome));
}

std::string Report::to_text(std::string_view title) const {
    std::string out;
    out.append("Отчёт о совместимости Quobrix Duver: ").append(title).append("\n");
    if (source_app) out.append("Создан в: ").append(*source_app).append("\n");
    for (const Outcome outcome : {Outcome::Unchanged, Outcome::Simplified, Outcome::Lost}) {
        const auto n = std::ranges::count(items, outcome, &Item::outcome);
        out.append("\n").append(group_title(outcome)).append(": ").append(std::to_string(n)).append("\n");
        for (const Item& item : group(outcome)) {
            out.append("  \u2022 ").append(item.label);
            const std::string amount = item.amount();
            if (!amount.empty()) out.append(" \u2014 ").append(amount);
            if (!item.note.empty()) out.append("; ").append(item.note);
            out.append(" [").append(item.markup).append("]\n");
        }
    }
    return out;
}

// Index k means the same kind in KINDS and in both scans. Kinds absent from the source are
// skipped, so something found only in the copy is never reported.
Report compare(const Scan& source, const Scan& copy) {
    Report report;
    for (std::size_t k = 0; k < KIND_COUNT; ++k) {
        const uint64_t found = source.counts[k];
        if (found == 0) continue;
        const Kind& kind = KINDS[k];
        const uint64_t c = copy.counts[k];
        // kept is capped at found, so a copy holding 7 against 5 reports 5 kept. The unit becomes
        // characters when the source scan measured the kind by run length.
        Item item{.key = kind.key,
                  .label = kind.label,
                  .markup = kind.markup,
                  .note = {},
                  .sample = source.samples[k],
                  .found = found,
                  .kept = std::min(found, c),
                  .outcome = Outcome::Lost,
                  .unit = source.in_runs.test(k) ? Unit::Characters : kind.unit};
        // A shortfall is a loss whatever when_kept says: 3 of 5 is Lost with a note giving both
        // numbers, 0 of 5 is Lost without one. when_kept matters only once nothing is missing.
        if (c < found) {
            if (c > 0) item.note = "сохранится " + std::to_string(item.kept) + " из " + std::to_string(found);
        } else if (kind.when_kept == WhenKept::Omit) {
            continue;
        } else if (kind.when_kept == WhenKept::ListUnchanged) {
            item.outcome = Outcome::Unchanged;
        } else {
            item.outcome = Outcome::Simplified;
            item.note = std::string(kind.note);
        }
        report.items.push_back(std::move(item));
    }
    report.source_app = source.application;
    return report;
}

void add_picture_items(Report& report, const tavrinel_text_model::Document& document) {
    uint64_t copies = 0, frames = 0;
    for (const auto& [name, media] : document.media) {
        // The order of the tests matters: a metafile that info can't read goes to the frames, and
        // only one it can read counts as shown by its bitmap copy. Other readable pictures are not
        // listed.
        if (!tavrinel_image::info(media.data))
            ++frames;
        else if (tavrinel_image::metafile::is_metafile(media.data))
            ++copies;
    }
    // Item stores key and label as views, so what is passed here must outlive the report, as the
    // constants and literals below do.
    auto item = [](std::string_view key, std::string_view label, std::string_view note, uint64_t n) {
        return Item{.key = key,
                    .label = label,
                    .markup = "a:blip",
                    .note = std::string(note),
                    .sample = std::nullopt,
                    .found = n,
                    .kept = n,
                    .outcome = Outcome::Simplified,
                    .unit = Unit::Objects};
    };
    if (copies > 0)
        report.items.push_back(item(PICTURE_COPY_KEY, "Векторные рисунки WMF и EMF",
                                    "показаны своей растровой копией, в файле сохранятся", copies));
    if (frames > 0)
        report.items.push_back(item(PICTURE_FRAME_KEY,
                                    "Рисунки в форматах, которые не показываются (WMF, EMF, PICT и др.)",
                                    "показаны рамкой с именем, в файле сохранятся", frames));
}

Report report_for(std::span<const uint8_t> source, const tavrinel_text_model::Document& document) {
    // The writer's message is not part of the report: an unwritable copy
    // simply keeps nothing.
    const auto copy = docx_write::write_docx_checked(document);
    const Scan copy_scan = copy ? scan(*copy) : Scan{};
    Report report = compare(scan(source), copy_scan);
    add_picture_items(report, document);
    return report;
}

// A reading error goes back to the caller, whereas a failed write inside report_for still gives a
// report.
docx::Result<Report> report(std::span<const uint8_t> source) {
    auto document = docx::read_docx(source);
    if (!document) return std::unexpected(document.error());
    return report_for(source, *document);
}

}  // namespace codec_ooxml::compat
