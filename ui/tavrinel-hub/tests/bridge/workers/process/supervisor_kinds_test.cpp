/*
 * Checks how each kind of supervised worker validates what it receives and which requests it
 * refuses to encode. The helpers assemble reply frames field by field, so a test can produce
 * frames a correct worker would not send. check_all passes them to Kind::check together with the
 * job they claim to answer, since ids, folders and roots are judged against that job. Accepted
 * replies are then checked once more for the values decoded from them.
 */
#include "tavrinel-hub/bridge/workers/process/supervisor_kinds.h"

#include <gtest/gtest.h>

#include "tavrinel-broker/apps.h"
#include "tavrinel-hub/bridge/workers/process/frame_cursor.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace tavrinel_hub;
namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// The common start of the hand-built replies: header, id, status. The id must match the job's, or
// check refuses the reply.
Bytes head(char letter, std::uint32_t version, std::uint64_t id, std::uint8_t status) {
    Bytes out;
    frames::put_header(out, letter, version);
    frames::put_u64(out, id);
    out.push_back(status);
    return out;
}

// Returns nothing and appends to out because ASSERT_TRUE can only be used in a function returning
// void. After a failure here the caller still goes on, with the frame incomplete.
void path(Bytes& out, const fs::path& p) {
    ASSERT_TRUE(frames::put_path(out, p, 1 << 22, "test"));
}

// Writes the byte count and the bytes unchecked, so that control characters and overlong texts
// reach the code under test.
void text(Bytes& out, const std::string& s) {
    frames::put_u32(out, static_cast<std::uint32_t>(s.size()));
    out.insert(out.end(), s.begin(), s.end());
}

struct Case {
    const char* name;
    Bytes frame;
    bool accepted;
};

// Kind has to be named at the call, because it cannot be deduced from Kind::Job. Only acceptance
// is compared, not the error text, so each refused case should break a single rule.
template <typename Kind>
void check_all(const typename Kind::Job& job, const std::vector<Case>& cases) {
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto got = Kind::check(job, c.frame);
        EXPECT_EQ(got.has_value(), c.accepted);
    }
}

