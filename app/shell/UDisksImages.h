#pragma once

#include "app/shell/DiskImages.h"

#include <QDBusConnection>
#include <QString>

#include <optional>

namespace plivok {

/// Disk images through the UDisks2 service on the system bus: a volume is an image when its block
/// device, or the device whose partition it is, is a loop device backed by a file.
class UDisksImages final : public DiskImages {
public:
    /// `bus` is where the service is asked; the system bus in the application.
    explicit UDisksImages(QString bus);

    bool isDiskImage(const std::filesystem::path& volume) override;
    bool detach(const std::filesystem::path& volume) override;

private:
    struct Found {
        QString block;
        QString loop;
    };
    /// The block device mounted at `volume` and its loop device.
    [[nodiscard]] std::optional<Found> find(const std::filesystem::path& volume) const;

    QString bus_;
};

} // namespace plivok
