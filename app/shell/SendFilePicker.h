#pragma once

#include <filesystem>
#include <functional>
#include <vector>

namespace plivok {

/// The file panel of the send button: several files and folders at once. It is brought to the front
/// and answers when the owner confirms or cancels, without holding up anything meanwhile.
class SendFilePicker {
public:
    /// `chosen` gets the picked items in their order, or nothing when the owner cancelled.
    static void choose(std::function<void(std::vector<std::filesystem::path>)> chosen);
};

} // namespace plivok
