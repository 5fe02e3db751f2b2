/*
 * Runs the listener and its connections over real Unix sockets in temporary folders. A test
 * listens on an address, connects a raw client, accepts, and then works with the reader, writer
 * and closer of the connection. The closer tests call it while another thread is blocked in a read
 * or a write, and expect end of stream on the reading side and BrokenPipe on the writing side. The
 * remaining tests cover who may hold an address: a live broker keeps it, a dead one's socket is
 * replaced, and unsuitable folders, overlong addresses and foreign files are refused.
 */
#include "tavrinel-broker/transport.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <future>
#include <thread>

#include "helpers.h"
#include "tavrinel-broker/proto.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace tavrinel_broker;
namespace fs = std::filesystem;

// A raw client socket connected to the address, or -1.
int connect_to(const fs::path& address) {
    // On success the caller owns the descriptor and has to close it.
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // The structure is zeroed and the copy stops one byte short of the field, so the path always
    // ends in a NUL.
    std::strncpy(addr.sun_path, address.c_str(), sizeof addr.sun_path - 1);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Members are initialised in the order they are declared, and each path builds on the one before
// it, so the order has to stay. Nothing here creates the folder: listen() does that, or a test
// that needs a special one.
struct Broker {
    broker_test::TempDir dir;
    fs::path folder = dir / "sockets";
    fs::path address = folder / "quobrix-0123456789abcdef";
};

TEST(Listen, AcceptsAClientAndCarriesFrames) {
    Broker b;
    auto listener = listen(b.address);
    ASSERT_TRUE(listener) << listener.error().text;
    struct stat st;
    ASSERT_EQ(::lstat(b.folder.c_str(), &st), 0);
    // The folder did not exist before, so listen() made it, and with access for its owner only.
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    int client = connect_to(b.address);
    ASSERT_GE(client, 0);
    auto conn = listener->accept();
    ASSERT_TRUE(conn);
    auto ping = Message{Message::Call{7, request::Ping{}}}.encode_frame();
    ASSERT_EQ(::send(client, ping.data(), ping.size(), MSG_NOSIGNAL), static_cast<ssize_t>(ping.size()));
    auto body = read_frame(conn->reader);
    // Two layers are checked: the outer one says that reading did not fail, the inner one that a
    // frame came rather than the end of the stream.
    ASSERT_TRUE(body && *body);
    EXPECT_EQ(Message::decode(**body), (Message{Message::Call{7, request::Ping{}}}));
    ASSERT_TRUE(write_frame(conn->writer, Message{Message::Reply{7, reply::Pong{1}}}.encode_frame()));
    std::uint8_t got[10];
    // MSG_WAITALL gathers the reply even if it arrives in pieces. Only the arrival of ten bytes is
    // checked, not their content.
    EXPECT_EQ(::recv(client, got, sizeof got, MSG_WAITALL), 10);
    ::close(client);
}

// The client connects and closes before accept() is called. The connection is still waiting in the
// queue, so accept() succeeds and the departure shows only as a read of 0 bytes.
TEST(Listen, AClientThatLeavesAtOnceReadsAsEndOfStream) {
    Broker b;
    auto listener = listen(b.address);
    ASSERT_TRUE(listener);
    int client = connect_to(b.address);
    ASSERT_GE(client, 0);
    ::close(client);
    auto conn = listener->accept();
    ASSERT_TRUE(conn);
    std::uint8_t buffer[4];
    auto got = conn->reader.read(buffer);
    ASSERT_TRUE(got);
    EXPECT_EQ(*got, 0u);
}

TEST(Closer, EndsABlockedReadAndBreaksLaterWrites) {
    Broker b;
    auto listener = listen(b.address);
    ASSERT_TRUE(listener);
    int client = connect_to(b.address);
    auto conn = listener->accept();
    ASSERT_TRUE(conn);
    // This read has nothing to return, as the client sends nothing, so only the closer can end it.
    auto reading = std::async(std::launch::async, [&] {
        std::uint8_t buffer[16];
        return conn->reader.read(buffer);
    });
    // Gives the other thread time to enter the read, so that the close meets a blocked call.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // The closer is copied into another thread, which shows that it can be used apart from the
    // connection and from any thread.
    std::thread([closer = conn->closer] { closer(); }).join();
    ASSERT_EQ(reading.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    auto got = reading.get();
    ASSERT_TRUE(got);
    EXPECT_EQ(*got, 0u);

    std::uint8_t byte = 1;
    // The failure has to come back as an error value; a SIGPIPE with its default action would end
    // the whole test process.
    auto written = conn->writer.write(std::span<const std::uint8_t>(&byte, 1));
    ASSERT_FALSE(written);
    EXPECT_EQ(written.error().kind, ErrorKind::BrokenPipe);
    // An empty write sends nothing and so succeeds even on a closed connection.
    EXPECT_TRUE(conn->writer.write({}));
    conn->closer();  // twice is harmless
    EXPECT_EQ(conn->writer.write_all(std::span<const std::uint8_t>(&byte, 1)).error().kind, ErrorKind::BrokenPipe);
    ::close(client);
}

// Eight bytes are sent and five are read, in steps of three and two, so 6, 7 and 8 are still
// undelivered when the closer runs.
TEST(Closer, EndsReadingEvenWithBytesAlreadyReadAhead) {
    int fds[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds), 0);
    Conn conn = adopt_connection(fds[0]);
    const std::uint8_t sent[] = {1, 2, 3, 4, 5, 6, 7, 8};
    ASSERT_EQ(::send(fds[1], sent, sizeof sent, MSG_NOSIGNAL), static_cast<ssize_t>(sizeof sent));
    std::uint8_t first[3];
    ASSERT_EQ(conn.reader.read(first).value(), 3u);
    EXPECT_EQ(first[2], 3);
    std::uint8_t next[2];
    ASSERT_EQ(conn.reader.read(next).value(), 2u);
    EXPECT_EQ(next[0], 4);
    conn.closer();
    // Closing wins over data that has already arrived: the reader reports the end and does not
    // hand out 6, 7 and 8.
    EXPECT_EQ(conn.reader.read(next).value(), 0u);
    ::close(fds[1]);
}

TEST(Closer, ABlockedWriteEndsWithBrokenPipe) {
    Broker b;
    auto listener = listen(b.address);
    ASSERT_TRUE(listener);
    int client = connect_to(b.address);
    auto conn = listener->accept();
    ASSERT_TRUE(conn);
    // Nobody reads the client's end, so a large write blocks once the socket
    // buffers are full.
    auto writing = std::async(std::launch::async, [&] {
        // 64 MiB is meant to be far more than the socket buffers take, so write_all cannot finish
        // by itself.
        std::vector<std::uint8_t> lots(64 << 20);
        return conn->writer.write_all(lots);
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    conn->closer();
    ASSERT_EQ(writing.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    auto result = writing.get();
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().kind, ErrorKind::BrokenPipe);
    ::close(client);
}

TEST(Listen, ASecondBrokerIsRefusedAndTheFirstKeepsServing) {
    Broker b;
    auto first = listen(b.address);
    ASSERT_TRUE(first);
    // The inode number is kept to show that the refused attempt did not remove the first broker's
    // socket and create a new one in its place.
    struct stat before;
    ASSERT_EQ(::lstat(b.address.c_str(), &before), 0);
    auto second = listen(b.address);
    ASSERT_FALSE(second);
    EXPECT_EQ(second.error().kind, ErrorKind::AddressInUse);
    EXPECT_EQ(second.error().text, "брокер уже запущен / a broker is already running");
    struct stat after;
    ASSERT_EQ(::lstat(b.address.c_str(), &after), 0);
    EXPECT_EQ(before.st_ino, after.st_ino);
    int client = connect_to(b.address);
    ASSERT_GE(client, 0);
    EXPECT_TRUE(first->accept());
    ::close(client);
}

// A child process holds the address, because only a killed process leaves its socket file behind
// without any destructor running. The pipe tells the parent when the child is listening.
TEST(Listen, ASocketLeftByAKilledBrokerIsReplaced) {
    Broker b;
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    pid_t child = ::fork();
    // The child stays in pause() with its listener open until it is killed, and it must not return
    // into the test runner, which would run the remaining tests twice.
    if (child == 0) {
        auto listener = listen(b.address);
        char c = listener ? 'y' : 'n';
        (void)!::write(ready[1], &c, 1);
        ::pause();
        ::_exit(0);
    }
    char c = 0;
    // Blocks until the child has reported, so the next steps cannot overtake its listen().
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    ASSERT_EQ(c, 'y');
    EXPECT_FALSE(listen(b.address));  // still alive: refused
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    ::close(ready[0]);
    ::close(ready[1]);
    // The child has been waited for by now, so its descriptors are closed and only the file
    // remains.
    struct stat left;
    ASSERT_EQ(::lstat(b.address.c_str(), &left), 0);
    EXPECT_TRUE(S_ISSOCK(left.st_mode));
    EXPECT_EQ(connect_to(b.address), -1);  // nobody serves it

    // The same call that was refused while the child lived succeeds now, so the decision rests on
    // whether somebody serves the socket, not on whether the file exists.
    auto next = listen(b.address);
    ASSERT_TRUE(next) << next.error().text;
    int client = connect_to(b.address);
    ASSERT_GE(client, 0);
    EXPECT_TRUE(next->accept());
    ::close(client);
}

TEST(Listen, RefusesAFolderThatIsNotPrivate) {
    struct Case {
        const char* what;
        void (*make)(const fs::path& folder, const fs::path& elsewhere);
    };
    const Case cases[] = {
        {"a link to a private folder",
         [](const fs::path& folder, const fs::path& elsewhere) {
             // The target is private in itself, so the link is the only reason left to refuse.
             fs::create_directory(elsewhere);
             ::chmod(elsewhere.c_str(), 0700);
             fs::create_directory_symlink(elsewhere, folder);
         }},
        {"mode 0755",
         [](const fs::path& folder, const fs::path&) {
             // The mode is set by a separate chmod because the umask would otherwise take bits
             // away from it.
             fs::create_directory(folder);
             ::chmod(folder.c_str(), 0755);
         }},
        {"mode 0701",
         [](const fs::path& folder, const fs::path&) {
             // A single execute bit for others is enough to be refused.
             fs::create_directory(folder);
             ::chmod(folder.c_str(), 0701);
         }},
        {"another user's",
         [](const fs::path& folder, const fs::path&) {
             fs::create_directory(folder);
             ::chmod(folder.c_str(), 0700);
             // Only root can give a folder away; an ordinary user's run
             // sees the folder as its own and the case proves nothing.
             (void)!::chown(folder.c_str(), 65534, 65534);
         }},
        {"a plain file", [](const fs::path& folder, const fs::path&) { broker_test::write_text(folder, "x"); }},
    };
    for (const auto& c : cases) {
        if (std::string_view(c.what) == "another user's" && ::geteuid() != 0) continue;
        // A fresh directory for each case, so no folder or link remains from the one before.
        broker_test::TempDir dir;
        fs::path folder = dir / "sockets";
        c.make(folder, dir / "elsewhere");
        auto listener = listen(folder / "quobrix-0000000000000000");
        ASSERT_FALSE(listener) << c.what;
        // Matters for the link case: nothing may have been created in the folder the link points
        // to.
        EXPECT_FALSE(fs::exists(dir / "elsewhere" / "quobrix-0000000000000000")) << c.what;
    }
}

TEST(Listen, RefusesAnAddressLongerThanTheSocketPathField) {
    broker_test::TempDir dir;
    // The name alone has 120 bytes, more than the 107 that fit in the address field beside the
    // ending NUL, however short the temporary directory's path is.
    fs::path address = dir / std::string(120, 'q');
    auto listener = listen(address);
    ASSERT_FALSE(listener);
    EXPECT_EQ(listener.error().kind, ErrorKind::InvalidInput);
    EXPECT_NE(listener.error().text.find(" / the broker's address is longer than 107 bytes"), std::string::npos);
}

TEST(Listen, LeavesSomethingElseAtTheAddressAlone) {
    Broker b;
    // The folder is made private first, so that the refusal comes from the file at the address and
    // not from the folder.
    fs::create_directory(b.folder);
    ::chmod(b.folder.c_str(), 0700);
    broker_test::write_text(b.address, "precious");
    EXPECT_FALSE(listen(b.address));
    EXPECT_EQ(broker_test::read_text(b.address), "precious");
}

}  // namespace TAVRINEL_FILE_LOCAL
