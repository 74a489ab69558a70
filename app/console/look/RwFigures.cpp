#include "app/console/look/RwFigures.h"

#include "app/ui/Look.h"
#include "base/Log.h"

#include <QFontDatabase>
#include <QResource>
#include <QStringList>

namespace plivok {

namespace {

constexpr Log log{"reruvu"};

QString load()
{
    const QStringList weights{"Light", "Regular", "Medium", "SemiBold", "Bold"};
    QString loaded;
    for (const QString& weight : weights) {
        const QString path = QStringLiteral(":/plivok/figures/PlivokFigures-%1.otf").arg(weight);
        // Read by its name, a face from the resources is copied onto the heap and kept there, half a
        // megabyte each; an uncompressed one is handed over where it lies in the program instead.
        const QResource resource(path);
        const int id = resource.isValid() && resource.compressionAlgorithm() == QResource::NoCompression
                           ? QFontDatabase::addApplicationFontFromData(QByteArray::fromRawData(
                                 reinterpret_cast<const char*>(resource.data()), qsizetype(resource.size())))
                           : QFontDatabase::addApplicationFont(path);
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
