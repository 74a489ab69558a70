/*
 * Answers Secret Service calls on D-Bus from a list of items in memory. A call enters at
 * handleMessage, is turned into a reply by answer or, for the properties interface, by properties,
 * and a timer sends that reply after the set delay. Items are found by object path or by
 * attributes. Changes go straight into the shared list, so a second call sees them while the first
 * reply is still waiting.
 */
#include "tools/keyring/StandInKeyring.h"

#include "tools/keyring/WireSecret.h"

#include <QDBusArgument>
#include <QDBusMetaType>
#include <QDBusVariant>
#include <QDateTime>
#include <QTimer>

namespace plivok {

namespace {

constexpr auto serviceInterface = "org.freedesktop.Secret.Service";
constexpr auto collectionInterface = "org.freedesktop.Secret.Collection";
constexpr auto itemInterface = "org.freedesktop.Secret.Item";
constexpr auto sessionInterface = "org.freedesktop.Secret.Session";
constexpr auto propertiesInterface = "org.freedesktop.DBus.Properties";
constexpr auto collection = "/org/freedesktop/secrets/collection/login";
// The path "/" stands for no object: here it says that no prompt is needed, and in ReadAlias that
// the alias names no collection.
constexpr auto noPrompt = "/";

using Secret = WireSecret;
using Attributes = QMap<QString, QString>;
using Secrets = QMap<QDBusObjectPath, Secret>;

QDBusMessage failure(const QDBusMessage& message, const char* name, const QString& text)
{
    return message.createErrorReply(QString::fromLatin1(name), text);
}

// An empty list that keeps its element type, so that it goes out as an array of object paths.
// SearchItems gives it as the list of locked items, since nothing here is locked.
QList<QDBusObjectPath> none()
{
    return {};
}

} // namespace

StandInKeyring::StandInKeyring(QDBusConnection bus, std::chrono::milliseconds delay)
    : bus_(std::move(bus)), delay_(delay)
{
    // QtDBus can marshal a value held in a QVariant only if its type is registered, so this comes
    // before the first reply that carries one.
    qDBusRegisterMetaType<Secret>();
    qDBusRegisterMetaType<Attributes>();
    qDBusRegisterMetaType<Secrets>();
}

bool StandInKeyring::handleMessage(const QDBusMessage& message, const QDBusConnection& connection)
{
    // False tells QtDBus that the message was not handled here.
    if (message.type() != QDBusMessage::MethodCallMessage)
        return false;
    // Answered now, sent later: what the call changes is in force at once, as a keyring that has taken a
    // call but is slow to say so.
    QDBusMessage reply = answer(message);
    // A caller that wants no reply gets none, except for an error. Connection and reply are copied
    // because the references end with this call, and the timer touches nothing of this object.
    // Each reply has its own timer: with a delay of 500 ms, calls at 0 and 10 ms are answered at
    // about 500 and 510 ms.
    if (message.isReplyRequired() || reply.type() == QDBusMessage::ErrorMessage)
        QTimer::singleShot(delay_, [connection, reply] { QDBusConnection(connection).send(reply); });
    return true;
}

QString StandInKeyring::introspect(const QString&) const
{
    return {};
}

// Chooses by interface first, then by member. The path counts for the collection and for items,
// but not for the service. What no branch takes, such as an unknown member or the collection's
// interface on another path, falls through to UnknownMethod at the end.
QDBusMessage StandInKeyring::answer(const QDBusMessage& message)
{
    const QString interface = message.interface();
    const QString member = message.member();
    const QString path = message.path();
    const auto arguments = message.arguments();
    if (interface == QLatin1String(propertiesInterface))
        return properties(message);

    if (interface == QLatin1String(serviceInterface)) {
        if (member == QLatin1String("OpenSession")) {
            if (arguments.value(0).toString() != QLatin1String("plain"))
                return failure(message, "org.freedesktop.DBus.Error.NotSupported", QStringLiteral("only plain"));
            // Counting starts at 1, so the first session ends in /session/1. No record of it is
            // kept: later calls just put the session path they were given into the secrets they
            // return.
            const QString session = QStringLiteral("/org/freedesktop/secrets/session/%1").arg(++sessions_);
            // The first value is the algorithm's output, which has to travel as a variant; plain
            // has none, so it holds an empty string.
            return message.createReply(
                {QVariant::fromValue(QDBusVariant(QString())), QVariant::fromValue(QDBusObjectPath(session))});
        }
        if (member == QLatin1String("SearchItems"))
            return message.createReply({QVariant::fromValue(matching(qdbus_cast<Attributes>(arguments.value(0)))),
                                        QVariant::fromValue(none())});
        // Both give the list back as it came, as if done at once, and change nothing: the Locked
        // property stays false.
        if (member == QLatin1String("Unlock") || member == QLatin1String("Lock"))
            return message.createReply(
                {arguments.value(0), QVariant::fromValue(QDBusObjectPath(QString::fromLatin1(noPrompt)))});
        if (member == QLatin1String("ReadAlias"))
            return message.createReply({QVariant::fromValue(QDBusObjectPath(
                arguments.value(0).toString() == QLatin1String("default") ? QString::fromLatin1(collection)
                                                                          : QString::fromLatin1(noPrompt)))});
        if (member == QLatin1String("GetSecrets")) {
            Secrets found;
            // A path that names no item is left out of the map rather than failing the call: three
            // paths with one unknown give two secrets.
            for (const auto& asked : qdbus_cast<QList<QDBusObjectPath>>(arguments.value(0)))
                if (const Item* known = item(asked.path()))
                    found.insert(
                        asked,
                        {qdbus_cast<QDBusObjectPath>(arguments.value(1)), {}, known->secret, known->contentType});
            return message.createReply({QVariant::fromValue(found)});
        }
    }

    if (interface == QLatin1String(collectionInterface) && path == QLatin1String(collection)) {
        if (member == QLatin1String("SearchItems"))
            return message.createReply({QVariant::fromValue(matching(qdbus_cast<Attributes>(arguments.value(0))))});
        if (member == QLatin1String("CreateItem")) {
            const auto given = qdbus_cast<QVariantMap>(arguments.value(0));
            const auto attributes =
                qdbus_cast<Attributes>(given.value(QStringLiteral("org.freedesktop.Secret.Item.Attributes")));
            const auto secret = qdbus_cast<Secret>(arguments.value(1));
            Item* kept = nullptr;
            // Replacing needs equal attributes, no more and no fewer, unlike a search, where extra
            // ones do not matter. If several items are equal the last one is taken. Without the
            // replace flag a second item with the same attributes is added.
            if (arguments.value(2).toBool())
                for (auto& each : items_)
                    if (each.attributes == attributes)
                        kept = &each;
            if (!kept) {
                // The number counts items ever made, not those present, so a deleted item's path
                // is not used again: after making 1 and 2 and deleting 2, the next is 3.
                items_.push_back({QStringLiteral("%1/%2").arg(QString::fromLatin1(collection)).arg(++made_),
                                  attributes,
                                  {},
                                  {},
                                  {},
                                  std::uint64_t(QDateTime::currentSecsSinceEpoch())});
                // Taken after push_back, which may move the items and leave older pointers
                // dangling.
                kept = &items_.back();
            }
            // New and replaced items both pass here; a replaced one keeps its path, attributes and
            // creation time.
            kept->label = given.value(QStringLiteral("org.freedesktop.Secret.Item.Label")).toString();
            kept->secret = secret.value;
            kept->contentType = secret.contentType;
            return message.createReply({QVariant::fromValue(QDBusObjectPath(kept->path)),
                                        QVariant::fromValue(QDBusObjectPath(QString::fromLatin1(noPrompt)))});
        }
    }

    if (interface == QLatin1String(itemInterface)) {
        // The item is looked up before the member, so an unknown path gives NoSuchObject whatever
        // the method.
        Item* known = item(path);
        if (!known)
            return failure(message, "org.freedesktop.Secret.Error.NoSuchObject", path);
        if (member == QLatin1String("GetSecret"))
            return message.createReply({QVariant::fromValue(
                Secret{qdbus_cast<QDBusObjectPath>(arguments.value(0)), {}, known->secret, known->contentType})});
        if (member == QLatin1String("SetSecret")) {
            const auto secret = qdbus_cast<Secret>(arguments.value(0));
            known->secret = secret.value;
            known->contentType = secret.contentType;
            return message.createReply();
        }
        if (member == QLatin1String("Delete")) {
            // Erasing moves later items down, so known no longer points at this item and must not
            // be used after this line.
            std::erase_if(items_, [&](const Item& each) { return each.path == path; });
            return message.createReply({QVariant::fromValue(QDBusObjectPath(QString::fromLatin1(noPrompt)))});
        }
    }

    // Nothing is kept for a session, so closing has nothing to release, and any path is accepted.
    if (interface == QLatin1String(sessionInterface) && member == QLatin1String("Close"))
        return message.createReply();
    return failure(message, "org.freedesktop.DBus.Error.UnknownMethod", interface + u'.' + member);
}

QDBusMessage StandInKeyring::properties(const QDBusMessage& message)
{
    const auto arguments = message.arguments();
    const QString interface = arguments.value(0).toString();
    // Get and GetAll read the same map. For an unknown object or interface it is empty, so GetAll
    // answers with an empty map while Get fails with InvalidArgs.
    const auto all = propertiesOf(message.path(), interface);
    if (message.member() == QLatin1String("GetAll"))
        return message.createReply({QVariant::fromValue(all)});
    if (message.member() == QLatin1String("Get")) {
        const auto found = all.find(arguments.value(1).toString());
        if (found == all.end())
            return failure(message, "org.freedesktop.DBus.Error.InvalidArgs", arguments.value(1).toString());
        return message.createReply({QVariant::fromValue(QDBusVariant(*found))});
    }
    if (message.member() == QLatin1String("Set")) {
        // Only the label of a known item can change; other calls to Set are answered without
        // effect.
        if (Item* known = item(message.path()); known && arguments.value(1).toString() == QLatin1String("Label"))
            known->label = qdbus_cast<QDBusVariant>(arguments.value(2)).variant().toString();
        return message.createReply();
    }
    return failure(message, "org.freedesktop.DBus.Error.UnknownMethod", message.member());
}

QVariantMap StandInKeyring::propertiesOf(const QString& path, const QString& interface) const
{
    if (interface == QLatin1String(serviceInterface) && path == QLatin1String(root))
        return {{QStringLiteral("Collections"),
                 QVariant::fromValue(QList<QDBusObjectPath>{QDBusObjectPath(QString::fromLatin1(collection))})}};
    if (interface == QLatin1String(collectionInterface) && path == QLatin1String(collection)) {
        QList<QDBusObjectPath> paths;
        for (const auto& each : items_)
            paths.push_back(QDBusObjectPath(each.path));
        // The paths are gathered anew at each call, so Items follows creation and deletion. The
        // times are made quint64 because a bare 0 would go out as a 32-bit signed number.
        return {{QStringLiteral("Items"), QVariant::fromValue(paths)},
                {QStringLiteral("Label"), QStringLiteral("Login")},
                {QStringLiteral("Locked"), false},
                {QStringLiteral("Created"), QVariant::fromValue(quint64(0))},
                {QStringLiteral("Modified"), QVariant::fromValue(quint64(0))}};
    }
    if (interface == QLatin1String(itemInterface))
        for (const auto& each : items_)
            if (each.path == path)
                return {{QStringLiteral("Attributes"), QVariant::fromValue(each.attributes)},
                        {QStringLiteral("Label"), each.label},
                        {QStringLiteral("Locked"), false},
                        {QStringLiteral("Created"), QVariant::fromValue(quint64(each.created))},
                        {QStringLiteral("Modified"), QVariant::fromValue(quint64(each.created))}};
    return {};
}

// An item matches if it has all the wanted pairs; further ones do no harm. An item with a=1 and
// b=2 is found by a=1, but not by a=1 with c=3. An empty query finds every item.
QList<QDBusObjectPath> StandInKeyring::matching(const QMap<QString, QString>& attributes) const
{
    QList<QDBusObjectPath> found;
    for (const auto& each : items_) {
        bool all = true;
        // value() gives an empty string for a missing key, so without contains() a search for an
        // empty value would also find items that lack the key.
        for (auto wanted = attributes.begin(); wanted != attributes.end() && all; ++wanted)
            all = each.attributes.value(wanted.key()) == wanted.value() && each.attributes.contains(wanted.key());
        if (all)
            found.push_back(QDBusObjectPath(each.path));
    }
    return found;
}

// The pointer leads into the vector and holds only until an item is added or erased; null means
// that no item has this path.
StandInKeyring::Item* StandInKeyring::item(const QString& path)
{
    for (auto& each : items_)
        if (each.path == path)
            return &each;
    return nullptr;
}

} // namespace plivok
