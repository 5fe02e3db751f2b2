/*
 * Runs the hub program as a real preview worker and compares its answers with the same documents
 * drawn or read by another route. run_preview carries a job through the whole exchange: encode,
 * send to the worker process, check the reply, and decode the payload when the status is 0. Other
 * tests cover picture sizes, files that end without a preview, a version the caller already holds,
 * and the payload codec by itself. The last test calls the answer functions in this process,
 * because it swaps the parse worker's reply through a hook.
 */
#include "tavrinel-hub/bridge/workers/documents/preview_worker.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "documents.h"
#include "tavrinel-ffi/sandbox/client.h"
#include "tavrinel-ffi/sheet/open.h"
#include "tavrinel-ffi/tavrinel.h"
#include "tavrinel-hub/bridge/workers/documents/content_extract.h"
#include "tavrinel-hub/bridge/workers/documents/preview_extract.h"
#include "tavrinel-hub/bridge/workers/process/supervisor_kinds.h"
#include "tavrinel-hub/bridge/workers/process/worker_process.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace tavrinel_hub;
using content_worker::FileVersion;
using content_worker::Job;
using content_worker::WorkerCommand;
namespace fs = std::filesystem;

struct Result {
    std::uint8_t status = 0;
    std::optional<FileVersion> stamp;
    std::optional<preview::Preview> preview;
};

// Folds three layers of failure into one status byte: an exchange that fails gives its own error
// number, a reply that does not pass check against its job gives 7, and otherwise the worker's own
// status stands.
Result run_preview(const fs::path& path, std::uint8_t kind, std::optional<FileVersion> stamp = std::nullopt,
                   std::chrono::nanoseconds deadline = hub_test::TEST_DEADLINE) {
    Job job{stamp, path, 5, {}, kind};
    WorkerCommand command{TAVRINEL_HUB_PROGRAM, {"--preview-worker"}, deadline};
    auto got = worker_process::exchange(command, preview_worker::Kind::encode(job).value(),
                                        preview_worker::Kind::REPLY_LIMIT, {}, {});
    if (!got) return {static_cast<std::uint8_t>(got.error()), std::nullopt, std::nullopt};
    auto reply = preview_worker::Kind::check(job, *got);
    if (!reply) return {7, std::nullopt, std::nullopt};
    Result r{reply->status, reply->stamp, std::nullopt};
    // For another status the payload is not decoded and preview stays empty. The error text is
    // streamed when the expectation fails and at no other time, so error() is not read from a good
    // value.
    if (reply->status == 0) {
        auto decoded = preview_worker::decode_preview(reply->preview);
        EXPECT_TRUE(decoded.has_value()) << decoded.error();
        if (decoded) r.preview = std::move(*decoded);
    }
    return r;
}

TEST(PreviewPages, SizedToFitAndDrawnAsTheKernelDraws) {
    const auto& docs = hub_test::documents();
    struct Case {
        const char* file;
        std::uint32_t width, height;
    };
    const Case cases[] = {{"letter.docx", 480, 621}, {"a4.docx", 453, 640}, {"a4-landscape.docx", 480, 339}};
    // Decoded here by the same confined parse worker the preview worker uses.
    tavrinel_ffi::sandbox::enable(tavrinel_ffi::sandbox::worker_spec(TAVRINEL_HUB_PROGRAM));
    // The bundled fonts the program beside its own folder draws with.
    ::setenv("QUOBRIX_FONTS_DIR", TAVRINEL_FONTS_BUILD_DIR, 1);
    for (const auto& c : cases) {
        auto r = run_preview(docs.folder / c.file, 0);
        ASSERT_EQ(r.status, 0) << c.file;
        ASSERT_TRUE(r.stamp.has_value());
        const auto* page = std::get_if<preview::Page>(&*r.preview);
        ASSERT_NE(page, nullptr) << c.file;
        EXPECT_EQ(page->pixmap.width(), c.width) << c.file;
        EXPECT_EQ(page->pixmap.height(), c.height) << c.file;
        EXPECT_EQ(page->pages, 1u);
        // The same page drawn here at the same scale.
        TavrinelDoc* doc = nullptr;
        ASSERT_EQ(tavrinel_doc_open((docs.folder / c.file).c_str(), &doc), 0) << tavrinel_last_error();
        std::int64_t w = 0, h = 0;
        ASSERT_EQ(tavrinel_doc_page_size(doc, 0, &w, &h), 0);
        auto fit = preview_extract::fit(w, h);
        // Four bytes a pixel and a stride of width * 4 leave no padding, so the two drawings can
        // be compared byte by byte. letter.docx takes 480 * 621 * 4 = 1,192,320 bytes. The braces
        // widen the width first, so the product is computed in size_t.
        std::vector<std::uint8_t> pixels(std::size_t{fit.width} * fit.height * 4, 0);
        ASSERT_EQ(tavrinel_doc_render_page(doc, 0, fit.scale, pixels.data(), fit.width * 4, fit.width, fit.height), 0);
        tavrinel_doc_free(doc);
        // The form with four iterators also fails when the lengths differ, so a picture of another
        // size cannot pass on a matching start.
        EXPECT_TRUE(std::equal(pixels.begin(), pixels.end(), page->pixmap.data().begin(), page->pixmap.data().end()))
            << c.file;
    }
}

