/*
 * Checks how catalogue entries and built-in templates become cards, and what the gallery does with
 * those cards. A Snapshot and a Filter go in, an ordered card list comes out, and Gallery keeps a
 * selection, a zoom mode and a notice over that list. Identities and favourite keys are compared
 * with hashes computed separately by Python. Requests are decoded again with the broker's own
 * decoder. Filtered lists are sorted, while all_cards keeps a fixed order that several tests index
 * into.
 */
#include "tavrinel-hub/model/template_gallery.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "python.h"
#include "tavrinel-broker/template_request.h"
#include "tavrinel-hub/model/settings.h"
#include "tavrinel-platform/keys.h"
#include "tavrinel-unicode/casing.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace tavrinel_hub::template_gallery;
using tavrinel_hub::template_catalog::Entry;
using tavrinel_hub::template_catalog::Format;
using tavrinel_hub::template_catalog::Snapshot;
namespace key = tavrinel_platform::key;
namespace fs = std::filesystem;

// Builds a catalogue file under the user root for kind 1 and under /org otherwise. The tests rely
// on the order of texts: 0 is the title, 1 the category, 2 the language, 3 the author. All entries
// share one digest, so a test that needs changed content must alter it.
Entry entry(const fs::path& path, Format f, std::string title, std::uint8_t kind = 1) {
    Entry e;
    e.root = {kind == 1 ? "/u/templates" : "/org", kind};
    e.path = e.root.path / path;
    e.format = static_cast<std::uint8_t>(f);
    e.texts = {std::move(title), "Файлы", "ru-RU", "Иван Петров", "Образец", "2026-12-01"};
    e.digest.fill(0x11);
    return e;
}

std::vector<std::string> titles(const std::vector<Card>& cards) {
    std::vector<std::string> out;
    for (const auto& c : cards) out.push_back(c.title);
    return out;
}

// Fixes the last two arguments of cards, so callers vary just the catalogue and the filter.
std::vector<Card> shown(const Snapshot& s, const Filter& f) {
    return cards(s, f, false, {});
}

TEST(TemplateGallery, TheEmptyCatalogueShowsSixtyTwoCardsByTitle) {
    const auto list = shown({}, {});
    // The 30 text and 30 sheet templates make 60; the other two cards are blank documents.
    ASSERT_EQ(list.size(), 62u);
    std::vector<std::string> lowered;
    for (const auto& c : list) lowered.push_back(tavrinel_unicode::casing::to_lower_utf8(c.title));
    // Titles are lowered first because the order ignores case. std::string compares bytes as
    // unsigned values, which for UTF-8 is code point order.
    EXPECT_TRUE(std::is_sorted(lowered.begin(), lowered.end()));
    const auto blank = std::find_if(list.begin(), list.end(), [](const Card& c) { return c.id == "blank:write"; });
    // Must be an ASSERT: the next line dereferences the iterator.
    ASSERT_NE(blank, list.end());
    EXPECT_EQ(blank->title, "Пустой документ");
    EXPECT_EQ(blank->language, "");
    EXPECT_FALSE(blank->builtin.has_value());
    const auto letter =
        std::find_if(list.begin(), list.end(), [](const Card& c) { return c.id == "builtin:write:business-letter"; });
    ASSERT_NE(letter, list.end());
    EXPECT_EQ(letter->builtin, "business-letter");
    EXPECT_EQ(letter->language, "ru-RU");
    EXPECT_EQ(write_templates().size(), 30u);
    EXPECT_EQ(sheet_templates().size(), 30u);
}

