#pragma once

#include <QObject>

#include <memory>
#include <optional>

namespace plivok {

/// Follows whether a tray is there to show an icon: a StatusNotifier watcher on the session bus, or
/// an XEmbed tray that owns its selection on the X screen. Either may come and go while the
/// application runs; a panel that restarts takes its tray with it for a moment.
class TrayWatch : public QObject {
    Q_OBJECT

public:
    explicit TrayWatch(QObject* parent = nullptr);
    ~TrayWatch() override;

    /// Nothing until the bus has answered whether a watcher is there.
    [[nodiscard]] std::optional<bool> present() const;

signals:
    /// `present()` changed, or became known.
    void changed(bool present);

private:
    struct XTray;

    void busAnswered(bool owned);
    void update();

    std::optional<bool> watcher_;
    std::unique_ptr<XTray> xtray_;
    std::optional<bool> reported_;
};

} // namespace plivok
