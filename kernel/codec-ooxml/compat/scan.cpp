/*
 * Counts how often the kinds in KINDS occur in one DOCX package and keeps a short text sample for
 * those found in the main part. scan matches part names first, then parses the parts that have a
 * role, gathers the styles in use across them, and walks each tree with a fresh Walk that adds to
 * the same result. Styles must be gathered before the walks, because the contents of unused style
 * definitions are skipped. A part that can't be read or parsed is left out without an error and
 * shows only as lower counts.
 */
#include "codec-ooxml/compat/scan.h"

#include "codec-ooxml/compat/rules.h"
#include "codec-ooxml/package/opc.h"
#include "codec-ooxml/xml/xml.h"
#include "tavrinel-unicode/props.h"
#include "tavrinel-unicode/utf.h"

#include <map>

namespace codec_ooxml::compat {

namespace {

using tavrinel_unicode::props::is_white_space;
using tavrinel_unicode::props::trim_white_space;
using tavrinel_unicode::utf::next_utf8;
using tavrinel_xml::Element;

constexpr std::size_t SAMPLE_CHARS = 48;

// Counts code points, not bytes, so four Cyrillic letters give 4 although they take 8 bytes.
uint64_t scalar_count(std::string_view s) {
    uint64_t n = 0;
    for (std::size_t pos = 0; pos < s.size(); ++n) next_utf8(s, pos);
    return n;
}

// What a run holds: characters of its text, one per tab, symbol or hyphen.
uint64_t run_length(const Element& run) {
    // Other children, such as breaks and drawings, add nothing, so a run holding just those has
    // length 0 and Walk::count skips it.
    uint64_t n = 0;
    for (const Element& child : run.elements()) {
        if (child.name == "w:t")
            n += scalar_count(child.text());
        else if (child.name == "w:tab" || child.name == "w:sym" || child.name == "w:softHyphen" ||
                 child.name == "w:noBreakHyphen")
            ++n;
    }
    return n;
}

// Skipping w:pPr also keeps tab stops out: inside w:tabs they are named w:tab too and would turn
// into spaces. Skipping mc:Fallback avoids taking the text of mc:Choice a second time.
void append_text(const Element& e, std::string& out) {
    for (const Element& child : e.elements()) {
        const auto& name = child.name;
        if (name == "w:t") {
            out += child.text();
        } else if (name == "w:tab") {
            out += ' ';
        } else if (name == "w:pPr" || name == "w:rPr" || name == "w:del" || name == "w:delText" ||
                   name == "w:instrText" || name == "mc:Fallback") {
        } else {
            append_text(child, out);
        }
    }
}

// The first paragraph in document order under `e` (itself included) with
// text once trimmed.
const Element* first_paragraph_with_text(const Element& e) {
    if (e.name == "w:p" && !trim_white_space(paragraph_text(e)).empty()) return &e;
    for (const Element& child : e.elements())
        if (const Element* found = first_paragraph_with_text(child)) return found;
    return nullptr;
}

bool is_story_part(std::string_view name) {
    if (name == "word/footnotes.xml" || name == "word/endnotes.xml" || name == "word/comments.xml") return true;
    if (!name.starts_with("word/")) return false;
    const std::string_view rest = name.substr(5);
    // Names with a further folder are refused, so word/header1.xml is a story and
    // word/headers/a.xml is not.
    if (rest.find('/') != std::string_view::npos) return false;
    return (rest.starts_with("header") || rest.starts_with("footer")) && rest.ends_with(".xml");
}

std::optional<PartRole> role_of(std::string_view name, std::string_view main) {
    if (name == main) return PartRole::Main;
    if (is_story_part(name)) return PartRole::Story;
    if (name == "word/styles.xml") return PartRole::Styles;
    if (name == "word/settings.xml") return PartRole::Settings;
    if (name == "word/numbering.xml") return PartRole::Numbering;
    return std::nullopt;
}

bool on(std::string_view v) {
    return v == "true" || v == "on" || v == "1";
}

// Ids used by the body, stories and numbering, plus styles marked default,
// closed over "w:basedOn".
struct StyleUse {
    std::set<std::string, std::less<>> used;
    std::map<std::string, std::string, std::less<>> based_on;

