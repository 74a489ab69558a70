#pragma once

#include <QString>

#include <exception>
#include <string>

namespace plivok {

/// Why a console request gave no record. Equal when the case and its payload are equal.
class ReruvuBlad : public std::exception {
public:
    enum class Case {
        siec,          ///< the request could not be carried out; carries the transport's description
        inny,          ///< a signed answer that is neither success nor a known refusal: its status, or -1
                       ///< for a 200 whose body is not the record asked for
        nieMa,         ///< an unsigned 404
        zamkniete,     ///< the server's "zamkniete", or a session request without a session
        drzwi,         ///< the server's "drzwi"
        rola,          ///< the server's "rola"
        brak,          ///< the server's "brak"
        jest,          ///< the server's "jest"
        powod,         ///< the server's "powod"
        podpis,        ///< the server's "podpis"
        zle,           ///< the server's "zle", or a request whose URL cannot be formed
        serwer,        ///< the server's "serwer"
        podpisSerwera, ///< an answer of any status but 404 without a valid server signature
        przerwane,     ///< the session that sent the request ended before the answer came
    };

    explicit ReruvuBlad(Case which);
    [[nodiscard]] static ReruvuBlad siec(QString description);
    [[nodiscard]] static ReruvuBlad inny(int status);

    [[nodiscard]] Case which() const noexcept { return which_; }
    /// The description of `siec`; empty otherwise.
    [[nodiscard]] const QString& text() const noexcept { return text_; }
    /// The status of `inny`; 0 otherwise.
    [[nodiscard]] int status() const noexcept { return status_; }

    /// The case that a server's "blad" code names, or nothing for any other text.
    [[nodiscard]] static std::optional<Case> fromCode(QStringView code);

    [[nodiscard]] const char* what() const noexcept override { return what_.c_str(); }

    friend bool operator==(const ReruvuBlad& a, const ReruvuBlad& b)
    {
        return a.which_ == b.which_ && a.text_ == b.text_ && a.status_ == b.status_;
    }

private:
    ReruvuBlad(Case which, QString text, int status);

    Case which_;
    QString text_;
    int status_;
    std::string what_;
};

/// The sentence the console shows for an error of its own or of the operator key, possibly empty.
/// `login` is true for an error of the login, where an unsigned 404 means the server does not know
/// this computer's key.
[[nodiscard]] QString reruvuErrorText(const std::exception_ptr& error, bool login);

} // namespace plivok
