/*
 * Helpers that the share tests build on: running a Node script, moving whole files in and out, and
 * two HTTP clients that keep what was sent. One client invents its replies and the other hands
 * requests to a real client, so a test can swap them under the same uploader and then read the
 * stored requests with the header lookup.
 */
#pragma once

#include "platform/Http.h"

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <vector>

namespace plivok::test {

/// Runs one of this folder's scripts under Node; gives what it printed, or nothing when it failed.
inline std::optional<QByteArray> node(const char* script, const QStringList& arguments)
{
    QProcess process;
    process.start(QStringLiteral("node"),
                  QStringList{QStringLiteral(PLIVOK_SHARES_SCRIPTS "/") + QString::fromUtf8(script)} + arguments);
    // waitForFinished is also false when Node cannot be started, so a machine without it ends here
    // as well.
    if (!process.waitForFinished(60'000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        std::fprintf(stderr, "%s: %s\n", script, process.readAllStandardError().constData());
        return std::nullopt;
    }
    return process.readAllStandardOutput().trimmed();
}

inline QByteArray readAll(const std::filesystem::path& path)
{
    // A file that cannot be opened reads as empty, just as an empty one does.
    QFile file{QString::fromStdString(path.string())};
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline std::filesystem::path writeFile(const std::filesystem::path& path, const QByteArray& bytes)
{
    std::filesystem::create_directories(path.parent_path());
    // The temporary stream closes at the end of this statement, so the bytes are out before the
    // path is returned.
    std::ofstream(path, std::ios::binary).write(bytes.constData(), bytes.size());
    return path;
}

/// An HTTP client that answers from a script and keeps every request it was given.
class ScriptedHttp final : public HttpClient {
public:
    std::function<HttpResponse(const HttpRequest&)> answer;
    std::vector<HttpRequest> requests;

    Task<HttpResponse> send(HttpRequest request) override
    {
        // Stored before answering; answer must be set by then, since calling an empty
        // std::function throws.
        requests.push_back(request);
        co_return answer(requests.back());
    }
};

/// Passes every request on, keeping a copy of each.
class RecordingHttp final : public HttpClient {
public:
    explicit RecordingHttp(HttpClient& inner) : inner_(inner) {}
    std::vector<HttpRequest> requests;

    Task<HttpResponse> send(HttpRequest request) override
    {
        requests.push_back(request);
        co_return co_await inner_.send(std::move(request));
    }

private:
    // Borrowed, so it must outlive this client.
    HttpClient& inner_;
};

inline QByteArray headerOf(const HttpRequest& request, QByteArrayView name)
{
    for (const auto& [key, value] : request.headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    return {};
}

} // namespace plivok::test
