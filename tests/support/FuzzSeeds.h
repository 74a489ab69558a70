#pragma once

#include <QByteArrayView>
#include <QFile>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

namespace plivok::test {

/// Gives every seed in `folder` to the fuzzer's body, as the fuzzer itself would start; a fuzzer
/// without seeds fails, since it would start from nothing.
inline void replaySeeds(const std::filesystem::path& folder, const std::function<void(QByteArrayView)>& body)
{
    int seeds = 0;
    for (const auto& entry : std::filesystem::directory_iterator{folder}) {
        QFile file{QString::fromStdString(entry.path().string())};
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << entry.path();
        body(file.readAll());
        ++seeds;
    }
    EXPECT_GT(seeds, 0) << "a fuzzer without seeds: " << folder;
}

} // namespace plivok::test
