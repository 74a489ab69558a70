/*
 * Turns the words of the command line into a PhoneOptions, and holds the help text that describes
 * them. One pass walks the words from left to right: options set fields, while files, photos and
 * texts join a single list, so their order on the command line is the order they are thrown in. A
 * word that does not read ends the pass with std::invalid_argument, which main turns into exit
 * status 2. An address goes through endpoint, which accepts numeric hosts only and so needs no
 * name lookup.
 */
#include "tools/phone/PhoneOptions.h"

#include "tools/phone/PhoneRun.h"

#include <arpa/inet.h>

#include <stdexcept>

namespace plivok {

// Splits at the last colon, so "[::1]:80" gives host ::1 and port 80. A bare "::1:80" splits into
// ::1 and 80 too, but is refused, as nothing tells its last group from a port.
std::optional<Uplink::Endpoint> PhoneOptions::endpoint(const QString& text)
{
    const auto colon = text.lastIndexOf(u':');
    if (colon <= 0)
        return std::nullopt;
    QString host = text.first(colon);
    if (host.startsWith(u'[') && host.endsWith(u']'))
        host = host.sliced(1, host.size() - 2);
    else if (host.contains(u':'))
        return std::nullopt; // an IPv6 address needs its brackets
    bool ok = false;
    const uint port = text.sliced(colon + 1).toUInt(&ok);
    // The zone of a link-local address, as in fe80::1%eth0, is cut off for the check alone, since
    // inet_pton does not accept one; the host returned still carries it.
    const QByteArray bare = host.section(u'%', 0, 0).toLatin1();
    unsigned char parsed[16];
    const bool numeric =
        ::inet_pton(AF_INET, bare.constData(), parsed) == 1 || ::inet_pton(AF_INET6, bare.constData(), parsed) == 1;
    // The range is tested on the wide number: cast to 16 bits first, 65616 would pass as port 80.
    if (!ok || port == 0 || port > 65535 || !numeric)
        return std::nullopt;
    return Uplink::Endpoint{host, std::uint16_t(port)};
}

PhoneOptions PhoneOptions::parse(const QStringList& arguments)
{
    PhoneOptions options;
    // Moves the loop's own index onto the value, so the next turn starts after it; argument still
    // refers to the option word.
    const auto value = [&](qsizetype& at) { return phone::optionValue(arguments, at); };
    bool onlyFiles = false;
    for (qsizetype at = 1; at < arguments.size(); ++at) {
        const QString& argument = arguments[at];
        if (onlyFiles || !argument.startsWith(u'-') || argument == u"-") {
            options.throws.push_back({Throw::Kind::file, argument});
        } else if (argument == u"--") {
            onlyFiles = true;
        } else if (argument == u"--help" || argument == u"-h") {
            options.help = true;
        } else if (argument == u"--link") {
            options.linkFile = value(at);
        } else if (argument == u"--address") {
            const QString given = value(at);
            options.address = endpoint(given);
            if (!options.address)
                throw std::invalid_argument("not an address with a port: " + given.toStdString());
        } else if (argument == u"--lots") {
            options.lots = true;
        } else if (argument == u"--text") {
            options.throws.push_back({Throw::Kind::text, value(at)});
        } else if (argument == u"--photo") {
            options.throws.push_back({Throw::Kind::photo, value(at)});
        } else if (argument == u"--wait") {
            bool ok = false;
            const double seconds = value(at).toDouble(&ok);
            if (!ok || seconds <= 0 || seconds > 3600)
                throw std::invalid_argument("--wait takes seconds, more than 0 and at most 3600");
            // Counts thousandths of a second: 2.5 becomes 2500.
            options.findTimeout = Duration{qint64(seconds * 1000)};
        } else {
            throw std::invalid_argument("unknown option " + argument.toStdString());
        }
    }
    return options;
}

QString PhoneOptions::usage()
{
    return QStringLiteral(
        "Usage: plivok-phone [OPTION]... [FILE]...\n"
        "Stands in for a paired phone: throws files and texts to a Plivok listener in one batch\n"
        "over the local link, with a progress line.\n"
        "\n"
        "The pairing link is read from standard input, or from a file, never from the command line,\n"
        "because it holds the pairing key.\n"
        "\n"
        "  --link FILE          read the pairing link from FILE ('-' for standard input)\n"
        "  --address HOST:PORT  dial this numeric address ([IPv6]:PORT) instead of finding the listener\n"
        "                       by DNS-SD\n"
        "  --wait SECONDS       how long to look for the listener by DNS-SD (default 10)\n"
        "  --text TEXT          throw TEXT as a text item; may be given more than once\n"
        "  --photo FILE         throw FILE as a photo, as the camera roll sends one\n"
        "  --lots               tell the throw as the phone's send lot: a JSON line with the lot, then one\n"
        "                       for each state it passes through, with its status line\n"
        "  --                   everything after this is a file\n"
        "  -h, --help           show this and exit\n"
        "\n"
        "Items go in the order given. Exit status: 0 when the listener took every item, 1 when the\n"
        "throw failed, 2 for a wrong command line or pairing link.\n");
}

} // namespace plivok
