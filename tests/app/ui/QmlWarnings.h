#pragma once

#include <QStringList>

#include <gtest/gtest.h>

namespace plivok::test {

/// Every warning that Qt reports while a test runs fails that test.
class QmlWarnings {
public:
    static void watch();
    /// The warnings since the last call.
    static QStringList take();

    class Listener : public ::testing::EmptyTestEventListener {
        void OnTestStart(const ::testing::TestInfo&) override;
        void OnTestEnd(const ::testing::TestInfo&) override;
    };
};

} // namespace plivok::test
