#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace plivok::test {

/// Passes every connection made to one IPv4 address and port on to another, both ways, from a thread
/// of its own: a server that listens on loopback alone is reached from another host through two of
/// these. A connection ends on both sides as soon as either side ends it.
class TcpForwarder {
public:
    TcpForwarder(const std::string& from, int port, const std::string& to, int toPort) : target_(address(to, toPort))
    {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const int yes = 1;
        ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        const sockaddr_in here = address(from, port);
        if (::bind(listener_, reinterpret_cast<const sockaddr*>(&here), sizeof here) != 0
            || ::listen(listener_, 16) != 0) {
            ADD_FAILURE() << "cannot listen on " << from << ':' << port << ": " << std::strerror(errno);
            return;
        }
        thread_ = std::thread([this] { serve(); });
    }
    ~TcpForwarder()
    {
        stop_ = true;
        if (thread_.joinable())
            thread_.join();
        ::close(listener_);
    }
    TcpForwarder(const TcpForwarder&) = delete;
    TcpForwarder& operator=(const TcpForwarder&) = delete;

private:
    static sockaddr_in address(const std::string& host, int port)
    {
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_port = htons(std::uint16_t(port));
        ::inet_pton(AF_INET, host.c_str(), &at.sin_addr);
        return at;
    }

    void serve()
    {
        std::vector<std::pair<int, int>> pairs;
        const auto end = [&pairs](std::size_t at) {
            ::close(pairs[at].first);
            ::close(pairs[at].second);
            pairs.erase(pairs.begin() + std::ptrdiff_t(at));
        };
        while (!stop_) {
            std::vector<pollfd> watched{{listener_, POLLIN, 0}};
            for (const auto& [a, b] : pairs) {
                watched.push_back({a, POLLIN, 0});
                watched.push_back({b, POLLIN, 0});
            }
            if (::poll(watched.data(), watched.size(), 100) <= 0)
                continue;
            // From the last pair back, so that ending one leaves the places of those before it.
            for (std::size_t i = pairs.size(); i-- > 0;) {
                const short a = watched[1 + 2 * i].revents, b = watched[2 + 2 * i].revents;
                if ((a && !pass(pairs[i].first, pairs[i].second)) || (b && !pass(pairs[i].second, pairs[i].first)))
                    end(i);
            }
            if (watched[0].revents & POLLIN) {
                const int caller = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
                const int callee = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
                if (caller >= 0
                    && ::connect(callee, reinterpret_cast<const sockaddr*>(&target_), sizeof target_) == 0) {
                    pairs.emplace_back(caller, callee);
                } else {
                    ::close(caller);
                    ::close(callee);
                }
            }
        }
        while (!pairs.empty())
            end(pairs.size() - 1);
    }

    // Moves what `from` has to `to`; false once either is done.
    static bool pass(int from, int to)
    {
        char buffer[65536];
        const ssize_t got = ::read(from, buffer, sizeof buffer);
        if (got <= 0)
            return false;
        for (ssize_t sent = 0; sent < got;) {
            const ssize_t wrote = ::send(to, buffer + sent, std::size_t(got - sent), MSG_NOSIGNAL);
            if (wrote <= 0)
                return false;
            sent += wrote;
        }
        return true;
    }

    sockaddr_in target_;
    int listener_ = -1;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

} // namespace plivok::test
