/*
 * Plays a film file into a Surface, decoding with FFmpeg and sending its sound to OpenAL. PlayFilm
 * opens the streams, then reads packets in file order: pictures are held until their time, scaled
 * and presented, while sound is resampled and queued at once. FilmState holds the library objects,
 * so the early returns need no cleanup of their own. The hooks supply clock, sleep, event and key
 * handling, and they are polled before each picture. Pictures follow the clock, not the sound, and
 * both are measured from the start of playing.
 */
#include "platform/movie/Film.h"

#include "platform/Log.h"
#include "platform/Time.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <algorithm>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

namespace platform::movie {

namespace {

constexpr int kAudioRate = 22050;

// Everything one playing film holds, released in one place whatever step failed.
struct FilmState {
    AVFormatContext* format = nullptr;
    AVCodecContext* video = nullptr;
    AVCodecContext* audio = nullptr;
    int videoStream = -1;
    int audioStream = -1;
    SwsContext* scaler = nullptr;
    SwrContext* resampler = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    unsigned source = 0;
    std::vector<unsigned> buffers;

    ~FilmState()
    {
        if (source) {
            // OpenAL refuses to change the buffer of a playing source, so it is stopped before its
            // queue is detached.
            alSourceStop(source);
            alSourcei(source, AL_BUFFER, 0);
            alDeleteSources(1, &source);
        }
        if (!buffers.empty())
            alDeleteBuffers(static_cast<ALsizei>(buffers.size()), buffers.data());
        // These calls accept null, so a film that failed halfway through opening is released the
        // same way.
        av_packet_free(&packet);
        av_frame_free(&frame);
        swr_free(&resampler);
        sws_freeContext(scaler);
        avcodec_free_context(&video);
        avcodec_free_context(&audio);
        avformat_close_input(&format);
    }
};

// The caller owns the context returned. Null means that no decoder exists for the stream or that
// it would not open.
AVCodecContext* OpenDecoder(AVFormatContext* format, int stream)
{
    const AVCodecParameters* par = format->streams[stream]->codecpar;
    const AVCodec* codec = avcodec_find_decoder(par->codec_id);
    if (!codec)
        return nullptr;
    AVCodecContext* ctx = avcodec_alloc_context3(codec);
    if (!ctx)
        return nullptr;
    // A new context knows only the codec's defaults; size, sample format and set-up data come from
    // the stream and must be copied in before it is opened.
    if (avcodec_parameters_to_context(ctx, par) < 0 || avcodec_open2(ctx, codec, nullptr) < 0) {
        avcodec_free_context(&ctx);
        return nullptr;
    }
    return ctx;
}

// Hands the film's sound to OpenAL, when a sound context is current; buffers played are recycled.
void QueueAudio(FilmState& f, const int16_t* samples, int frames)
{
    if (!f.source || frames <= 0)
        return;
    ALint processed = 0;
    alGetSourcei(f.source, AL_BUFFERS_PROCESSED, &processed);
    unsigned buffer = 0;
    while (processed-- > 0) {
        ALuint done = 0;
        alSourceUnqueueBuffers(f.source, 1, &done);
        // The first finished buffer is refilled below; the others are kept as spares, so new ones
        // are made only when neither kind is at hand.
        if (!buffer)
            buffer = done;
        else
            f.buffers.push_back(done);
    }
    if (!buffer) {
        if (!f.buffers.empty()) {
            buffer = f.buffers.back();
            f.buffers.pop_back();
        } else {
            alGenBuffers(1, &buffer);
        }
    }
    // One frame is two 16-bit samples, 4 bytes, so a second of sound is 88200 bytes. OpenAL copies
    // the data, which lets the caller reuse its array at once.
    alBufferData(buffer, AL_FORMAT_STEREO16, samples, frames * 4, kAudioRate);
    alSourceQueueBuffers(f.source, 1, &buffer);
    ALint state = 0;
    alGetSourcei(f.source, AL_SOURCE_STATE, &state);
    // Starts the first buffer, and starts again after the queue ran dry, since a source stops by
    // itself when it has nothing left to play.
    if (state != AL_PLAYING)
        alSourcePlay(f.source);
}

} // namespace

// Films are never enlarged. One of 320x240 on a 640x480 surface keeps its size and lands at (159,
// 119). The result always lies inside the surface, which the unchecked row copy in PlayFilm
// depends on.
Rect PlaceFilm(int w, int h, int surfaceWidth, int surfaceHeight)
{
    int outW = w;
    int outH = h;
    if (outW > surfaceWidth || outH > surfaceHeight) {
        // The larger shrink of the two keeps the aspect.
        if (static_cast<int64_t>(w) * surfaceHeight > static_cast<int64_t>(h) * surfaceWidth) {
            // The film is wider in shape than the surface, so width decides: 800x400 on 640x480
            // compares 384000 with 256000 and becomes 640x320 at (0, 79).
            outW = surfaceWidth;
            outH = std::max(1, static_cast<int>(static_cast<int64_t>(h) * surfaceWidth / w));
        } else {
            outH = surfaceHeight;
            outW = std::max(1, static_cast<int>(static_cast<int64_t>(w) * surfaceHeight / h));
        }
    }
    Rect r;
    r.left = (surfaceWidth - 1 - outW) / 2;
    r.top = (surfaceHeight - 1 - outH) / 2;
    r.left = std::max(0, r.left);
    r.top = std::max(0, r.top);
    r.right = r.left + outW;
    r.bottom = r.top + outH;
    return r;
}

// Returns 1 when the film cannot be set up, before any picture is drawn, and 0 once playing began,
// even if it was skipped or closed; the report tells those endings apart.
int PlayFilm(const std::string& hostPath, Surface& target, bool allowSkip, const FilmHooks& hooks, FilmReport* report)
{
    FilmReport local;
    FilmReport& out = report ? *report : local;
    // Cleared at once, so a reused report holds nothing from an earlier film, even after a
    // failure.
    out = FilmReport();
    if (!target.IsValid())
        return 1;
    // A file that is no film is answered by the return value, not by FFmpeg's own lines.
    av_log_set_level(AV_LOG_ERROR);
    FilmState f;
    if (avformat_open_input(&f.format, hostPath.c_str(), nullptr, nullptr) < 0)
        return 1;
    if (avformat_find_stream_info(f.format, nullptr) < 0)
        return 1;
    f.videoStream = av_find_best_stream(f.format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (f.videoStream < 0 || !(f.video = OpenDecoder(f.format, f.videoStream)))
        return 1;
    if (f.video->width <= 0 || f.video->height <= 0)
        return 1;
    out.width = f.video->width;
    out.height = f.video->height;
    out.placed = PlaceFilm(out.width, out.height, target.Width(), target.Height());
    int placedW = out.placed.right - out.placed.left;
    int placedH = out.placed.bottom - out.placed.top;
    // The scaler changes size and pixel format in one step, so its output already has the placed
    // size.
    f.scaler = sws_getContext(out.width, out.height, f.video->pix_fmt, placedW, placedH, AV_PIX_FMT_RGB565LE,
        SWS_BILINEAR, nullptr, nullptr, nullptr);
    f.frame = av_frame_alloc();
    f.packet = av_packet_alloc();
    if (!f.scaler || !f.frame || !f.packet)
        return 1;

    f.audioStream = av_find_best_stream(f.format, AVMEDIA_TYPE_AUDIO, -1, f.videoStream, nullptr, 0);
    // Sound is optional: a missing stream or decoder leaves f.audio null and the film plays
    // silently.
    if (f.audioStream >= 0 && (f.audio = OpenDecoder(f.format, f.audioStream))) {
        AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
        if (swr_alloc_set_opts2(&f.resampler, &stereo, AV_SAMPLE_FMT_S16, kAudioRate, &f.audio->ch_layout,
                f.audio->sample_fmt, f.audio->sample_rate, 0, nullptr)
                < 0
            || swr_init(f.resampler) < 0) {
            // Freeing also sets the pointer to null, which is what takeAudio tests before
            // converting.
            swr_free(&f.resampler);
        }
        if (hooks.withSound && alcGetCurrentContext()) {
            // Clears any older error, so that the check below speaks only for alGenSources.
            alGetError();
            alGenSources(1, &f.source);
            if (alGetError() != AL_NO_ERROR)
                f.source = 0;
            else
                alSourcei(f.source, AL_SOURCE_RELATIVE, AL_TRUE);
        }
    }

    auto clock = hooks.clockMs ? hooks.clockMs : [] { return platform::TimeMs(); };
    auto sleep = hooks.sleepMs ? hooks.sleepMs : [](uint32_t ms) { platform::Sleep(ms); };
    AVRational timeBase = f.format->streams[f.videoStream]->time_base;
    uint32_t start = clock();
    std::vector<uint8_t> pictureBytes(static_cast<size_t>(placedW) * placedH * 2);
    std::vector<int16_t> sound;

    auto showFrame = [&]() -> bool {
        int64_t pts = f.frame->best_effort_timestamp;
        if (pts != AV_NOPTS_VALUE) {
            // With a time base of 1/15, timestamp 45 is due at 3000 ms; if 2900 ms have passed,
            // the wait is 100 ms.
            int64_t dueMs = av_rescale_q(pts, timeBase, AVRational { 1, 1000 });
            int64_t wait = dueMs - static_cast<int64_t>(clock() - start);
            // A late picture is shown at once, not dropped. A wait of ten seconds or more is
            // ignored, so a wild timestamp cannot freeze the film.
            if (wait > 0 && wait < 10000)
                sleep(static_cast<uint32_t>(wait));
        }
        uint8_t* dst[4] = { pictureBytes.data(), nullptr, nullptr, nullptr };
        int dstStride[4] = { placedW * 2, 0, 0, 0 };
        sws_scale(f.scaler, f.frame->data, f.frame->linesize, 0, out.height, dst, dstStride);
        // Blackens the border around the film too, whatever the target held before.
        target.Fill(0);
        uint16_t* px = target.Lock();
        if (px) {
            for (int y = 0; y < placedH; ++y) {
                // The scaled rows are packed, while the target's rows are PitchPixels() apart, so
                // each row is copied by itself.
                std::copy_n(reinterpret_cast<const uint16_t*>(pictureBytes.data()) + static_cast<size_t>(y) * placedW,
                    placedW, px + static_cast<size_t>(out.placed.top + y) * target.PitchPixels() + out.placed.left);
            }
            target.Unlock();
        }
        ++out.framesShown;
        if (hooks.present)
            hooks.present(target);
        return true;
    };
    auto takeAudio = [&]() {
        if (!f.resampler)
            return;
        // An upper bound that includes samples still held in the resampler; swr_convert returns
        // how many were really written.
        int most = swr_get_out_samples(f.resampler, f.frame->nb_samples);
        if (most <= 0)
            return;
        sound.resize(static_cast<size_t>(most) * 2);
        uint8_t* dst[1] = { reinterpret_cast<uint8_t*>(sound.data()) };
        int got = swr_convert(
            f.resampler, dst, most, const_cast<const uint8_t**>(f.frame->extended_data), f.frame->nb_samples);
        if (got > 0) {
            // Counted even when no source plays the sound; the wait at the end uses it as the
            // film's sound length.
            out.audioFrames += got;
            QueueAudio(f, sound.data(), got);
        }
    };
    // Stops on a key or a close; false ends the film.
    auto poll = [&]() -> bool {
        // True from this hook means the window was closed, the opposite sense of
        // platform::PumpEvents. A close is tested before a key, and keys are not asked about when
        // skipping is not allowed.
        if (hooks.pumpEvents && hooks.pumpEvents()) {
            out.closed = true;
            return false;
        }
        if (allowSkip && hooks.keyPressed && hooks.keyPressed()) {
            out.skipped = true;
            return false;
        }
        return true;
    };
    auto drain = [&](AVCodecContext* ctx, bool isVideo) -> bool {
        // One packet can yield no frame or several, so frames are taken until the decoder has none
        // ready. Only video polls, so draining sound cannot end the film.
        while (avcodec_receive_frame(ctx, f.frame) == 0) {
            if (isVideo) {
                if (!poll())
                    return false;
                showFrame();
            } else {
                takeAudio();
            }
            av_frame_unref(f.frame);
        }
        return true;
    };

    // Polled once before reading, so a close already pending ends the film with no picture shown.
    bool going = poll();
    while (going && av_read_frame(f.format, f.packet) >= 0) {
        if (f.packet->stream_index == f.videoStream) {
            // A packet the decoder refuses is passed over and the film goes on.
            if (avcodec_send_packet(f.video, f.packet) >= 0)
                going = drain(f.video, true);
        } else if (f.audio && f.packet->stream_index == f.audioStream) {
            if (avcodec_send_packet(f.audio, f.packet) >= 0)
                drain(f.audio, false);
        }
        av_packet_unref(f.packet);
    }
    if (going) {
        // A null packet tells the decoder that the input has ended, so it gives out the pictures
        // it was holding back for reordering. The same is done for sound below.
        avcodec_send_packet(f.video, nullptr);
        going = drain(f.video, true);
        if (f.audio) {
            avcodec_send_packet(f.audio, nullptr);
            drain(f.audio, false);
        }
    }
    // The sound may run on past the last picture: it is let finish, still open to a key or a close.
    if (going && f.source) {
        // 44100 frames at 22050 a second end at 2000 ms, counted from the same start as the
        // pictures.
        int64_t endMs = out.audioFrames * 1000 / kAudioRate;
        while (static_cast<int64_t>(clock() - start) < endMs && poll())
            sleep(static_cast<uint32_t>(std::min<int64_t>(20, endMs - static_cast<int64_t>(clock() - start))));
    }
    return 0;
}

} // namespace platform::movie
