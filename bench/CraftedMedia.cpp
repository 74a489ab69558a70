// Writes the files made to cost the cleaner the square of their size, at full size, into a folder: each as
// the test that guards it builds it, larger.
#include "tests/fuzz/media/MediaSeeds.h"

#include <filesystem>
#include <fstream>
#include <iostream>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "usage: plivok-bench-crafted <folder>\n";
        return 2;
    }
    using namespace plivok::fuzz;
    const std::pair<const char*, QByteArray> files[] = {
        {"index.jpg", commentsBeforeIndex(100)},    {"chain.tif", longDirectoryChain(9999)},
        {"segments.jpg", emptySegments(250000)},    {"tags.opus", manyTagsOpus(80000)},
        {"names.opus", manyTagsOpus(160000, true)}, {"items.heic", hostileHeif()},
        {"frame.gif", framePastTheLimit()},
    };
    for (const auto& [name, bytes] : files)
        std::ofstream(std::filesystem::path(argv[1]) / name, std::ios::binary).write(bytes.constData(), bytes.size());
    return 0;
}
