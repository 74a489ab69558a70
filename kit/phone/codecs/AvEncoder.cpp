// libx265 through libavcodec, on a thread of its own behind a queue.

#include "kit/phone/codecs/AvPictures.h"
#include "kit/phone/codecs/NowAvCodecs.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/opt.h>
}

#include <cmath>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

namespace plivok {

namespace {

/// What the encoder's thread and its callers share; the thread keeps it alive, so a thread that is let go
/// rather than joined still finds it.
struct Shared {
    // A picture waiting for the worker, with the handler that takes its result. Jobs still queued
    // at invalidate() are dropped without a call.
    struct Job {
        NowPicture picture;
        std::int64_t ticks = 0;
        bool forceKey = false;
        NowEncoder::Handler handler;
    };

    // Guards queue, working and closed. context and format are filled before the worker starts;
    // after that the worker alone uses them, without the lock.
    std::mutex lock;
    std::condition_variable changed;
    std::deque<Job> queue;
    bool working = false; ///< a job has been taken off the queue and its handlers are not all called
    bool closed = false;
    av::Context context;
    std::shared_ptr<const NowFormat> format;
};

class AvEncoder : public NowEncoder {
public:
    explicit AvEncoder(std::shared_ptr<Shared> shared) : shared_(std::move(shared))
    {
        worker_ = std::thread([shared = shared_] { run(*shared); });
    }
    ~AvEncoder() override { invalidate(); }

    // A return of 0 means queued only; errors from encoding arrive through the handler, on the
    // worker. After invalidate() the call returns AVERROR_EOF and the handler is not called.
    std::int32_t encode(NowPicture picture, double seconds, double, bool forceKey, Handler handler) override
    {
        const std::int64_t ticks = std::llround(seconds * double(nowTimescale));
        const std::scoped_lock held(shared_->lock);
        if (shared_->closed)
            return AVERROR_EOF;
        shared_->queue.push_back({std::move(picture), ticks, forceKey, std::move(handler)});
        shared_->changed.notify_all();
        return 0;
    }

    // Waits until the queue is empty and the last job's handlers have returned, or until the
    // encoder is closed. It must not be called from a handler, since working stays true until that
    // handler returns.
    void completeFrames() override
    {
        std::unique_lock held(shared_->lock);
        shared_->changed.wait(held,
                              [this] { return shared_->closed || (shared_->queue.empty() && !shared_->working); });
    }

    void invalidate() override
    {
        {
            // The lock is released before the join: the worker needs it to see closed, so joining
            // under it would never end. A job already taken is still finished.
            const std::scoped_lock held(shared_->lock);
            shared_->closed = true;
            shared_->queue.clear();
            shared_->changed.notify_all();
        }
        if (!worker_.joinable())
            return;
        // The last owner may let go from inside a handler, on the worker itself.
        if (worker_.get_id() == std::this_thread::get_id())
            worker_.detach();
        else
            worker_.join();
    }

private:
    static void run(Shared& shared);

