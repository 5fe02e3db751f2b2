// The property parts a DOCX save writes, and the carrier that keeps the
// source the document's properties were read from.
#include "codec-ooxml/properties/export.h"

#include "codec-ooxml/properties/properties.h"
#include "tavrinel-base/ascii.h"
#include "tavrinel-base/try.h"
#include "tavrinel-cipher/encodings/base64.h"
#include "tavrinel-text-model/properties/odf_meta_writer.h"
#include "tavrinel-text-model/properties/properties.h"
#include "tavrinel-text-model/properties/property_updates.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace codec_ooxml::properties {

namespace tp = tavrinel_text_model::properties;
using tavrinel_text_model::Document;
using tavrinel_text_model::RawPart;
using tp::docx_parts::DocxPropertyRole;

namespace {

constexpr std::string_view CARRIER_NAME = "Quobrix/document-properties.xml";
// `projected` starts from this element, which holds nothing but the namespace declaration, so that
// `with_updates` has a core source to edit.
constexpr std::string_view EMPTY_CORE =
    "<c:coreProperties xmlns:c='http://schemas.openxmlformats.org/package/2006/metadata/core-properties'/>";

bool digits(std::string_view text) {
    return !text.empty() && std::ranges::all_of(text, [](char c) { return c >= '0' && c <= '9'; });
}

// `low` and `high` are inclusive. `at` may lie past the end of the text: the length test comes
// first, so short input gives false instead of an out-of-range read.
bool two_digits_in(std::string_view text, size_t at, int low, int high) {
    if (at + 2 > text.size() || !digits(text.substr(at, 2))) return false;
    const int v = (text[at] - '0') * 10 + (text[at + 1] - '0');
    return v >= low && v <= high;
}

}  // namespace

