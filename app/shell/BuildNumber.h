#pragma once

#include <QStringView>

namespace plivok {

/// Build numbers of two copies, compared as people read them: runs of digits by their value, every
/// other character by itself, with no regard to language.
class BuildNumber {
public:
    [[nodiscard]] static bool isOlder(QStringView build, QStringView than);
};

} // namespace plivok