TEST(PreviewPages, FitAtItsEdges) {
    struct Case {
        double width_pt, height_pt;
        std::uint32_t width, height;
    };
    // The page is scaled by the smaller of 480 / width and 640 / height, then rounded. For 612 x
    // 792 that is 480 / 612 = 0.784, and 792 * 0.784 gives 621; for 595.276 x 841.89 the height
    // decides, and the width 452.5 becomes 453. A side that would round to 0, as 1 * 640 / 100,000
    // does, is kept at 1 pixel.
    const Case cases[] = {{612, 792, 480, 621}, {595.276, 841.89, 453, 640}, {841.89, 595.276, 480, 339},
                          {1, 100'000, 1, 640}, {100'000, 1, 480, 1},        {480, 640, 480, 640}};
    for (const auto& c : cases) {
        auto f = preview_extract::fit(static_cast<std::int64_t>(c.width_pt * 12'700),
                                      static_cast<std::int64_t>(c.height_pt * 12'700));
        EXPECT_EQ(f.width, c.width) << c.width_pt << "x" << c.height_pt;
        EXPECT_EQ(f.height, c.height) << c.width_pt << "x" << c.height_pt;
    }
}

TEST(PreviewGrid, TheCornerOfTheFirstVisibleSheet) {
    auto r = run_preview(hub_test::documents().folder / "grid.xlsx", 1);
    ASSERT_EQ(r.status, 0);
    const auto* grid = std::get_if<preview::Grid>(&*r.preview);
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->sheet + "\n", hub_test::seen_lines("seen['grid.xlsx']['sheet'] + '\\n'"));
    std::string ours;
    // A newline after each cell keeps the boundaries visible: "ab" beside an empty cell and "a"
    // beside "b" would otherwise join to the same text.
    for (const auto& row : grid->cells)
        for (const auto& cell : row) ours += cell + "\n";
    EXPECT_EQ(ours, hub_test::seen_lines("''.join(c + '\\n' for row in seen['grid.xlsx']['cells'] for c in row)"));
}

TEST(PreviewWorker, EveryFileEndsAsItsStatus) {
    const auto& docs = hub_test::documents();
    tavrinel_testing::TempDir dir("hub-preview");
    ::mkfifo((dir / "fifo.docx").c_str(), 0600);
    fs::create_symlink("/dev/zero", dir / "a.docx");
    fs::create_symlink(docs.folder / "letter.docx", dir / "link.docx");
    fs::create_directory(dir / "folder.docx");
    // The byte 0xFF cannot occur in UTF-8, so this is a valid file name on disk that has no
    // reading as text. The document inside is a good one, which leaves the name as the reason for
    // the refusal.
    fs::copy_file(docs.folder / "letter.docx", fs::path(dir.path().native() + "/\xff.docx"));
    struct Case {
        const char* name;
        fs::path path;
        std::uint8_t kind;
        std::uint8_t status;
        bool stamp;
    };
    // The stamp tells apart cases that share a status: the truncated package and the missing file
    // both end as 1, but the first was there to be stamped. The links, the folder and the FIFO end
    // as 2 with no stamp, even where the link leads to a good document.
    const Case cases[] = {
        {"all sheets hidden", docs.folder / "all-hidden.xlsx", 1, 2, true},
        {"4,097 sheets", docs.folder / "sheets-4097.xlsx", 1, 3, true},
        {"a cell of 4,097 bytes", docs.folder / "long-cell.xlsx", 1, 3, true},
        {"a truncated package", docs.folder / "broken.docx", 0, 1, true},
        {"a FIFO", dir / "fifo.docx", 0, 2, false},
        {"a link to /dev/zero", dir / "a.docx", 0, 2, false},
        {"a link to a document", dir / "link.docx", 0, 2, false},
        {"a folder", dir / "folder.docx", 0, 2, false},
        {"missing", dir / "missing.docx", 0, 1, false},
        {"a name the kernel cannot take", fs::path(dir.path().native() + "/\xff.docx"), 0, 2, true},
    };
    for (const auto& c : cases) {
        auto started = std::chrono::steady_clock::now();
        // Generous for a loaded machine; each case still ends well inside it.
        auto r = run_preview(c.path, c.kind, std::nullopt, std::chrono::seconds(10));
        EXPECT_EQ(r.status, c.status) << c.name;
        EXPECT_EQ(r.stamp.has_value(), c.stamp) << c.name;
        // Guards against a worker that waits for a writer on the FIFO or reads /dev/zero without
        // end; the wrong status alone would not show how long it took.
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10)) << c.name;
    }
}

