#include "app/console/moderation/reports/RwReplies.h"

#include "app/console/look/RwRules.h"
#include "base/Strings.h"

namespace plivok {

namespace {

bool plainAddress(const QString& adres)
{
    const auto pieces = adres.split(u'@');
    if (pieces.size() != 2 || pieces[0].isEmpty() || !pieces[1].contains(u'.'))
        return false;
    for (const QChar c : adres)
        if (QStringView(u"?&,;:/<>\"' \n\r\t%").contains(c))
            return false;
    return true;
}

/// Everything but the unreserved characters is escaped, so "&", "=", "+" and "#" in a text reach the mail
/// application as text.
QByteArray queryValue(const QString& text)
{
    return text.toUtf8().toPercentEncoding();
}

} // namespace

QString rwReasonText(const QString& powod)
{
    if (powod == u"grozby")
        return tx("Wysyłanie gróźb albo nękanie.");
    if (powod == u"nagie")
        return tx("Wysyłanie cudzych nagich zdjęć bez zgody.");
    if (powod == u"oszustwo")
        return tx("Oszustwo.");
    return tx("Naruszenie regulaminu, § 8.");
}

std::vector<QString> rwDecisionSentences()
{
    // The 30 days are the length of the block that the block command asks for.
    return {
        QStringLiteral("Zablokowaliśmy nadawcę na %1 dni.").arg(30),
        QStringLiteral("Wstrzymaliśmy kod, paczki nie da się już pobrać."),
        QStringLiteral("Nie znaleźliśmy podstaw do działania."),
    };
}

std::optional<QUrl> rwReplyMailURL(const QString& adres, const std::optional<QString>& imie,
                                   const std::optional<QString>& numer, const QString& decyzja)
{
    const QString address = rwTrimmedBlanks(adres);
    if (!plainAddress(address))
        return std::nullopt;

    // A name or number that holds nothing is written as none: "Dzień dobry, !" greets nobody.
    const QString name = imie ? rwTrimmedBlanks(*imie) : QString();
    const QString greeting =
        name.isEmpty() ? QStringLiteral("Dzień dobry!") : QStringLiteral("Dzień dobry, ") + name + u'!';
    const QString subject = numer && !numer->isEmpty()
                                ? QStringLiteral("Twoje zgłoszenie Z-") + *numer + QStringLiteral(" w Plivoku")
                                : QStringLiteral("Twoje zgłoszenie w Plivoku");
    const QString body = greeting + QStringLiteral("\n\n") + decyzja + QStringLiteral("\n\nZespół Plivoka");

    const QByteArray link = "mailto:" + address.toUtf8().toPercentEncoding("!$()*+=@")
                            + "?subject=" + queryValue(subject) + "&body=" + queryValue(body);
    QUrl url = QUrl::fromEncoded(link, QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    return url;
}

} // namespace plivok
