/*
 * Forwards the menu's requests to the opener, the media helper and the login switch. Opening and
 * revealing run as tasks on the menu's scope, so the calls return at once.
 */
#include "app/menu/DesktopMenu.h"

#include "app/hub/SystemActions.h"
#include "kit/media/MediaHelper.h"
#include "platform/desktop/DesktopClipboard.h"
#include "platform/desktop/Opener.h"

#include <QCoreApplication>
#include <QMimeData>

namespace plivok {

DesktopMenu::DesktopMenu(Parts parts) : parts_(std::move(parts)) {}

DesktopMenu::~DesktopMenu() = default;

void DesktopMenu::open(const std::filesystem::path& file)
{
    // The path is taken by value, because the caller's reference may be gone before the task
    // resumes.
    scope_.spawn([](Opener& opener, std::filesystem::path file) -> Task<void> {
        co_await opener.openFile(std::move(file));
    }(parts_.opener, file));
}

void DesktopMenu::reveal(const std::filesystem::path& file)
{
    scope_.spawn([](Opener& opener, std::filesystem::path file) -> Task<void> {
        co_await opener.reveal(std::move(file));
    }(parts_.opener, file));
}

void DesktopMenu::openDownloads()
{
    open(parts_.downloads);
}

QMimeData* DesktopMenu::dragData(const Arrival& arrival) const
{
    ClipboardContent content;
    if (arrival.url) {
        content.files.push_back(*arrival.url);
        // A photo goes in both as a file and as an image, so the drop target can take either.
        if (arrival.kind == ItemKind::photo)
            content.image = *arrival.url;
    } else {
        // An arrival without a file travels as text, an empty one when it has none.
        content.texts.push_back(arrival.text.value_or(QString()));
    }
    PictureMaker maker;
    // Captures the helper's pointer and not the menu, so the maker depends only on the helper
    // staying alive. Without a helper it stays empty.
    if (parts_.media)
        maker = [media = parts_.media](std::filesystem::path photo) { return media->pastePicture(std::move(photo)); };
    return DesktopClipboard::dataFor(content, maker);
}

Task<std::optional<double>> DesktopMenu::videoLength(std::filesystem::path file)
{
    if (!parts_.media)
        co_return std::nullopt;
    try {
        // Awaiting inside the try is what lets a failure of the helper's task reach the catch
        // below.
        co_return co_await parts_.media->duration(std::move(file));
    } catch (const std::exception&) {
        co_return std::nullopt; // a video whose length cannot be read shows none
    }
}

bool DesktopMenu::launchesAtLogin() const
{
    return parts_.actions.launchesAtLogin();
}

void DesktopMenu::setLaunchAtLogin(bool on)
{
    parts_.actions.setLaunchAtLogin(on);
}

void DesktopMenu::quit()
{
    QCoreApplication::quit();
}

} // namespace plivok
