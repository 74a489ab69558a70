#include "app/shell/SendFilePicker.h"

#include "base/Strings.h"

#include <QAbstractItemView>
#include <QFileDialog>
#include <QStandardPaths>

namespace plivok {

namespace {

/// The toolkit's panel picks either files or folders; this one takes whatever is selected.
class FilesAndFolders final : public QFileDialog {
public:
    FilesAndFolders() : QFileDialog(nullptr, tx("Pliki i foldery do wysłania"))
    {
        setOption(QFileDialog::DontUseNativeDialog);
        setFileMode(QFileDialog::Directory);
        setLabelText(QFileDialog::Accept, tx("Wybierz"));
        setDirectory(QStandardPaths::writableLocation(QStandardPaths::HomeLocation));
        for (auto* view : findChildren<QAbstractItemView*>())
            view->setSelectionMode(QAbstractItemView::ExtendedSelection);
        setAttribute(Qt::WA_DeleteOnClose);
    }

    std::function<void(std::vector<std::filesystem::path>)> chosen;

    void accept() override
    {
        std::vector<std::filesystem::path> picked;
        for (const QString& file : selectedFiles())
            if (QFileInfo(file).exists())
                picked.emplace_back(file.toStdString());
        if (picked.empty())
            return;
        if (auto answer = std::exchange(chosen, nullptr))
            answer(std::move(picked));
        done(QDialog::Accepted);
    }

    void reject() override
    {
        if (auto answer = std::exchange(chosen, nullptr))
            answer({});
        done(QDialog::Rejected);
    }
};

} // namespace

void SendFilePicker::choose(std::function<void(std::vector<std::filesystem::path>)> chosen)
{
    auto* dialog = new FilesAndFolders;
    dialog->chosen = std::move(chosen);
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
}

} // namespace plivok
