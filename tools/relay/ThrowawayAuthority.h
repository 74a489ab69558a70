#pragma once

#include <filesystem>
#include <stdexcept>

namespace plivok {

/// A certificate authority made for one run, and a server certificate it signed for localhost,
/// 127.0.0.1 and ::1. Clients trust it through SSL_CERT_FILE; it is worth nothing outside the run.
struct ThrowawayAuthority {
    std::filesystem::path authority;   ///< the authority's certificate, PEM
    std::filesystem::path certificate; ///< the server's certificate, PEM
    std::filesystem::path key;         ///< the server's private key, PEM, readable by the owner only

    /// Writes the three files into `folder`, creating it. Keys are P-256; both certificates last two
    /// days. The authority's own key is never written: nothing more can be signed with it later.
    /// Throws std::runtime_error when OpenSSL or the file system refuses.
    [[nodiscard]] static ThrowawayAuthority make(const std::filesystem::path& folder);

    /// For a program's --make-ca: with a folder, makes the authority there, points `certificate` and `key`
    /// at the server's files and gives the authority's certificate; with an empty one, changes nothing.
    [[nodiscard]] static std::filesystem::path makeFor(const std::filesystem::path& folder,
                                                       std::filesystem::path& certificate, std::filesystem::path& key);
};

} // namespace plivok
