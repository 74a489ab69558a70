#pragma once

#include "platform/Http.h"

#include <filesystem>

namespace plivok {

/// Streams a successful reply body into a file, made anew (0600) when the head arrives. Nothing is
/// held in memory; a write that fails stops the exchange with HttpError(file).
class HttpFileSink final : public HttpSink {
public:
    explicit HttpFileSink(std::filesystem::path path);
    ~HttpFileSink() override;
    HttpFileSink(const HttpFileSink&) = delete;
    HttpFileSink& operator=(const HttpFileSink&) = delete;

    void begin(const HttpHead& head) override;
    void write(std::span<const char> bytes) override;

    [[nodiscard]] qint64 written() const { return written_; }

private:
    std::filesystem::path path_;
    int fd_ = -1;
    qint64 written_ = 0;
};

} // namespace plivok
