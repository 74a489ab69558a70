#include "app/statusbar/ClipboardWriter.h"

namespace plivok {

ClipboardContent ClipboardWriter::contentFor(std::span<const Arrival> arrivals)
{
    ClipboardContent content;
    const Arrival* photo = nullptr;
    for (const auto& arrival : arrivals) {
        if (arrival.url) {
            content.files.push_back(*arrival.url);
            if (arrival.kind == ItemKind::photo && !photo)
                photo = &arrival;
        } else {
            content.texts << arrival.text.value_or(QString{});
        }
    }
    // One item can hold one picture: a paste that prefers pictures would drop every other file of a
    // batch, so only a photo on its own offers one.
    if (photo && content.files.size() == 1)
        content.image = *photo->url;
    return content;
}

void ClipboardWriter::write(std::span<const Arrival> arrivals)
{
    if (arrivals.empty())
        return;
    clipboard_.write(contentFor(arrivals));
}

void ClipboardWriter::writeConcealed(const QString& text)
{
    ClipboardContent content;
    content.texts << text;
    content.concealed = true;
    clipboard_.write(content);
}

} // namespace plivok
