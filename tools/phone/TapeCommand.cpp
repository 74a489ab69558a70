/*
 * Drives the camera tape with generated frames and writes a movie and a still from what it kept.
 * tapeCommand parses the words, then run paints each frame with shapes, appends it at its due
 * time, flushes the tape and takes a clip from it. That clip feeds both outputs: NowExport writes
 * the movie from it and NowDecoder gives the picture for the still. One codecs object serves tape,
 * movie and decoder, and its cancelling variant shares a stop source with run, which is how a stop
 * is asked for in the middle of an export.
 */
#include "tools/phone/TapeCommand.h"

#include "kit/phone/NowDecoder.h"
#include "kit/phone/NowExport.h"
#include "kit/phone/NowTape.h"
#include "kit/phone/NowTapeError.h"
#include "kit/phone/codecs/NowAvCodecs.h"
#include "tools/phone/PhoneRun.h"

#include <QSaveFile>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <stop_token>
#include <thread>

namespace plivok::phone {

namespace {

struct Options {
    std::filesystem::path out;
    std::size_t width = 1280;
    std::size_t height = 720;
    double fps = 30;
    double seconds = 3;
    std::optional<std::ptrdiff_t> from;
    std::optional<std::ptrdiff_t> through;
    std::optional<NowDecoder::Fit> fit;
    double quality = 0.8;
    /// The owner cancels the export after this many frames were written.
    std::optional<int> cancelAfter;
    /// Frames come this many times slower than the camera's pace, for a machine that cannot keep up.
    double slower = 1;
};

// Checks that there are exactly two parts before indexing them; otherwise both flags stay false
// and the text is refused. "1280x720" gives 1280 and 720, while "1280x", "0x720" and "1x2x3" all
// throw, with the option named.
std::pair<std::size_t, std::size_t> sizeOf(const QString& text, const char* option)
{
    const auto parts = text.split(u'x');
    bool wide = false;
    bool high = false;
    const auto width = parts.size() == 2 ? parts[0].toULongLong(&wide) : 0;
    const auto height = parts.size() == 2 ? parts[1].toULongLong(&high) : 0;
    if (!wide || !high || width == 0 || height == 0)
        throw std::invalid_argument(std::string(option) + " takes WIDTHxHEIGHT");
    return {std::size_t(width), std::size_t(height)};
}

Options parse(const QStringList& arguments)
{
    Options options;
    std::vector<QString> words;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& word = arguments[i];
        const auto value = [&] { return optionValue(arguments, i); };
        bool number = true;
        if (word == u"--size") {
            std::tie(options.width, options.height) = sizeOf(value(), "--size");
        } else if (word == u"--fps") {
            options.fps = value().toDouble(&number);
        } else if (word == u"--seconds") {
            options.seconds = value().toDouble(&number);
        } else if (word == u"--from") {
            options.from = value().toLongLong(&number);
        } else if (word == u"--through") {
            options.through = value().toLongLong(&number);
        } else if (word == u"--fit") {
            const auto [width, height] = sizeOf(value(), "--fit");
            options.fit = NowDecoder::Fit{double(width), double(height)};
        } else if (word == u"--quality") {
            options.quality = value().toDouble(&number);
        } else if (word == u"--slower") {
            options.slower = value().toDouble(&number);
        } else if (word == u"--cancel-after") {
            options.cancelAfter = value().toInt(&number);
        } else if (word.startsWith(u"--")) {
            throw std::invalid_argument("unknown option " + word.toStdString());
        } else {
            words.push_back(word);
        }
        if (!number)
            throw std::invalid_argument(word.toStdString() + " takes a number");
    }
    if (words.size() != 1)
        throw std::invalid_argument("tape needs one folder to write into");
    // Written as a negated comparison so that NaN, for which the comparison is false, is refused
    // too; isfinite takes care of infinity.
    if (!(options.seconds > 0) || !std::isfinite(options.seconds))
        throw std::invalid_argument("--seconds takes a positive number");
    if (!(options.slower >= 1) || !std::isfinite(options.slower))
        throw std::invalid_argument("--slower takes a number of at least 1");
    options.out = words.front().toStdString();
    return options;
}

// Moving shapes on a drifting gradient: a bright square that crosses the frame and a dark disc that
// circles, so that every frame differs from the one before.
NowPicture shapes(std::size_t width, std::size_t height, int index)
{
    NowPicture picture = NowPicture::blank(NowPicture::Format::i420, width, height);
    const auto w = std::ptrdiff_t(width);
    const auto h = std::ptrdiff_t(height);
    const std::ptrdiff_t side = std::max<std::ptrdiff_t>(h / 4, 2);
    // The square moves 7 pixels a frame and wraps before its right edge would leave the picture:
    // at 1280x720 its side is 180, so frame 160 gives 1120 % 1100 = 20. The lower bound of 1
    // avoids a remainder by zero when the frame is no wider than the square.
    const std::ptrdiff_t squareX = (index * 7) % std::max<std::ptrdiff_t>(w - side, 1);
    const std::ptrdiff_t squareY = h / 3;
    // One circle takes about 63 frames, since each adds 0.1 radian.
    const double angle = index * 0.1;
    const double discX = w / 2.0 + std::cos(angle) * w / 4.0;
    const double discY = h / 2.0 + std::sin(angle) * h / 4.0;
    const double radius = h / 8.0;
    auto& luma = picture.planes[0];
    for (std::ptrdiff_t y = 0; y < h; ++y) {
        std::uint8_t* row = luma.data + std::size_t(y) * luma.stride;
        for (std::ptrdiff_t x = 0; x < w; ++x) {
            // The gradient stays within 48 to 175, apart from the square's 235 and the disc's 16.
            // It moves 2 steps a frame: where x + y is 130, frame 0 gives 50 and frame 1 gives 52.
            int value = int((x + y + index * 2) & 0x7f) + 48;
            if (x >= squareX && x < squareX + side && y >= squareY && y < squareY + side)
                value = 235;
            else if (std::hypot(x - discX, y - discY) < radius)
                value = 16;
            row[x] = std::uint8_t(value);
        }
    }
    for (std::size_t plane = 1; plane < 3; ++plane) {
        auto& chroma = picture.planes[plane];
        // Chroma has half the rows, rounded up, so an odd height of 721 still fills 361. Each row
        // is filled over its whole stride, padding included.
        for (std::size_t y = 0; y < (height + 1) / 2; ++y)
            for (std::size_t x = 0; x < chroma.stride; ++x)
                chroma.data[y * chroma.stride + x] = std::uint8_t(plane == 1 ? 128 + (x * 64) / chroma.stride : 96);
    }
    return picture;
}

/// The real codecs, but the owner presses cancel once the writer has taken a number of frames.
class CancellingCodecs : public NowAvCodecs {
public:
    // Copies of a stop_source share one state, so a request made in a Writer reaches the token
    // that run hands to the export.
    CancellingCodecs(std::stop_source stop, int after) : stop_(std::move(stop)), after_(after) {}

