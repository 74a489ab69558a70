#include "app/console/window/RwZadania.h"

#include "base/Task.h"
#include "kit/console/Reruvu.h"

namespace plivok::RwZadania {

namespace {

// A child of the model, so that it goes, and cancels its tasks, when the model does.
class Holder final : public QObject {
public:
    using QObject::QObject;
    Scope scope;
};

} // namespace

Scope& of(Reruvu& model)
{
    static constexpr auto name = "plivok-rw-zadania";
    auto* holder = model.findChild<Holder*>(QLatin1StringView(name), Qt::FindDirectChildrenOnly);
    if (!holder) {
        holder = new Holder(&model);
        holder->setObjectName(QLatin1StringView(name));
    }
    return holder->scope;
}

} // namespace plivok::RwZadania
