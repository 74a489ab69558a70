#pragma once

#include "kit/phone/NowCodecs.h"

#include <cmath>
#include <cstdint>
#include <deque>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace plivok::fake {

/// An encoder that keeps what it was handed until the test lets outputs come back, one at a time.
class FakeEncoder : public NowEncoder {
public:
    struct Submitted {
        double seconds = 0;
        bool forceKey = false;
        Handler handler;
    };

    std::int32_t encode(NowPicture, double seconds, double, bool forceKey, Handler handler) override
    {
        if (during)
            std::exchange(during, nullptr)();
        if (refuse != 0)
            return refuse;
        submitted.push_back({seconds, forceKey, std::move(handler)});
        waiting.push_back(submitted.size() - 1);
        return 0;
    }
    void completeFrames() override
    {
        while (!waiting.empty())
            deliver();
    }
    void invalidate() override { invalidated = true; }

    /// The oldest frame still inside comes out, with `status`; a key frame when it was forced.
    void deliver(std::int32_t status = 0, bool withSample = true)
    {
        const auto& frame = submitted[waiting.front()];
        waiting.pop_front();
        Output output{status, nullptr, format};
        if (status == 0 && withSample)
            output.sample = std::make_shared<NowSample>(
                NowSample{std::vector<std::uint8_t>(100), std::llround(frame.seconds * nowTimescale), frame.forceKey});
        frame.handler(std::move(output));
    }

    std::vector<Submitted> submitted;
    std::deque<std::size_t> waiting;
    std::int32_t refuse = 0;
    /// Runs once inside the next submission, as another thread might.
    std::function<void()> during;
    bool invalidated = false;
    std::shared_ptr<const NowFormat> format = std::make_shared<NowFormat>(NowFormat{1280, 720, {1, 2, 3}});
};

/// A decoder that tells which frames it decoded, and fails on those it is told to.
class FakeDecoder : public NowFrameDecoder {
public:
    NowDecoded decode(const NowSample& sample, bool show) override
    {
        decoded->push_back(sample.ticks);
        if (failing->contains(sample.ticks))
            return {-5, std::nullopt};
        if (!show)
            return {};
        return {0, NowPicture::blank(NowPicture::Format::rgba, 2, 2)};
    }
    std::shared_ptr<std::vector<std::int64_t>> decoded;
    std::shared_ptr<std::set<std::int64_t>> failing;
};

/// A movie writer that writes each step as a line of text as it goes, and fails at the step it is told to.
class FakeMovieWriter : public NowMovieWriter {
public:
    struct Script {
        std::string failAt;    ///< "input", "start", "append" or "finish"; empty for none
        int appendsBefore = 0; ///< appends that succeed before an "append" failure
        QString errorText;     ///< the writer's own words, or none
    };

    FakeMovieWriter(const std::filesystem::path& file, Script script)
        : out_(file, std::ios::trunc), script_(std::move(script))
    {
    }

    bool addInput(const NowFormat& format) override
    {
        out_ << "input " << format.width << 'x' << format.height << '\n' << std::flush;
        return script_.failAt != "input";
    }
    bool start() override { return script_.failAt != "start"; }
    void startSession(std::int64_t ticks) override { out_ << "session " << ticks << '\n' << std::flush; }
    bool append(const NowSample& sample) override
    {
        if (script_.failAt == "append" && appended_ == script_.appendsBefore)
            return false;
        ++appended_;
        out_ << "frame " << sample.ticks << (sample.isKey ? " key" : "") << '\n' << std::flush;
        return true;
    }
    bool finish(std::int64_t endTicks) override
    {
        out_ << "end " << endTicks << '\n' << std::flush;
        return script_.failAt != "finish";
    }
    QString error() const override { return script_.errorText; }

private:
    std::ofstream out_;
    Script script_;
    int appended_ = 0;
};

/// Codecs whose encoders and decoders the test can reach.
class FakeCodecs : public NowCodecs {
public:
    MadeEncoder encoder(const NowEncoderSetup& setup) override
    {
        setups.push_back(setup);
        if (encoderStatus != 0)
            return {nullptr, encoderStatus};
        encoders.push_back(std::make_shared<FakeEncoder>());
        return {encoders.back(), 0};
    }
    std::unique_ptr<NowFrameDecoder> decoder(const NowDecoderSetup& setup) override
    {
        decoderSetups.push_back(setup);
        auto made = std::make_unique<FakeDecoder>();
        made->decoded = decoded;
        made->failing = failing;
        return made;
    }
    std::optional<QByteArray> heic(const NowPicture&, double) override { return heicBytes; }
    std::unique_ptr<NowMovieWriter> movie(const std::filesystem::path& file) override
    {
        movieFiles.push_back(file);
        return std::make_unique<FakeMovieWriter>(file, movieScript);
    }

    [[nodiscard]] FakeEncoder& last() const { return *encoders.back(); }

    std::vector<NowEncoderSetup> setups;
    std::vector<std::shared_ptr<FakeEncoder>> encoders;
    std::int32_t encoderStatus = 0;
    std::vector<NowDecoderSetup> decoderSetups;
    std::shared_ptr<std::vector<std::int64_t>> decoded = std::make_shared<std::vector<std::int64_t>>();
    std::shared_ptr<std::set<std::int64_t>> failing = std::make_shared<std::set<std::int64_t>>();
    std::optional<QByteArray> heicBytes;
    FakeMovieWriter::Script movieScript;
    std::vector<std::filesystem::path> movieFiles;
};

} // namespace plivok::fake
