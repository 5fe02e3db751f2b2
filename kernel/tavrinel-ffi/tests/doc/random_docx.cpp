/*
 * Builds Word packages in memory from a seed, with valid markup around contents that are often
 * awkward: missing or repeated notes and comments, circular styles, margins wider than the page.
 * make draws XML fragments into a Parts value, and package wraps them in their root elements, adds
 * the relationships and content types, and zips the result. All choices come from one Random
 * passed by reference, so adding or removing a draw shifts the choices made after it for the same
 * seed. The helpers rely on shared ranges of ids and style names; a range changed in one place has
 * to be changed where it is referred to as well.
 */
#include "doc/random_docx.h"

#include <array>
#include <span>
#include <string_view>

#include "tavrinel-archive/zip.h"

namespace random_docx {

namespace {

constexpr std::string_view W = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
constexpr std::string_view R = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
// Ends in a slash because the short type name, such as "styles", is appended directly.
constexpr std::string_view REL = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";

// The splitmix64 generator: a counter stepped by a fixed odd constant, with each value scrambled
// on the way out. The arithmetic is unsigned, so overflow simply wraps.
class Random {
  public:
    explicit Random(std::uint64_t seed) : state_(seed * 0x9E3779B97F4A7C15ull + 1) {}
    std::uint64_t next() {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // In [low, high].
    std::int64_t in(std::int64_t low, std::int64_t high) {
        // Needs low <= high; with high = low - 1 the divisor would be 0. For in(1, 6) the
        // remainder of the division by 6 is 0 to 5, and adding low gives 1 to 6.
        return low + static_cast<std::int64_t>(next() % static_cast<std::uint64_t>(high - low + 1));
    }
    // chance(20) holds for 20 of the 100 possible values, chance(0) never. It uses up one draw
    // whatever the answer.
    bool chance(int percent) { return in(1, 100) <= percent; }

  private:
    std::uint64_t state_;
};

// Mixes several scripts, right-to-left text, an emoji outside the basic plane and the characters
// XML reserves. The last word would break the markup if it were not escaped.
constexpr std::array<std::string_view, 12> WORDS = {"alpha", "Привет", "мир", "beta",      "γράμμα",      "שלום",
                                                    "数字",  "tab",    "x",   "long-word", "émoji 🙂", "&<>\""};

// Works byte by byte, which suits UTF-8: the bytes of a multi-byte character are all 0x80 or above
// and so never equal one of the four cases. One pass over the input also means the & of a new
// entity is not escaped again.
std::string escaped(std::string_view text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

// Gives at least one word, so the text is never empty, and it comes back escaped: callers put it
// straight into the markup and must not escape it again.
std::string words(Random& random) {
    std::string out;
    for (std::int64_t i = random.in(1, 6); i > 0; --i) {
        if (!out.empty()) out += ' ';
        out += WORDS[static_cast<std::size_t>(random.in(0, WORDS.size() - 1))];
    }
    return escaped(out);
}

// The count of character styles is passed in because the names run from C0 to C(count - 1). With
// no styles the first test stops before chance, which also saves a draw.
std::string run_props(Random& random, int styles) {
    std::string out;
    if (styles > 0 && random.chance(20))
        out += "<w:rStyle w:val=\"C" + std::to_string(random.in(0, styles - 1)) + "\"/>";
    if (random.chance(30)) out += "<w:b/>";
    if (random.chance(20)) out += "<w:i/>";
    // Word counts this size in half-points, so 2 to 200 means 1 to 100 points.
    if (random.chance(20)) out += "<w:sz w:val=\"" + std::to_string(random.in(2, 200)) + "\"/>";
    if (random.chance(10)) out += "<w:color w:val=\"FF0000\"/>";
    // An empty result leaves out the w:rPr element altogether.
    return out.empty() ? out : "<w:rPr>" + out + "</w:rPr>";
}

// Note and comment ids come from a small range, so references repeat.
struct Story {
    // These counts must match the styles that make adds to Parts, S0 onwards for paragraphs and C0
    // onwards for characters.
    int paragraph_styles = 0;
    int char_styles = 0;
    // When false, inline_content writes only plain text runs, with no note or comment references,
    // tabs or breaks.
    bool notes = true;
};

std::string inline_content(Random& random, const Story& story) {
    std::string out;
    // Zero pieces is possible, which gives a paragraph without any runs.
    for (std::int64_t i = random.in(0, 5); i > 0; --i) {
        // Kinds 0 to 4 are plain text, so about half the pieces, and each other kind is one in
        // ten. The kind is drawn even when notes are off and it makes no difference.
        const std::int64_t kind = random.in(0, 9);
        if (kind <= 4 || !story.notes) {
            // The text ends in a space to keep it apart from the next run; without
            // xml:space="preserve" a reader may drop that space.
            out += "<w:r>" + run_props(random, story.char_styles) + "<w:t xml:space=\"preserve\">" + words(random) +
                   " </w:t></w:r>";
        } else if (kind == 5) {
            // Ids 1 to 3 are the ones note_part goes through. It leaves some of them out, so a
            // reference may lead to no note at all.
            out += "<w:r><w:footnoteReference w:id=\"" + std::to_string(random.in(1, 3)) + "\"/></w:r>";
        } else if (kind == 6) {
            out += "<w:r><w:endnoteReference w:id=\"" + std::to_string(random.in(1, 3)) + "\"/></w:r>";
        } else if (kind == 7) {
            // Drawn once, so that the start, the end and the reference of this range agree. A
            // later piece may draw the same id and open a second range for it.
            const std::string id = std::to_string(random.in(0, 2));
            out += "<w:commentRangeStart w:id=\"" + id + "\"/><w:r><w:t>" + words(random) +
                   "</w:t></w:r><w:commentRangeEnd w:id=\"" + id + "\"/><w:r><w:commentReference w:id=\"" + id +
                   "\"/></w:r>";
        } else if (kind == 8) {
            // A comment reference on its own, with no range marked in the text.
            out += "<w:r><w:commentReference w:id=\"" + std::to_string(random.in(0, 2)) + "\"/></w:r>";
        } else {
            out += "<w:r><w:tab/><w:t>" + words(random) + "</w:t><w:br/></w:r>";
        }
    }
    return out;
}

// extra_ppr is raw XML for the end of the paragraph properties. make passes a w:sectPr there,
// which the schema wants after the style and the alignment.
std::string random_paragraph(Random& random, const Story& story, const std::string& extra_ppr = {}) {
    std::string ppr;
    if (story.paragraph_styles > 0 && random.chance(50))
        ppr += "<w:pStyle w:val=\"S" + std::to_string(random.in(0, story.paragraph_styles - 1)) + "\"/>";
    if (random.chance(20)) ppr += "<w:jc w:val=\"center\"/>";
    ppr += extra_ppr;
    return "<w:p>" + (ppr.empty() ? "" : "<w:pPr>" + ppr + "</w:pPr>") + inline_content(random, story) + "</w:p>";
}

std::string random_table(Random& random, const Story& story) {
    std::string out = "<w:tbl><w:tblPr><w:tblW w:w=\"0\" w:type=\"auto\"/></w:tblPr><w:tblGrid>";
    // Drawn once for the whole table, so each row has as many cells as the grid has columns.
    const std::int64_t columns = random.in(1, 3);
    for (std::int64_t c = 0; c < columns; ++c) out += "<w:gridCol w:w=\"2000\"/>";
    out += "</w:tblGrid>";
    for (std::int64_t r = random.in(1, 3); r > 0; --r) {
        out += "<w:tr>";
        // Each cell holds a paragraph because a w:tc without one is not valid. Tables are never
        // nested.
        for (std::int64_t c = 0; c < columns; ++c) out += "<w:tc>" + random_paragraph(random, story) + "</w:tc>";
        out += "</w:tr>";
    }
    return out + "</w:tbl>";
}

// Mostly ordinary pages, now and then one whose margins meet or pass each
// other, and distances larger than the margins.
Page random_page(Random& random) {
    // Sizes are in twentieths of a point, 1440 to the inch, so a side is between 1 and 12 inches
    // long.
    Page p;
    p.width = random.in(1440, 17280);
    p.height = random.in(1440, 17280);
    // One limit serves all four margins of the page. Even the lower one lets them cross on a small
    // page: left and right of 2000 each need 4000, while the width may be 1440.
    const std::int64_t most = random.chance(40) ? 12000 : 2000;
    p.top = random.in(0, most);
    p.bottom = random.in(0, most);
    p.left = random.in(0, most);
    p.right = random.in(0, most);
    // The inner chance is drawn before the distance, since it decides the upper bound.
    p.header = random.in(0, random.chance(20) ? 9000 : 900);
    p.footer = random.in(0, random.chance(20) ? 9000 : 900);
    p.gutter = random.chance(20) ? random.in(0, 4000) : 0;
    return p;
}

// Gives the contents of the footnotes or endnotes part without its root element, which package
// adds. The two separators take ids -1 and 0, so ordinary notes start at 1.
std::string note_part(std::string_view element, Random& random, const Story& story) {
    std::string out = "<w:" + std::string(element) + " w:type=\"separator\" w:id=\"-1\"><w:p><w:r><w:separator/>" +
                      "</w:r></w:p></w:" + std::string(element) + "><w:" + std::string(element) +
                      " w:type=\"continuationSeparator\" w:id=\"0\"><w:p><w:r><w:continuationSeparator/></w:r></w:p>" +
                      "</w:" + std::string(element) + ">";
    Story inner = story;
    // In about a third of the parts the notes may hold references themselves, so a note can refer
    // to another note or to itself.
    inner.notes = random.chance(30);
    for (int id = 1; id <= 3; ++id) {
        // A skipped id leaves references to it without a target, and an id written twice below
        // gives them two.
        if (random.chance(15)) continue;
        const int times = random.chance(10) ? 2 : 1;
        for (int t = 0; t < times; ++t)
            out += "<w:" + std::string(element) + " w:id=\"" + std::to_string(id) + "\">" +
                   random_paragraph(random, inner) + "</w:" + std::string(element) + ">";
    }
    return out;
}

}  // namespace

// Without a style the paragraph has no properties. The text is escaped here but the style id is
// not, so it must already be fit for an attribute.
std::string paragraph(const std::string& text, const std::optional<std::string>& style) {
    std::string ppr = style ? "<w:pPr><w:pStyle w:val=\"" + *style + "\"/></w:pPr>" : "";
    return "<w:p>" + ppr + "<w:r><w:t>" + escaped(text) + "</w:t></w:r></w:p>";
}

// with_header may be true only when Parts::header is not empty: package writes the relationship
// rIdH under that condition, and the reference would otherwise point at nothing.
std::string sect_pr(const Page& p, bool with_header) {
    auto n = [](std::int64_t v) { return std::to_string(v); };
    return "<w:sectPr>" + std::string(with_header ? "<w:headerReference w:type=\"default\" r:id=\"rIdH\"/>" : "") +
           "<w:pgSz w:w=\"" + n(p.width) + "\" w:h=\"" + n(p.height) + "\"/><w:pgMar w:top=\"" + n(p.top) +
           "\" w:right=\"" + n(p.right) + "\" w:bottom=\"" + n(p.bottom) + "\" w:left=\"" + n(p.left) +
           "\" w:header=\"" + n(p.header) + "\" w:footer=\"" + n(p.footer) + "\" w:gutter=\"" + n(p.gutter) +
           "\"/></w:sectPr>";
}

std::vector<std::uint8_t> package(const Parts& parts) {
    // Declared on each root element, because the fragments in Parts use the w: and r: prefixes
    // without declaring them.
    const std::string ns = "xmlns:w=\"" + std::string(W) + "\" xmlns:r=\"" + std::string(R) + "\"";
    const std::string decl = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
    std::string styles = decl + "<w:styles " + ns + ">";
    for (const Style& s : parts.styles) {
        // The first letter of the id decides the kind: C makes a character style, anything else a
        // paragraph style.
        const bool character = s.id.starts_with('C');
        styles += "<w:style w:type=\"" + std::string(character ? "character" : "paragraph") + "\" w:styleId=\"" + s.id +
                  "\"><w:name w:val=\"" + s.id + " name\"/>" +
                  (s.based_on ? "<w:basedOn w:val=\"" + *s.based_on + "\"/>" : "") +
                  (character ? "<w:rPr><w:i/></w:rPr>" : "<w:pPr><w:spacing w:after=\"120\"/></w:pPr>") + "</w:style>";
    }
    styles += "</w:styles>";
    std::string types = decl +
                        "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                        "<Default Extension=\"rels\" ContentType=\"application/"
                        "vnd.openxmlformats-package.relationships+xml\"/>"
                        "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
                        "<Override PartName=\"/word/document.xml\" ContentType=\"application/"
                        "vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>"
                        "<Override PartName=\"/word/styles.xml\" ContentType=\"application/"
                        "vnd.openxmlformats-officedocument.wordprocessingml.styles+xml\"/>"
                        "<Override PartName=\"/word/footnotes.xml\" ContentType=\"application/"
                        "vnd.openxmlformats-officedocument.wordprocessingml.footnotes+xml\"/>"
                        "<Override PartName=\"/word/endnotes.xml\" ContentType=\"application/"
                        "vnd.openxmlformats-officedocument.wordprocessingml.endnotes+xml\"/>"
                        "<Override PartName=\"/word/comments.xml\" ContentType=\"application/"
                        "vnd.openxmlformats-officedocument.wordprocessingml.comments+xml\"/>"
                        "<Override PartName=\"/word/header1.xml\" ContentType=\"application/"
                        "vnd.openxmlformats-officedocument.wordprocessingml.header+xml\"/></Types>";
    const std::string package_rels = decl +
                                     "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/"
                                     "relationships\"><Relationship Id=\"rId1\" Type=\"" +
                                     std::string(REL) +
                                     "officeDocument\" Target=\"word/document.xml\"/></Relationships>";
    auto rel = [](std::string_view id, std::string_view type, std::string_view target) {
        return "<Relationship Id=\"" + std::string(id) + "\" Type=\"" + std::string(REL) + std::string(type) +
               "\" Target=\"" + std::string(target) + "\"/>";
    };
    std::string main_rels = decl +
                            "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/"
                            "relationships\">" +
                            rel("rIdS", "styles", "styles.xml") + rel("rIdF", "footnotes", "footnotes.xml") +
                            rel("rIdE", "endnotes", "endnotes.xml") + rel("rIdC", "comments", "comments.xml") +
                            (parts.header.empty() ? "" : rel("rIdH", "header", "header1.xml")) + "</Relationships>";
    const std::string document =
        decl + "<w:document " + ns + "><w:body>" + parts.document_body + "</w:body></w:document>";
    const std::string footnotes = decl + "<w:footnotes " + ns + ">" + parts.footnotes + "</w:footnotes>";
    const std::string endnotes = decl + "<w:endnotes " + ns + ">" + parts.endnotes + "</w:endnotes>";
    const std::string comments = decl + "<w:comments " + ns + ">" + parts.comments + "</w:comments>";
    // The text is built in any case, but added to the package only if there is header content.
    const std::string header = decl + "<w:hdr " + ns + ">" + parts.header + "</w:hdr>";

    tavrinel_archive::zip::ZipWriter zip;
    auto add = [&](std::string_view name, const std::string& text) {
        (void)zip.add(name, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()), true);
    };
    add("[Content_Types].xml", types);
    add("_rels/.rels", package_rels);
    add("word/_rels/document.xml.rels", main_rels);
    add("word/document.xml", document);
    add("word/styles.xml", styles);
    add("word/footnotes.xml", footnotes);
    add("word/endnotes.xml", endnotes);
    add("word/comments.xml", comments);
    if (!parts.header.empty()) add("word/header1.xml", header);
    // finish is called on an rvalue and uses up the writer, so every part has to be added before
    // this line.
    return std::move(zip).finish();
}

std::vector<std::uint8_t> make(std::uint64_t seed) {
    Random random(seed);
    Parts parts;
    Story story;
    // Both counts may be 0; the helpers check for that before they draw a style name.
    story.paragraph_styles = static_cast<int>(random.in(0, 5));
    story.char_styles = static_cast<int>(random.in(0, 3));
    // A style is based on any other, itself included, or on one that is
    // not there; circles come by themselves.
    for (int i = 0; i < story.paragraph_styles; ++i) {
        Style s{"S" + std::to_string(i)};
        // The upper bound is one past the last style: with three styles, S0 to S2, a draw of 3
        // names S3, which does not exist.
        if (random.chance(60)) s.based_on = "S" + std::to_string(random.in(0, story.paragraph_styles));
        parts.styles.push_back(std::move(s));
    }
    for (int i = 0; i < story.char_styles; ++i) {
        Style s{"C" + std::to_string(i)};
        // Here the bound stops at the last style, so the parent always exists, though it may be
        // the style itself.
        if (random.chance(60)) s.based_on = "C" + std::to_string(random.in(0, story.char_styles - 1));
        parts.styles.push_back(std::move(s));
    }
    // One flag for the whole document. It fills the header and is passed to each sect_pr, which
    // keeps the references and the relationship in step.
    const bool header = random.chance(50);
    if (header) {
        Story in_header = story;
        in_header.notes = random.chance(50);
        for (std::int64_t i = random.in(1, 2); i > 0; --i) parts.header += random_paragraph(random, in_header);
    }
    for (std::int64_t i = random.in(1, 12); i > 0; --i) {
        // One block in ten is a table, one in ten a paragraph that closes a section, and the rest
        // are ordinary paragraphs.
        const std::int64_t kind = random.in(0, 9);
        if (kind == 0) {
            parts.document_body += random_table(random, story);
        } else if (kind == 1) {
            // A section ends with this paragraph.
            parts.document_body += random_paragraph(random, story, sect_pr(random_page(random), header));
        } else {
            parts.document_body += random_paragraph(random, story);
        }
    }
    // The last section has no closing paragraph; its properties stand at the very end of the body,
    // after all blocks.
    parts.document_body += sect_pr(random_page(random), header);
    parts.footnotes = note_part("footnote", random, story);
    parts.endnotes = note_part("endnote", random, story);
    Story in_comment = story;
    // Comments hold plain text only, so there are no notes or further comments inside them.
    in_comment.notes = false;
    // The same ids 0 to 2 that inline_content refers to. As with the notes, some are left out and
    // some appear twice.
    for (int id = 0; id <= 2; ++id) {
        if (random.chance(15)) continue;
        const int times = random.chance(10) ? 2 : 1;
        for (int t = 0; t < times; ++t)
            parts.comments += "<w:comment w:id=\"" + std::to_string(id) + "\" w:author=\"A" + std::to_string(id) +
                              "\" w:date=\"2024-01-02T03:04:05Z\">" + random_paragraph(random, in_comment) +
                              "</w:comment>";
    }
    return package(parts);
}

}  // namespace random_docx
