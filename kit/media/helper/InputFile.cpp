#include "kit/media/helper/InputFile.h"

#include <string>
#include <utility>

namespace plivok {

InputFile InputFile::open(const std::filesystem::path& path)
{
    return InputFile(ReadableFile::open(path, ReadableFile::Admits::regularFiles), path);
}

InputFile::InputFile(ReadableFile file, std::filesystem::path named)
    : file_(std::move(file)),
      named_(std::move(named)),
      // Opening the descriptor's entry opens the file it holds, even one renamed or replaced since.
      contents_("/proc/self/fd/" + std::to_string(file_.descriptor()))
{
}

} // namespace plivok
