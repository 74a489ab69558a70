/*
 * Opens a non-blocking TCP socket on a port picked by the kernel and closes each peer from a
 * notifier callback, so accepting depends on a running Qt event loop. The object owns the
 * descriptor from construction to destruction.
 */
#include "kit/exchange/RefusingListener.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace plivok {

std::unique_ptr<RefusingListener> RefusingListener::open()
{
    const int socket = ::socket(AF_INET6, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (socket < 0)
        return nullptr;
    // With IPV6_V6ONLY off, IPv4 clients arrive here too, as mapped addresses.
    const int no = 0;
    ::setsockopt(socket, IPPROTO_IPV6, IPV6_V6ONLY, &no, sizeof no);
    sockaddr_in6 address{};
    address.sin6_family = AF_INET6;
    address.sin6_addr = in6addr_any;
    socklen_t length = sizeof address;
    if (::bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(socket, 4) != 0
        || ::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        // close() may overwrite errno, which the caller reads for the reason.
        const int error = errno;
        ::close(socket);
        errno = error;
        return nullptr;
    }
    return std::unique_ptr<RefusingListener>(new RefusingListener(socket, ntohs(address.sin6_port)));
}

RefusingListener::RefusingListener(int socket, quint16 port)
    : socket_(socket), port_(port), notifier_(std::make_unique<QSocketNotifier>(socket, QSocketNotifier::Read))
{
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, [socket] {
        // One activation may stand for several waiting peers; the non-blocking socket ends the
        // loop once the queue is empty.
        for (int peer; (peer = ::accept4(socket, nullptr, nullptr, SOCK_CLOEXEC)) >= 0;)
            ::close(peer);
    });
}

RefusingListener::~RefusingListener()
{
    // The notifier must stop watching before its descriptor is closed.
    notifier_.reset();
    ::close(socket_);
}

} // namespace plivok
