/*
 * Carries the reason an installation failed and turns it into the Polish text the owner sees,
 * while `what()` keeps a short English line for logs. A stage is shown only for a failed copy or
 * swap.
 */
#include "app/shell/InstallError.h"

#include "base/Strings.h"

namespace plivok {

InstallError::InstallError(Case reason, QString stage)
    : std::runtime_error(reason == Case::failed     ? "installation failed: " + stage.toStdString()
                         : reason == Case::noAccess ? "installation folder not writable"
                                                    : "a running copy would not quit"),
      reason_(reason),
      stage_(std::move(stage))
{
}

QString InstallError::message() const
{
    switch (reason_) {
    case Case::noAccess:
        return tx("Nie mogę zapisać w\u00a0folderze Aplikacje. Przeciągnij tam Plivok w\u00a0Finderze.");
    case Case::busy:
        return tx("Działający Plivok nie chce się zamknąć. Zakończ go i\u00a0spróbuj jeszcze raz.");
    case Case::failed:
        break;
    }
    // Anything but "zamiana", an empty stage included, reads as a failed copy. Both words go
    // through `tx` as whole literals, so the stage itself is never shown raw.
    return tx("Instalacja się nie udała (%@). Spróbuj jeszcze raz.",
              stage_ == u"zamiana" ? tx("zamiana") : tx("kopiowanie"));
}

QString InstallError::unknownMessage()
{
    return tx("Instalacja się nie udała (%@). Spróbuj jeszcze raz.", tx("nieznany błąd"));
}

} // namespace plivok
