#pragma once

#include <filesystem>

namespace plivok {

/// Starting at login through the XDG autostart folder. Only our own entry there is ever touched.
class Autostart {
public:
    /// `configHome` is the XDG config folder (`$XDG_CONFIG_HOME`, by default ~/.config).
    explicit Autostart(const std::filesystem::path& configHome);

    /// Our entry exists and no desktop switch in it turns it off.
    [[nodiscard]] bool enabled() const;
    /// Writes the entry so that `program` starts at login, with `icon` shown where a session lists it.
    /// Throws DesktopError when the entry cannot be written.
    void enable(const std::filesystem::path& program, const std::filesystem::path& icon) const;
    /// Removes the entry; nothing happens when there is none.
    void disable() const;

    [[nodiscard]] const std::filesystem::path& file() const { return file_; }

private:
    std::filesystem::path file_;
};

} // namespace plivok
