#include "app/menu/DropBoard.h"

#include "app/send/PromiseCollector.h"
#include "base/Task.h"
#include "kit/model/FileNames.h"
#include "platform/desktop/DirectSave.h"

#include <QMimeData>

namespace plivok {

namespace {

/// The one file a direct-saving source writes. The name it proposes is kept only as a plain name
/// inside the folder it is given. The source is asked after the drop has been handled and answers when
/// it is done, within the time the intake gives promised files.
class DirectSavePromise final : public FilePromise {
public:
    explicit DirectSavePromise(DirectSave save) : save_(save) {}

    [[nodiscard]] int fileCount() const override { return 1; }

    void receive(std::filesystem::path folder, Answer answer) override
    {
        const QString name = FileNames::safe(save_.proposedName().value_or(QString()));
        scope_.spawn([](DirectSave save, std::filesystem::path target, Answer answer) -> Task<void> {
            const bool saved = co_await save.save(target, PromiseCollector::limit);
            answer(saved ? std::optional(target) : std::nullopt, saved ? 0 : 1);
        }(save_, folder / name.toStdString(), std::move(answer)));
    }

private:
    DirectSave save_;
    Scope scope_;
};

} // namespace

Pasteboard DropBoard::of(const QMimeData& drop)
{
    Pasteboard board = Pasteboard::of(drop);
    if (const auto save = DirectSave::ofDrop(drop))
        board.promises = [save = *save] {
            return std::vector<std::shared_ptr<FilePromise>>{std::make_shared<DirectSavePromise>(save)};
        };
    return board;
}

} // namespace plivok
