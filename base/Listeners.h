#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace plivok {

/// A call that several parties listen to, each for as long as it holds its subscription. Listeners
/// are told in the order they joined; one that leaves while the call is under way is not told after
/// it left, and one that joins meanwhile hears the next call. Either side may go first. One thread.
template <typename... Args>
class Listeners {
    struct Entry {
        std::function<void(Args...)> call;
        bool alive = true;
    };
    using List = std::vector<std::shared_ptr<Entry>>;

public:
    /// Ends the listening when it goes or is reset.
    class Subscription {
    public:
        Subscription() = default;
        Subscription(Subscription&& other) noexcept
            : list_(std::move(other.list_)), entry_(std::exchange(other.entry_, {}))
        {
        }
        Subscription& operator=(Subscription&& other) noexcept
        {
            if (this != &other) {
                reset();
                list_ = std::move(other.list_);
                entry_ = std::exchange(other.entry_, {});
            }
            return *this;
        }
        Subscription(const Subscription&) = delete;
        Subscription& operator=(const Subscription&) = delete;
        ~Subscription() { reset(); }

        void reset()
        {
            if (auto entry = std::exchange(entry_, {}).lock())
                entry->alive = false;
            if (auto list = std::exchange(list_, {}).lock())
                std::erase_if(*list, [](const auto& entry) { return !entry->alive; });
        }

    private:
        friend class Listeners;
        Subscription(std::weak_ptr<List> list, std::weak_ptr<Entry> entry)
            : list_(std::move(list)), entry_(std::move(entry))
        {
        }

        std::weak_ptr<List> list_;
        std::weak_ptr<Entry> entry_;
    };

    Listeners() = default;
    Listeners(const Listeners&) = delete;
    Listeners& operator=(const Listeners&) = delete;

    [[nodiscard]] Subscription listen(std::function<void(Args...)> call)
    {
        auto entry = std::make_shared<Entry>(Entry{std::move(call)});
        list_->push_back(entry);
        return Subscription(list_, entry);
    }

    /// Tells every listener; nothing happens without one.
    void operator()(Args... args) const
    {
        const List now = *list_; // a listener may join or leave while it is told
        for (const auto& entry : now)
            if (entry->alive)
                entry->call(args...);
    }

    explicit operator bool() const { return !list_->empty(); }

private:
    std::shared_ptr<List> list_ = std::make_shared<List>();
};

} // namespace plivok
