// The worker's record of a document use, against the real broker.
#include <gtest/gtest.h>

#include "broker_run.h"
#include "stub_broker.h"
#include "tavrinel-hub/bridge/workers/broker/broker_worker.h"

namespace TAVRINEL_FILE_LOCAL {

using tavrinel_hub::recents::Recent;

TEST(BrokerRecentsTouch, TheBrokerKeepsTheUseUnderItsTitle) {
    broker_test::Broker b;
    broker_test::use_broker(b);
    b.start({"--idle-secs", "30"});
    ASSERT_TRUE(b.ready());
    auto client = tavrinel_broker::client::Client::connect(b.profile(), "hub", false);
    ASSERT_TRUE(client) << client.error().text;
    struct Case {
        Recent recent;
        const char* app;
        const char* title;
    };
    // Application 0 is stored as write and 1 as vizaza. The title loses just its last extension,
    // so report.final.docx keeps report.final, and a name that starts with its sole dot stays
    // whole.
    const Case cases[] = {
        {Recent{"/d/report.final.docx", 0, 0, 0, false, true}, "write", "report.final"},
        {Recent{"/d/.profile", 1, 0, 0, false, true}, "vizaza", ".profile"},
        {Recent{"/d/Таблица.xlsx", 1, 0, 0, false, true}, "vizaza", "Таблица"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        ASSERT_TRUE(tavrinel_hub::broker_worker::touch(**client, c.recent));
        auto list = (*client)->recent(10);
        ASSERT_TRUE(list);
        ASSERT_FALSE(list->empty());
        // The newest use comes first, so the front row must be the one touched in this round; the
        // earlier rows stay behind it.
        EXPECT_EQ(list->front().path, c.recent.path.string());
        EXPECT_EQ(list->front().app, c.app);
        EXPECT_EQ(list->front().title, c.title);
    }
    // Not UTF-8, or no kind: refused before the broker hears of it.
    for (const Recent& bad :
         {Recent{"/d/\xFF.docx", 0, 0, 0, false, true}, Recent{"/d/a.docx", 11, 0, 0, false, true}}) {
        // Application 11 is one past the kinds in use, 0 to 10. Both refusals carry the same text
        // as a request that cannot be encoded.
        auto got = tavrinel_hub::broker_worker::touch(**client, bad);
        ASSERT_FALSE(got);
        EXPECT_EQ(got.error().text, "invalid broker recents frame");
    }
    // Three distinct paths were touched, so three rows show that neither refused call left
    // anything behind.
    EXPECT_EQ((*client)->recent(10).value().size(), 3u);
}

}  // namespace TAVRINEL_FILE_LOCAL
