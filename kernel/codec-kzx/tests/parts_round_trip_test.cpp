// Generated documents written and read back: equal, apart from the losses
// the stored form admits, which are listed next to the test.
#include "codec-kzx/parts/xml_parts.h"
#include "parts_fixture.h"
#include "parts_random_document.h"

#include <gtest/gtest.h>

#include <functional>

namespace TAVRINEL_FILE_LOCAL {

using namespace codec_kzx;
using namespace tavrinel_text_model;
using namespace tavrinel_text_model::styles;

// Walks every formatting record of a document.
struct Visitor {
    // The callbacks start as empty functions, so a user sets only those it needs and the walk can
    // call each one untested. An unset std::function would throw when called.
    std::function<void(CharProps&)> chars = [](CharProps&) {};
    std::function<void(ParaProps&)> paras = [](ParaProps&) {};
    std::function<void(TableRow&)> rows = [](TableRow&) {};
    std::function<void(numbering::Level&)> levels = [](numbering::Level&) {};
    std::function<void(Anchor&)> anchors = [](Anchor&) {};

    // Recurses through table cells here and through shape text in item, so formatting is reached
    // at whatever depth it sits. A block that is not a paragraph is taken to be a table.
    void blocks(std::vector<Block>& list) {
        for (Block& b : list) {
            if (Paragraph* p = b.paragraph()) {
                paras(p->props);
                // The paragraph mark has character formatting of its own, apart from that of the
                // inlines.
                chars(p->mark);
                for (Inline& i : p->inlines) item(i);
            } else {
                for (TableRow& r : b.table()->rows) {
                    rows(r);
                    for (TableCell& c : r.cells) blocks(c.blocks);
                }
            }
        }
    }
    void item(Inline& i) {
        std::visit(
            [&]<class T>(T& v) {
                // The requires test depends on T, so inline kinds without a props member skip the
                // call instead of failing to compile. Shapes and foreign objects keep theirs
                // behind a pointer and need the branches below.
                if constexpr (requires { v.props; }) chars(v.props);
                if constexpr (std::is_same_v<T, Inline::Picture>)
                    if (v.anchor) anchors(*v.anchor);
                if constexpr (std::is_same_v<T, Inline::Shape>) {
                    chars(v.shape->props);
                    if (v.shape->anchor) anchors(*v.shape->anchor);
                    blocks(v.shape->blocks);
                }
                if constexpr (std::is_same_v<T, Inline::Foreign>) {
                    chars(v.foreign->props);
                    if (v.foreign->anchor) anchors(*v.foreign->anchor);
                }
            },
            i.value);
    }
    void level(numbering::Level& l) {
        levels(l);
        paras(l.para_props);
        chars(l.char_props);
    }
    // A formatting record this walk misses would keep its full value in the expected document and
    // make the comparison fail whenever a loss applies to it. A new place that stores such records
    // has to be added here.
    void document(Document& d) {
        paras(d.styles.para_defaults);
        chars(d.styles.char_defaults);
        for (auto& [id, s] : d.styles.styles) {
            paras(s.para_props);
            chars(s.char_props);
        }
        for (auto& [n, a] : d.numbering.abstracts)
            for (auto& [k, l] : a.levels) level(l);
        for (auto& [n, num] : d.numbering.nums)
            for (auto& [k, l] : num.level_overrides) level(l);
        for (Section& s : d.sections) {
            blocks(s.blocks);
            // Headers and footers each have up to three stories, and a story that is not set is
            // skipped.
            for (auto* set : {&s.headers, &s.footers})
                for (auto* story : {&set->default_page, &set->first_page, &set->even_page})
                    if (*story) blocks(**story);
        }
        for (auto& [id, b] : d.footnotes) blocks(b);
        for (auto& [id, b] : d.endnotes) blocks(b);
        if (d.footnote_separator) blocks(*d.footnote_separator);
        for (auto& [id, c] : d.comments) blocks(c.blocks);
    }
};

// Start becomes Left and End becomes Right, and other values pass through, so applying it twice
// changes nothing more.
Alignment physical(Alignment a) {
    return a == Alignment::Start ? Alignment::Left : a == Alignment::End ? Alignment::Right : a;
}
// An unset alignment stays unset, so the expected document does not gain a value that was never
// there.
void physical(std::optional<Alignment>& a) {
    if (a) a = physical(*a);
}

// The losses of the stored form, each applied to the expected document.
const struct Loss {
    // Each entry does not change a document itself; it installs callbacks in a visitor, and the
    // walk then applies them. A new loss needs only a new entry.
    std::string_view what;
    std::function<void(Visitor&)> apply;
} LOSSES[] = {
    {"kerning of 3277 half-points or more is dropped",
     [](Visitor& v) {
         // The limit itself is dropped: 3276 is kept and 3277 is reset to unset, not lowered to
         // the limit.
         v.chars = [](CharProps& c) {
             if (c.kern && *c.kern >= 3277) c.kern.reset();
         };
     }},
    {"grid columns before or after a row's cells are capped at 63",
     [](Visitor& v) {
         v.rows = [](TableRow& r) {
             // A count of 70 becomes 63, while 63 and below stay as they are. The explicit type is
             // needed because the literal is an int and std::min wants both arguments alike.
             r.grid_before = std::min<std::uint16_t>(r.grid_before, 63);
             r.grid_after = std::min<std::uint16_t>(r.grid_after, 63);
         };
     }},
    {"Start and End of frames, list levels and floating objects read back as Left and Right",
     [](Visitor& v) {
         v.paras = [](ParaProps& p) {
             // Only the frame's two alignments change. Everything else in the paragraph properties
             // must come back exactly.
             if (p.frame) {
                 physical(p.frame->align_x);
                 physical(p.frame->align_y);
             }
         };
         v.levels = [](numbering::Level& l) { l.align = physical(l.align); };
         v.anchors = [](Anchor& a) {
             physical(a.align_x);
             physical(a.align_y);
         };
     }},
};

Document expected_after_losses(Document d) {
    // Each loss gets a new visitor and its own walk, so callbacks set by one entry are gone before
    // the next. The document was passed by value, so the caller's copy keeps its original values.
    for (const Loss& loss : LOSSES) {
        Visitor v;
        loss.apply(v);
        v.document(d);
    }
    return d;
}

Document written_and_read(const Document& d) {
    auto parts = parts::write_xml_parts(d, {});
    parts::PartBytes bytes;
    for (const auto& p : parts) {
        // Parts are matched by name and not by position, and a part that was not written leaves
        // its field as it was constructed.
        if (p.name == parts::META) bytes.meta = p.bytes;
        if (p.name == parts::SETTINGS) bytes.settings = p.bytes;
        if (p.name == parts::STYLES) bytes.styles = p.bytes;
        if (p.name == parts::CONTENT) bytes.content = p.bytes;
        if (p.name == parts::COMMENTS) bytes.comments = p.bytes;
    }
    Document back;
    auto report = parts::read_xml_parts(bytes, back);
    // ASSERT cannot be used in a function that returns a value, so a failed read is recorded and
    // the possibly incomplete document is still returned.
    EXPECT_TRUE(report) << (report ? "" : report.error());
    return back;
}

TEST(KzxRoundTrip, GeneratedDocumentsReadBackEqual) {
    for (std::uint32_t seed = 1; seed <= 60; ++seed) {
        // The generator depends only on its seed, so the seed printed with a failure is enough to
        // repeat that document.
        Document d = parts_random::Generator(seed).document();
        Document back = written_and_read(d);
        Document expected = expected_after_losses(d);
        // Properties have their own tests (an empty document reads back
        // without a property source, as it was written).
        EXPECT_TRUE(back.properties == expected.properties) << "seed " << seed;
        // Comparing member by member shows which part of the document differs.
        EXPECT_TRUE(back.sections == expected.sections) << "seed " << seed;
        EXPECT_TRUE(back.styles == expected.styles) << "seed " << seed;
        EXPECT_TRUE(back.numbering == expected.numbering) << "seed " << seed;
        EXPECT_TRUE(back.settings == expected.settings) << "seed " << seed;
        EXPECT_TRUE(back.footnotes == expected.footnotes && back.endnotes == expected.endnotes &&
                    back.footnote_separator == expected.footnote_separator)
            << "seed " << seed;
        EXPECT_TRUE(back.comments == expected.comments) << "seed " << seed;
        // The whole comparison catches a difference in a member not listed above.
        EXPECT_TRUE(back == expected) << "seed " << seed;
        // Read back and written again, a document gives the same bytes.
        auto first = parts::write_xml_parts(back, {});
        // Starts from the document already read back, since the first save has taken its losses.
        // From then on another round must change no byte.
        auto second = parts::write_xml_parts(written_and_read(back), {});
        // The sizes must agree before the loop, which indexes both lists with one counter.
        ASSERT_EQ(first.size(), second.size());
        for (std::size_t i = 0; i < first.size(); ++i)
            EXPECT_EQ(first[i].bytes, second[i].bytes) << "seed " << seed << " " << first[i].name;
    }
}

}  // namespace TAVRINEL_FILE_LOCAL
