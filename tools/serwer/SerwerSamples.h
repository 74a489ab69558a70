#pragma once

#include "tools/serwer/SerwerStan.h"

#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace plivok {

/// The stand-in console server's sample answers: one JSON file per endpoint ("teraz.json") or per
/// variant of it ("teraz-24h.json") in a fixtures folder, read afresh for every answer, with what a test
/// chose for them: a variant for the reads that name none, and a change made to every answer of a read.
/// Any thread.
class SerwerSamples {
public:
    using Doc = SerwerStan::Doc;

    explicit SerwerSamples(std::filesystem::path folder) : folder_(std::move(folder)) {}

    /// The sample of an endpoint, of one variant (a period, a list, a state) when there is one.
    [[nodiscard]] std::optional<Doc> fixture(const std::string& endpoint, const std::string& variant) const;
    /// The first sample of an endpoint, any variant, that names `wanted`: how a look-up finds something.
    [[nodiscard]] std::optional<Doc> lookUp(const std::string& endpoint, const std::string& wanted) const;

    /// The variant that the reads of `endpoint` answer with when they name none; an empty one goes back to
    /// the plain sample.
    void use(const std::string& endpoint, const std::string& variant);
    [[nodiscard]] std::optional<std::string> variantFor(const std::string& endpoint) const;

    /// The change every later answer of `endpoint` gets, in place of an earlier one.
    void seed(const std::string& endpoint, std::function<void(Doc& record)> change);
    /// Makes the endpoint's change, if any, to `record`.
    void applySeed(const std::string& endpoint, Doc& record) const;

private:
    std::filesystem::path folder_;
    mutable std::mutex lock_;
    std::map<std::string, std::string> variants_;            // endpoint to the variant it answers with
    std::map<std::string, std::function<void(Doc&)>> seeds_; // endpoint to the change its answers get
};

} // namespace plivok
