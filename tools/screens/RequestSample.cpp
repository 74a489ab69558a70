/*
 * Turns a scene's map into one fixed request tag and a list of phones, all in the constructor, and
 * the getters then hand out what it stored. The phones are built first and do not depend on the
 * tag, so a state without a known phase word still offers its phones. The tables map the state's
 * words to enum values.
 */
#include "tools/screens/RequestSample.h"

#include "base/Strings.h"

#include <QStringList>

namespace plivok::screens {

namespace {

using Phase = MacLinka::Phase;

const std::pair<QLatin1StringView, Phase> phases[] = {
    {QLatin1StringView("sending"), Phase::sending},   {QLatin1StringView("waiting"), Phase::waiting},
    {QLatin1StringView("answered"), Phase::answered}, {QLatin1StringView("declined"), Phase::declined},
    {QLatin1StringView("falling"), Phase::falling},   {QLatin1StringView("failed"), Phase::failed},
    {QLatin1StringView("gone"), Phase::gone},
};

const std::pair<QLatin1StringView, AskWant> wants[] = {
    {QLatin1StringView("photo"), AskWant::photo},
    {QLatin1StringView("video"), AskWant::video},
    {QLatin1StringView("file"), AskWant::file},
    {QLatin1StringView("text"), AskWant::text},
};

} // namespace

RequestSample::RequestSample(const QVariantMap& state, const Clock& clock)
{
    // Each phone's key is filled with its own byte, 1, then 2, then 3, so two phones with the same
    // name still have different keys.
    std::uint8_t key = 1;
    for (const auto& name : state.value(QStringLiteral("phones")).toStringList()) {
        Key32 pub{};
        pub.fill(key++);
        phones_.emplace_back(pub, DeviceKind::iphone, name);
    }
    const auto phase = state.value(QStringLiteral("tag")).toString();
    const auto found = std::ranges::find(phases, phase, [](const auto& pair) { return QString(pair.first); });
    // Without a known phase tag_ stays empty, while an unknown tagWant just leaves the want at
    // photo.
    if (found == std::end(phases))
        return;
    AskWant want = AskWant::photo;
    const auto wanted = state.value(QStringLiteral("tagWant")).toString();
    for (const auto& [name, value] : wants)
        if (wanted == name)
            want = value;
    MacLinka::Tag tag;
    tag.note = AskNote::make(QStringLiteral("pytanie-probne"), MacLinka::label(want), want, 300, std::nullopt);
    tag.phoneName = state.value(QStringLiteral("tagPhone"), QStringLiteral("iPhone Ani")).toString();
    const double now = UnixTime::from(clock.now()).seconds;
    // With tagElapsed 40, sent lies 40 seconds before the clock's now and the deadline 260 seconds
    // after it.
    tag.sent = UnixTime{now - state.value(QStringLiteral("tagElapsed")).toDouble()};
    tag.deadline = UnixTime{tag.sent.seconds + 300};
    tag.phase = found->second;
    if (tag.phase == Phase::declined || tag.phase == Phase::falling)
        tag.notice = tx("Nie teraz");
    else if (tag.phase == Phase::failed)
        tag.notice = tx("Nie doszło");
    tag_ = std::move(tag);
}

} // namespace plivok::screens
