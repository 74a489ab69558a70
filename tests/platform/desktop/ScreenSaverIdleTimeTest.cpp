#include "platform/desktop/ScreenSaverIdleTime.h"

#include "tests/support/Wait.h"

#include <QThreadPool>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <memory>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace plivok {
namespace {

TEST(ScreenSaverIdleTime, AQuestionToADisplayThatNeverAnswersHoldsUpNoQuit)
{
    // An X server on loopback that takes the connection and never says a word.
    const int server = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(server, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int display = -1;
    for (int n = 50; n < 100 && display < 0; ++n) {
        address.sin_port = htons(std::uint16_t(6000 + n));
        if (::bind(server, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0)
            display = n;
    }
    ASSERT_GE(display, 0);
    ASSERT_EQ(::listen(server, 1), 0);

    auto idle = std::make_unique<ScreenSaverIdleTime>("127.0.0.1:" + QByteArray::number(display));
    auto asking = std::make_unique<Scope>();
    asking->spawn([](ScreenSaverIdleTime& idle) -> Task<void> { (void)co_await idle.seconds(); }(*idle));
    // The question is under way once the display has its connection; it now waits for the answer.
    const int peer = ::accept(server, nullptr, nullptr);
    ASSERT_GE(peer, 0);
    asking.reset();
    idle.reset();
    EXPECT_TRUE(QThreadPool::globalInstance()->waitForDone(0)) << "the quit waits for no question to the display";
    ::close(peer);
    ::close(server);
    // The display's questions take turns, so the answer to the next one comes once that one has ended.
    ScreenSaverIdleTime nowhere{":4711"};
    EXPECT_EQ(test::run(nowhere.seconds()), std::nullopt);
}

} // namespace
} // namespace plivok
