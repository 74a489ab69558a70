/*
 * Moves camera pictures through an encoder into the ring: append() admits a picture under the lock
 * and encodes it with the lock released, and the encoder's handler brings the output to receive(),
 * which stores it. Calls on a session are made without the lock, because receive() takes that same
 * lock. The generation, raised whenever a recording starts or is cleared, tells receive() and a
 * failed append() whether their frame still counts. Private helpers that start a recording or make
 * a session expect the lock to be held.
 */
#include "kit/phone/NowTape.h"

#include "kit/phone/NowTapeError.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace plivok {

std::shared_ptr<NowTape> NowTape::make(NowTapeSettings settings, std::shared_ptr<NowCodecs> codecs)
{
    return std::shared_ptr<NowTape>(new NowTape(settings, std::move(codecs)));
}

NowTape::NowTape(NowTapeSettings settings, std::shared_ptr<NowCodecs> codecs)
    : settings_(settings), codecs_(std::move(codecs)), ring_(settings.span())
{
}

// Takes no lock: once the last owner is gone, the weak pointer in an output's handler can no
// longer be locked, so receive() is not entered.
NowTape::~NowTape()
{
    if (session_)
        session_->invalidate();
}

// The session, the skip count and the last failure stay. A last key time of minus infinity makes
// the first frame's distance infinite, so that frame is forced to be a key frame, which the empty
// ring needs.
void NowTape::startRecording()
{
    ring_.clear();
    format_.reset();
    pending_ = 0;
    lastKey_ = -std::numeric_limits<double>::infinity();
    ++generation_;
}

// Needs the lock held and session_ empty. On failure session_ stays empty, so the next frame tries
// again.
void NowTape::makeSession(std::size_t width, std::size_t height)
{
    startRecording();
    width_ = width;
    height_ = height;
    NowEncoderSetup setup;
    try {
        // Checked before the narrowing casts below; a bit rate that does not fit throws the same
        // type and ends in the same handler.
        if (!std::in_range<std::int32_t>(width) || !std::in_range<std::int32_t>(height))
            throw NowTapeError{NowTapeError::Case::badSize};
        setup = {std::int32_t(width),     std::int32_t(height),
                 settings_.fps(),         settings_.keyFrames(),
                 settings_.keyInterval(), settings_.bitRate(std::int64_t(width), std::int64_t(height))};
    } catch (const NowTapeError&) {
        failure_ = sizeDoesNotFit;
        return;
    }
    auto made = codecs_->encoder(setup);
    if (made.status != 0 || !made.encoder) {
        failure_ = made.status != 0 ? made.status : sizeDoesNotFit;
        return;
    }
    session_ = std::move(made.encoder);
}

bool NowTape::append(NowPicture picture, double seconds)
{
    std::unique_lock held(lock_);
    if (!std::isfinite(seconds)) {
        ++skipped_;
        return false;
    }
    // Another frame may make a session meanwhile, so the size is looked at again after each release.
    while (!session_ || picture.width != width_ || picture.height != height_) {
        // Taking the session out under the lock means that just one thread closes it.
        if (auto old = std::exchange(session_, nullptr)) {
            held.unlock();
            old->invalidate();
            held.lock();
            continue;
        }
        makeSession(picture.width, picture.height);
        break;
    }
    if (!session_ || pending_ >= inFlight) {
        ++skipped_;
        return false;
    }
    // The slot is taken before the lock is released, so frames appended at the same time cannot
    // exceed the limit together.
    ++pending_;
    const double frame = 1 / settings_.fps();
    bool forceKey = false;
    // A quarter of a frame of slack absorbs jitter in the times: at 30 fps and 0.5 s the threshold
    // is about 0.492 s, so a frame 0.495 s after the last forced key is forced too.
    if (seconds - lastKey_ >= settings_.keyInterval() - 0.25 * frame) {
        forceKey = true;
        lastKey_ = seconds;
    }
    // Both are copied for use without the lock; the shared pointer also keeps the encoder alive if
    // a reset drops it during the call.
    const std::uint64_t generation = generation_;
    const std::shared_ptr<NowEncoder> session = session_;
    held.unlock();

    std::weak_ptr<NowTape> tape = weak_from_this();
    const std::int32_t status =
        session->encode(std::move(picture), seconds, frame, forceKey, [tape, generation](NowEncoder::Output output) {
            if (const auto alive = tape.lock())
                alive->receive(std::move(output), generation);
        });
    if (status == 0)
        return true;
    held.lock();
    // A clear or reset meanwhile has already forgotten what was in flight.
    if (generation == generation_)
        pending_ = std::max<std::int64_t>(pending_ - 1, 0);
    // An encoder that a reset or a new size has closed refuses for that reason alone; the one still in use
    // has failed.
    if (session == session_)
        failure_ = status;
    return false;
}

void NowTape::receive(NowEncoder::Output output, std::uint64_t generation)
{
    const std::scoped_lock held(lock_);
    if (generation != generation_)
        return;
    // The slot is freed before the output is looked at, so an error or an output without a sample
    // frees it as well. Outputs of an older generation must not get here, since their slots were
    // already zeroed.
    pending_ = std::max<std::int64_t>(pending_ - 1, 0);
    if (output.status != 0) {
        failure_ = output.status;
        return;
    }
    if (!output.sample)
        return;
    if (!format_ && output.format)
        format_ = output.format;
    const auto& sample = *output.sample;
    // A frame the ring refuses (no key frame first, or not later than the last) is not kept.
    (void)ring_.append({sample.seconds(), sample.isKey, std::int64_t(sample.data.size()), std::move(output.sample)});
}

void NowTape::flush()
{
    // The pointer is copied so that the wait runs without the lock; holding it would block
    // receive(), and the frames waited for could never come out.
    std::shared_ptr<NowEncoder> session;
    {
        const std::scoped_lock held(lock_);
        session = session_;
    }
    if (session)
        session->completeFrames();
}

std::optional<NowClip> NowTape::clip() const
{
    // One lock over both keeps the ring and the format from the same recording.
    const std::scoped_lock held(lock_);
    if (!format_ || ring_.isEmpty())
        return std::nullopt;
    return NowClip{ring_, format_, 1 / settings_.fps()};
}

void NowTape::clear()
{
    // The format stays because the encoder does. The raised generation and the zeroed count belong
    // together: frames still in flight will no longer count themselves down.
    const std::scoped_lock held(lock_);
    ring_.clear();
    pending_ = 0;
    ++generation_;
}

void NowTape::reset()
{
    std::shared_ptr<NowEncoder> session;
    {
        const std::scoped_lock held(lock_);
        // The session leaves and the generation rises in one locked step, so whatever
        // completeFrames() still brings out is dropped by receive().
        session = std::exchange(session_, nullptr);
        startRecording();
    }
    if (session) {
        session->completeFrames();
        session->invalidate();
    }
}

NowTape::Stats NowTape::stats() const
{
    const std::scoped_lock held(lock_);
    return {ring_.duration(), std::int64_t(ring_.frames().size()), ring_.bytes()};
}

std::int64_t NowTape::skipped() const
{
    const std::scoped_lock held(lock_);
    return skipped_;
}

std::optional<std::int32_t> NowTape::failure() const
{
    const std::scoped_lock held(lock_);
    return failure_;
}

} // namespace plivok
