#include "kit/console/ReruvuSigning.h"
#include "tools/relay/StopSignals.h"
#include "tools/relay/ThrowawayAuthority.h"
#include "tools/serwer/SerwerPolecenia.h"
#include "tools/serwer/StandInSerwer.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

using namespace plivok;

namespace {

int usage()
{
    std::fprintf(stderr,
                 "usage: plivok-serwer --stan DIR (--http | --cert FILE --key FILE | --make-ca DIR) [--port N]\n"
                 "                     [--fixtures DIR] [--relay URL] [--idle SECONDS]\n"
                 "                     [--drop-signature PATH|all] [--alter-signature PATH|all]\n"
                 "                     [--replay-signature PATH|all] [--slow MS] [--relay-down]\n"
                 "                     [--rewrite-entry N] [--shorten-log N] [--cut-log N]\n"
                 "       plivok-serwer [--stan DIR] [--now SECONDS] reruvu wlasciciel KEY NAME DEVICE\n"
                 "       plivok-serwer [--stan DIR] [--now SECONDS] reruvu zatwierdz ID\n"
                 "A stand-in console server for tests and trials, on loopback only. Not a production server.\n"
                 "Without --stan the state folder is $PLIVOK_SERWER_STAN. --now gives the terminal's commands\n"
                 "the time of a server that runs on a clock of its own, in Unix seconds; else the system's.\n");
    return 2;
}

double wallNow()
{
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// Takes a whole decimal number that is not negative: "12" gives 12, while "12x", "-1" and empty
// text give nothing.
std::optional<std::int64_t> count(const std::string& text)
{
    char* end = nullptr;
    const long long value = std::strtoll(text.c_str(), &end, 10);
    // The empty text needs its own check, because strtoll reads it as 0 and leaves end at the
    // terminating zero, just as after a good number.
    if (text.empty() || *end != '\0' || value < 0)
        return std::nullopt;
    return value;
}

// words[0] is "reruvu" itself, so a command with three arguments has five words and one with a
// single argument has three.
int terminal(const std::filesystem::path& folder, const std::vector<std::string>& words, double now)
{
    SerwerStan stan(folder);
    if (words.size() == 5 && words[1] == "wlasciciel") {
        if (const auto refused = stan.enrolOwner(words[2], words[3], words[4], now)) {
            std::fprintf(stderr, "plivok-serwer: %s\n", refused->c_str());
            return 1;
        }
        // Parsed again only to print its id. The dereference relies on enrolOwner() having refused
        // any text that is not a key.
        const auto key = consoleKey(words[2]);
        std::printf("owner %s added: %s\n", reruvuKeyIdDisplay(reruvuKeyId(*key)).toUtf8().constData(),
                    words[3].c_str());
        return 0;
    }
    if (words.size() == 3 && words[1] == "zatwierdz") {
        // The form of the id is checked before the state is touched, which also gives a malformed
        // id a message different from an unknown one.
        if (!SerwerPolecenia::isCommandId(words[2])) {
            std::fprintf(stderr, "plivok-serwer: no command has such an id\n");
            return 1;
        }
        SerwerPolecenia::Outcome outcome;
        stan.with([&](SerwerStan::Doc& state) {
            // Only the key and the time are filled in here; there is no relay address and no
            // account lookup, so approve() has to manage without them.
            outcome = SerwerPolecenia::approve(state, {stan.key(), now, {}, false}, words[2]);
        });
        if (outcome.status != 200) {
            std::fprintf(stderr, "plivok-serwer: %s\n",
                         outcome.status == 404 ? "no command has this id" : "the command is not waiting");
            return 1;
        }
        std::printf("%s: %s\n", words[2].c_str(), outcome.body["stan"].get<std::string>().c_str());
        // The approval itself may succeed while the command ends in some other state; that state
        // is printed, but the exit code is then 1.
        return outcome.body["stan"] == "wykonane" || outcome.body["stan"] == "przekazane" ? 0 : 1;
    }
    return usage();
}

} // namespace

int main(int argc, char** argv)
{
    StandInSerwer::Options options;
    options.fixtures = PLIVOK_SERWER_FIXTURES;
    std::filesystem::path makeCA;
    bool plain = false;
    // Faults are collected while parsing and applied later, because the server that holds them can
    // be built only once all options are known.
    struct Spoil {
        SerwerFaults::Signature what;
        std::string path;
    };
    std::vector<Spoil> spoils;
    std::optional<std::int64_t> slow, rewrite, shorten, cut;
    std::optional<std::int64_t> now;
    bool relayDown = false;
    std::vector<std::string> words;
    for (int i = 1; i < argc; ++i) {
        const std::string flag = argv[i];
        // From "reruvu" on everything is a word, even text that looks like a flag, so a name may
        // begin with dashes and --stan and --now have to come earlier.
        if (!words.empty() || flag == "reruvu") {
            words.push_back(flag);
            continue;
        }
        // Takes the next argument and moves the loop past it; at the end of the line it gives
        // empty text, which count() turns into nothing.
        const auto value = [&]() -> std::string { return i + 1 < argc ? argv[++i] : std::string(); };
        const auto pathOf = [&] {
            auto path = value();
            return path == "all" ? std::string() : path;
        };
        if (flag == "--stan")
            options.stan = value();
        else if (flag == "--port")
            options.port = int(count(value()).value_or(-1));
        else if (flag == "--http")
            plain = true;
        else if (flag == "--cert")
            options.certificate = value();
        else if (flag == "--key")
            options.key = value();
        else if (flag == "--make-ca")
            makeCA = value();
        else if (flag == "--fixtures")
            options.fixtures = value();
        else if (flag == "--relay")
            options.relay = value();
        else if (flag == "--idle")
            options.bezRuchu = double(count(value()).value_or(0));
        else if (flag == "--drop-signature")
            spoils.push_back({SerwerFaults::Signature::dropped, pathOf()});
        else if (flag == "--alter-signature")
            spoils.push_back({SerwerFaults::Signature::altered, pathOf()});
        else if (flag == "--replay-signature")
            spoils.push_back({SerwerFaults::Signature::replayed, pathOf()});
        else if (flag == "--slow")
            slow = count(value());
        else if (flag == "--rewrite-entry")
            rewrite = count(value());
        else if (flag == "--shorten-log")
            shorten = count(value());
        else if (flag == "--cut-log")
            cut = count(value());
        else if (flag == "--relay-down")
            relayDown = true;
        else if (flag == "--now") {
            now = count(value());
            if (!now)
                return usage();
        } else
            return usage();
    }
    // The environment is asked only when the flag gave no folder, so --stan wins.
    if (options.stan.empty())
        if (const char* folder = std::getenv("PLIVOK_SERWER_STAN"))
            options.stan = folder;
    if (options.stan.empty())
        return usage();
    if (now && words.empty())
        return usage(); // the server itself keeps the system's time
    // Branches off before the checks for the server, so a terminal command needs neither a
    // transport flag nor a port.
    if (!words.empty())
        return terminal(options.stan, words, now ? double(*now) : wallNow());

    // Exactly one transport must be chosen: --http alone counts 1, --http with --cert counts 2,
    // and none counts 0.
    const int ways = int(plain) + int(!makeCA.empty()) + int(!options.certificate.empty());
    // A --port or --idle that count() could not read arrives as -1 or 0 and is caught here.
    if (ways != 1 || options.certificate.empty() != options.key.empty() || options.port < 0 || options.bezRuchu <= 0)
        return usage();
    // With --make-ca the certificate and key paths are still empty at this point, and the server
    // below reads them from the options, so this has to come first.
    const auto authority = ThrowawayAuthority::makeFor(makeCA, options.certificate, options.key);

    const StopSignals stopping; // before the serving threads, which inherit the mask

    StandInSerwer serwer(options);
    // All faults are in place before start(), so the very first request already meets them.
    for (const auto& spoil : spoils)
        serwer.faults().spoil(spoil.what, spoil.path);
    if (slow)
        serwer.faults().slow(std::chrono::milliseconds(*slow));
    if (rewrite)
        serwer.faults().rewriteEntry(*rewrite);
    if (shorten)
        serwer.faults().shortenLog(*shorten);
    if (cut)
        serwer.faults().cutLog(*cut);
    serwer.faults().relayDown(relayDown);
    serwer.start();
    // Printed only now because with port 0 the number is not known until start() returns.
    std::printf("url %s\n", serwer.url().c_str());
    if (!authority.empty())
        std::printf("ca %s\n", authority.c_str());
    std::printf("link %s\n", serwer.link().c_str());
    std::printf("key-id %s (%s)\n", serwer.keyId().toUtf8().constData(),
                reruvuKeyIdDisplay(serwer.keyId()).toUtf8().constData());
    // Output into a pipe is held in a buffer, and the process is about to block; without the
    // flush, a program waiting for these lines would not see them.
    std::fflush(stdout);

    stopping.wait();
    serwer.stop();
    return 0;
}