    // This only gathers, so parts may come in any order, but close must run after the last one.
    // From the styles part it takes definitions and defaults, not references. If an id is defined
    // twice, the later w:basedOn wins.
    void collect(const Element& e, PartRole role) {
        if (role == PartRole::Styles) {
            if (e.name == "w:style") {
                if (const auto id = e.attr("w:styleId")) {
                    if (const auto d = e.attr("w:default"); d && on(*d)) used.emplace(*id);
                    if (const Element* base = e.child("w:basedOn"))
                        if (const auto val = base->attr("w:val")) based_on.insert_or_assign(std::string(*id), *val);
                }
            }
        } else if (role != PartRole::Settings) {
            if (e.name == "w:pStyle" || e.name == "w:rStyle" || e.name == "w:tblStyle")
                if (const auto val = e.attr("w:val")) used.emplace(*val);
        }
        for (const Element& child : e.elements()) collect(child, role);
    }

    void close() {
        std::vector<std::string> pending(used.begin(), used.end());
        while (!pending.empty()) {
            const std::string id = std::move(pending.back());
            pending.pop_back();
            const auto base = based_on.find(id);
            if (base == based_on.end()) continue;
            // A parent is queued only when newly added, which ends the loop even if styles are
            // based on each other. With Heading2 in use, based on Heading1, itself based on
            // Normal, both parents are added.
            if (used.emplace(base->second).second) pending.push_back(base->second);
        }
    }
};

std::string main_part_name(const opc::Package& package) {
    constexpr std::string_view fallback = "word/document.xml";
    const auto rels = package.rels("");
    if (!rels) return std::string(fallback);
    for (const auto& rel : *rels) {
        // The suffix fits both the transitional and the strict relationship type. The first
        // internal match decides: if its part is missing, the fallback name is returned and later
        // relationships are not tried.
        if (rel.external || !rel.type.ends_with("/officeDocument")) continue;
        if (!rel.target.empty() && package.has(rel.target)) return opc::lookup_key(rel.target);
        return std::string(fallback);
    }
    return std::string(fallback);
}

std::optional<std::string> application_of(const opc::Package& package) {
    const auto bytes = package.part("docProps/app.xml");
    if (!bytes || !*bytes) return std::nullopt;
    const auto root = xml::parse(std::span<const uint8_t>(**bytes));
    if (!root) return std::nullopt;
    const Element* app = root->child("ep:Application");
    if (!app) return std::nullopt;
    const std::string text = app->text();
    std::string name(trim_white_space(text));
    if (name.empty()) return std::nullopt;
    if (const Element* version = root->child("ep:AppVersion")) {
        const std::string text = version->text();
        const std::string_view v = trim_white_space(text);
        if (!v.empty()) name.append(" ").append(v);
    }
    return name;
}

}  // namespace

KindIndex build_index() {
    KindIndex index;
    for (std::size_t k = 0; k < KIND_COUNT; ++k) {
        if (KINDS[k].matcher == Matcher::Parts) continue;
        // Kinds are stored as uint8_t, enough for 107 rows but not for more than 256. One element
        // name may lead to several kinds, and a name repeated within a row would count twice.
        each_name(KINDS[k].names, [&](std::string_view name) { index[name].push_back(static_cast<uint8_t>(k)); });
    }
    return index;
}

std::string paragraph_text(const Element& paragraph) {
    std::string out;
    append_text(paragraph, out);
    return out;
}

std::optional<std::string> sample_of(std::string_view text) {
    std::string folded;
    std::size_t chars = 0;
    bool gap = false;
    for (std::size_t pos = 0; pos < text.size() && chars < SAMPLE_CHARS;) {
        const std::size_t at = pos;
        if (is_white_space(next_utf8(text, pos))) {
            // White space is only remembered here and written once more text follows, so both ends
            // come out trimmed and " a  b " becomes "a b". A written space uses up one of the 48
            // characters.
            gap = !folded.empty();
            continue;
        }
        if (gap) {
            folded += ' ';
            gap = false;
            if (++chars == SAMPLE_CHARS) break;
        }
        folded.append(text.substr(at, pos - at));
        ++chars;
    }
    while (folded.ends_with(' ')) folded.pop_back();
    if (folded.empty()) return std::nullopt;
    return folded;
}

void Walk::visit(const Element& element) {
    // Counting comes before the push, so the top of the stack is the element's parent while count
    // runs. The element itself is counted even when its contents are skipped below.
    count(element);

    const auto& name = element.name;
    if (name == "w:footnote" || name == "w:endnote") {
        if (!is_real_note(element)) return;
    } else if (name == "mc:Fallback") {
        return;
    } else if (role == PartRole::Styles) {
        if (name == "w:tblStylePr") return;
        if (name == "w:style") {
            const auto id = element.attr("w:styleId");
            // used_styles must already be closed over w:basedOn, or parents whose formatting
            // reaches the text would be passed over.
            if (!id || !used_styles.contains(*id)) return;
        }
    }
    stack.push_back(&element);
    for (const Element& child : element.elements()) visit(child);
    stack.pop_back();
}

void Walk::count(const Element& element) {
    const auto found = index.find(std::string_view(element.name));
    if (found == index.end()) return;
    const Element* parent = stack.empty() ? nullptr : stack.back();
    const Element* grandparent = stack.size() < 2 ? nullptr : stack[stack.size() - 2];
    for (const uint8_t k : found->second) {
        const Kind& kind = KINDS[k];
        if (!admits(kind.scope, role)) continue;
        uint64_t m = 1;
        if (kind.matcher == Matcher::Counted) {
            // A Counted row must supply counter, since it is called without a null test; its
            // parents and filter are not consulted.
            m = kind.counter(element);
            if (m == 0) continue;
        } else {
            if (!kind.parents.empty()) {
                if (!parent) continue;
                bool listed = false;
                each_name(kind.parents, [&](std::string_view p) { listed = listed || parent->name == p; });
                if (!listed) continue;
            }
            if (kind.filter && !kind.filter(element)) continue;
            // A run property weighs as much as the run's text: bold on a 10-character run adds 10,
            // not 1. Setting in_runs makes compare tell the kind in characters. A w:rPr under
            // w:pPr does not match and adds 1.
            if (parent && grandparent && parent->name == "w:rPr" && grandparent->name == "w:r") {
                scan.in_runs.set(k);
                m = run_length(*grandparent);
                if (m == 0) continue;
            }
        }
        scan.counts[k] += m;
        // The first place in the main part that yields text supplies the sample; until then, later
        // places try again.
        if (role == PartRole::Main && !scan.samples[k]) take_sample(k, element);
    }
}

// Prefers the innermost paragraph around the element. Without one, as for table properties, it
// takes the first paragraph with text in the nearest cell, table or content control. An element
// outside all of these gets no sample.
void Walk::take_sample(std::size_t kind, const Element& element) {
    const Element* paragraph = element.name == "w:p" ? &element : nullptr;
    for (auto it = stack.rbegin(); !paragraph && it != stack.rend(); ++it)
        if ((*it)->name == "w:p") paragraph = *it;
    if (!paragraph) {
        const auto is_container = [](const Element& e) {
            return e.name == "w:tc" || e.name == "w:tbl" || e.name == "w:sdt";
        };
        const Element* container = is_container(element) ? &element : nullptr;
        for (auto it = stack.rbegin(); !container && it != stack.rend(); ++it)
            if (is_container(**it)) container = *it;
        if (!container) return;
        paragraph = first_paragraph_with_text(*container);
        if (!paragraph) return;
    }
    scan.samples[kind] = sample_of(paragraph_text(*paragraph));
}

Scan scan(std::span<const uint8_t> bytes) {
    Scan result;
    auto package = opc::Package::open(bytes);
    // For the source, compare reads this empty result as nothing found; for the copy, as nothing
    // kept.
    if (!package) return result;

    const std::string main = main_part_name(*package);

    std::set<std::string, std::less<>> names;
    for (const auto& entry : package->archive().entries()) names.insert(opc::lookup_key(entry.name));

    for (std::size_t k = 0; k < KIND_COUNT; ++k) {
        if (KINDS[k].matcher != Matcher::Parts) continue;
        for (const auto& name : names) {
            // Relationship files can share a prefix with the parts they describe and would raise
            // the count.
            if (name.ends_with(".rels")) continue;
            bool hit = false;
            // A part that fits several prefixes of one kind still adds 1.
            each_name(KINDS[k].names, [&](std::string_view prefix) { hit = hit || name.starts_with(prefix); });
            if (hit) ++result.counts[k];
        }
    }

    const KindIndex index = build_index();

    struct Parsed {
        PartRole role;
        Element root;
    };
    // The trees are held until the walks end, because Walk keeps pointers into them and the style
    // pass must see every parsed part before the first walk.
    std::vector<Parsed> parsed;
    for (const auto& name : names) {
        const auto role = role_of(name, main);
        if (!role) continue;
        const auto bytes = package->part(name);
        if (!bytes || !*bytes) continue;
        auto root = xml::parse(std::span<const uint8_t>(**bytes));
        if (!root) continue;
        parsed.push_back({*role, std::move(*root)});
    }

    StyleUse styles;
    for (const auto& part : parsed) styles.collect(part.root, part.role);
    styles.close();

    for (const auto& part : parsed) {
        Walk walk{.stack = {}, .index = index, .scan = result, .used_styles = styles.used, .role = part.role};
        walk.visit(part.root);
    }

    result.application = application_of(*package);
    return result;
}

}  // namespace codec_ooxml::compat
