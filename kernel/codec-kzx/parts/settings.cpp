/*
 * Stores the document settings as named text values inside a group called "write" and reads them
 * back from there. settings_el emits a setting only when it has something to say, apart from the
 * default tab, which is always written. read_settings walks every "write" group and hands each
 * entry to read_setting, which picks the field by name. Entries are applied in document order, and
 * the picture sizes depend on the picture entry coming first.
 */
#include "codec-kzx/parts/settings.h"

#include "codec-kzx/parts/numbering.h"

namespace codec_kzx::styles {

namespace {

using xml::Element;

// Chooses the field by name alone; the "type" attribute is not consulted and unknown names are
// ignored. An unreadable default tab keeps the earlier value, whereas an unreadable optional flag,
// number or colour leaves its field empty.
void read_setting(const Element& e, DocSettings& s) {
    auto name = e.attr("name");
    if (!name) return;
    std::string value = e.text();
    auto flag = [&] { return xml::parse_bool(value); };
    if (*name == "default-tab") {
        if (auto len = xml::parse_len(value)) s.default_tab = *len;
    } else if (*name == "compat-mode") {
        s.compat_mode = xml::parse_int<std::uint8_t>(value);
    } else if (*name == "endnote-format") {
        s.endnote_format = parse_numfmt(xml::trimmed(value));
    } else if (*name == "do-not-use-html-auto-spacing") {
        s.do_not_use_html_auto_spacing = flag();
    } else if (*name == "suppress-spacing-before-after-page-break") {
        s.suppress_spacing_before_after_page_break = flag();
    } else if (*name == "split-page-break-and-paragraph-mark") {
        s.split_page_break_and_paragraph_mark = flag();
    } else if (*name == "auto-hyphenation") {
        s.auto_hyphenation = flag();
    } else if (*name == "page-color") {
        s.page_color = xml::parse_color(xml::trimmed(value));
    } else if (*name == "page-picture") {
        // Creates the picture record that the two size entries need. An empty name creates none,
        // so sizes after it are dropped as well.
        if (!value.empty()) s.page_picture.emplace().media = std::move(value);
    } else if (*name == "page-picture-width" || *name == "page-picture-height") {
        auto len = xml::parse_len(value);
        // A size that arrives before "page-picture" has no record to go into and is ignored, so
        // settings_el has to keep writing the picture first.
        if (!len || !s.page_picture) return;
        (*name == "page-picture-width" ? s.page_picture->tile_width : s.page_picture->tile_height) = *len;
    } else if (*name == "track-changes") {
        s.track_changes = flag().value_or(false);
    }
}

}  // namespace

Element setting(std::string_view name, std::string_view type, std::string value) {
    xml::Attrs a;
    a.set("name", std::string(name));
    a.set("type", std::string(type));
    Element e = std::move(a).into_el("m:setting");
    xml::push_text(e.children, std::move(value));
    return e;
}

Element settings_el(const DocSettings& s, const std::map<std::string, std::string, std::less<>>& media_names) {
    xml::Attrs a;
    a.set("name", "write");
    Element group = std::move(a).into_el("m:group");
    auto add = [&](std::string_view name, std::string_view type, std::string value) {
        group.children.emplace_back(setting(name, type, std::move(value)));
    };
    // Unset flags are left out, so they read back as unset and not as false.
    auto add_bool = [&](std::string_view name, const std::optional<bool>& v) {
        if (v) add(name, "bool", xml::bool_out(*v));
    };
    add("default-tab", "length", xml::len_out(s.default_tab));
    if (s.compat_mode) add("compat-mode", "int", std::to_string(*s.compat_mode));
    add_bool("do-not-use-html-auto-spacing", s.do_not_use_html_auto_spacing);
    add_bool("suppress-spacing-before-after-page-break", s.suppress_spacing_before_after_page_break);
    add_bool("split-page-break-and-paragraph-mark", s.split_page_break_and_paragraph_mark);
    if (s.endnote_format) add("endnote-format", "string", std::string(numfmt_word(*s.endnote_format)));
    add_bool("auto-hyphenation", s.auto_hyphenation);
    if (s.page_color) add("page-color", "color", xml::color_out(*s.page_color));
    // The picture is written under its new name from the map. If the map has no entry for it, as
    // with the empty default map, neither the name nor the sizes are written.
    if (s.page_picture)
        if (auto named = media_names.find(s.page_picture->media); named != media_names.end()) {
            add("page-picture", "string", named->second);
            add("page-picture-width", "length", xml::len_out(s.page_picture->tile_width));
            add("page-picture-height", "length", xml::len_out(s.page_picture->tile_height));
        }
    // Only true is written. With no entry, the field keeps the value DocSettings starts with.
    if (s.track_changes) add("track-changes", "bool", xml::bool_out(true));
    Element root{"m:settings"};
    root.children.emplace_back(std::move(group));
    return root;
}

DocSettings read_settings(const Element& root) {
    DocSettings s;
    for (const Element& group : root.children_named("m:group")) {
        auto name = group.attr("name");
        if (!name || *name != "write") continue;
        for (const Element& e : group.children_named("m:setting")) read_setting(e, s);
    }
    return s;
}

}  // namespace codec_kzx::styles