// Kind 1 stands for a file and kind 0 for a subfolder, whose size must be 0.
Bytes folder_entry(const fs::path& p, std::uint8_t kind, std::uint64_t size) {
    Bytes out;
    path(out, p);
    out.push_back(kind);
    frames::put_u64(out, 1'700'000'000);
    frames::put_u64(out, size);
    return out;
}

// A given count replaces the real number of entries, so the frame can claim more than it carries.
Bytes folder_reply(std::uint64_t id, std::uint8_t status, const std::vector<Bytes>& entries,
                   std::optional<std::uint32_t> count = std::nullopt) {
    Bytes out = head('F', 1, id, status);
    frames::put_u32(out, count.value_or(static_cast<std::uint32_t>(entries.size())));
    for (const auto& e : entries) out.insert(out.end(), e.begin(), e.end());
    return out;
}

TEST(FolderReply, Checks) {
    folder_worker::Job job{"/d", {}, 7};
    auto file = folder_entry("/d/a.docx", 1, 42);
    auto sub = folder_entry("/d/sub", 0, 0);
    auto plus = folder_reply(7, 0, {file});
    plus.push_back(0);
    auto minus = folder_reply(7, 0, {file});
    minus.pop_back();
    auto cut_head = folder_reply(7, 0, {});
    cut_head.resize(20);
    check_all<folder_worker::Kind>(
        job, {
                 {"a file and a subfolder", folder_reply(7, 0, {file, sub}), true},
                 {"nothing listed", folder_reply(7, 1, {}), true},
                 {"one byte more", plus, false},
                 {"one byte less", minus, false},
                 {"an entry of another folder", folder_reply(7, 0, {folder_entry("/e/a.docx", 1, 1)}), false},
                 {"an entry two levels down", folder_reply(7, 0, {folder_entry("/d/x/a.docx", 1, 1)}), false},
                 {"the same path twice", folder_reply(7, 0, {file, file}), false},
                 {"4,097 entries", folder_reply(7, 0, {}, 4'097), false},
                 {"a subfolder with a size", folder_reply(7, 0, {folder_entry("/d/sub", 0, 5)}), false},
                 {"an extension no program claims", folder_reply(7, 0, {folder_entry("/d/a.xyz", 1, 1)}), false},
                 {"entry kind 2", folder_reply(7, 0, {folder_entry("/d/a.docx", 2, 1)}), false},
                 {"status 2", folder_reply(7, 2, {}), false},
                 {"a failure with entries", folder_reply(7, 1, {file}), false},
                 {"another id", folder_reply(8, 0, {file}), false},
                 {"id 0", folder_reply(0, 0, {}), false},
                 {"a 20-byte head", cut_head, false},
             });
    // The frame carries no program: it is worked out from the extension, .docx giving Write, while
    // a subfolder gets the FOLDER marker instead.
    auto ok = folder_worker::Kind::check(job, folder_reply(7, 0, {file, sub}));
    ASSERT_TRUE(ok.has_value());
    EXPECT_EQ(ok->entries[0].app, static_cast<std::uint8_t>(tavrinel_broker::AppKind::Write));
    EXPECT_EQ(ok->entries[1].app, folder::Entry::FOLDER);
    // Id 0 is refused because a refresh tick from a supervisor arrives with id 0, and a job's
    // reply must not be mistaken for one.
    EXPECT_FALSE(folder_worker::encode_job(folder_worker::Job{"/d", {}, 0}).has_value());
    EXPECT_FALSE(folder_worker::encode_job(folder_worker::Job{"", {}, 1}).has_value());
}

// The first byte is an index into the job's roots, not a path. Of the texts only the title varies
// between cases.
Bytes catalog_entry(std::uint8_t root, const fs::path& p, std::uint8_t format = 1, std::string title = "T") {
    Bytes out{root};
    path(out, p);
    out.push_back(format);
    text(out, title);
    // An empty text still takes its four-byte count, so all five must be written or the fields
    // after them would shift.
    for (int i = 0; i < 5; ++i) text(out, "");
    frames::put_u64(out, 10);
    frames::put_u64(out, 20);
    out.insert(out.end(), 32, 0xAB);
    return out;
}

Bytes issue(const fs::path& p, std::uint8_t kind) {
    Bytes out;
    path(out, p);
    out.push_back(kind);
    return out;
}

// Both lists write their count even when empty, so a failure reply still ends with two zero
// counts.
Bytes catalog_reply(std::uint8_t status, const std::vector<Bytes>& entries, const std::vector<Bytes>& issues,
                    std::uint64_t id = 3) {
    Bytes out = head('T', 2, id, status);
    frames::put_u32(out, static_cast<std::uint32_t>(entries.size()));
    for (const auto& e : entries) out.insert(out.end(), e.begin(), e.end());
    frames::put_u32(out, static_cast<std::uint32_t>(issues.size()));
    for (const auto& i : issues) out.insert(out.end(), i.begin(), i.end());
    return out;
}

// Index 0 means /t and index 1 means /o, so index 2 is already out of range. Unlike a folder
// listing, entries may lie at any depth below their root, but not at the root itself; an issue may
// name the root. An issue may not share an entry's path either.
TEST(CatalogReply, Checks) {
    template_catalog_worker::Job job{{{"/t", 1}, {"/o", 2}}, {}, 3};
    auto entry = catalog_entry(0, "/t/a.dotx");
    // The path /t/../a.dotx starts with the right root as text but leads out of it, so parent
    // components are refused. The text limit counts bytes, with 2,048 still accepted. C2 85 is
    // well-formed UTF-8 and is refused because U+0085 is a control character, like the tab.
    check_all<template_catalog_worker::Kind>(
        job, {
                 {"an entry and an issue at a root", catalog_reply(0, {entry}, {issue("/o", 6)}), true},
                 {"an entry deeper in its root", catalog_reply(0, {catalog_entry(1, "/o/x/b.ott")}, {}), true},
                 {"status 4, nothing listed", catalog_reply(4, {}, {}), true},
                 {"root index equal to the roots", catalog_reply(0, {catalog_entry(2, "/t/a.dotx")}, {}), false},
                 {"an entry at its root", catalog_reply(0, {catalog_entry(0, "/t")}, {}), false},
                 {"an entry in the other root", catalog_reply(0, {catalog_entry(0, "/o/a.dotx")}, {}), false},
                 {"a parent-folder component", catalog_reply(0, {catalog_entry(0, "/t/../a.dotx")}, {}), false},
                 {"a text of 2,048 bytes",
                  catalog_reply(0, {catalog_entry(0, "/t/a.dotx", 1, std::string(2'048, 'x'))}, {}), true},
                 {"a text of 2,049 bytes",
                  catalog_reply(0, {catalog_entry(0, "/t/a.dotx", 1, std::string(2'049, 'x'))}, {}), false},
                 {"a text with a tab", catalog_reply(0, {catalog_entry(0, "/t/a.dotx", 1, "a\tb")}, {}), false},
                 {"a text with U+0085", catalog_reply(0, {catalog_entry(0, "/t/a.dotx", 1, "a\xC2\x85")}, {}), false},
                 {"format 14", catalog_reply(0, {catalog_entry(0, "/t/a.dotx", 14)}, {}), false},
                 {"issue kind 7", catalog_reply(0, {}, {issue("/t/x", 7)}), false},
                 {"an issue outside the roots", catalog_reply(0, {}, {issue("/x/y", 0)}), false},
                 {"an issue on an entry's path", catalog_reply(0, {entry}, {issue("/t/a.dotx", 1)}), false},
                 {"the same entry twice", catalog_reply(0, {entry, entry}, {}), false},
                 {"status 2", catalog_reply(2, {}, {}), false},
                 {"a failure with an issue", catalog_reply(3, {}, {issue("/t/x", 0)}), false},
                 {"another id", catalog_reply(0, {}, {}, 4), false},
             });
    auto ok = template_catalog_worker::Kind::check(job, catalog_reply(0, {entry}, {issue("/o", 6)}));
    ASSERT_TRUE(ok.has_value());
    // The caller gets the root itself, looked up in the job by the index from the frame.
    EXPECT_EQ(ok->snapshot.entries[0].root, job.roots[0]);
}

// Roots must be absolute, free of dot components, and neither equal nor nested in either order.
// Nesting is judged by whole components: /a/T does not contain /a/Templates although its text is a
// prefix. A trailing slash makes no difference, so /a and /a/ count as the same root.
TEST(CatalogRoots, WhichListsMayBeScanned) {
    using template_catalog::Root;
    struct Case {
        const char* name;
        std::vector<Root> roots;
        bool valid;
    };
    std::vector<Root> nine;
    // The names all differ and none contains another, so the number of roots is the one thing left
    // to refuse.
    for (int i = 0; i < 9; ++i) nine.push_back({"/r" + std::to_string(i), 1});
    const Case cases[] = {
        {"none", {}, true},
        {"side by side, one a prefix of the other's name", {{"/a/T", 1}, {"/a/Templates", 2}}, true},
        {"relative", {{"t", 1}}, false},
        {"a parent-folder component", {{"/a/../t", 1}}, false},
        {"a current-folder component", {{"/a/./t", 1}}, false},
        {"one inside another", {{"/a", 1}, {"/a/b", 2}}, false},
        {"one around an earlier one", {{"/a/b", 1}, {"/a", 2}}, false},
        {"twice the same", {{"/a", 1}, {"/a/", 2}}, false},
        {"nine roots", nine, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(template_catalog_worker::valid_roots(c.roots), c.valid);
    }
    // These lists have a valid path and fail on the rest of the job: first a root whose second
    // value is 3, where 1 and 2 are accepted, then id 0.
    EXPECT_FALSE(template_catalog_worker::encode_job({{{"/t", 3}}, {}, 1}).has_value());
    EXPECT_FALSE(template_catalog_worker::encode_job({{{"/t", 1}}, {}, 0}).has_value());
}

Bytes recent_entry(const fs::path& p, std::uint8_t flags) {
    Bytes out;
    path(out, p);
    frames::put_u64(out, 1'700'000'000);
    frames::put_u64(out, 99);
    out.push_back(flags);
    return out;
}

// The id is fixed at 4, which is why the test below sets its job's id to 4.
Bytes recents_reply(std::uint8_t status, const std::vector<Bytes>& entries,
                    std::optional<std::uint32_t> count = std::nullopt) {
    Bytes out = head('R', 1, 4, status);
    frames::put_u32(out, count.value_or(static_cast<std::uint32_t>(entries.size())));
    for (const auto& e : entries) out.insert(out.end(), e.begin(), e.end());
    return out;
}

TEST(RecentsReply, Checks) {
    recents_worker::Job job;
    job.id = 4;
    std::vector<Bytes> two_hundred;
    // Each path is different because a repeated one would be refused, and 200 is the largest count
    // accepted.
    for (int i = 0; i < 200; ++i) two_hundred.push_back(recent_entry("/d/" + std::to_string(i) + ".xlsx", 2));
    auto plus = recents_reply(0, {recent_entry("/d/a.xlsx", 3)});
    plus.push_back(0);
    check_all<recents_worker::Kind>(
        job, {
                 {"pinned and present", recents_reply(0, {recent_entry("/d/a.xlsx", 3)}), true},
                 {"200 entries", recents_reply(0, two_hundred), true},
                 {"201 entries", recents_reply(0, {}, 201), false},
                 {"flags 4", recents_reply(0, {recent_entry("/d/a.xlsx", 4)}), false},
                 {"no program for the name", recents_reply(0, {recent_entry("/d/a", 0)}), false},
                 {"the same path twice", recents_reply(0, {recent_entry("/d/a.xlsx", 0), recent_entry("/d/a.xlsx", 1)}),
                  false},
                 {"one byte more", plus, false},
                 {"status 4", recents_reply(4, {}), false},
             });
    // Flags 3 sets both pinned and exists; the value 4 is outside the known bits and is refused
    // above. The program again follows from the extension.
    auto ok = recents_worker::Kind::check(job, recents_reply(0, {recent_entry("/d/a.xlsx", 3)}));
    ASSERT_TRUE(ok.has_value());
    EXPECT_TRUE(ok->entries[0].pinned && ok->entries[0].exists);
    EXPECT_EQ(ok->entries[0].app, static_cast<std::uint8_t>(tavrinel_broker::AppKind::Vizaza));
}

TEST(RecentsRequest, WhatDoesNotFitTheFrame) {
    using recents_worker::Change;
    using recents_worker::Job;
    // This request is accepted, and each copy below departs from it to break one rule, so a
    // refusal can be traced to that change.
    Job ok{"/p/recent.tsv", {"/home/u/Documents"}, {Change{2, 5, "/d/a.docx"}}, {}, 1};
    Job seventeen = ok;
    seventeen.roots.assign(17, "/r");
    Job timed_removal = ok;
    // Kind 2 passes with the value 5 in the request above, while kind 3 must not carry one.
    timed_removal.changes = {Change{3, 5, "/d/a.docx"}};
    Job file_and_history = ok;
    // A request names a history file or brings the history along, not both.
    file_and_history.history = {Change{0, 1, "/d/b.docx"}};
    Job many = ok;
    // The file is removed first, otherwise the request would be refused for having both and the
    // limit on 257 history items would not be reached.
    many.file.reset();
    many.history.assign(257, Change{0, 1, "/d/b.docx"});
    EXPECT_TRUE(recents_worker::encode_request(ok).has_value());
    for (const Job* j : {&seventeen, &timed_removal, &file_and_history, &many})
        EXPECT_FALSE(recents_worker::encode_request(*j).has_value());
}

TEST(ContentReply, TextMustBeUtf8) {
    using namespace content_worker;
    Job job{std::nullopt, "/a.docx", 5, {}, 0};
    // A reply with status 0 needs a stamp even though the job sent none; without it these frames
    // would be refused before their text was looked at.
    FileVersion v{1, 2, 3, 0, 0};
    auto text = [&](std::vector<std::uint8_t> payload) {
        return Kind::check(job, encode_reply(CONTENT_HEAD, FileReply{5, 0, v, std::move(payload)}));
    };
    auto empty = text({});
    ASSERT_TRUE(empty.has_value());
    EXPECT_EQ(empty->text, "");
    // D0 94 is the two-byte UTF-8 form of U+0414. The lead byte D0 alone is refused below, while
    // an empty payload counts as valid empty text.
    auto cyrillic = text({0xD0, 0x94});
    ASSERT_TRUE(cyrillic.has_value());
    EXPECT_EQ(cyrillic->text, "Д");
    EXPECT_FALSE(text({0xD0}).has_value());
    // A preview reply for another worker's head.
    EXPECT_FALSE(preview_worker::Kind::check(job, encode_reply(CONTENT_HEAD, FileReply{5, 0, v, {}})).has_value());
}

}  // namespace TAVRINEL_FILE_LOCAL
