#include "app/shell/DesktopConfirmations.h"

#include "base/Await.h"
#include "base/Strings.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace plivok {

// A coroutine keeps its own copy: the caller's question may be gone before the owner answers.
// NOLINTNEXTLINE(performance-unnecessary-value-param)
Task<bool> DesktopConfirmations::ask(Confirmation question)
{
    co_return co_await suspend<bool>([&question](Completion<bool> done) {
        auto box = std::make_unique<QMessageBox>();
        box->setTextFormat(Qt::PlainText);
        box->setIcon(QMessageBox::Question);
        box->setWindowTitle(QStringLiteral("Plivok"));
        box->setText(question.message);
        box->setInformativeText(question.detail);
        auto* confirm = box->addButton(question.confirm, QMessageBox::AcceptRole);
        box->addButton(question.cancel, QMessageBox::RejectRole);
        box->setDefaultButton(confirm);
        QObject::connect(
            box.get(), &QMessageBox::finished, box.get(),
            [done = std::move(done), confirm, raw = box.get()] { done.succeed(raw->clickedButton() == confirm); });
        box->open();
        box->raise();
        box->activateWindow();
        return box;
    });
}

void DesktopConfirmations::tell(QString message, QString detail)
{
    auto* box = new QMessageBox;
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setTextFormat(Qt::PlainText);
    box->setIcon(QMessageBox::Warning);
    box->setWindowTitle(QStringLiteral("Plivok"));
    box->setText(message);
    box->setInformativeText(detail);
    box->addButton(tx("Zamknij"), QMessageBox::AcceptRole);
    box->open();
    box->raise();
}

void DesktopConfirmations::beep()
{
    QApplication::beep();
}

} // namespace plivok
