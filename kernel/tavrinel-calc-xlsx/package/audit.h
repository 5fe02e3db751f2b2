// What the spreadsheet tells the user about a package it opens: the kind of
// file, the macro modules, and one notice per feature that is kept without
// being edited or not kept at all.
#pragma once

#include <cstdint>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tavrinel-calc-xlsx/package/content_types.h"
#include "tavrinel-calc-xlsx/package/facts.h"
#include "tavrinel-calc-xlsx/package/passthrough.h"
#include "tavrinel-wire/wire.h"

namespace tavrinel_calc_xlsx::compat {

struct Notice {
    std::string text;       // the Russian sentence shown to the user
    std::string_view code;  // one of a fixed vocabulary, interned when read back
    bool kept = false;      // the feature survives a save

    friend bool operator==(const Notice&, const Notice&) = default;
    void put(tavrinel_wire::Bytes& out) const;
    static tavrinel_wire::Result<Notice> take(tavrinel_wire::Reader& r);
};

// Exact comparison: the same text in other letter case is a plain workbook.
Flavor flavor_from_content_type(std::string_view content_type);

// The module streams of a macro project storage, sorted by bytes, each once;
// empty when it is no compound file.
std::vector<std::string> vba_modules(std::span<const std::uint8_t> storage);

using PartSet = std::set<std::string, std::less<>>;  // part names in ASCII lower case

// The notices in their fixed order: the macro project, each sheet's
// features, the workbook settings, the external links, then the package
// parts nothing writes back. `package` is the package's bytes as given.
std::vector<Notice> audit(std::span<const std::uint8_t> package, const Passthrough& record,
                          std::span<const SheetFacts> sheets, std::span<const std::string> workbook_labels,
                          const PartSet& claimed);

// The same with the package already opened: `types` are its content types,
// null when it does not open.
std::vector<Notice> audit(std::span<const std::uint8_t> package, const drawing::ContentTypes* types,
                          const Passthrough& record, std::span<const SheetFacts> sheets,
                          std::span<const std::string> workbook_labels, const PartSet& claimed);

// "Лист «name»: " and the sentence, its first letter lowered unless the
// second is a capital.
std::string sheet_prefixed(std::string_view sheet, std::string_view sentence);

// The XLSX writer writes parts of these content types from the model.
bool regenerated(std::string_view content_type);

struct PartKind {
    std::string_view code;
    std::string_view label;
};
PartKind part_kind(std::string_view content_type, std::string_view name);

// A part whose stored checksum does not match, read as it stands.
Notice damaged_part_notice(std::string_view name);

// The archive opened from its local headers, its directory unread.
Notice recovered_archive_notice();

// A part the package refers to that the archive does not hold.
Notice lost_part_notice(std::string_view name);
// A document property part that is not well-formed XML: left out of saves.
Notice property_part_notice(std::string_view name);

// A sheet the workbook lists whose worksheet the package does not hold.
Notice lost_sheet_notice(std::string_view sheet);

// `count` shared-string cells of a sheet with no string to show, the first
// at `first_cell` ("B7").
Notice lost_strings_notice(std::string_view sheet, std::uint64_t count, std::string_view first_cell);

// Every code a notice may carry, for the snapshot's interning.
std::span<const std::string_view> notice_codes();

}  // namespace tavrinel_calc_xlsx::compat
