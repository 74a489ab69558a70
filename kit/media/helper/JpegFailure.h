#pragma once

#include "kit/media/helper/ProcessLimits.h"

#include <jerror.h>
#include <jpeglib.h>

#include <csetjmp>

namespace plivok {

/// libjpeg's error manager, made to jump back instead of ending the process and to print nothing. The
/// caller arms `jump` with setjmp in its own frame before the first libjpeg call and destroys its
/// structures when it lands there.
struct JpegFailure {
    jpeg_error_mgr manager;
    std::jmp_buf jump;

    /// The manager for a (de)compress structure's `err`.
    jpeg_error_mgr* quiet()
    {
        jpeg_std_error(&manager);
        manager.error_exit = [](j_common_ptr common) {
            if (common->err->msg_code == JERR_OUT_OF_MEMORY)
                ProcessLimits::noteOutOfMemory();
            std::longjmp(reinterpret_cast<JpegFailure*>(common->err)->jump, 1);
        };
        manager.output_message = [](j_common_ptr) {};
        return &manager;
    }
};

} // namespace plivok
