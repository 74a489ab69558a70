#pragma once

#include <QString>
#include <QStringView>

namespace plivok {

/// Polish case forms of a first name by its ending, for the sentences that put a contact's name in
/// the genitive ("Kasi") or the instrumental ("Kasią"). A name the rules do not cover goes in after
/// "osoby" or "osobą", which is always grammatical.
class PolishName {
public:
    /// At least two characters, all letters, the last exactly the small Latin "a".
    [[nodiscard]] static bool isDeclinable(QStringView trimmed);
    [[nodiscard]] static QString genitive(QStringView name);
    [[nodiscard]] static QString instrumental(QStringView name);

    /// "Numer Kasi się zmienił. Sprawdź go z Kasią, zanim cokolwiek wyślesz."
    [[nodiscard]] static QString numberChanged(QStringView name);
    /// "@ania należała do Ani z Twojej listy. Teraz ma ją ktoś inny."
    [[nodiscard]] static QString notSamePerson(QStringView handle, QStringView name);
};

/// The name forms the sentences insert: Polish case forms in Polish, the trimmed name in English.
/// The language is read at every call.
class NameInSentence {
public:
    [[nodiscard]] static QString genitive(QStringView name);
    [[nodiscard]] static QString instrumental(QStringView name);
};

} // namespace plivok
