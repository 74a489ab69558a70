#pragma once

#include "app/send/OutboxPostbox.h"
#include "kit/parcels/ParcelSender.h"

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace plivok::test {

inline QByteArray readAll(const std::filesystem::path& path)
{
    QFile file(QString::fromStdString(path.string()));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline void writeAll(const std::filesystem::path& path, const QByteArray& bytes)
{
    std::filesystem::create_directories(path.parent_path());
    QFile file(QString::fromStdString(path.string()));
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
}

/// Runs a tool of the system and gives its standard output; the exit status goes to `status`.
inline QByteArray tool(const QString& program, const QStringList& arguments, int* status = nullptr,
                       const QString& folder = {})
{
    QProcess process;
    if (!folder.isEmpty())
        process.setWorkingDirectory(folder);
    process.start(program, arguments);
    process.waitForFinished(60'000);
    if (status)
        *status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return process.readAllStandardOutput();
}

inline QString text(const std::filesystem::path& path)
{
    return QString::fromStdString(path.string());
}

/// The relay side as a test sets it up: plain fields read back by the Outbox.
struct TestPostbox final : OutboxPostbox {
    ParcelSender* parcelSender = nullptr;
    std::optional<RelayAccount> account;
    std::optional<QString> mailbox;
    std::optional<Key32> key;
    std::map<QString, double> progress;
    std::map<QString, QString> failures;
    std::vector<QString> settled;
    std::function<void(const QString&)> failureHook;
    std::vector<Person> contacts;
    std::vector<DeviceCard> devices;
    std::vector<AgentEntry> agentList;
    std::set<QString> goneAgents;
    std::vector<QString> notedGone;

    [[nodiscard]] ParcelSender* sender() const override { return parcelSender; }
    [[nodiscard]] std::optional<RelayAccount> activeAccount() const override { return account; }
    [[nodiscard]] std::optional<QString> box() const override { return mailbox; }
    [[nodiscard]] std::optional<Key32> ownKey() const override { return key; }
    [[nodiscard]] const std::map<QString, double>& uploadProgress() const override { return progress; }
    [[nodiscard]] const std::map<QString, QString>& uploadFailures() const override { return failures; }
    void settleUpload(const QString& share) override
    {
        settled.push_back(share);
        progress.erase(share);
        failures.erase(share);
    }
    void setUploadFailureHook(std::function<void(const QString&)> hook) override { failureHook = std::move(hook); }
    [[nodiscard]] std::vector<Person> people() const override { return contacts; }
    [[nodiscard]] std::vector<DeviceCard> ownCards() const override { return devices; }
    [[nodiscard]] std::vector<AgentEntry> agents() const override { return agentList; }
    [[nodiscard]] bool agentGone(const QString& id) const override { return goneAgents.contains(id); }
    void noteAgentGone(const QString& id, const QString&, WallTime) override
    {
        notedGone.push_back(id);
        goneAgents.insert(id);
    }
    [[nodiscard]] std::vector<QByteArray> trustedNameKeys() const override { return {}; }
};

} // namespace plivok::test
