#pragma once

#include <QString>
#include <QStringView>

#include <exception>
#include <functional>
#include <string_view>
#include <type_traits>

namespace plivok {

/// One component's log. Lines go to standard error in the journal's form, "<priority>category: text",
/// so that systemd files them at the right level. Never pass a key, a token or a link.
class Log {
public:
    enum class Level { error = 3, warning = 4, notice = 5, info = 6, debug = 7 };
    using Sink = std::function<void(Level, QStringView category, QStringView message)>;

    explicit constexpr Log(std::string_view category) : category_(category) {}

    template <class... A>
    void error(std::string_view format, const A&... args) const
    {
        write(Level::error, format, args...);
    }
    template <class... A>
    void warning(std::string_view format, const A&... args) const
    {
        write(Level::warning, format, args...);
    }
    template <class... A>
    void notice(std::string_view format, const A&... args) const
    {
        write(Level::notice, format, args...);
    }
    template <class... A>
    void info(std::string_view format, const A&... args) const
    {
        write(Level::info, format, args...);
    }
    template <class... A>
    void debug(std::string_view format, const A&... args) const
    {
        write(Level::debug, format, args...);
    }

    /// Sends every line to `sink` instead of standard error, until the returned guard goes.
    class Capture {
    public:
        explicit Capture(Sink sink);
        ~Capture();
        Capture(const Capture&) = delete;
        Capture& operator=(const Capture&) = delete;

    private:
        Sink previous_;
    };

private:
    template <class V>
    static QString piece(const V& value)
    {
        if constexpr (std::is_arithmetic_v<V>)
            return QString::number(value);
        else
            return QString(value);
    }

    template <class... A>
    void write(Level level, std::string_view format, const A&... args) const
    {
        if (!enabled(level))
            return;
        const auto text = QString::fromUtf8(format.data(), qsizetype(format.size()));
        if constexpr (sizeof...(A) == 0)
            put(level, text);
        else
            put(level, text.arg(piece(args)...)); // one pass: "%1" inside a value stays as it is
    }

    static bool enabled(Level level);
    void put(Level level, const QString& message) const;

    std::string_view category_;
};

/// A short description of an error for the log.
QString describe(const std::exception_ptr& error);

} // namespace plivok
