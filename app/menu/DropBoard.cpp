#include "app/menu/DropBoard.h"

#include "kit/model/FileNames.h"
#include "platform/desktop/DirectSave.h"

#include <QMimeData>
#include <QPointer>
#include <QTimer>

namespace plivok {

namespace {

/// The one file a direct-saving source writes. The name it proposes is kept only as a plain name
/// inside the folder it is given.
class DirectSavePromise final : public FilePromise {
public:
    explicit DirectSavePromise(const QMimeData& drop) : drop_(const_cast<QMimeData*>(&drop)) {}

    [[nodiscard]] int fileCount() const override { return 1; }

    void receive(std::filesystem::path folder, Answer answer) override
    {
        std::optional<std::filesystem::path> file;
        if (drop_) {
            const QString name = FileNames::safe(DirectSave::proposedName().value_or(QString()));
            const auto target = folder / name.toStdString();
            if (DirectSave::save(*drop_, target))
                file = target;
        }
        QTimer::singleShot(0, [answer = std::move(answer), file] { answer(file, file ? 0 : 1); });
    }

private:
    QPointer<QMimeData> drop_;
};

} // namespace

Pasteboard DropBoard::of(const QMimeData& drop)
{
    Pasteboard board = Pasteboard::of(drop);
    if (drop.hasFormat(QString::fromLatin1(DirectSave::type)))
        board.promises = [&drop] {
            return std::vector<std::shared_ptr<FilePromise>>{std::make_shared<DirectSavePromise>(drop)};
        };
    return board;
}

} // namespace plivok
