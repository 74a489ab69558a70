// Writes the seed corpus of every media fuzzer: <folder>/<cleaner>/seed-N.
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
    for (const auto& cleaner : plivok::fuzz::cleaners()) {
        const auto folder = std::filesystem::path(argv[1]) / cleaner.name;
        std::filesystem::create_directories(folder);
        int n = 0;
        for (const auto& seed : plivok::fuzz::seeds(cleaner.name))
            std::ofstream(folder / ("seed-" + std::to_string(++n)), std::ios::binary)
                .write(seed.constData(), seed.size());
    }
    return 0;
}
