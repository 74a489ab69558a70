#pragma once

// What a screen reader learns of the program: the toolkit publishes what its windows show on the
// desktop's accessibility bus, and this reads it there as assistive tools do.
#include "tests/e2e/screen/Program.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QRect>

#include <functional>

namespace plivok::e2e {

class ScreenReader {
public:
    struct Node {
        QString name;
        QString role;
        QString service;
        QString path;
    };

    /// Reads the programs of the test's own desktop, or of the desktop whose display and session bus
    /// `desktop` names.
    explicit ScreenReader(const QProcessEnvironment& desktop = {}, const QString& name = QStringLiteral("reader"))
        : name_(name)
    {
        // The desktop's own bus for accessibility, which it names on the session bus and on the display.
        const auto sessionBus = desktop.value(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        auto environment = QProcessEnvironment::systemEnvironment();
        for (const auto& variable : desktop.keys())
            environment.insert(variable, desktop.value(variable));
        launcher_.setProcessEnvironment(environment);
        launcher_.start(QStringLiteral("/usr/libexec/at-spi-bus-launcher"), {QStringLiteral("--launch-immediately")});
        const auto session = sessionBus.isEmpty()
                                 ? QDBusConnection::sessionBus()
                                 : QDBusConnection::connectToBus(sessionBus, name + QStringLiteral("-session"));
        EXPECT_TRUE(test::waitFor([&] {
            const auto reply = session.call(
                QDBusMessage::createMethodCall(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                                               QStringLiteral("org.a11y.Bus"), QStringLiteral("GetAddress")));
            if (reply.type() == QDBusMessage::ReplyMessage)
                address_ = reply.arguments().value(0).toString();
            return !address_.isEmpty();
        }));
        if (!sessionBus.isEmpty())
            QDBusConnection::disconnectFromBus(name + QStringLiteral("-session"));
        bus_ = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(address_, name_));
    }
    ~ScreenReader()
    {
        bus_.reset();
        QDBusConnection::disconnectFromBus(name_);
        stop(launcher_);
    }
    ScreenReader(const ScreenReader&) = delete;
    ScreenReader& operator=(const ScreenReader&) = delete;

    /// The program's toolkit publishes while a reader is on, which the toolkit is told outright, as
    /// desktops whose readers do not say so tell it.
    static void tell(Owner& owner) { owner.more.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), "1"); }

    /// What the process's windows show now, from the top of its tree down; hidden things are left out.
    [[nodiscard]] std::vector<Node> read(qint64 pid) const
    {
        std::vector<Node> shown;
        const auto service = serviceOf(pid);
        if (!service)
            return shown;
        std::vector<QString> open{QStringLiteral("/org/a11y/atspi/accessible/root")};
        while (!open.empty() && shown.size() < 5000) {
            const QString path = open.back();
            open.pop_back();
            if (path != u"/org/a11y/atspi/accessible/root" && !showing(*service, path))
                continue;
            shown.push_back({property(*service, path, QStringLiteral("Name")).toString(),
                             call(*service, path, QStringLiteral("GetRoleName")).value(0).toString(), *service, path});
            const auto children = call(*service, path, QStringLiteral("GetChildren"));
            if (children.isEmpty())
                continue;
            const auto list = children.front().value<QDBusArgument>();
            list.beginArray();
            while (!list.atEnd()) {
                QString owner;
                QDBusObjectPath child;
                list.beginStructure();
                list >> owner >> child;
                list.endStructure();
                if (owner == *service)
                    open.push_back(child.path());
            }
            list.endArray();
        }
        return shown;
    }

    /// The names of what the process shows now.
    [[nodiscard]] QStringList names(qint64 pid) const
    {
        QStringList list;
        for (const auto& node : read(pid))
            list << node.name;
        return list;
    }

    /// The screen's rectangle of the first thing shown with this name and role, or of any role.
    [[nodiscard]] std::optional<QRect> where(qint64 pid, const QString& name,
                                             const std::optional<QString>& role = std::nullopt) const
    {
        return where(pid, [&](const Node& node) { return node.name == name && (!role || node.role == *role); });
    }

    /// The screen's rectangle of the first thing shown that `wanted` picks.
    [[nodiscard]] std::optional<QRect> where(qint64 pid, const std::function<bool(const Node&)>& wanted) const
    {
        for (const auto& node : read(pid))
            if (wanted(node))
                return box(node);
        return std::nullopt;
    }

    /// Where on the screen the thing is drawn.
    [[nodiscard]] std::optional<QRect> box(const Node& node) const
    {
        auto ask = QDBusMessage::createMethodCall(node.service, node.path, QStringLiteral("org.a11y.atspi.Component"),
                                                  QStringLiteral("GetExtents"));
        ask << 0u; // screen coordinates
        const auto reply = bus_->call(ask);
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            return std::nullopt;
        const auto box = reply.arguments().front().value<QDBusArgument>();
        int x = 0, y = 0, width = 0, height = 0;
        box.beginStructure();
        box >> x >> y >> width >> height;
        box.endStructure();
        return QRect(x, y, width, height);
    }

    /// Whether the thing is chosen, as a sidebar's current entry is.
    [[nodiscard]] bool selected(const Node& node) const
    {
        constexpr int selectedBit = 23;
        const auto bits = stateOf(node.service, node.path);
        return !bits.empty() && (bits.front() & (1u << selectedBit)) != 0;
    }

