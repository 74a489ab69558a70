/*
 * Makes the parent folder, then writes the file; folder errors are ignored, so the answer rests on
 * the write alone.
 */
#include "app/send/StagedWrite.h"

#include "base/PrivateFile.h"

namespace plivok {

bool writeStaged(const std::filesystem::path& file, const QByteArray& bytes)
{
    std::error_code ignored;
    std::filesystem::create_directories(file.parent_path(), ignored);
    try {
        PrivateFile::write(bytes, file);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace plivok