// Walks the text once with `i`, and each step checks that `i` is still inside before it reads.
// Nothing is trimmed or normalised, so one stray character anywhere gives false.
// "2024-02-29T24:00:00Z" passes: 2024 is a leap year, and hour 24 is allowed with zero minutes and
// seconds.
bool is_date_time(std::string_view v) {
    size_t i = v.starts_with('-') ? 1 : 0;
    const size_t year_start = i;
    while (i < v.size() && v[i] >= '0' && v[i] <= '9') ++i;
    const size_t year_digits = i - year_start;
    // Four digits is the minimum, and a longer year may not be padded: "0999" passes, "02024" does
    // not.
    if (year_digits < 4 || (year_digits > 4 && v[year_start] == '0')) return false;
    // A year made up of zeros only is refused, with or without the minus sign.
    if (v.substr(year_start, year_digits).find_first_not_of('0') == std::string_view::npos) return false;
    if (i >= v.size() || v[i] != '-' || !two_digits_in(v, i + 1, 1, 12)) return false;
    const int month = (v[i + 1] - '0') * 10 + (v[i + 2] - '0');
    i += 3;
    // February gets 29 here so that the range test lets a leap day through; the year is tested
    // afterwards.
    static constexpr int DAYS[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (i >= v.size() || v[i] != '-' || !two_digits_in(v, i + 1, 1, DAYS[month - 1])) return false;
    const int day = (v[i + 1] - '0') * 10 + (v[i + 2] - '0');
    if (month == 2 && day == 29) {
        // The last four digits of the year decide a leap year.
        const std::string_view last = v.substr(year_start + year_digits - 4, 4);
        // Four digits are enough because 10000 is a multiple of 400, and they keep `stoi` in range
        // however long the year is. For the year 12100, `y` is 2100, which divides by 100 but not
        // by 400, so 29 February is refused.
        const int y = std::stoi(std::string(last));
        if (y % 4 != 0 || (y % 100 == 0 && y % 400 != 0)) return false;
    }
    i += 3;
    if (i >= v.size() || v[i] != 'T' || !two_digits_in(v, i + 1, 0, 24) || i + 3 >= v.size() || v[i + 3] != ':' ||
        !two_digits_in(v, i + 4, 0, 59) || i + 6 >= v.size() || v[i + 6] != ':' || !two_digits_in(v, i + 7, 0, 59))
        return false;
    const bool midnight = v[i + 1] == '2' && v[i + 2] == '4';
    // Hour 24 names only the end of the day, so "24:00:01" fails here and "24:00:00.5" fails at
    // the fraction below.
    if (midnight && (v.substr(i + 4, 2) != "00" || v.substr(i + 7, 2) != "00")) return false;
    // Steps over the nine characters of "Thh:mm:ss".
    i += 9;
    if (i < v.size() && v[i] == '.') {
        const size_t start = ++i;
        while (i < v.size() && v[i] >= '0' && v[i] <= '9') ++i;
        if (i == start) return false;
        if (midnight && v.substr(start, i - start).find_first_not_of('0') != std::string_view::npos) return false;
    }
    if (i == v.size()) return true;
    if (v.substr(i) == "Z") return true;
    // The offset is exactly six characters, as in "+05:30". The length test stands before the read
    // of `v[i + 3]` and guards it.
    if ((v[i] != '+' && v[i] != '-') || v.size() - i != 6 || v[i + 3] != ':' || !two_digits_in(v, i + 1, 0, 14) ||
        !two_digits_in(v, i + 4, 0, 59))
        return false;
    // Hour 14 is the limit itself: "+13:59" and "+14:00" pass, "+14:30" does not.
    return !(v[i + 1] == '1' && v[i + 2] == '4' && v.substr(i + 4, 2) != "00");
}

// Checks the spelling by hand first and the magnitude with `from_chars` afterwards. `from_chars`
// alone would not do, since it also accepts other spellings of infinity and NaN, such as "inf" or
// "nan".
bool is_decimal_float(std::string_view v) {
    if (v == "INF" || v == "-INF" || v == "NaN") return true;
    std::string_view rest = v;
    if (rest.starts_with('+') || rest.starts_with('-')) rest.remove_prefix(1);
    size_t i = 0, mantissa = 0;
    while (i < rest.size() && rest[i] >= '0' && rest[i] <= '9') ++i, ++mantissa;
    if (i < rest.size() && rest[i] == '.') {
        ++i;
        while (i < rest.size() && rest[i] >= '0' && rest[i] <= '9') ++i, ++mantissa;
    }
    // `mantissa` counts the digits on both sides of the point, so "5." and ".5" pass while "." and
    // "+e3" fail.
    if (mantissa == 0) return false;
    if (i < rest.size() && (rest[i] == 'e' || rest[i] == 'E')) {
        ++i;
        if (i < rest.size() && (rest[i] == '+' || rest[i] == '-')) ++i;
        if (!digits(rest.substr(i))) return false;
        i = rest.size();
    }
    if (i != rest.size()) return false;
    // Within the range of a 64-bit number.
    double parsed = 0;
    // `from_chars` does not accept a leading plus, so it is dropped here; a minus stays. A value
    // such as "1e999" has the right shape but comes back out of range and is refused.
    const std::string_view body = v.starts_with('+') ? v.substr(1) : v;
    const auto [end, ec] = std::from_chars(body.data(), body.data() + body.size(), parsed);
    return ec == std::errc{} && end == body.data() + body.size() && std::isfinite(parsed);
}

// Never fails: a value that does not fit its declared type is labelled "string", so the caller can
// write the text unchanged. Aliases fold into one name, "boolean" into "bool" and "date" into
// "datetime". Declared "int", "42" stays "int" and "42a" becomes "string".
std::string written_type(const std::optional<std::string>& declared, std::string_view value) {
    if (!declared) return "string";
    const std::string_view type = *declared;
    if (type == "int") {
        std::string_view body = value;
        if (body.starts_with('+')) body.remove_prefix(1);
        // Allows one sign only. Without this test "+-5" would lose its plus above and then parse
        // as -5.
        if (!digits(value.starts_with('+') || value.starts_with('-') ? value.substr(1) : value)) return "string";
        int64_t parsed = 0;
        const auto [end, ec] = std::from_chars(body.data(), body.data() + body.size(), parsed);
        return ec == std::errc{} && end == body.data() + body.size() ? "int" : "string";
    }
    if (type == "bool" || type == "boolean")
        return value == "0" || value == "1" || value == "true" || value == "false" ? "bool" : "string";
    if (type == "float") return is_decimal_float(value) ? "float" : "string";
    // A declared "date" also needs the time part, so the value "2024-05-01" is written as
    // "string".
    if (type == "date" || type == "datetime") return is_date_time(value) ? "datetime" : "string";
    return "string";
}

namespace {

using PartMap = std::map<std::string, RawPart, std::less<>>;

std::string text_of(const tp::Bytes& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

// An absent value becomes an explicit clearing, not an update left unset.
template <typename T>
tp::Change<T> mirror(const std::optional<T>& value) {
    return value ? tp::set_to(*value) : tp::cleared<T>();
}

// Builds DOCX parts for properties whose source is in another format. The core values go into an
// empty core element, the result is read back as a one-part package, and further updates add what
// lies outside the core part. The first step that fails ends the whole projection with its text.
std::expected<std::vector<DocxPropertyPart>, std::string> projected(const tp::DocumentProperties& in_use) {
    auto fail = [](const tp::PropertyError& e) { return std::unexpected(e.text); };
    auto start = tp::DocumentProperties::from_xml(tp::PropertySource::Docx, EMPTY_CORE);
    if (!start) return fail(start.error());
    const tp::PropertyValues& v = *in_use.values;
    tp::PropertyUpdates first;
    first.title = mirror(v.title);
    first.subject = mirror(v.subject);
    first.description = mirror(v.description);
    first.language = mirror(v.language);
    first.identifier = mirror(v.identifier);
    first.initial_creator = mirror(v.initial_creator);
    first.creator = mirror(v.creator);
    first.creation_date = mirror(v.creation_date);
    first.modification_date = mirror(v.modification_date);
    first.print_date = mirror(v.print_date);
    auto core = start->with_updates(first);
    if (!core) return fail(core.error());
    auto rebuilt =
        tp::DocumentProperties::from_docx_parts({{DocxPropertyRole::Core, "docProps/core.xml", *core->source}});
    if (!rebuilt) return fail(rebuilt.error());

    tp::PropertyUpdates second;
    using CustomEntry = tp::PropertyEntryUpdate<tp::CustomProperty>;
    using KeywordEntry = tp::PropertyEntryUpdate<std::string>;
    if (!v.custom.empty()) {
        second.custom.emplace();
        for (const auto& c : v.custom)
            second.custom->push_back({CustomEntry::Insert{{c.name, written_type(c.value_type, c.value), c.value}}});
    }
    // All keywords become one entry: "a" and "b" are inserted as the single string "a; b".
    if (!v.keywords.empty()) {
        std::string joined;
        for (const auto& k : v.keywords) joined += (joined.empty() ? "" : "; ") + k;
        second.keywords.emplace();
        second.keywords->push_back({KeywordEntry::Insert{std::move(joined)}});
    }
    // The title is preferred and the href stands in when there is no title. With neither, no
    // template update is made.
    if (v.template_ && (v.template_->title || v.template_->href))
        second.template_ = tp::set_to(
            tp::DocumentTemplate{std::nullopt, v.template_->title ? *v.template_->title : *v.template_->href});
    // `v` refers to `in_use`, not to `rebuilt`, so it stays valid after this move.
    auto result = second.empty() ? std::move(*rebuilt) : rebuilt->with_updates(second);
    if (!result) return fail(result.error());
    if (v.editing_duration) {
        tp::PropertyUpdates third;
        third.editing_duration = tp::set_to(*v.editing_duration);
        result = result->with_updates(third);
        if (!result) return fail(result.error());
    }
    auto parts = result->docx_parts();
    if (!parts)
        return std::unexpected(std::string("нет созданного источника пакета / Missing generated package source"));
    return std::move(*parts);
}

// Compares without regard to ASCII case, as package part names do. Media is searched as well
// because it is not in `result` yet would share the same package.
bool taken(const PartMap& result, const Document& document, std::string_view name) {
    auto same = [&](std::string_view other) { return tavrinel_base::ascii::equal_fold(other, name); };
    return std::ranges::any_of(result, [&](const auto& e) { return same(e.first); }) ||
           std::ranges::any_of(document.media, [&](const auto& e) { return same(e.first); });
}

// `in_use` must have both a source format and a source, since both are dereferenced. The first
// hash covers the payload. The second covers the parts written beside it, and `Import::attach`
// compares it to tell whether those parts are still the same.
RawPart carrier_part(const tp::DocumentProperties& in_use, const std::vector<DocxPropertyPart>& parts) {
    tavrinel_xml::Element root(tavrinel_xml::Name("m:source"));
    root.attrs = {
        {tavrinel_xml::Name("xmlns:m"), std::string(CARRIER_NAMESPACE)},
        {tavrinel_xml::Name("version"), "1"},
        {tavrinel_xml::Name("format"), std::string(tp::word_of(*in_use.source_format))},
        {tavrinel_xml::Name("source-sha256"), hash(*in_use.source)},
        {tavrinel_xml::Name("projection-sha256"), binding(parts)},
    };
    root.children.emplace_back(tavrinel_cipher::base64::encode(*in_use.source));
    const std::string xml = tp::write_source_xml(root);
    return {std::string(CARRIER_CONTENT_TYPE), tp::Bytes(xml.begin(), xml.end()), "",
            std::string(CARRIER_RELATIONSHIP)};
}

}  // namespace

// Collects the kept parts first, then works out the property parts from the source format, and
// adds the carrier last because its hash depends on them.
std::expected<PartMap, std::string> export_parts(const Document& document) {
    PartMap result;
    // An old carrier is always left out, even when the property parts are kept, because it
    // describes an earlier save.
    auto take_over = [&](bool skip_property_parts) {
        for (const auto& [name, part] : document.raw_parts) {
            if (part.rel_kind == CARRIER_RELATIONSHIP) continue;
            if (skip_property_parts && DocxPropertyRole::from_raw_part(part)) continue;
            result.emplace(name, part);
        }
    };
    tp::DocumentProperties in_use = document.properties;
    if (!in_use.source_format) {
        auto rebuilt = tp::DocumentProperties::from_docx_import_raw_parts(document.raw_parts);
        // Parts the reader could not read go back as they came, without a
        // carrier, rather than failing the save.
        if (!rebuilt) {
            take_over(false);
            return result;
        }
        in_use = std::move(*rebuilt);
    }
    // Property parts are skipped only when new ones are about to be written. With no source format
    // they are kept and the function ends without a carrier.
    take_over(in_use.source_format.has_value());
    if (!in_use.source_format) return result;

    std::vector<DocxPropertyPart> parts;
    switch (*in_use.source_format) {
        case tp::PropertySource::DocxParts: {
            // This source holds whole parts in encoded form, so they are unpacked and written back
            // rather than generated again.
            auto decoded = tp::docx_parts::decode(tp::docx_parts::as_text(*in_use.source));
            if (!decoded) return std::unexpected(decoded.error().text);
            parts = std::move(decoded->parts);
            break;
        }
        case tp::PropertySource::Docx:
            parts.push_back({DocxPropertyRole::Core, "docProps/core.xml", *in_use.source});
            break;
        case tp::PropertySource::Odf:
        case tp::PropertySource::Kzx: {
            TAVRINEL_LET(generated, projected(in_use));
            parts = std::move(generated);
            break;
        }
    }
    // All paths are checked before any part is inserted, so a match can only come from a kept part
    // or from media.
    for (const auto& part : parts)
        if (taken(result, document, part.path))
            return std::unexpected(
                "часть свойств совпадает с другими данными документа / Property part conflicts with unrelated "
                "document data: " +
                part.path);
    for (const auto& part : parts)
        result.insert_or_assign(part.path, RawPart{std::string(role_content_type(part.role)), part.bytes, "",
                                                   std::string(role_relationship(part.role))});

    // Chosen after the property parts are in, so it avoids their names too. If the plain name is
    // taken, "-1" is tried, then "-2", and so on.
    std::string name(CARRIER_NAME);
    for (int n = 1; taken(result, document, name); ++n)
        name = "Quobrix/document-properties-" + std::to_string(n) + ".xml";
    result.emplace(std::move(name), carrier_part(in_use, parts));
    return result;
}

}  // namespace codec_ooxml::properties