private:
    [[nodiscard]] std::optional<QString> serviceOf(qint64 pid) const
    {
        const auto bus = [this](const char* method, const QVariantList& arguments) {
            auto ask = QDBusMessage::createMethodCall(
                QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                QStringLiteral("org.freedesktop.DBus"), QString::fromLatin1(method));
            ask.setArguments(arguments);
            return bus_->call(ask).arguments().value(0);
        };
        for (const auto& name : bus("ListNames", {}).toStringList())
            if (name.startsWith(u':') && bus("GetConnectionUnixProcessID", {name}).toLongLong() == pid)
                return name;
        return std::nullopt;
    }

    [[nodiscard]] QVariantList call(const QString& service, const QString& path, const QString& method) const
    {
        const auto reply = bus_->call(
            QDBusMessage::createMethodCall(service, path, QStringLiteral("org.a11y.atspi.Accessible"), method));
        return reply.type() == QDBusMessage::ReplyMessage ? reply.arguments() : QVariantList{};
    }

    [[nodiscard]] QVariant property(const QString& service, const QString& path, const QString& name) const
    {
        auto ask = QDBusMessage::createMethodCall(service, path, QStringLiteral("org.freedesktop.DBus.Properties"),
                                                  QStringLiteral("Get"));
        ask << QStringLiteral("org.a11y.atspi.Accessible") << name;
        const auto reply = bus_->call(ask);
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            return {};
        return reply.arguments().front().value<QDBusVariant>().variant();
    }

    [[nodiscard]] std::vector<quint32> stateOf(const QString& service, const QString& path) const
    {
        std::vector<quint32> bits;
        const auto state = call(service, path, QStringLiteral("GetState"));
        if (state.isEmpty())
            return bits;
        const auto words = state.front().value<QDBusArgument>();
        words.beginArray();
        while (!words.atEnd()) {
            quint32 word = 0;
            words >> word;
            bits.push_back(word);
        }
        words.endArray();
        return bits;
    }

    /// The "showing" state: on screen, in a window that is mapped.
    [[nodiscard]] bool showing(const QString& service, const QString& path) const
    {
        constexpr int showingBit = 25;
        const auto bits = stateOf(service, path);
        return !bits.empty() && (bits.front() & (1u << showingBit)) != 0;
    }

    QString name_;
    QProcess launcher_;
    QString address_;
    std::unique_ptr<QDBusConnection> bus_;
};

} // namespace plivok::e2e
