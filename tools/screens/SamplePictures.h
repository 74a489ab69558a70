#pragma once

#include "app/ui/PreviewSource.h"

namespace plivok::screens {

/// Pictures for the screenshots, drawn here so no sample file is needed: a landscape for photos and
/// videos, a page for documents.
class SamplePictures final : public PreviewSource {
public:
    Task<std::optional<QImage>> preview(std::filesystem::path file, int pixels) override;
};

} // namespace plivok::screens
