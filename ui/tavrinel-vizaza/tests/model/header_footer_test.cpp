// The header and footer language: its preview, the editor's three fields
// and the text they make back.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

#include "tavrinel-vizaza/model/header_footer.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace tavrinel_vizaza::print;

// Fixed page count, sheet name, date and time, so the expected previews do not depend on the
// clock. The page number is not among them: the preview shows page 1.
const HfValues VALUES{3, "Отчёт", "31.12.2026", "02:30"};

TEST(HeaderFooterPreview, CodesAndSections) {
    // Text before any section code belongs to the centre, and a section named twice goes on where
    // it stopped, so "&L1&L2" gives "12". Codes are case-sensitive. An unknown code loses its
    // ampersand and letter but what follows stays: "&K00FF00" leaves "00FF00". A lone ampersand at
    // the end vanishes.
    struct Case {
        const char* text;
        HfSections parts;
    };
    const Case cases[] = {
        {"&Lлево&Cцентр&Rправо", {"лево", "центр", "право"}},
        {"без кода", {"", "без кода", ""}},
        {"перед&Rпосле", {"", "перед", "после"}},
        {"&CА && Б&&", {"", "А & Б&", ""}},
        {"&CСтраница &P из &N", {"", "Страница 1 из 3", ""}},
        {"&K00FF00зелёный", {"", "00FF00зелёный", ""}},
        {"&L&A&RСтраница &P из &N", {"Отчёт", "", "Страница 1 из 3"}},
        {"&R&D &T", {"", "", "31.12.2026 02:30"}},
        {"&p&a", {"", "", ""}},
        {"конец&", {"", "конец", ""}},
        {"&Жx", {"", "x", ""}},
        {"&L1&L2&C3", {"12", "3", ""}},
        {"", {"", "", ""}},
    };
    for (const Case& c : cases) EXPECT_EQ(hf_parts(c.text, VALUES), c.parts) << c.text;
}

TEST(HeaderFooterPreview, ALongTextIsReadOnlyToTheCap) {
    std::string text;
    while (text.size() < (1u << 20)) text += "&A&P&N&D&T&&&L&C&Rж";
    const HfSections parts = hf_parts(text, VALUES);
    // The sheet name and the date each take 10 bytes and come from two-byte codes, so the output
    // can outgrow what was read. That is why the bound below is multiplied by the name's size.
    const std::size_t shown = parts.left.size() + parts.centre.size() + parts.right.size();
    EXPECT_GT(shown, 0u);
    // Each code gives at most the sheet name's bytes.
    EXPECT_LT(shown, MAX_HF_READ_BYTES * VALUES.sheet.size());
    // Cut on a character boundary: nothing half of "ж" is left.
    const std::string all = parts.left + parts.centre + parts.right;
    EXPECT_NE(static_cast<unsigned char>(all.back()) & 0xC0, 0x80u)
        << "ends inside a character? " << (static_cast<unsigned char>(all.back()));
}

