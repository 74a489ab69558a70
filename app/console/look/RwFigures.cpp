#include "app/console/look/RwFigures.h"

#include "app/ui/Look.h"
#include "base/Log.h"

#include <QFontDatabase>
#include <QStringList>

namespace plivok {

namespace {

constexpr Log log{"reruvu"};

QString load()
{
    const QStringList weights{"Light", "Regular", "Medium", "SemiBold", "Bold"};
    QString loaded;
    for (const QString& weight : weights) {
        const int id =
            QFontDatabase::addApplicationFont(QStringLiteral(":/plivok/figures/PlivokFigures-%1.otf").arg(weight));
        const QStringList families = QFontDatabase::applicationFontFamilies(id);
        if (families.isEmpty()) {
            log.warning("The figures face (%1) could not be loaded; figures will be proportional", weight);
            return {};
        }
        loaded = families.front();
    }
    return loaded;
}

} // namespace

QString rw_figures::family()
{
    // The font database belongs to the process, so the face is added to it once, whichever engine asks first.
    static const QString loaded = load();
    return loaded.isEmpty() ? QString(look::family) : loaded;
}

} // namespace plivok
