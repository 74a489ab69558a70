#include "app/shell/BuildNumber.h"

namespace plivok {

namespace {

bool digit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// -1, 0 or 1 for the runs of digits at the fronts of `a` and `b`, which are then consumed.
int compareRuns(QStringView& a, QStringView& b)
{
    const auto take = [](QStringView& text) {
        qsizetype end = 0;
        while (end < text.size() && digit(text[end]))
            ++end;
        auto run = text.first(end);
        text = text.mid(end);
        while (run.size() > 1 && run.front() == u'0')
            run = run.mid(1);
        return run;
    };
    const auto left = take(a);
    const auto right = take(b);
    if (left.size() != right.size())
        return left.size() < right.size() ? -1 : 1;
    const int order = left.compare(right);
    return order < 0 ? -1 : order > 0 ? 1 : 0;
}

} // namespace

bool BuildNumber::isOlder(QStringView build, QStringView than)
{
    auto a = build;
    auto b = than;
    while (!a.isEmpty() && !b.isEmpty()) {
        if (digit(a.front()) && digit(b.front())) {
            if (const int order = compareRuns(a, b))
                return order < 0;
            continue;
        }
        if (a.front() != b.front())
            return a.front() < b.front();
        a = a.mid(1);
        b = b.mid(1);
    }
    return a.isEmpty() && !b.isEmpty();
}

} // namespace plivok
