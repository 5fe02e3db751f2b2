#pragma once
// The print setup record against the kernel's setup, the job for what the
// print scope says, and the pagination summary the print view, the
// page-break lines and the page-layout view draw from. Where cells fall is
// the kernel's; this only passes a setup and reads pages back.
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "tavrinel-ffi/tavrinel.h"
#include "tavrinel-vizaza/bridge/core.h"
#include "tavrinel-vizaza/model/grid.h"
#include "tavrinel-vizaza/model/print_setup.h"

namespace tavrinel_vizaza::print {

using JobResult = std::expected<book::PrintJobRef, std::string>;

SheetSetup from_kernel(const TavrinelPageSetup& kernel);
// The record written over `base`, so what it does not carry (header and
// footer margins) survives.
TavrinelPageSetup overlay(const SheetSetup& setup, TavrinelPageSetup base);
// The sheet's record; an unreadable setup reads as the default one.
SheetSetup read_setup(const book::Book& book, std::uint32_t sheet);

struct WorkbookScope {
    bool whole_workbook = false;
    // Absent: every visible sheet. Present and empty: nothing to print.
    std::optional<std::vector<std::uint32_t>> sheets;
};

// One print area's pages: the area and the first rows and columns of its pages.
struct AreaPages {
    grid::Range area;
    std::vector<std::uint32_t> row_starts;
    std::vector<std::uint32_t> col_starts;
    bool operator==(const AreaPages&) const = default;
};

struct Pages {
    // The job or the text the print view draws instead of pages.
    JobResult job = std::unexpected(std::string());
    std::vector<std::uint32_t> row_starts;  // of the first print area's pages
    std::vector<std::uint32_t> col_starts;
    std::vector<std::uint32_t> row_breaks;  // the sheet's manual breaks
    std::vector<std::uint32_t> col_breaks;
    grid::Range area;  // the first page's print area; zero without pages
    float scale = 0;   // the first page's, as the kernel chose it

    // The job's own records: the job is shared with the adapter's cache, so
    // a frame asking again copies nothing.
    std::span<const TavrinelPrintPage> pages() const;
    std::vector<AreaPages> areas() const;
};

// The workbook when asked for, else the active sheet with the record laid
// over its stored setup; a selection scope prints the record's area alone.
JobResult scoped_print_job(const book::Book& book, std::uint32_t active, const SheetSetup& setup,
                           const PrintScope& scope, const WorkbookScope& workbook);
Pages print_pages(const book::Book& book, std::uint32_t sheet, JobResult job);
// The active sheet only, never the workbook.
Pages paginate(const book::Book& book, std::uint32_t sheet, const SheetSetup& setup, const PrintScope& scope);

}  // namespace tavrinel_vizaza::print