    std::shared_ptr<Shared> shared_;
    std::thread worker_;
};

void AvEncoder::run(Shared& shared)
{
    av::Scaler scaler;
    av::Packet packet(av_packet_alloc());
    // Frames inside the encoder, oldest first: each packet that comes out is the oldest one's.
    std::deque<NowEncoder::Handler> inside;
    std::unique_lock held(shared.lock);
    for (;;) {
        shared.changed.wait(held, [&shared] { return shared.closed || !shared.queue.empty(); });
        if (shared.closed)
            return;
        Shared::Job job = std::move(shared.queue.front());
        shared.queue.pop_front();
        // Set under the same lock as the pop, so completeFrames() cannot see an empty queue while
        // this job is still open.
        shared.working = true;
        // Handlers run unlocked, so they may call encode() or invalidate().
        held.unlock();

        AVCodecContext* context = shared.context.get();
        int status = AVERROR(EINVAL);
        if (av::Frame frame = scaler.frame(job.picture, context->pix_fmt)) {
            frame->pts = job.ticks;
            frame->pict_type = job.forceKey ? AV_PICTURE_TYPE_I : AV_PICTURE_TYPE_NONE;
            status = avcodec_send_frame(context, frame.get());
        }
        // A refused frame never enters the encoder, so only its own handler hears of it and the
        // pairing in inside is kept.
        if (status < 0) {
            job.handler({std::int32_t(status), nullptr, nullptr});
        } else {
            inside.push_back(std::move(job.handler));
            // One frame in may yield no packet yet: EAGAIN leaves its handler in inside until a
            // later job brings the packet out.
            while (!inside.empty() && (status = avcodec_receive_packet(context, packet.get())) == 0) {
                auto sample = std::make_shared<NowSample>();
                sample->data.assign(packet->data, packet->data + packet->size);
                sample->ticks = packet->pts;
                sample->isKey = (packet->flags & AV_PKT_FLAG_KEY) != 0;
                av_packet_unref(packet.get());
                auto handler = std::move(inside.front());
                inside.pop_front();
                handler({0, std::move(sample), shared.format});
            }
            // Any other error reaches every handler still waiting, oldest first.
            if (status < 0 && status != AVERROR(EAGAIN)) {
                for (auto& handler : inside)
                    handler({std::int32_t(status), nullptr, nullptr});
                inside.clear();
            }
        }
        held.lock();
        shared.working = false;
        shared.changed.notify_all();
    }
}

} // namespace

NowCodecs::MadeEncoder NowAvCodecs::encoder(const NowEncoderSetup& setup)
{
    const AVCodec* codec = avcodec_find_encoder_by_name("libx265");
    if (!codec)
        return {nullptr, AVERROR_ENCODER_NOT_FOUND};
    auto shared = std::make_shared<Shared>();
    shared->context.reset(avcodec_alloc_context3(codec));
    AVCodecContext* context = shared->context.get();
    context->width = setup.width;
    context->height = setup.height;
    context->pix_fmt = AV_PIX_FMT_YUV420P;
    context->time_base = {1, int(nowTimescale)};
    context->framerate = av_d2q(setup.fps, 1 << 20);
    context->bit_rate = setup.bitRate;
    context->gop_size = setup.keyFrames;
    // Without B-frames packets leave in input order, which the oldest-first pairing in run()
    // needs.
    context->max_b_frames = 0;
    // Puts the parameter sets into extradata, from which NowFormat is built below.
    context->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    AVDictionary* options = nullptr;
    av_dict_set(&options, "preset", "ultrafast", 0);
    av_dict_set(&options, "tune", "zerolatency", 0);
    av_dict_set(&options, "profile", "main", 0);
    // Turns the frames forced by forceKey into IDR pictures, where decoding can start afresh.
    av_dict_set(&options, "forced-idr", "1", 0);
    const std::string params = "keyint=" + std::to_string(setup.keyFrames)
                               + ":min-keyint=1:bframes=0:rc-lookahead=0:open-gop=0:repeat-headers=0:log-level=error";
    av_dict_set(&options, "x265-params", params.c_str(), 0);
    const int status = avcodec_open2(context, codec, &options);
    av_dict_free(&options);
    if (status < 0)
        return {nullptr, std::int32_t(status)};
    // NowAvCodecs::decoder refuses a format with empty parameter sets, so such an encoder would be
    // of no use.
    if (context->extradata_size <= 0)
        return {nullptr, AVERROR_BUG};
    shared->format = std::make_shared<NowFormat>(
        NowFormat{setup.width, setup.height,
                  std::vector<std::uint8_t>(context->extradata, context->extradata + context->extradata_size)});
    // The constructor starts the worker, so shared has to be complete by here.
    return {std::make_shared<AvEncoder>(std::move(shared)), 0};
}

} // namespace plivok
