/*
 * Chooses the Polish wording for the state of an installation and for the kind of item that
 * arrived. The texts go through tx, which also gets the installed version where a sentence names
 * it. The non-breaking spaces keep one-letter words on the same line as the word after them.
 */
#include "app/welcome/WelcomeTexts.h"

#include "base/Strings.h"

namespace plivok::WelcomeTexts {

QString installButton(const Install& install)
{
    if (!install.replaces)
        return tx("Zainstaluj");
    return install.downgrade ? tx("Zastąp starszą wersją") : tx("Zaktualizuj");
}

QString installStatus(const Install& install)
{
    // This test has to come first: both sentences below dereference `replaces`.
    if (!install.replaces)
        return tx("Plivok przeniesie się do Aplikacji i\u00a0zamieszka w\u00a0pasku menu.");
    if (install.downgrade)
        return tx("W\u00a0Aplikacjach jest nowsza wersja %@. Zastąpisz ją starszą, a\u00a0nowsza trafi do Kosza.",
                  *install.replaces);
    return tx("Zastąpi wersję %@ w\u00a0Aplikacjach. Poprzednia trafi do Kosza.", *install.replaces);
}

QString arrivalText(ItemKind kind, bool outsideDownloads)
{
    QString first;
    std::optional<QString> second;
    switch (kind) {
    case ItemKind::photo:
        first = tx("Zdjęcie jest już w\u00a0schowku tego Maca. Wklej je, gdzie chcesz.");
        second = tx("Plik czeka w\u00a0Pobranych.");
        break;
    case ItemKind::video:
        first = tx("Film jest już w\u00a0schowku tego Maca. Wklej go, gdzie chcesz.");
        second = tx("Plik czeka w\u00a0Pobranych.");
        break;
    case ItemKind::text:
        return tx("Tekst jest już w\u00a0schowku tego Maca. Wklej go, gdzie chcesz.");
    default:
        first = tx("Plik jest już w\u00a0schowku tego Maca. Wklej go, gdzie chcesz.");
        second = tx("Czeka też w\u00a0Pobranych.");
        break;
    }
    // The second sentence says the file is in Downloads, so it is dropped when the file went
    // elsewhere. Text has returned by now, and each other case has set `second`, so it can be
    // dereferenced.
    if (outsideDownloads)
        return first;
    return first + u' ' + *second;
}

QString throwTitle()
{
    return tx("Machnij.");
}

QString pasteTitle()
{
    return tx("⌘V.");
}

} // namespace plivok::WelcomeTexts
