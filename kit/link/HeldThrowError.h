#pragma once

#include <QString>

#include <exception>
#include <string>

namespace plivok {

/// A held throw that cannot have landed on the Mac; its text is for the owner, who may then send the item
/// the ordinary way.
class HeldThrowError : public std::exception {
public:
    enum class Case { notDelivered };

    static HeldThrowError notDelivered(QString text) { return HeldThrowError{Case::notDelivered, std::move(text)}; }

    [[nodiscard]] Case which() const { return which_; }
    [[nodiscard]] const QString& text() const { return text_; }
    [[nodiscard]] const char* what() const noexcept override { return what_.c_str(); }

    friend bool operator==(const HeldThrowError& a, const HeldThrowError& b)
    {
        return a.which_ == b.which_ && a.text_ == b.text_;
    }

private:
    HeldThrowError(Case which, QString text) : which_(which), text_(std::move(text)), what_(text_.toStdString()) {}

    Case which_;
    QString text_;
    std::string what_;
};

} // namespace plivok