// TZ for the test's length, given back after.
class Zone {
  public:
    // The old value is copied into a string before TZ changes, since the pointer from getenv may
    // not survive setenv. tzset makes the C library take up the new zone.
    explicit Zone(const char* tz) {
        if (const char* old = std::getenv("TZ")) old_ = old;
        ::setenv("TZ", tz, 1);
        ::tzset();
    }
    // The environment belongs to the whole process, so later tests would inherit the zone. A
    // variable that was not set is removed again, because an empty TZ is not the same as none.
    ~Zone() {
        if (old_)
            ::setenv("TZ", old_->c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }

  private:
    std::optional<std::string> old_;
};

// Works out Moscow time without the zone under test: three hours are added and the result is read
// as UTC. 21:30 UTC becomes 00:30 on the next day.
std::string moscow_text(std::time_t now, const char* format) {
    const std::time_t shifted = now + 3 * 3600;  // Moscow keeps UTC+3 all year
    std::tm tm{};
    ::gmtime_r(&shifted, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, format, &tm);
    return buf;
}

TEST(HeaderFooterPreview, DateAndTimeAreLocal) {
    Zone zone("Europe/Moscow");
    // The minute or the day may turn while the preview is made, so the clock is read on both sides
    // and either reading is accepted.
    const std::time_t before = std::time(nullptr);
    const HfSections parts = hf_parts("&L&D&R&T", 1, "Лист1");
    const std::time_t after = std::time(nullptr);
    EXPECT_TRUE(parts.left == moscow_text(before, "%d.%m.%Y") || parts.left == moscow_text(after, "%d.%m.%Y"))
        << parts.left;
    EXPECT_TRUE(parts.right == moscow_text(before, "%H:%M") || parts.right == moscow_text(after, "%H:%M"))
        << parts.right;
}

TEST(HeaderFooterEditor, StoredTextToFields) {
    // The five value codes become bracketed tokens in the editor. Everything else stays as stored,
    // including "&&" and a lone final ampersand, so joining can still tell a literal ampersand
    // from a code.
    struct Case {
        const char* text;
        HfSections fields;
    };
    const Case cases[] = {
        {"&L&A&RСтраница &P из &N", {"&[Лист]", "", "Страница &[Страница] из &[Страниц]"}},
        {"&C&D &T", {"", "&[Дата] &[Время]", ""}},
        {"&K00FF00зелёный", {"", "&K00FF00зелёный", ""}},
        {"А && Б", {"", "А && Б", ""}},
        {"конец&", {"", "конец&", ""}},
        {"&Lлево&Cцентр&Rправо", {"лево", "центр", "право"}},
        {"", {"", "", ""}},
    };
    for (const Case& c : cases) EXPECT_EQ(hf_fields(c.text), c.fields) << c.text;
}

TEST(HeaderFooterEditor, FieldsBackToStoredText) {
    // Only sections with text get a section code. A final ampersand must be doubled: "лево&"
    // followed by "&Cцентр" would otherwise read as a literal ampersand and the plain text
    // "Cцентр". In "&&[Лист]" the first two characters are a literal ampersand, so no token is
    // seen there.
    struct Case {
        const char* name;
        HfSections fields;
        const char* text;
    };
    const Case cases[] = {
        {"tokens as codes", {"&[Лист]", "", "Страница &[Страница] из &[Страниц]"}, "&L&A&RСтраница &P из &N"},
        {"all empty", {"", "", ""}, ""},
        {"a literal ampersand before a token's text", {"", "&&[Лист]", ""}, "&C&&[Лист]"},
        {"unknown pairs kept", {"", "&K00FF00x", ""}, "&C&K00FF00x"},
        {"a final ampersand before another section doubled", {"лево&", "центр", ""}, "&Lлево&&&Cцентр"},
        {"a final ampersand at the very end doubled", {"", "", "право&"}, "&Rправо&&"},
        {"an ampersand between spaced words doubled", {"", "Иванов & сын", ""}, "&CИванов && сын"},
        {"a typed page code kept", {"", "стр. &P", ""}, "&Cстр. &P"},
        {"before a lower-case letter doubled", {"", "&p", ""}, "&C&&p"},
        {"a font size code kept", {"", "&14крупно", ""}, "&C&14крупно"},
        {"a font name code kept", {"&\"Arial,Bold\"x", "", ""}, "&L&\"Arial,Bold\"x"},
        {"a literal ampersand kept as it is", {"", "А && Б", ""}, "&CА && Б"},
    };
    for (const Case& c : cases) EXPECT_EQ(hf_join(c.fields), c.text) << c.name;
}

TEST(HeaderFooterEditor, EveryPresetComesBackUnchanged) {
    // Joining writes a section code before each filled field, so a preset without one, such as
    // plain centre text, would come back with "&C" added and fail here.
    for (const HfPreset& p : HF_PRESETS) EXPECT_EQ(hf_join(hf_fields(p.text)), p.text) << p.label;
}

TEST(HeaderFooterPresets, AStoredTextNamesItsPreset) {
    struct Case {
        const char* text;
        std::optional<std::size_t> index;
    };
    // A text that stops at "&P " matches no preset, although preset 2 begins with it.
    for (const Case c : {Case{"", 0}, Case{"&CСтраница &P из &N", 2}, Case{"&R&D", 4},
                         Case{"&L&A&RСтраница &P из &N", 5}, Case{"&CСтраница &P ", std::nullopt}})
        EXPECT_EQ(hf_preset_index(c.text), c.index) << c.text;
    EXPECT_EQ(HF_PRESETS[*hf_preset_index("")].label, "Нет");
}

}  // namespace TAVRINEL_FILE_LOCAL
