/*
 * Holds the built-in table of bundled fonts as compile-time rows of file name, SHA-256 digest and
 * byte length, and gives it out as one read-only view. Bundle::get in fontpack.cpp scans that view
 * for an exact name, compares the length of the file it finds with the row before reading, and
 * compares the digest once the bytes are in memory. The digest is compared as text against
 * lowercase hexadecimal, so a row written with capital digits would refuse even the right file.
 * Size and digest belong together: a replaced font needs both values changed in its row.
 */
#include "tavrinel-fontpack/manifest.h"

namespace tavrinel_fontpack {

namespace {

// The files tools/fonts assembles from the pinned packages; a changed byte
// anywhere makes the file unusable.
constexpr Row rows[] = {
    {"Caladea-Bold.ttf", "ae3cb2dcbc925809dd29d2a44e9802211cab66be541bacbfc9c08c74b27c3742", 84492},
    {"Caladea-BoldItalic.ttf", "ccabaa7b7e2fdf253d2b1a5fa699dd8a3df8d835a9eb285ad82631a677eb76c0", 83356},
    {"Caladea-Italic.ttf", "4359a8e24f748b6447b1ff6d7a174febe70961d29f8bb8634b56dacd740a3deb", 83780},
    {"Caladea-Regular.ttf", "f1e899278b7b4491aba5b6a8253c4b04c050cc59b21865be5c37559a775153cd", 81600},
    {"Carlito-Bold.ttf", "0f62ab34ad5d079a0a28fac01bcf7c7a724a4db4d6cb99cab9cabff382fbb80f", 690516},
    {"Carlito-BoldItalic.ttf", "380764b6898d7b73ceae6384b2958b196d2a0428962ef3adf138d27947228666", 816716},
    {"Carlito-Italic.ttf", "718a0663864d37a4868220a19b9668a5fe10a46197f6df367b4c2c30c04c026c", 623416},
    {"Carlito-Regular.ttf", "b4ff23ba370cc95a3c349336b73f9c28514a1371210f89832efc85c4b1ea7131", 635996},
    {"Gelasio-Bold.ttf", "fade86eca52203e2ccaf9aee494aa4b0335589879738c47e9d92a53630696d10", 105776},
    {"Gelasio-BoldItalic.ttf", "24f1cb5cf5f765acc5d744a54a6c5dfe34723e58842f5b1b696716497e032852", 107452},
    {"Gelasio-Italic.ttf", "2b24b3d41c06d030a31db6610454595775e572a2992d73171cab783407d202a8", 107376},
    {"Gelasio-Regular.ttf", "44aae47442ad39e623788930f38f1e702febcf094c284c5058bf49f7da23de9a", 105512},
    {"Inter-Italic.ttf", "45ecfe6cbadfd4803de6214e02c336a95163a7703973bc8a5ce7ac2d174ecaf7", 271400},
    {"Inter-Medium.ttf", "99dab2bdcb613c4c8264000a94351d1227f74dc95a86d1249493aeee0c0179c4", 269692},
    {"Inter-Regular.ttf", "a7e791e8f5a0fb02b65663f7fca73e1d1ca9543f772ad480cbd76f4e3fe3f8cc", 258992},
    {"Inter-SemiBold.ttf", "8c1990b6012254ea2b487161697d107357dd0ee55811cfd91c8c11227bbef457", 270760},
    {"LiberationMono-Bold.ttf", "29534b0aad22fa386843365da6f04102df8d6a076e06a2a5ce270f83dd1bf351", 307996},
    {"LiberationMono-BoldItalic.ttf", "f9f61b3d7f06f2f3f79faa961d77395cf35ade72cdec8521d7e60397194774da", 284068},
    {"LiberationMono-Italic.ttf", "b35c3fc2f2d607782bcac01367f419a4a36d0fc48b2115ce6d17498343c3086e", 281536},
    {"LiberationMono-Regular.ttf", "6b3809450cf6253b36d157198dc15004a5fbade9abad5543c377feb7bb29139c", 319508},
    {"LiberationSans-Bold.ttf", "ba0e0dc3f7aca5b0afbc31e800531ee43be3aa79ae35b2ef1f6470a9547765c4", 414456},
    {"LiberationSans-BoldItalic.ttf", "15c1068175252e4adee6d3721bf74064ffe437f679d9dbaeacd03fa7711a041b", 408996},
    {"LiberationSans-Italic.ttf", "01f559e5c501d3d5777647c6a92b3ff37a4523bcf4f3b6e97ae052af567618b1", 415816},
    {"LiberationSans-Regular.ttf", "8d91388f1d3604b3b8ae0e3ee2d140e50cd6122f9214514f4aca772540a4076d", 410712},
    {"LiberationSerif-Bold.ttf", "446a4421f297698427170fd7db20e59169a4188baaaf940e9bea58af6341a723", 370096},
    {"LiberationSerif-BoldItalic.ttf", "36dd6965be8915f6d7efb259757f1f7546a7c6f72c53a20bbe4ae7092f2cd558", 376772},
    {"LiberationSerif-Italic.ttf", "c1830c433ab41379f1139fac388989d37c9f08c81e1bd643efdcc7946db30753", 375632},
    {"LiberationSerif-Regular.ttf", "29d12439831b7f59194efec85872f24f54eff05738933f9a860220d2abff88ba", 393576},
    {"NotoNaskhArabic-Bold.ttf", "b5cbcb561b4b540ff11d7b6934577dbbbbb9e1d152d47f6f31f19176d58ff39c", 181192},
    {"NotoNaskhArabic-Regular.ttf", "8c67eaa2f0086872628fc3f7f760386f83c8be5c5e9a1ba3a38891237b2ac7cb", 175792},
    {"NotoSansArmenian-Bold.ttf", "a0f398d0205f0b96d6637ac66d92e6e42b230f8ed3853a050d0aa5792eb9b7f7", 30924},
    {"NotoSansArmenian-Regular.ttf", "9636c32c121f4fc1fc6963dfad60ea32c41889507118a46f83a818eacf40348e", 30892},
    {"NotoSansDevanagari-Bold.ttf", "77ad688cfe1dc55185bf4edb4db3c614202c65dd23a1463ad0e23fc52bcc9a5c", 237660},
    {"NotoSansDevanagari-Regular.ttf", "79a470365ccb210fa3c7d8d8ff2e005ef9d983cfd067f735a0caf7e15070ca9f", 229336},
    {"NotoSansGeorgian-Bold.ttf", "2cee22513f5c94b5577fe1a91df94836dc9825ac78e5b3a9f3c49d1f038a5f11", 54956},
    {"NotoSansGeorgian-Regular.ttf", "ba75f2154fef9beac8439f94c631dc37ef9c708d32f9254bb019afdfa9aa3138", 53072},
    {"NotoSansThai-Bold.ttf", "97bbc8ea98328325285f2f552228c7aac1db39d8f38f0096a61ba7df1f1f780e", 37788},
    {"NotoSansThai-Regular.ttf", "dfbd5ed0f1e68c3cbc51aa08f646d1ab0e68e7c4ceab70a69e465225ff701f93", 37744},
    {"Unicode-TavrinelEmoji-Bold.ttf", "4a3232c18f9c6312d34eb5b3ddc670c2060ff15f42d584c8aca331b6205c6ad9", 885128},
    {"Unicode-TavrinelEmoji-Regular.ttf", "24aaa2a20c9c06ffe9bf04284bfd1f14376a329d10122f902abe2770817eb504", 886572},
    {"Unicode-NotoSansCJKsc-Bold.otf", "4757792006b2598daa342799433a3b0f4a79e5dd1a65962ff394d176f27dc509", 17002224},
    {"Unicode-NotoSansCJKsc-Regular.otf", "e67a2b986195ba174259130d5d69a09e25cabfe5668fd3e4b6ec031d0a6ae322", 16437340},
};

}  // namespace

// The rows have static storage and their names and digests are string literals, so the span and
// every view inside it stay valid for the whole run. Bundle relies on this: it keeps the span it
// is given and does not copy the rows. The rows leave out the last field, which defaults to an
// empty span, so Bundle::get goes to its folders for each of these fonts and never answers from
// bytes carried in the program.
std::span<const Row> manifest() {
    // The array converts to a span whose length comes from the array's type, so adding or removing
    // a row needs no other change here. The shipped bundle test does expect exactly 42 rows, and
    // looks up the part of each name before its last hyphen in its own family table, so a new font
    // family needs an entry there too. Row order carries no meaning for the lookup, which is a
    // linear scan, but names must stay unique because the last match would win.
    return rows;
}

}  // namespace tavrinel_fontpack
