#pragma once

#include "base/Json.h"
#include "kit/relay/RelayAPIError.h"

#include "tests/support/Wait.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace plivok::test {

/// The RelayAPIError that the task fails with; nothing when it succeeds or fails otherwise.
template <class T>
std::optional<RelayAPIError> refusalOf(Task<T> task)
{
    try {
        test::run(std::move(task));
    } catch (const RelayAPIError& error) {
        return error;
    } catch (const std::exception& error) {
        ADD_FAILURE() << "failed otherwise: " << error.what();
        return std::nullopt;
    }
    ADD_FAILURE() << "succeeded";
    return std::nullopt;
}

inline Json::Value bodyOf(const std::string& body)
{
    return Json::parse(QByteArrayView(body.data(), qsizetype(body.size())));
}

} // namespace plivok::test
