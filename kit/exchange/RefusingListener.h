#pragma once

#include <QSocketNotifier>

#include <memory>
#include <optional>

namespace plivok {

/// A TCP port that exists only so that a service can be advertised on it: every connection is closed
/// as soon as it arrives, and nothing is ever read. Both address families. One thread.
class RefusingListener {
public:
    /// Listens on a free port; nothing when no socket can be had, with `errno` telling why.
    [[nodiscard]] static std::unique_ptr<RefusingListener> open();
    ~RefusingListener();
    RefusingListener(const RefusingListener&) = delete;
    RefusingListener& operator=(const RefusingListener&) = delete;

    [[nodiscard]] quint16 port() const { return port_; }

private:
    RefusingListener(int socket, quint16 port);

    int socket_;
    quint16 port_;
    std::unique_ptr<QSocketNotifier> notifier_;
};

} // namespace plivok
