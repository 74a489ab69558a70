#include "base/Base64Url.h"
#include "tools/relay/StandInRelay.h"
#include "tools/relay/StopSignals.h"
#include "tools/relay/ThrowawayAuthority.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

using namespace plivok;

namespace {

int usage()
{
    std::fprintf(stderr, "usage: plivok-relay --data DIR [--port N] (--cert FILE --key FILE | --make-ca DIR)\n"
                         "                    [--name-seed BASE64URL] [--token-file FILE]...\n"
                         "A stand-in relay for tests and the demo, on loopback only. Not a production server.\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    StandInRelay::Options options;
    std::filesystem::path makeCA;
    std::vector<std::filesystem::path> tokenFiles;
    for (int i = 1; i < argc; ++i) {
        const std::string flag = argv[i];
        // Moves i onto the value, so the loop does not read it as a flag: for "--port 8443" i ends
        // on "8443". A flag that comes last gets an empty string.
        const auto value = [&]() -> std::string { return i + 1 < argc ? argv[++i] : std::string(); };
        if (flag == "--data")
            options.data = value();
        else if (flag == "--port")
            options.port = std::atoi(value().c_str());
        else if (flag == "--cert")
            options.certificate = value();
        else if (flag == "--key")
            options.key = value();
        else if (flag == "--make-ca")
            makeCA = value();
        else if (flag == "--token-file")
            tokenFiles.emplace_back(value());
        else if (flag == "--name-seed") {
            const auto seed = Base64Url::decode(QString::fromStdString(value()), 32);
            if (!seed)
                return usage();
            options.nameSeed = std::vector<std::uint8_t>(seed->begin(), seed->end());
        } else
            return usage();
    }
    // The two empty() results are equal when both or neither of --make-ca and --cert are given, so
    // exactly one source of the certificate gets through.
    if (options.data.empty() || (makeCA.empty() == options.certificate.empty()) || options.port < 0)
        return usage();
    // Has to run before the relay is built, since it fills in the certificate and key in the
    // options. With --cert the folder is empty and they stay as given.
    const auto authority = ThrowawayAuthority::makeFor(makeCA, options.certificate, options.key);

    const StopSignals stopping; // before the serving threads, which inherit the mask

    // Whoever waits for a parcel to be taken reads it here: a line "receipt DELIVERY RESULT" each.
    options.receipt = [](const std::string& delivery, const std::string& result) {
        std::printf("receipt %s %s\n", delivery.c_str(), result.c_str());
        // Standard output into a pipe is buffered in blocks; without the flush a waiting reader
        // would not see the line yet.
        std::fflush(stdout);
    };
    StandInRelay relay(options);
    relay.start();
    std::printf("url %s\n", relay.url().c_str());
    if (!authority.empty())
        std::printf("ca %s\n", authority.c_str());
    std::printf("name-key %s\n", relay.nameKey().c_str());
    for (const auto& tokenFile : tokenFiles) {
        // An account for the demo, handed over in a file of the owner's alone rather than on the screen;
        // each file its own account.
        const mode_t previous = ::umask(077);
        // A file created here gets 0666 less 077, which is 0600.
        std::FILE* file = std::fopen(tokenFile.c_str(), "w");
        ::umask(previous);
        if (!file)
            return usage();
        std::fprintf(file, "%s\n", relay.addAccount().c_str());
        std::fclose(file);
        std::printf("token-file %s\n", tokenFile.c_str());
    }
    // Sends out the start-up lines still buffered, because the wait below may last as long as the
    // process.
    std::fflush(stdout);

    stopping.wait();
    relay.stop();
    return 0;
}
