/*
 * Drives the hub's template creation and reads back what the recording launcher was given. A
 * catalogue file travels as an encoded request of path and digest, a built-in card as its bare id,
 * and a refused card launches nothing and leaves a notice. The first two tests call
 * create_template directly; the last goes through clicks on the drawn page.
 */
#include <fstream>

#include <gtest/gtest.h>

#include "main/hub_window.h"
#include "tavrinel-broker/template_request.h"
#include "tavrinel-cipher/hashes/sha256.h"
#include "testing/temp_dir.h"
#include "workers.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace hub_test;
namespace tg = tavrinel_hub::template_gallery;
namespace tr = tavrinel_broker::template_request;

TEST(TemplateCreate, ACatalogueCardReachesItsEditorWithItsDigest) {
    tavrinel_testing::TempDir dir("hub-template-create");
    // The space after \x04 matters: a hex escape takes in as many hex digits as follow, so an "a"
    // right behind it would become part of the byte.
    const std::string bytes = "PK\x03\x04 a template's bytes";
    // The unnamed stream closes at the end of this statement, so the file is complete before it is
    // read. Binary mode keeps the bytes equal to the hashed ones.
    std::ofstream(dir / "Письмо.dotx", std::ios::binary) << bytes;
    tavrinel_hub::template_catalog::Entry e;
    e.root = {dir.path(), 1};
    e.path = dir / "Письмо.dotx";
    e.format = static_cast<std::uint8_t>(tavrinel_hub::template_catalog::Format::Dotx);
    e.texts[0] = "Письмо";
    e.digest =
        tavrinel_cipher::sha256::sha256(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
    Driven d;
    d.app().create_template(tg::all_cards({{e}, {}}).back(), 1);
    ASSERT_EQ(d.launcher->launches.size(), 1u);
    const auto& launch = d.launcher->launches[0];
    EXPECT_EQ(launch.kind, tg::APP_WRITE);
    // The template file is named only inside the request, so no document path goes with the
    // launch.
    EXPECT_FALSE(launch.path.has_value());
    ASSERT_TRUE(launch.request.has_value());
    // What the word processor does with the text: decode it, read the file once, compare.
    const auto decoded = tr::decode(*launch.request);
    ASSERT_TRUE(std::holds_alternative<tr::Request>(decoded));
    const auto& r = std::get<tr::Request>(decoded);
    EXPECT_EQ(r.path, e.path.native());
    const std::string read = read_file(r.path);
    EXPECT_EQ(
        tavrinel_cipher::sha256::sha256(std::span(reinterpret_cast<const std::uint8_t*>(read.data()), read.size())),
        r.digest);
    // The file swapped after the gallery listed it: the same request no longer matches.
    std::ofstream(dir / "Письмо.dotx", std::ios::binary) << "other bytes";
    // r still refers to the decoded request, so its digest is the one taken before the swap.
    const std::string swapped = read_file(r.path);
    EXPECT_NE(tavrinel_cipher::sha256::sha256(
                  std::span(reinterpret_cast<const std::uint8_t*>(swapped.data()), swapped.size())),
              r.digest);
}

TEST(TemplateCreate, RefusalsBecomeTheNotice) {
    tavrinel_hub::template_catalog::Entry e;
    e.root = {"/h/o", 2};
    e.path = "/h/o/deck.potx";
    e.format = static_cast<std::uint8_t>(tavrinel_hub::template_catalog::Format::Potx);
    Driven d;
    d.app().create_template(tg::all_cards({{e}, {}}).back(), 1);
    EXPECT_TRUE(d.launcher->launches.empty());
    EXPECT_EQ(d.app().notice, std::string(tg::TEXT_NOT_CREATABLE));
}

TEST(TemplateCreate, TheWindowsTemplatesPageCreatesFromADoubleClickedCard) {
    Driven d(1440, 900, 1, [](tavrinel_hub::app::App& a) { a.gallery.command.reset(); });
    d.app().page = tavrinel_hub::app::Page::Templates;
    d.driver->frame();
    // Held in a local because card is an iterator into it.
    auto nodes = d.driver->nodes();
    const auto card =
        std::find_if(nodes.begin(), nodes.end(), [](const auto& n) { return n.name == "Шаблон: Деловое письмо"; });
    ASSERT_NE(card, nodes.end());
    const double x = card->rect.x + card->rect.w / 2, y = card->rect.y + card->rect.h / 2;
    d.driver->click(x, y);
    EXPECT_TRUE(d.launcher->launches.empty()) << "one click selects";
    ASSERT_TRUE(d.app().gallery.state.selected);
    EXPECT_TRUE(d.driver->click_named("Создать документ"));
    ASSERT_EQ(d.launcher->launches.size(), 1u);
    // A built-in card has no file to compare, so the request is its plain id without path or
    // digest.
    EXPECT_EQ(d.launcher->launches[0].request, std::optional<std::string>("business-letter"));
    EXPECT_EQ(d.launcher->launches[0].kind, tg::APP_WRITE);
}

}  // namespace TAVRINEL_FILE_LOCAL