    std::unique_ptr<NowMovieWriter> movie(const std::filesystem::path& file) override
    {
        return std::make_unique<Writer>(NowAvCodecs::movie(file), stop_, after_);
    }

private:
    class Writer : public NowMovieWriter {
    public:
        Writer(std::unique_ptr<NowMovieWriter> inner, std::stop_source stop, int after)
            : inner_(std::move(inner)), stop_(std::move(stop)), left_(after)
        {
        }
        bool addInput(const NowFormat& format) override { return inner_->addInput(format); }
        bool start() override { return inner_->start(); }
        void startSession(std::int64_t ticks) override { inner_->startSession(ticks); }
        bool append(const NowSample& sample) override
        {
            // With --cancel-after 3 the count goes 2, 1, 0, so the third append asks for the stop;
            // that sample is still passed on, as are later ones if the caller goes on.
            if (--left_ <= 0)
                stop_.request_stop();
            return inner_->append(sample);
        }
        bool finish(std::int64_t endTicks) override { return inner_->finish(endTicks); }
        QString error() const override { return inner_->error(); }

    private:
        std::unique_ptr<NowMovieWriter> inner_;
        std::stop_source stop_;
        int left_;
    };

    std::stop_source stop_;
    int after_;
};

// Flushes after each line, so that a reader on a pipe sees it at once rather than when the buffer
// fills.
void line(const char* key, const QString& value)
{
    std::printf("%s %s\n", key, value.toUtf8().constData());
    std::fflush(stdout);
}

void line(const char* key, double value)
{
    line(key, QString::number(value, 'f', 6));
}

int run(const Options& options)
{
    const auto settings = NowTapeSettings::make(options.fps, 0.12, 0.5, NowTapeSettings::standard().span());
    std::stop_source stop;
    const std::shared_ptr<NowAvCodecs> codecs = options.cancelAfter
                                                    ? std::make_shared<CancellingCodecs>(stop, *options.cancelAfter)
                                                    : std::make_shared<NowAvCodecs>();
    const auto tape = NowTape::make(settings, codecs);

    // Frames come at the camera's pace, each made before its time, and the tape must keep up.
    const auto count = int(std::llround(options.seconds * options.fps));
    const auto began = std::chrono::steady_clock::now();
    for (int i = 0; i < count; ++i) {
        NowPicture picture = shapes(options.width, options.height, i);
        // Each deadline is counted from the start, not from the previous frame, so delays do not
        // add up. Slowness stretches the deadline but not the timestamp: at 30 fps with --slower
        // 2, frame 30 comes after 2 seconds and is stamped 1.0.
        std::this_thread::sleep_until(began + std::chrono::duration<double>(i * options.slower / options.fps));
        (void)tape->append(std::move(picture), i / options.fps);
    }
    tape->flush();
    // Measured after the flush, so the time includes it.
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    line("frames", QString::number(count));
    line("skipped", QString::number(tape->skipped()));
    line("wall", wall);
    line("recorded", count / options.fps);
    if (const auto failure = tape->failure())
        line("failure", QString::number(*failure));

    const auto clip = tape->clip();
    if (!clip) {
        say(QStringLiteral("plivok-phone: the tape kept nothing\n"));
        return 1;
    }
    const std::ptrdiff_t n = clip->count();
    // With 90 frames kept the defaults are 30 and 87. A --through below --from is raised to it,
    // giving a clip of one frame, and both ends are held within the clip.
    const std::ptrdiff_t first = std::clamp<std::ptrdiff_t>(options.from.value_or(n / 3), 0, n - 1);
    const std::ptrdiff_t last = std::clamp<std::ptrdiff_t>(std::max(options.through.value_or(n - 3), first), 0, n - 1);
    line("kept", QString::number(n));
    line("first", QString::number(first));
    line("last", QString::number(last));
    line("start", clip->time(first));
    // The last frame is part of the clip, so its own duration counts: frames 30 to 87 are 58
    // frames, not 57.
    line("duration", clip->time(last) + clip->frameDuration() - clip->time(first));

    std::filesystem::create_directories(options.out);
    NowExport::movie(*clip, first, last, options.out / "clip.mov", *codecs, stop.get_token());
    line("movie", QString::fromStdString((options.out / "clip.mov").string()));

    const auto decoder = NowDecoder::make(*clip, options.fit, NowPicture::Format::rgba, *codecs);
    const auto picture = decoder ? decoder->image(first) : std::nullopt;
    if (!picture) {
        say(QStringLiteral("plivok-phone: the clip's first frame could not be decoded\n"));
        return 1;
    }
    QSaveFile still(QString::fromStdString((options.out / "still.heic").string()));
    // QSaveFile writes to a temporary file and replaces the target on commit, so a failed write
    // leaves an earlier still.heic as it was.
    if (!still.open(QIODevice::WriteOnly) || still.write(NowExport::heic(*picture, options.quality, *codecs)) < 0
        || !still.commit()) {
        say(QStringLiteral("plivok-phone: the still could not be written\n"));
        return 1;
    }
    line("still", still.fileName());
    line("still-size", QStringLiteral("%1x%2").arg(picture->width).arg(picture->height));
    return 0;
}

} // namespace

QString tapeUsage()
{
    return QStringLiteral("       plivok-phone tape [--size WxH] [--fps N] [--seconds S] [--from I] [--through J]\n"
                          "                         [--fit WxH] [--quality Q] [--cancel-after N] [--slower K] OUT\n");
}

int tapeCommand(const QStringList& arguments)
{
    Options options;
    try {
        options = parse(arguments);
    } catch (const std::invalid_argument& error) {
        return usageError(error);
    }
    try {
        return run(options);
    } catch (const NowTapeError& error) {
        // A tape error answers 2, as a bad command line does; another std::exception from the run
        // answers 1.
        say(QStringLiteral("plivok-phone: %1\n").arg(QString::fromUtf8(error.what())));
        return 2;
    } catch (const std::exception& error) {
        say(QStringLiteral("plivok-phone: %1\n").arg(QString::fromUtf8(error.what())));
        return 1;
    }
}

} // namespace plivok::phone