TEST(TemplateGallery, Filters) {
    Snapshot s;
    // The queried word stands in the file name and not in the title, so a match proves that names
    // are searched.
    s.entries.push_back(entry("Смета-квартал.dotx", Format::Dotx, "Отчёт для совета"));
    s.entries.push_back(entry("plan.ods", Format::Ods, "План", 2));
    // The language differs from the filter in letter case alone. It still matches, giving 60
    // built-in cards plus 3 files, 63; the two blank cards have no language and drop out.
    s.entries.back().texts[2] = "RU-RU";
    s.entries.push_back(entry("deck.potx", Format::Potx, "Доклад", 2));
    // Differs from the built-in category in its first letter's case. Categories compare exactly,
    // so the lower-case filter finds this entry and none of the built-in letters.
    s.entries.back().texts[1] = "переписка";
    struct Case {
        const char* name;
        Filter filter;
        std::vector<std::string> want;  // titles, in order; empty: see `count`
        std::size_t count = 0;
    };
    auto with_query = [](std::string q) {
        Filter f;
        f.query = std::move(q);
        return f;
    };
    Filter duver_letters;
    duver_letters.category = "Переписка";
    duver_letters.app = APP_WRITE;
    Filter sheets_letters = duver_letters;
    sheets_letters.app = APP_SHEETS;
    Filter lower_category;
    lower_category.category = "переписка";
    Filter ru;
    ru.language = "ru-ru";
    Filter org;
    org.source = Source::Org;
    Filter slides;
    slides.app = APP_SLIDES;
    // A query of blanks filters nothing and leaves 62 + 3 = 65 cards. Other queries ignore case
    // and look into title, file name, author and description. Fields set together must all match,
    // so a letters category with the sheets application gives none.
    const Case cases[] = {
        {"spaces only", with_query("   \t"), {}, 65},
        {"capitals", with_query("ПИСЬМО"), {"Гарантийное письмо", "Деловое письмо", "Сопроводительное письмо"}},
        {"a file's name only", with_query("квартал"), {"Отчёт для совета"}},
        {"a file's author", with_query("петров"), {"Доклад", "Отчёт для совета", "План"}},
        {"a description", with_query("ндфл"), {"Расчёт зарплаты"}},
        {"category and application",
         duver_letters,
         {"Гарантийное письмо", "Деловое письмо", "Коммерческое предложение", "Пресс-релиз",
          "Сопроводительное письмо"}},
        {"a category no spreadsheet has", sheets_letters, {}, 0},
        {"categories apart by case", lower_category, {"Доклад"}},
        {"languages without ASCII case", ru, {}, 63},
        {"the organisation's files", org, {"Доклад", "План"}},
        {"presentations", slides, {"Доклад"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto list = shown(s, c.filter);
        // An empty title list means that the count decides; a case expecting no cards therefore
        // has to go through the count of 0.
        if (!c.want.empty())
            EXPECT_EQ(titles(list), c.want);
        else
            EXPECT_EQ(list.size(), c.count);
    }
}

TEST(TemplateGallery, OrderIsTotal) {
    Snapshot s;
    // Both entries get the same title, so the title cannot settle their order and the identity has
    // to.
    s.entries.push_back(entry("b.dotx", Format::Dotx, "Одно имя"));
    s.entries.push_back(entry("a.dotx", Format::Dotx, "Одно имя"));
    s.entries[0].modified = 10;
    s.entries[1].modified = 20;
    Filter f;
    f.query = "одно имя";
    const auto once = shown(s, f);
    std::reverse(s.entries.begin(), s.entries.end());
    const auto again = shown(s, f);
    ASSERT_EQ(once.size(), 2u);
    EXPECT_EQ(once[0].id, again[0].id) << "equal titles order by identity, whatever the snapshot's order";
    EXPECT_LT(once[0].id, once[1].id);
    // Without the query the built-in cards return, which the last check needs.
    f.query.clear();
    f.newest_first = true;
    const auto newest = shown(s, f);
    // The file modified at 20 comes before the one at 10.
    EXPECT_EQ(newest[0].entry->path, fs::path("/u/templates/a.dotx"));
    EXPECT_EQ(newest[1].entry->path, fs::path("/u/templates/b.dotx"));
    EXPECT_EQ(newest[2].title, shown({}, {})[0].title) << "the built-in cards follow in title order";
}

TEST(TemplateGallery, IdentityHangsOnSourceAndPath) {
    Entry user = entry("t.dotx", Format::Dotx, "T");
    Entry changed = user;
    // Digest and title change while root and path stay, so the identity must hold through an edit
    // of the file.
    changed.digest.fill(0x22);
    changed.texts[0] = "Other";
    Entry org = user;
    // Changes the kind alone and leaves the path as it was, so a different identity can come just
    // from the source byte.
    org.root.kind = 2;
    EXPECT_EQ(file_id(user), file_id(changed));
    EXPECT_NE(file_id(user), file_id(org));
    // One byte of source, then the path as UTF-16LE, hashed by python3.
    const auto digits = hub_test::python_bytes(
        "import hashlib\nsys.stdout.write(hashlib.sha256(b'\\x01' + '/u/templates/t.dotx'.encode('utf-16-le'))"
        ".hexdigest())");
    EXPECT_EQ(file_id(user), "file:" + std::string(digits.begin(), digits.end()));
}

TEST(TemplateGallery, TheBlankDocumentsFavouriteKey) {
    // The script uses sys without importing it, so python_bytes has to supply that import.
    const auto digits =
        hub_test::python_bytes("import hashlib\nsys.stdout.write(hashlib.sha256(b'blank:write').hexdigest())");
    const std::string want(digits.begin(), digits.end());
    // The key is the SHA-256 of the card's id in hex. That makes 64 digits, the length the
    // settings require of a favourite.
    EXPECT_EQ(favorite_key("blank:write"), want);
    auto s = tavrinel_hub::settings::Settings::memory();
    s.set_template_favorite(favorite_key("blank:write"), true);
    EXPECT_EQ(s.values().at("template.favorite." + want), "1");
    Gallery g;
    g.favorites_only = true;
    EXPECT_EQ(titles(g.cards({}, s)), std::vector<std::string>{"Пустой документ"});
    s.set_template_favorite(favorite_key("blank:write"), false);
    // The favourites are looked up in the settings on each call, so unmarking empties the list
    // without touching the gallery.
    EXPECT_TRUE(g.cards({}, s).empty());
}

TEST(TemplateGallery, WhatACardHandsOn) {
    struct Case {
        const char* name;
        Entry e;
        bool creatable;
    };
    // Spreadsheets are judged by the file's extension, whatever its case. std::filesystem finds no
    // extension in "xlsx" or ".xlsx", so both are refused even though their format says Xlsx. Ods
    // files and presentations are refused too.
    const Case cases[] = {
        {"a word template", entry("a.dotx", Format::Dotx, "A"), true},
        {"a native template", entry("a.kzt", Format::Kzt, "A"), true},
        {"xlsm in capitals", entry("a.XLSM", Format::Xlsx, "A"), true},
        {"xltx", entry("a.xltx", Format::Xltx, "A"), true},
        {"ods", entry("a.ods", Format::Ods, "A"), false},
        {"a spreadsheet without extension", entry("xlsx", Format::Xlsx, "A"), false},
        {"a leading dot only", entry(".xlsx", Format::Xlsx, "A"), false},
        {"an extension of stray bytes", entry("a.\xff", Format::Xlsx, "A"), false},
        {"a presentation", entry("a.pptx", Format::Pptx, "A"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Snapshot s{{c.e}, {}};
        // The single catalogue file comes after the built-in cards in all_cards, so back() is its
        // card.
        const Card card = all_cards(s).back();
        EXPECT_EQ(card.can_create(), c.creatable);
        const auto got = card.request();
        if (c.creatable) {
            // Two layers: the outer one tells success from an error, the inner one whether there
            // is anything to hand on.
            ASSERT_TRUE(got && *got);
            const auto decoded = tavrinel_broker::template_request::decode(**got);
            ASSERT_TRUE(std::holds_alternative<tavrinel_broker::template_request::Request>(decoded));
            const auto& r = std::get<tavrinel_broker::template_request::Request>(decoded);
            EXPECT_EQ(r.path, c.e.path.native());
            EXPECT_EQ(r.digest, c.e.digest);
        } else {
            ASSERT_FALSE(got);
            EXPECT_EQ(got.error(), TEXT_NOT_CREATABLE);
        }
    }
    // The format alone would allow creation. The path is not UTF-8, so encoding the request fails
    // with the broker's error and not with TEXT_NOT_CREATABLE.
    Snapshot bad{{entry("\xff.dotx", Format::Dotx, "A")}, {}};
    EXPECT_EQ(all_cards(bad).back().request().error(), tavrinel_broker::template_request::NOT_UTF8_TEXT);
    const auto list = all_cards({});
    // These positions hold in the unsorted all_cards list: 0 is a blank card and 2 the business
    // letter.
    const auto blank = list[0].request(), letter = list[2].request();
    ASSERT_TRUE(blank && letter);
    EXPECT_EQ(*blank, std::nullopt) << "a blank card hands on nothing";
    // A built-in card passes its bare key, where a file's card passes an encoded request.
    EXPECT_EQ(*letter, std::optional<std::string>("business-letter"));
}

TEST(TemplateGallery, TheSelectionFollowsTheContent) {
    Snapshot s{{entry("a.dotx", Format::Dotx, "A")}, {}};
    Gallery g;
    g.selected = all_cards(s).back();
    g.zoom.mode = ZoomMode::Fit;
    g.reconcile(shown(s, {}));
    EXPECT_TRUE(g.selected.has_value()) << "the same content after a rescan";
    EXPECT_FALSE(g.notice.has_value());
    // The path is unchanged, so the identity still matches. The digest is what tells reconcile
    // that the selected content is another one.
    s.entries[0].digest.fill(0x99);
    g.reconcile(shown(s, {}));
    EXPECT_FALSE(g.selected.has_value());
    EXPECT_EQ(g.notice, TEXT_SELECTION_CHANGED);
    // Dropping the selection also closes the zoom that was open on it.
    EXPECT_EQ(g.zoom.mode, ZoomMode::Closed);
    // A filter that hides the built-in selection drops it too.
    g.notice.reset();
    // The business letter belongs to the text editor, so a sheets filter leaves it out of the list
    // given to reconcile.
    g.selected = all_cards({})[2];
    Filter hide;
    hide.app = APP_SHEETS;
    g.reconcile(shown({}, hide));
    EXPECT_FALSE(g.selected.has_value());
    EXPECT_TRUE(g.notice.has_value());
}

TEST(TemplateGallery, Keys) {
    const auto list = shown({}, {});
    struct Case {
        const char* name;
        std::optional<std::size_t> from;
        std::vector<std::uint32_t> codes;
        std::optional<std::size_t> selected;
        bool chosen;
    };
    const std::size_t last = list.size() - 1;
    // The list is walked in one dimension: Up and Left go back one, Down and Right forward one,
    // stopping at both ends. With nothing selected, either arrow takes the first card. Enter ends
    // the run, so in Enter, Down from 4 the selection stays at 4.
    const Case cases[] = {
        {"Down with nothing selected", std::nullopt, {key::Down}, 0, false},
        {"Up with nothing selected", std::nullopt, {key::Up}, 0, false},
        {"Up on the first", 0, {key::Up}, 0, false},
        {"Left moves back", 3, {key::Left}, 2, false},
        {"Down on the last", last, {key::Down}, last, false},
        {"Right twice", 0, {key::Right, key::Right}, 2, false},
        {"a text key is skipped", 0, {U'j', key::Down}, 1, false},
        {"Enter with a selection", 4, {key::Enter, key::Down}, 4, true},
        {"Enter with nothing selected drops the rest", std::nullopt, {key::Enter, key::Down}, std::nullopt, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Gallery g;
        if (c.from) g.selected = list[*c.from];
        const auto chosen = g.keys(list, c.codes);
        EXPECT_EQ(chosen.has_value(), c.chosen);
        if (c.chosen) EXPECT_EQ(chosen->id, list[*c.from].id);
        ASSERT_EQ(g.selected.has_value(), c.selected.has_value());
        if (c.selected) EXPECT_EQ(g.selected->id, list[*c.selected].id);
    }
    // With no cards, Down must leave the selection empty instead of taking index 0.
    Gallery empty;
    const std::uint32_t down[] = {key::Down};
    empty.keys({}, down);
    EXPECT_FALSE(empty.selected.has_value());
}

}  // namespace TAVRINEL_FILE_LOCAL
