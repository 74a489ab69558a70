// Writes the seed corpus of every media fuzzer: <folder>/<cleaner or route seed set>/seed-N.
#include "tests/fuzz/media/MediaSeeds.h"

#include <filesystem>
#include <fstream>
#include <iostream>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "usage: write-media-seeds <folder>\n";
        return 2;
    }
    // Route sets and cleaner names go into one list because seeds() takes either kind of name, and
    // each name becomes a folder below.
    std::vector<std::string> sets = plivok::fuzz::routeSeedSets();
    for (const auto& cleaner : plivok::fuzz::cleaners())
        sets.push_back(cleaner.name);
    for (const auto& set : sets) {
        const auto folder = std::filesystem::path(argv[1]) / set;
        std::filesystem::create_directories(folder);
        // Numbering starts anew in each folder, so three seeds become seed-1 to seed-3; files left
        // by an earlier, longer run stay.
        int n = 0;
        for (const auto& seed : plivok::fuzz::seeds(set))
            std::ofstream(folder / ("seed-" + std::to_string(++n)), std::ios::binary)
                .write(seed.constData(), seed.size());
    }
    return 0;
}
