// The header and footer editor opened on a stored text, and the undoable
// write of a new one.
#include <gtest/gtest.h>

#include "app/app_support.h"
#include "tavrinel-vizaza/app/print/header_footer.h"
#include "tavrinel-vizaza/model/header_footer.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace app_test;
namespace hf = tavrinel_vizaza::header_footer;

// Checks the model side of the editor without a window: a stored text splits into left, centre and
// right fields and joins back through text(), and set_header_text writes a new text as one
// undoable step or returns an error and changes nothing. Two tests swap an entry of the kernel's
// function table for a stub, after the App is built, to make reading or copying the book fail.
TEST(HeaderFooterDialog, OpensTheStoredTextAsThreeFields) {
    struct Case {
        std::uint8_t kind;
        const char* stored;
        std::array<const char*, 3> fields;
        const char* written;  // what the fields make back
    };
    // Known codes become tokens in the fields and go back to codes when joined, while &K00FF00
    // stays as written. A text with no section mark belongs to the centre, so "&K00FF00зелёный"
    // comes back with "&C" in front.
    const Case cases[] = {
        {hf::HEADER,
         "&L&A&RСтраница &P из &N",
         {"&[Лист]", "", "Страница &[Страница] из &[Страниц]"},
         "&L&A&RСтраница &P из &N"},
        {hf::FOOTER, "&K00FF00зелёный", {"", "&K00FF00зелёный", ""}, "&C&K00FF00зелёный"},
        {hf::HEADER, "", {"", "", ""}, ""},
    };
    for (const Case& c : cases) {
        App a = blank_app();
        ASSERT_TRUE(a.book.set_header_footer(0, c.kind, c.stored));
        a.open_hf_dialog(c.kind);
        ASSERT_TRUE(a.hf_dialog);
        const hf::HeaderFooterDialog d = *a.hf_dialog;
        EXPECT_EQ(d.kind, c.kind) << c.stored;
        EXPECT_EQ(d.focus, 1u) << c.stored;
        for (std::size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(d.fields[i].text, c.fields[i]) << c.stored << " field " << i;
            // Carets start at the end of the text, so typing continues it.
            EXPECT_EQ(d.fields[i].caret, d.fields[i].text.size()) << c.stored << " field " << i;
        }
        EXPECT_EQ(d.text(), c.written);
    }
}

// Stands in for the kernel's reader: it reports failure and leaves the output buffer and length
// untouched, so nothing may be read from them.
int no_text(const TavrinelBook*, uint32_t, uint32_t, char*, uint64_t, uint64_t*) noexcept {
    return -3;
}

TEST(HeaderFooterDialog, AnUnreadableTextOpensEmpty) {
    KernelGuard guard;
    App a = blank_app();
    ASSERT_TRUE(a.book.set_header_footer(0, hf::HEADER, "&Cтекст"));
    // The swap comes after the text is stored, so the fields come out empty because the read fails
    // and not because the book has no text.
    book::kernel().header_footer = &no_text;
    a.open_hf_dialog(hf::HEADER);
    ASSERT_TRUE(a.hf_dialog);
    const hf::HeaderFooterDialog d = *a.hf_dialog;
    for (const auto& f : d.fields) EXPECT_EQ(f.text, "");
}

TEST(HeaderText, OneUndoableStep) {
    App a = blank_app();
    ASSERT_TRUE(a.book.set_header_footer(0, hf::FOOTER, "&Cстарый"));
    const std::size_t steps = a.undo.size();
    // An empty result means success; a value would be the error text.
    EXPECT_FALSE(a.set_header_text(hf::FOOTER, "&CСтраница &P из &N"));
    EXPECT_EQ(a.book.header_footer(0, hf::FOOTER), "&CСтраница &P из &N");
    // The direct write to the book above is not in the history, so the count is compared with a
    // baseline taken after it.
    EXPECT_EQ(a.undo.size(), steps + 1);
    ASSERT_TRUE(a.undo_step());
    EXPECT_EQ(a.book.header_footer(0, hf::FOOTER), "&Cстарый");
    ASSERT_TRUE(a.redo_step());
    EXPECT_EQ(a.book.header_footer(0, hf::FOOTER), "&CСтраница &P из &N");
    // "Нет" stores the empty text, which names that preset again.
    EXPECT_FALSE(a.set_header_text(hf::FOOTER, print::HF_PRESETS[0].text));
    EXPECT_EQ(print::HF_PRESETS[*print::hf_preset_index(a.book.header_footer(0, hf::FOOTER))].label, "Нет");
}

TEST(HeaderText, RefusalsChangeNothing) {
    struct Case {
        const char* name;
        std::string text;
        std::string error;
    };
    // 256 is the first length past the limit of 255. The NUL case passes its length 3, since a
    // string built from the bare literal would stop at "a". An empty error means only that some
    // refusal is expected, whatever its wording.
    const Case cases[] = {
        {"256 characters", std::string(256, 'h'), "до 255 знаков, как в Excel / up to 255 chars"},
        {"a NUL", std::string("a\0b", 3), ""},
        {"1 MiB with every code",
         [] {
             std::string t;
             while (t.size() < (1u << 20)) t += "&L&C&R&P&N&D&T&A&&&K00FF00&\"Arial\"&14&Z&";
             return t;
         }(),
         "до 255 знаков, как в Excel / up to 255 chars"},
    };
    for (const Case& c : cases) {
        App a = blank_app();
        ASSERT_TRUE(a.book.set_header_footer(0, hf::HEADER, "&Cбыл"));
        const std::size_t steps = a.undo.size();
        const auto error = a.set_header_text(hf::HEADER, c.text);
        ASSERT_TRUE(error) << c.name;
        if (!c.error.empty()) EXPECT_EQ(*error, c.error) << c.name;
        EXPECT_EQ(a.book.header_footer(0, hf::HEADER), "&Cбыл") << c.name;
        EXPECT_EQ(a.undo.size(), steps) << c.name;
    }
}

TavrinelBookSnapshot* no_snapshot(const TavrinelBook*) noexcept {
    return nullptr;
}

// The undo step needs a copy of the book. When the copy fails the write must not happen either, or
// the change could not be taken back.
TEST(HeaderText, NoSnapshotNoChange) {
    KernelGuard guard;
    App a = blank_app();
    book::kernel().snapshot = &no_snapshot;
    const auto error = a.set_header_text(hf::HEADER, "&Cновый");
    ASSERT_TRUE(error);
    EXPECT_EQ(*error, app::NO_COPY_TEXT);
    EXPECT_EQ(a.book.header_footer(0, hf::HEADER), "");
    EXPECT_TRUE(a.undo.empty());
}

}  // namespace TAVRINEL_FILE_LOCAL
