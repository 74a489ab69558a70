#pragma once

#include <QSet>
#include <QString>

#include <deque>

namespace plivok {

/// The newest ids up to a limit; the oldest is forgotten first. Inserting an id already held does not
/// make it newer.
class Recent {
public:
    explicit Recent(qsizetype limit) : limit_(limit) {}

    [[nodiscard]] bool contains(const QString& id) const { return set_.contains(id); }
    void insert(const QString& id)
    {
        if (set_.contains(id))
            return;
        if (qsizetype(order_.size()) >= limit_ && !order_.empty()) {
            set_.remove(order_.front());
            order_.pop_front();
        }
        order_.push_back(id);
        set_.insert(id);
    }
    [[nodiscard]] qsizetype size() const { return qsizetype(order_.size()); }
    [[nodiscard]] qsizetype limit() const { return limit_; }

private:
    qsizetype limit_;
    std::deque<QString> order_;
    QSet<QString> set_;
};

} // namespace plivok
