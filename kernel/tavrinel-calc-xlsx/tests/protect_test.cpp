/*
 * Checks sheet, workbook and range protection: reading the XML attributes, writing them back,
 * making new records and verifying passwords. A password can be stored as a salted, iterated
 * digest, as a 16-bit legacy hash, or as both, and the three kinds of record share that one
 * Password form under different attribute prefixes. The first tests use fixed tables; the last two
 * compare the hashes with Python libraries by passing files to and from a script. Reading is
 * lenient and keeps what it can, whereas making a new range reports an error.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "sheet_xml.h"
#include "tavrinel-calc-xlsx/sheet/protect.h"
#include "tavrinel-cipher/encodings/base64.h"
#include "tavrinel-unicode/utf.h"
#include "tools.h"

namespace protect = tavrinel_calc_xlsx::protect;
using protect::SheetProtection;
using tavrinel_xml::Element;

namespace TAVRINEL_FILE_LOCAL {

// Returns the first element by value, because the parsed tree is a temporary that is gone when the
// function returns.
Element attrs_of(std::string_view element) {
    return sheet_test::parse(sheet_test::worksheet(element)).elements().front();
}

SheetProtection read_sheet(std::string_view attributes) {
    return SheetProtection::read(attrs_of("<sheetProtection " + std::string(attributes) + "/>").attrs);
}

// Empty input becomes "-" so that the script's input lines, which are split at spaces, keep the
// same number of fields when a password or salt is empty.
std::string hex(std::span<const std::uint8_t> b) {
    static const char* d = "0123456789abcdef";
    std::string s;
    for (auto x : b) {
        s += d[x >> 4];
        s += d[x & 15];
    }
    return s.empty() ? "-" : s;
}

std::string hex(std::string_view s) {
    return hex(std::span(reinterpret_cast<const std::uint8_t*>(s.data()), s.size()));
}

// A fixed salt makes the digests in the password tests the same on each run, unlike the salt that
// make chooses.
const std::uint8_t SALT[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};

// In the file, "1" means that an action is locked, so it clears the bit in allowed, while "0" sets
// it. With nothing stated, allowed is 0x6003, bits 0, 1, 13 and 14; sort="0" adds bit 10 and gives
// 0x6403, and selectLockedCells="1" clears bit 0 and gives 0x6002.
TEST(SheetProtection, ReadAndWriteTable) {
    struct Case {
        const char* attributes;
        std::uint32_t allowed;
        // Records which attributes were stated, apart from their values. Without it, objects="0"
        // could not be told from a missing attribute, as allowed is 0x6003 in both cases, and
        // would be lost on writing.
        std::uint32_t present;
        bool sheet;
        const char* xml;
    } cases[] = {
        {"sheet=\"1\"", 0x6003, 0, true, "<sheetProtection sheet=\"1\"/>"},
        {"", 0x6003, 0, false, "<sheetProtection/>"},
        {"sheet=\"1\" objects=\"0\"", 0x6003, 1u << 13, true, "<sheetProtection sheet=\"1\" objects=\"0\"/>"},
        {"formatCells=\"True\"", 0x6007, 1u << 2, false, "<sheetProtection formatCells=\"0\"/>"},
        {"formatCells=\" 1 \"", 0x6003, 1u << 2, false, "<sheetProtection formatCells=\"1\"/>"},
        {"sheet=\"true\" selectLockedCells=\"1\"", 0x6002, 1, true,
         "<sheetProtection sheet=\"1\" selectLockedCells=\"1\"/>"},
        {"sheet=\"yes\" sort=\"0\"", 0x6403, 1u << 10, false, "<sheetProtection sort=\"0\"/>"},
    };
    for (const auto& c : cases) {
        auto p = read_sheet(c.attributes);
        EXPECT_EQ(p.allowed, c.allowed) << c.attributes;
        EXPECT_EQ(p.present, c.present) << c.attributes;
        EXPECT_EQ(p.sheet, c.sheet) << c.attributes;
        // Values are written in normal form: "True" is not recognised as true and comes back as
        // "0", while " 1 " is trimmed and comes back as "1".
        EXPECT_EQ(p.xml(), c.xml) << c.attributes;
    }
}

// A new record states all fifteen flags, even those equal to the defaults, so its meaning does not
// depend on what a reader assumes for a missing attribute.
TEST(SheetProtection, NewRecords) {
    auto none = SheetProtection::make("", 0);
    ASSERT_TRUE(none);
    EXPECT_EQ(none->xml(),
              "<sheetProtection sheet=\"1\" objects=\"1\" scenarios=\"1\" formatCells=\"1\" formatColumns=\"1\" "
              "formatRows=\"1\" insertColumns=\"1\" insertRows=\"1\" insertHyperlinks=\"1\" deleteColumns=\"1\" "
              "deleteRows=\"1\" selectLockedCells=\"1\" sort=\"1\" autoFilter=\"1\" pivotTables=\"1\" "
              "selectUnlockedCells=\"1\"/>");
    // Bits 15 and 16 lie beyond the fifteen flags and are dropped, which leaves 3. Bits 0 and 1
    // are the two selection flags, so just those are written as "0".
    auto three = SheetProtection::make("", 3 | 0x18000);
    ASSERT_TRUE(three);
    EXPECT_EQ(three->allowed, 3u);
    EXPECT_NE(three->xml().find("selectLockedCells=\"0\""), std::string::npos);
    EXPECT_NE(three->xml().find("selectUnlockedCells=\"0\""), std::string::npos);
    EXPECT_NE(three->xml().find("objects=\"1\""), std::string::npos);

    auto with = SheetProtection::make("пароль", 0);
    ASSERT_TRUE(with);
    ASSERT_TRUE(with->password.hash);
    // New passwords get only the digest form; the legacy hash is still read and verified, but not
    // created here.
    EXPECT_FALSE(with->password.legacy);
    EXPECT_EQ(with->password.hash->algorithm, "SHA-512");
    EXPECT_EQ(with->password.hash->spin_count, 100'000u);
    // Base64 turns three bytes into four characters: a 64-byte SHA-512 digest takes 22 groups, or
    // 88 characters, and 24 characters of salt are 8 groups.
    EXPECT_EQ(with->password.hash->salt_value.size(), 24u);
    EXPECT_EQ(with->password.hash->hash_value.size(), 88u);
    EXPECT_TRUE(with->password.verify("пароль"));
    EXPECT_FALSE(with->password.verify("Пароль"));
    auto again = SheetProtection::make("пароль", 0);
    // Each call draws a new salt, so equal passwords do not give equal records.
    EXPECT_NE(again->password.hash->salt_value, with->password.hash->salt_value);
}

// A record without a password accepts whatever is typed. Once a digest is present it alone
// decides, even if the legacy hash next to it would match.
TEST(Password, VerifyTable) {
    auto stored = protect::PasswordHash::with_salt("abc", SALT, 10);
    // Each case gets its own copy of the stored hash with one change applied, so the cases cannot
    // affect each other. The algorithm name may differ in case or use an underscore, but is not
    // trimmed, whereas white space around the hash value is ignored.
    auto with = [&](auto change) {
        protect::Password p;
        p.hash = stored;
        change(*p.hash);
        return p;
    };
    struct Case {
        const char* what;
        protect::Password password;
        const char* typed;
        bool matches;
    } cases[] = {
        {"no password at all", {}, "anything", true},
        {"no password, empty text", {}, "", true},
        {"the hash", with([](auto&) {}), "abc", true},
        {"another text", with([](auto&) {}), "abd", false},
        {"lower case with underscore", with([](auto& h) { h.algorithm = "sha_512"; }), "abc", true},
        {"unknown algorithm", with([](auto& h) { h.algorithm = "MD5"; }), "abc", false},
        {"algorithm with spaces", with([](auto& h) { h.algorithm = " SHA-512"; }), "abc", false},
        {"hash value with white space", with([](auto& h) { h.hash_value = "  " + h.hash_value + "\n"; }), "abc", true},
        {"bad base64", with([](auto& h) { h.hash_value = "!!"; }), "abc", false},
        {"cut digest", with([](auto& h) { h.hash_value = h.hash_value.substr(0, 44); }), "abc", false},
        {"empty against legacy 0xCE4B", {std::nullopt, 0xCE4B}, "", true},
        {"legacy of abc", {std::nullopt, protect::legacy_hash("abc")}, "abc", true},
        {"hash decides over legacy", {stored, protect::legacy_hash("xyz")}, "xyz", false},
    };
    for (const auto& c : cases) EXPECT_EQ(c.password.verify(c.typed), c.matches) << c.what;
}

// Changed: a spin count beyond the bound of password-encrypted packages is
// not tried at all, rather than run for up to 2^32 digests.
TEST(Password, HostileSpinCountDoesNotMatchAtOnce) {
    // Zero spins keep the setup cheap; only the stored count is changed afterwards, the digest is
    // not computed again.
    auto h = protect::PasswordHash::with_salt("abc", SALT, 0);
    h.spin_count = 4'294'967'295u;
    EXPECT_FALSE(h.verify("abc"));
    h.spin_count = protect::MAX_SPIN_COUNT + 1;
    EXPECT_FALSE(h.verify("abc"));
    // The record is kept and written back as it was.
    auto read = read_sheet("sheet=\"1\" algorithmName=\"SHA-512\" hashValue=\"" + h.hash_value + "\" saltValue=\"" +
                           h.salt_value + "\" spinCount=\"4294967295\"");
    EXPECT_NE(read.xml().find("spinCount=\"4294967295\""), std::string::npos);
}

// hashValue alone decides whether there is a digest; a salt by itself does not create one. The
// legacy value is hexadecimal and must fit 16 bits, so "10000" is refused, whereas the spin count
// is decimal and falls back to 0 when it has trailing letters or passes 4294967295.
TEST(Password, ReadTable) {
    struct Case {
        const char* attributes;
        std::optional<std::uint16_t> legacy;
        bool hash;
        const char* algorithm;
        std::uint32_t spin;
    } cases[] = {
        {"password=\"CE4B\"", 0xCE4B, false, "", 0},
        {"password=\" +0a1f \"", 0x0A1F, false, "", 0},
        {"password=\"10000\"", std::nullopt, false, "", 0},
        {"password=\"+\"", std::nullopt, false, "", 0},
        {"password=\"xyz\"", std::nullopt, false, "", 0},
        {"hashValue=\"AA==\"", std::nullopt, true, "SHA-512", 0},
        {"hashValue=\"AA==\" algorithmName=\"SHA-1\" spinCount=\" +12 \"", std::nullopt, true, "SHA-1", 12},
        {"hashValue=\"AA==\" spinCount=\"12abc\"", std::nullopt, true, "SHA-512", 0},
        {"hashValue=\"AA==\" spinCount=\"4294967296\"", std::nullopt, true, "SHA-512", 0},
        {"saltValue=\"AA==\"", std::nullopt, false, "", 0},
    };
    for (const auto& c : cases) {
        // The first name is the legacy attribute, the second the prefix of the digest attributes.
        // With an empty prefix they begin in lower case, as in hashValue; with "workbook" the name
        // becomes workbookHashValue.
        auto p = protect::Password::read(attrs_of("<p " + std::string(c.attributes) + "/>").attrs, "password", "");
        EXPECT_EQ(p.legacy, c.legacy) << c.attributes;
        // This must stop the test on a mismatch, since the checks below dereference the hash.
        ASSERT_EQ(p.hash.has_value(), c.hash) << c.attributes;
        if (c.hash) {
            EXPECT_EQ(p.hash->algorithm, c.algorithm) << c.attributes;
            EXPECT_EQ(p.hash->spin_count, c.spin) << c.attributes;
        }
    }
    // Both forms are written back, the legacy hash first.
    protect::Password both{protect::PasswordHash{"SHA-512", "h&", "s\"", 7}, 0x0A1F};
    std::string out;
    both.xml(out, "workbookPassword", "workbook");
    EXPECT_EQ(out,
              " workbookPassword=\"0A1F\" workbookAlgorithmName=\"SHA-512\" workbookHashValue=\"h&amp;\" "
              "workbookSaltValue=\"s&quot;\" workbookSpinCount=\"7\"");
}

TEST(LegacyHash, Table) {
    // Empty text has a hash of its own, so a stored CE4B is a password that matches empty input,
    // which differs from having no password.
    EXPECT_EQ(protect::legacy_hash(""), 0xCE4B);
    // Only the first 15 UTF-16 units count, so the added XYZ changes nothing.
    EXPECT_EQ(protect::legacy_hash("abcdefghijklmno"), protect::legacy_hash("abcdefghijklmnoXYZ"));
    // U+0161 and U+0061 differ only in the high byte.
    EXPECT_EQ(protect::legacy_hash("\xc5\xa1"), protect::legacy_hash("a"));
}

TEST(WorkbookProtection, ReadWrite) {
    auto p = protect::WorkbookProtection::read(
        attrs_of("<workbookProtection workbookPassword=\"CC1A\" lockStructure=\"1\" lockWindows=\"false\" "
                 "revisionsAlgorithmName=\"SHA-512\" revisionsHashValue=\"x\" workbookPasswordCharacterSet=\"1\"/>")
            .attrs);
    EXPECT_TRUE(p.lock_structure);
    EXPECT_FALSE(p.lock_windows);
    EXPECT_EQ(p.workbook_password.legacy, 0xCC1A);
    ASSERT_TRUE(p.revisions_password.hash);
    // Absent digest details are written out as an empty salt and a spin count of 0, a false lock
    // is left out, and the character set attribute is not kept.
    EXPECT_EQ(p.xml(),
              "<workbookProtection workbookPassword=\"CC1A\" revisionsAlgorithmName=\"SHA-512\" "
              "revisionsHashValue=\"x\" revisionsSaltValue=\"\" revisionsSpinCount=\"0\" lockStructure=\"1\"/>");
    // Making a record locks the structure and sets only the workbook password; the revisions
    // password stays empty.
    auto made = protect::WorkbookProtection::make("книга");
    ASSERT_TRUE(made);
    EXPECT_TRUE(made->lock_structure);
    EXPECT_TRUE(made->workbook_password.verify("книга"));
    EXPECT_TRUE(made->revisions_password.empty());
}

// The name is trimmed before it is checked, so blanks alone are refused, and 255 letters is the
// longest name accepted. Addresses are split at white space, lose their dollar signs and have
// their corners sorted, so D7:B3 becomes B3:D7. One bad part refuses the whole list, and so does a
// whole column.
TEST(ProtectedRange, MakeTable) {
    struct Case {
        std::string name;
        const char* range;
        std::optional<std::string> error;
        const char* sqref;
    } cases[] = {
        {std::string(255, 'n'), "A1", std::nullopt, "A1"},
        {std::string(256, 'n'), "A1", std::string(protect::RANGE_NAME_ERROR), ""},
        {"   ", "A1", std::string(protect::RANGE_NAME_ERROR), ""},
        {" Range ", "  $A$1:$B$2    C3  ", std::nullopt, "A1:B2 C3"},
        {"R", "D7:B3", std::nullopt, "B3:D7"},
        {"R", "", std::string(protect::RANGE_ADDRESS_ERROR), ""},
        {"R", "A1 junk", std::string(protect::RANGE_ADDRESS_ERROR), ""},
        {"R", "A:A", std::string(protect::RANGE_ADDRESS_ERROR), ""},
    };
    for (const auto& c : cases) {
        auto r = protect::ProtectedRange::make(c.name, c.range, "");
        if (c.error) {
            ASSERT_FALSE(r) << c.range;
            EXPECT_EQ(r.error(), *c.error);
            continue;
        }
        ASSERT_TRUE(r) << c.range << " " << r.error();
        EXPECT_EQ(r->sqref(), c.sqref);
        // Where the given name starts with a blank, the trimmed one must start with the R of
        // Range.
        EXPECT_EQ(r->name.front(), c.name.find_first_not_of(' ') == 0 ? c.name.front() : 'R');
    }
}

// A missing name is read as empty, but an entry whose sqref is bad or missing is skipped, so two
// of the four entries remain.
TEST(ProtectedRange, ReadWrite) {
    auto root = sheet_test::parse(sheet_test::worksheet(
        "<protectedRanges><protectedRange sqref=\"A1:B2\"/><protectedRange name=\"x\" sqref=\"bad\"/>"
        "<protectedRange name=\"&lt;R&amp;\" sqref=\"C3\" password=\"CE4B\" securityDescriptor=\"O:&quot;\"/>"
        "<protectedRange name=\"none\"/></protectedRanges>"));
    std::vector<protect::ProtectedRange> ranges;
    for (const auto& e : root.child("x:protectedRanges")->children_named("x:protectedRange"))
        if (auto r = protect::ProtectedRange::read(e.attrs)) ranges.push_back(*r);
    ASSERT_EQ(ranges.size(), 2u);
    EXPECT_EQ(ranges[0].name, "");
    // Cells are zero-based here, so 2, 2 is C3.
    EXPECT_TRUE(ranges[1].contains(2, 2));
    EXPECT_FALSE(ranges[1].contains(2, 3));
    EXPECT_EQ(protect::ranges_xml(ranges),
              "<protectedRanges><protectedRange sqref=\"A1:B2\" name=\"\"/><protectedRange password=\"CE4B\" "
              "sqref=\"C3\" name=\"&lt;R&amp;\" securityDescriptor=\"O:&quot;\"/></protectedRanges>");
    // No ranges means no element at all, not an empty protectedRanges.
    EXPECT_EQ(protect::ranges_xml({}), "");
}

TEST(ProtectionSnapshot, RoundTripAndErrors) {
    protect::SheetProtection p = read_sheet("sheet=\"1\" password=\"ABCD\" hashValue=\"h\" spinCount=\"9\"");
    EXPECT_EQ(tavrinel_wire::decode<protect::SheetProtection>(tavrinel_wire::encode(p)), p);
    auto r = protect::ProtectedRange::make("R", "A1:B2", "");
    // The unlocked mark is not part of the encoded record: it is set here and must be false again
    // after decoding.
    r->unlocked = true;
    auto back = tavrinel_wire::decode<protect::ProtectedRange>(tavrinel_wire::encode(*r));
    ASSERT_TRUE(back);
    EXPECT_FALSE(back->unlocked);
    using B = tavrinel_wire::Bytes;
    EXPECT_EQ(tavrinel_wire::decode<protect::SheetProtection>(B{2, 0, 0, 0, 0}).error(),
              tavrinel_wire::WireError::invalid("bool"));
    // The legacy hash comes first on the wire: tag 1, then 4 << 14, or 65536, one more than 16
    // bits hold.
    EXPECT_EQ(tavrinel_wire::decode<protect::Password>(B{1, 0x80, 0x80, 0x04, 0}).error(),
              tavrinel_wire::WireError::invalid("u16"));
    EXPECT_EQ(tavrinel_wire::decode<protect::Password>(B{2}).error(), tavrinel_wire::WireError::invalid("option"));
    // A workbook record starts with flags, so the 3 in the second byte is rejected as a bool and
    // not as an option tag.
    EXPECT_EQ(tavrinel_wire::decode<protect::WorkbookProtection>(B{0, 3}).error(),
              tavrinel_wire::WireError::invalid("bool"));
}

// The digest chain against python3 hashlib, and the legacy hash against
// openpyxl and a reference written from the format's description. openpyxl
// differs from that description in three ways, so only passwords where the
// two agree by construction are held to it: it returns 0 for the empty
// password (here 0xCE4B), it does not cut at 15 units, and it takes
// characters at or above U+0100 whole instead of their low byte.
TEST(PasswordsAgainstReferences, HashlibAndOpenpyxl) {
    TAVRINEL_REQUIRE_REFERENCE(sheet_test::have_python_module("openpyxl"), "python3 with openpyxl");
    // A fixed seed keeps the passwords the same between runs, so a failure can be repeated.
    std::mt19937 rng(48);
    // Mixes one- to four-byte characters. Those outside the basic plane take two UTF-16 units, so
    // a password can pass the 15-unit cut with fewer than 15 characters.
    const char* alphabet[] = {"a", "Z", "7", " ", "~", "ж", "Ё", "я", "€", "😀", "𝄞", "\xc3\xa9"};
    std::vector<std::string> passwords = {"", "a", "password", "Пароль", "😀"};
    for (int i = 0; i < 40; ++i) {
        std::string p;
        int n = std::uniform_int_distribution<int>(1, 20)(rng);
        for (int k = 0; k < n; ++k) p += alphabet[std::uniform_int_distribution<int>(0, 11)(rng)];
        passwords.push_back(p);
    }
    // Printable ASCII of at most 15 characters always meets the conditions for the openpyxl
    // comparison below, which many of the mixed passwords do not.
    for (int i = 0; i < 20; ++i) {
        std::string p;
        int n = std::uniform_int_distribution<int>(1, 15)(rng);
        for (int k = 0; k < n; ++k) p += char(std::uniform_int_distribution<int>(0x21, 0x7E)(rng));
        passwords.push_back(p);
    }
    struct Iter {
        std::string alg, password;
        std::vector<std::uint8_t> salt;
        std::uint32_t spin;
    };
    std::vector<Iter> iters;
    const char* algs[] = {"SHA-1", "SHA-256", "SHA-384", "SHA-512"};
    // The algorithm repeats every four passwords, the salt and spin count every three, so twelve
    // in a row cover each pairing. An empty salt always goes with zero spins.
    for (std::size_t i = 0; i < passwords.size(); ++i) {
        std::vector<std::uint8_t> salt(i % 3 == 0 ? 0 : 16);
        for (auto& b : salt) b = std::uint8_t(rng());
        std::uint32_t spins[] = {0, 1, 7};
        iters.push_back({algs[i % 4], passwords[i], salt, spins[i % 3]});
    }
    // One long run for each algorithm, with the same spin count that make uses.
    for (const char* alg : algs) iters.push_back({alg, "Пароль😀", {1, 2, 3}, 100'000});
    std::ostringstream in;
    // Bytes are sent as hex because passwords may contain spaces and characters outside ASCII.
    for (const auto& it : iters)
        in << "iterate " << it.alg << ' ' << hex(it.password) << ' ' << hex(it.salt) << ' ' << it.spin << '\n';
    for (const auto& p : passwords) in << "legacy " << hex(p) << '\n';
    auto in_path = sheet_test::scratch() / "passwords.in", out_path = sheet_test::scratch() / "passwords.out";
    sheet_test::write_file(in_path, in.str());
    ASSERT_TRUE(sheet_test::run("/usr/bin/python3 " + sheet_test::script("passwords.py") + " " +
                                sheet_test::quote(in_path.string()) + " " + sheet_test::quote(out_path.string())))
        << sheet_test::last_stderr();
    std::istringstream out(sheet_test::read_file(out_path));
    // The answers carry no labels, so they must be read in the order the requests were written:
    // one word for each digest, then two for each legacy hash.
    for (const auto& it : iters) {
        std::string expected;
        out >> expected;
        auto got = protect::iterate(it.alg, it.password, it.salt, it.spin);
        ASSERT_TRUE(got);
        EXPECT_EQ(hex(*got), expected) << it.alg << " " << it.password << " spin " << it.spin;
    }
    for (const auto& p : passwords) {
        std::string theirs, reference;
        out >> theirs >> reference;
        // Four hex digits and the terminator fit; the zero padding matters because the comparison
        // is between texts.
        char ours[8];
        std::snprintf(ours, sizeof ours, "%04X", protect::legacy_hash(p));
        EXPECT_EQ(ours, reference) << p;
        // The limits apply to UTF-16 units, not bytes: é takes two bytes in UTF-8 but is the
        // single unit 0xE9, below 0x100.
        auto units = tavrinel_unicode::utf::to_utf16(p);
        bool openpyxl_form = !units.empty() && units.size() <= 15 &&
                             std::all_of(units.begin(), units.end(), [](char16_t u) { return u < 0x100; });
        if (openpyxl_form) EXPECT_EQ(ours, theirs) << p;
    }
}

// Sheets, ranges and workbooks given passwords by two other writers verify
// with that password and no other.
TEST(PasswordsAgainstReferences, ProtectedByOtherWriters) {
    TAVRINEL_REQUIRE_REFERENCE(
        sheet_test::have_python_module("openpyxl") && sheet_test::have_python_module("xlsxwriter"),
        "python3-openpyxl and python3-xlsxwriter");
    auto dir = sheet_test::scratch() / "protected";
    std::filesystem::create_directories(dir);
    ASSERT_TRUE(sheet_test::run("/usr/bin/python3 " + sheet_test::script("passwords.py") + " --protected " +
                                sheet_test::quote(dir.string())))
        << sheet_test::last_stderr();
    // Returns the parsed tree so that each caller keeps it in a local variable while it looks up
    // child elements in it.
    auto root = [&](const char* file) { return sheet_test::parse(sheet_test::read_file(dir / file)); };

    auto xw = root("xlsxwriter-sheet.xml");
    auto sheet = SheetProtection::read(xw.child("x:sheetProtection")->attrs);
    EXPECT_TRUE(sheet.sheet);
    EXPECT_TRUE(sheet.password.verify("Secret15"));
    EXPECT_FALSE(sheet.password.verify("secret15"));
    EXPECT_EQ(sheet.allowed >> 13 & 1, 1u);  // objects stay allowed
    EXPECT_EQ(sheet.allowed >> 10 & 1, 1u);  // so does sorting
    // The range has its own password, independent of the sheet's, so the sheet password must not
    // open it.
    auto range = protect::ProtectedRange::read(xw.child("x:protectedRanges")->child("x:protectedRange")->attrs);
    ASSERT_TRUE(range);
    EXPECT_EQ(range->name, "Range1");
    EXPECT_EQ(range->sqref(), "A1:B4");
    EXPECT_TRUE(range->password.verify("Range-pw"));
    EXPECT_FALSE(range->password.verify("Secret15"));

    // The sheet and the workbook were given different passwords, and each is tried against the
    // other to show that the two are not mixed up.
    auto op = root("openpyxl-sheet.xml");
    auto op_sheet = SheetProtection::read(op.child("x:sheetProtection")->attrs);
    EXPECT_TRUE(op_sheet.password.verify("opensheet"));
    EXPECT_FALSE(op_sheet.password.verify("openbook"));
    auto book = root("openpyxl-workbook.xml");
    auto wp = protect::WorkbookProtection::read(book.child("x:workbookProtection")->attrs);
    EXPECT_TRUE(wp.lock_structure);
    EXPECT_TRUE(wp.workbook_password.verify("openbook"));
    EXPECT_FALSE(wp.workbook_password.verify("opensheet"));
}

}  // namespace TAVRINEL_FILE_LOCAL
