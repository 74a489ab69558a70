#pragma once

namespace plivok {

class SystemActions;

/// Whether the program starts when the owner logs in, as the first run needs it.
class LoginItem {
public:
    virtual ~LoginItem() = default;

    [[nodiscard]] virtual bool enabled() const = 0;
    /// Asks for the start at login; answers whether it is on now. A failure is no error: it answers false.
    virtual bool enable() = 0;
};

/// The start at login as the Station's desktop actions keep it, the same one the menu switches.
class StationLoginItem final : public LoginItem {
public:
    explicit StationLoginItem(SystemActions& actions) : actions_(actions) {}

    [[nodiscard]] bool enabled() const override;
    bool enable() override;

private:
    SystemActions& actions_;
};

} // namespace plivok
