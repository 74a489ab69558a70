// Runs only inside tests/platform/avahi/twohosts.sh, once on each of two hosts joined by a cable. Host a
// runs the stand-in relay, which listens on its loopback alone; host b reaches it through a forwarder on
// each side. Finding each other nearby goes over the cable, between the two hosts' own Avahi daemons.

#include "tests/app/shell/cards/CardDesk.h"
#include "tests/app/shell/cards/TcpForwarder.h"

#include "app/people/PeopleScreen.h"
#include "base/Base64Url.h"
#include "kit/exchange/Nearby.h"
#include "kit/identity/KeyBytes.h"
#include "tests/support/AvahiDaemon.h"

#include <gtest/gtest.h>

#include <net/if.h>
#include <spawn.h>
#include <sys/wait.h>

#include <fstream>
#include <set>
#include <sstream>

using namespace plivok;
using namespace plivok::test;
using namespace Qt::StringLiterals;

namespace {

const std::string here = std::getenv("PLIVOK_HOST") ? std::getenv("PLIVOK_HOST") : "";

// On one of the two private hosts, never on this machine's own network.
bool onOwnHost()
{
    const char* inside = std::getenv("PLIVOK_NETNS");
    const char* meeting = std::getenv("PLIVOK_MEETING");
    const char* link = here == "a" ? "plivok0" : here == "b" ? "plivok1" : nullptr;
    return inside && std::string_view(inside) == "inside" && meeting && std::filesystem::is_directory(meeting)
           && std::filesystem::exists(avahiConfig()) && link && if_nametoindex(link) != 0;
}

/// The folder both hosts see: what one says, the other hears.
class Meeting {
public:
    void say(const std::string& what, const QString& text = {}) const
    {
        const auto file = folder_ / what;
        std::ofstream(file.string() + ".part") << text.toStdString();
        std::filesystem::rename(file.string() + ".part", file);
    }
    [[nodiscard]] QString hear(const std::string& what) const
    {
        const auto file = folder_ / what;
        if (!waitFor([&] { return std::filesystem::exists(file); }, std::chrono::seconds{90}))
            return {};
        std::stringstream text;
        text << std::ifstream(file).rdbuf();
        return QString::fromStdString(text.str());
    }

private:
    std::filesystem::path folder_ = std::getenv("PLIVOK_MEETING");
};

// The card exchanges this host's daemon knows of, by instance name, as avahi-browse lists them; none
// while the daemon does not answer.
std::optional<std::set<QString>> listed()
{
    int out[2];
    if (::pipe(out) != 0)
        return std::nullopt;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::string args[] = {"avahi-browse", "--parsable", "--terminate", "--no-db-lookup", Nearby::serviceType};
    char* argv[] = {args[0].data(), args[1].data(), args[2].data(), args[3].data(), args[4].data(), nullptr};
    pid_t pid = 0;
    const int failed = posix_spawnp(&pid, "avahi-browse", &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    std::string text;
    char buffer[4096];
    for (ssize_t got; !failed && (got = ::read(out[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, std::size_t(got));
    ::close(out[0]);
    if (failed) {
        ADD_FAILURE() << "avahi-browse: " << std::strerror(failed);
        return std::nullopt;
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    // "+;plivok1;IPv4;plivok-0123abcd;_plivcard._tcp;local"
    std::set<QString> names;
    for (const QString& line : QString::fromStdString(text).split(u'\n')) {
        const auto fields = line.split(u';');
        if (fields.size() > 3 && fields[0] == u"+"_s)
            names.insert(fields[3]);
    }
    return names;
}

std::set<QString> heard()
{
    return listed().value_or(std::set<QString>{});
}

} // namespace

TEST(TwoHosts, FindEachOtherNearbyAndAddEachOtherAndShowTheirCardOnlyWhileThePeopleScreenShows)
{
    ASSERT_TRUE(onOwnHost()) << "run through tests/platform/avahi/twohosts.sh; never against the machine's own daemon";
    const bool first = here == "a";
    const std::string other = first ? "b" : "a";
    const Meeting meeting;
    AvahiDaemon daemon;
    daemon.start();

    // The relay on the first host's loopback, and the way to it from the second.
    std::optional<InProcessRelay> relay;
    std::optional<TcpForwarder> forward;
    std::optional<CardDesk::Relay> at;
    if (first) {
        relay.emplace();
        forward.emplace("10.77.0.1", relay->relay.port(), "127.0.0.1", relay->relay.port());
        const auto account = relay->account();
        at = CardDesk::Relay{relay->url(), QString::fromStdString(relay->relay.nameKey()), relay->account()};
        meeting.say("relay", QStringList{relay->url().text(), at->nameKey, account.token,
                                         QString::fromStdString(std::getenv("SSL_CERT_FILE"))}
                                 .join(u'\n'));
    } else {
        const QStringList said = meeting.hear("relay").split(u'\n');
        ASSERT_EQ(said.size(), 4);
        ::setenv("SSL_CERT_FILE", said[3].toUtf8().constData(), 1);
        const auto url = *UrlText::parse(said[0]);
        forward.emplace("127.0.0.1", QUrl(said[0]).port(), "10.77.0.1", QUrl(said[0]).port());
        at = CardDesk::Relay{url, said[1], RelayAccount{url, said[2]}};
    }

    std::optional<CardDesk> desk;
    desk.emplace(*at, first ? "ania" : "bartek");
    desk->becomeOwner(first ? u"Ania"_s : u"Bartek"_s);
    std::optional<PeopleScreen> screen;
    screen.emplace(*desk->exchange, desk->deviceName, desk->clock);

    // Before the screen shows, nothing of this host is on the cable.
    meeting.say(here + "-ready");
    (void)meeting.hear(other + "-ready");
    ASSERT_TRUE(waitFor([] { return listed().has_value(); }));
    EXPECT_TRUE(heard().empty());
    meeting.say(here + "-looked");
    (void)meeting.hear(other + "-looked");

    screen->setMenuOpen(true);
    screen->setShown(true);
    ASSERT_TRUE(waitFor([&] { return screen->showsCard() && !desk->exchange->nearby().serviceName().isEmpty(); }));
    meeting.say(here + "-card", Base64Url::encode(std::span<const std::uint8_t>(desk->devicePub())));
    meeting.say(here + "-name", desk->exchange->nearby().serviceName());
    const auto theirCard = Base64Url::decode(meeting.hear(other + "-card"));
    ASSERT_TRUE(theirCard && key32(*theirCard));
    const Key32 theirs = *key32(*theirCard);
    const QString theirName = meeting.hear(other + "-name");

    // Each finds the other through its own daemon, and gives its card with a click on the circle.
    ASSERT_TRUE(waitFor([&] { return heard().contains(theirName); }, std::chrono::seconds{30}));
    ASSERT_TRUE(waitFor([&] { return screen->nearby()->count() == 1; }, std::chrono::seconds{30}));
    const auto found = desk->exchange->nearbyPeople().front();
    EXPECT_EQ(found.card.pub, theirs);
    EXPECT_EQ(found.state.which, NearbyPerson::State::Case::stranger);
    ASSERT_TRUE(screen->give(found.card.id));
    screen->land();
    ASSERT_TRUE(waitFor(
        [&] {
            const auto entry = desk->people().person(theirs);
            return entry && entry->state == Person::State::added && entry->pin;
        },
        std::chrono::seconds{60}));
    ASSERT_TRUE(waitFor([&] {
        const auto nearby = desk->exchange->nearbyPeople();
        return nearby.size() == 1 && nearby.front().state.which == NearbyPerson::State::Case::added;
    }));
    meeting.say(here + "-added");
    (void)meeting.hear(other + "-added");

    // The first host's card leaves the cable when its menu closes and when its screen goes, and comes
    // back when the menu opens again; the second host's stays.
    const QString ownName = desk->exchange->nearby().serviceName();
    const std::tuple<std::string, bool> steps[] = {{"menu-closed", false}, {"menu-open", true}, {"left", false}};
    for (const auto& [step, shows] : steps) {
        if (first) {
            if (step == "menu-closed")
                screen->setMenuOpen(false);
            else if (step == "menu-open")
                screen->setMenuOpen(true);
            else
                screen->setShown(false);
            meeting.say(step);
            (void)meeting.hear(step + "-seen");
        } else {
            (void)meeting.hear(step);
            EXPECT_TRUE(waitFor([&] { return heard().contains(theirName) == shows; }, std::chrono::seconds{30}))
                << step;
            EXPECT_TRUE(waitFor([&] { return desk->exchange->nearby().cards().empty() != shows; })) << step;
            EXPECT_TRUE(heard().contains(ownName)) << step;
            meeting.say(step + "-seen");
        }
    }

    // The relay stays until the second host is done with it.
    screen.reset();
    desk.reset();
    meeting.say(here + "-done");
    (void)meeting.hear(other + "-done");
}