TEST(PreviewWorker, AHeldVersionIsConfirmedWithoutWork) {
    auto path = hub_test::documents().folder / "letter.docx";
    auto first = run_preview(path, 0);
    ASSERT_EQ(first.status, 0);
    auto again = run_preview(path, 0, first.stamp);
    EXPECT_EQ(again.status, 9);
    EXPECT_EQ(again.stamp, first.stamp);
    // The held stamp differs from the file's in this one word, which is enough for the worker to
    // draw the page again and answer 0 instead of 9.
    auto reserved = *first.stamp;
    reserved.reserved1 = 1;
    EXPECT_EQ(run_preview(path, 0, reserved).status, 0) << "a reserved word never confirms";
}

TEST(PreviewPayload, DecodesOnlyWhatFits) {
    preview::Grid grid;
    grid.sheet = "Лист";
    grid.cells[11][4] = "угол";
    // encode_reply returns a whole frame while decode_preview takes the payload alone, so the head
    // is cut off before decoding.
    auto frame = preview_worker::encode_reply({5, 0, FileVersion{1, 2, 3, 0, 0}, preview::Preview{grid}}).value();
    std::vector<std::uint8_t> payload(frame.begin() + content_worker::REPLY_HEAD_BYTES, frame.end());
    auto back = preview_worker::decode_preview(payload);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(std::get<preview::Grid>(*back), grid);
    auto trailing = payload;
    trailing.push_back(0);
    // A page of 2 x 1 pixels, numbers stored low byte first. It needs 2 * 1 * 4 = 8 bytes of
    // pixels after the head, so 7 are refused and 8 are accepted.
    std::vector<std::uint8_t> page_head = {0, 1, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0};
    auto page_short = page_head;
    page_short.resize(page_head.size() + 7);
    auto page_ok = page_head;
    page_ok.resize(page_head.size() + 8);
    auto wide = page_ok;
    wide[5] = 0xE1;  // width 481
    wide[6] = 0x01;
    struct Case {
        const char* name;
        std::vector<std::uint8_t> payload;
        const char* error;
    };
    const Case cases[] = {
        {"nothing", {}, "missing payload"}, {"trailing grid", trailing, "trailing grid"},
        {"form 2", {2}, "payload kind"},    {"pixels short", page_short, "page limits"},
        {"481 wide", wide, "page limits"},  {"a cut number", {0, 1, 0}, "page limits"},
    };
    for (const auto& c : cases) {
        auto got = preview_worker::decode_preview(c.payload);
        // Stops the test before error() is read from a result that holds a value.
        ASSERT_FALSE(got.has_value()) << c.name;
        EXPECT_EQ(got.error(), c.error) << c.name;
    }
    EXPECT_TRUE(preview_worker::decode_preview(page_ok).has_value());
    // The encoder refuses the length that also ends the long-cell.xlsx job with status 3.
    grid.cells[0][0] = std::string(4'097, 'x');
    EXPECT_EQ(preview_worker::encode_reply({5, 0, FileVersion{}, preview::Preview{grid}}).error(), "string limit");
    // A Message is a valid Preview value but has no payload form, so encoding it is an error even
    // with status 0.
    EXPECT_EQ(preview_worker::encode_reply({5, 0, FileVersion{}, preview::Preview{preview::Message{"x"}}}).error(),
              "no preview payload");
}

// A parse worker under the start centre's limit whose recalculation thread
// could not start answers with that cause: the preview and the content
// search say it, where main called the file damaged. A refusal of the file
// itself stays "unreadable".
TEST(PreviewUnderALimit, AFailedRecalculationIsSaidByItsCause) {
    namespace sb = tavrinel_ffi::sandbox;
    const std::string said = "поток пересчёта / recalculation thread: Resource temporarily unavailable";
    struct Case {
        const char* what;
        std::int32_t code;
        std::uint8_t status;
        std::string cause;
    };
    // Both replies carry the same text, so the code alone decides: INTERNAL passes the text on as
    // the cause, UNDECODABLE drops it.
    const Case cases[] = {
        {"no recalculation thread", sb::INTERNAL, 8, said},
        {"a file the decoder refuses", sb::UNDECODABLE, 1, ""},
    };
    const fs::path path = hub_test::documents().folder / "grid.xlsx";
    for (const auto& c : cases) {
        // The hook holds references to c and said, so it has to be cleared before they go out of
        // scope. Clearing it ahead of the expectations also keeps it from reaching later parses in
        // this process.
        tavrinel_ffi::sheet::testing::set_reply_hook([&](auto) {
            return std::optional<sb::Reply>(sb::Reply{sb::reply::Error{c.code, said}});
        });
        // Called directly and not through run_preview, since a hook set here does not exist in a
        // separately started worker.
        const auto shown = preview_extract::answer(Job{std::nullopt, path, 3, {}, 1});
        const auto found = content_extract::answer(Job{std::nullopt, path, 4, {}, 1});
        tavrinel_ffi::sheet::testing::set_reply_hook(nullptr);
        EXPECT_EQ(shown.status, c.status) << c.what;
        EXPECT_EQ(shown.cause, c.cause) << c.what;
        EXPECT_EQ(found.status, c.status) << c.what;
        EXPECT_EQ(found.cause, c.cause) << c.what;
    }
}

}  // namespace TAVRINEL_FILE_LOCAL
