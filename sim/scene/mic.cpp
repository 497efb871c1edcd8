// The microphone: a sound file's first sound stream, resampled to what a recording asks for
// and looping on the machine's clock; or the recording's own tone, or silence.
#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
#include <libavutil/frame.h>
#include <libavutil/samplefmt.h>
#include <libswresample/swresample.h>
}

#include "platform/sys/sys.h"
#include "sim/scene/scene.h"
#include "sim/scene/scene_file.h"

namespace sim {

// What a MicHandle points to. It holds no decoder, only the path, so readers sharing one handle
// each decode the file for themselves. rate and channels are the file's stored ones and stay 0 for
// the tone and silence.
struct MicSource {
    MicKind kind = MicKind::Tone;
    std::string path;
    uint32_t rate = 0, channels = 0;
};

namespace {

struct MicNow {
    std::mutex mutex;
    MicHandle mic;
    int64_t set_ns = 0;
    // Starts at 1 while a reader's own count starts at 0, so a reader's first follow() takes up
    // the current microphone.
    uint64_t generation = 1;
};
// Allocated once and never freed, so no destructor runs at exit while a thread may still be
// reading it.
MicNow& mic_now() {
    static auto* m = new MicNow();
    return *m;
}

MicHandle mic_builtin(MicKind kind) {
    auto source = std::make_shared<MicSource>();
    source->kind = kind;
    return source;
}

// The time and the generation change under the same lock as the handle, so a reader never pairs a
// new sound with an old start. Setting the same handle again also counts as a change: readers
// start over from sample 0.
void mic_set(MicHandle mic) {
    MicNow& m = mic_now();
    std::lock_guard<std::mutex> lock(m.mutex);
    m.mic = std::move(mic);
    m.set_ns = sys::monotonic_ns();
    ++m.generation;
}

// A file's sound as floats at one rate and channel count: decoded and resampled a frame at a
// time, the samples not yet taken kept (`from` is the position of the first kept).
class Resampled {
public:
    ~Resampled() { close(); }
    bool open(const std::string& path, uint32_t rate, uint32_t channels, std::string* why) {
        close();
        if (!file_.open(path, SceneFile::kAudio, 0, 0, why)) return false;
        AVCodecContext* in = file_.codec();
        AVChannelLayout out_layout{};
        av_channel_layout_default(&out_layout, static_cast<int>(channels));
        // A codec that names no channels is taken as mono, and one without a rate as already at
        // the wanted rate.
        AVChannelLayout in_layout{};
        if (in->ch_layout.nb_channels > 0) av_channel_layout_copy(&in_layout, &in->ch_layout);
        else av_channel_layout_default(&in_layout, 1);
        // Planar float output gives one plane per channel, matching kept_ and the planes that
        // copy() fills.
        const int rc = swr_alloc_set_opts2(&swr_, &out_layout, AV_SAMPLE_FMT_FLTP, static_cast<int>(rate), &in_layout,
                                           in->sample_fmt, in->sample_rate > 0 ? in->sample_rate : static_cast<int>(rate), 0,
                                           nullptr);
        av_channel_layout_uninit(&out_layout);
        av_channel_layout_uninit(&in_layout);
        if (rc < 0 || swr_init(swr_) < 0) {
            *why = "its sound cannot be resampled to " + std::to_string(rate) + " Hz";
            close();
            return false;
        }
        frame_ = av_frame_alloc();
        if (frame_ == nullptr) {
            *why = "no memory for its sound";
            close();
            return false;
        }
        rate_ = rate;
        channels_ = channels;
        kept_.assign(channels, std::vector<float>());
        from_ = 0;
        ended_ = false;
        return true;
    }
    // Both free calls accept null and reset their pointer, so this may run twice or after an
    // open() that failed halfway.
    void close() {
        file_.close();
        swr_free(&swr_);
        av_frame_free(&frame_);
        kept_.clear();
        from_ = 0;
        ended_ = false;
    }
    uint64_t from() const { return from_; }
    const SceneFile& file() const { return file_; }
    // One past the last kept sample, counted from the sound's start. Planes grow and shrink
    // together, so the first stands for them all.
    uint64_t end() const { return from_ + (kept_.empty() ? 0 : kept_[0].size()); }
    bool ended() const { return ended_; }
    // Decodes on until the samples reach past `position` or the sound ends.
    void reach(uint64_t position) {
        while (!ended_ && end() <= position) more();
    }
    // Samples [at, at + n) into the planes at `offset` (all kept).
    void copy(uint64_t at, uint32_t n, float* const* planes, uint32_t offset) const {
        // Nothing is checked here: the caller must have from() <= at and at + n <= end(), which
        // take() ensures through reach() and its limit on n.
        for (uint32_t c = 0; c < channels_; ++c)
            std::memcpy(planes[c] + offset, kept_[c].data() + (at - from_), size_t{n} * sizeof(float));
    }
    // Forgets the samples before `position`.
    void drop_before(uint64_t position) {
        if (position <= from_) return;
        // Clamped to end(), so a position beyond the decoded samples empties the planes and leaves
        // from_ at the old end.
        const size_t n = static_cast<size_t>(std::min(position, end()) - from_);
        for (auto& plane : kept_) plane.erase(plane.begin(), plane.begin() + static_cast<ptrdiff_t>(n));
        from_ += n;
    }

private:
    void more() {
        const bool got = file_.next_frame(frame_);
        const int in_samples = got ? frame_->nb_samples : 0;
        // An upper bound that counts samples still held inside the resampler; the convert call
        // below may return fewer, and only those n are kept.
        const int room = swr_get_out_samples(swr_, in_samples);
        if (room > 0) {
            std::vector<std::vector<float>> out(channels_, std::vector<float>(static_cast<size_t>(room)));
            std::vector<uint8_t*> planes(channels_);
            for (uint32_t c = 0; c < channels_; ++c) planes[c] = reinterpret_cast<uint8_t*>(out[c].data());
            // After the last frame the input is null with 0 samples, which makes the resampler
            // give out its remaining tail. Without this the sound, and so its loop length, would
            // come out short.
            const int n = swr_convert(swr_, planes.data(), room, got ? const_cast<const uint8_t**>(frame_->extended_data) : nullptr,
                                      in_samples);
            for (uint32_t c = 0; c < channels_ && n > 0; ++c)
                kept_[c].insert(kept_[c].end(), out[c].begin(), out[c].begin() + n);
        }
        if (got) av_frame_unref(frame_);
        else ended_ = true;  // what the resampler held came out above
    }

    SceneFile file_;
    SwrContext* swr_ = nullptr;
    AVFrame* frame_ = nullptr;
    uint32_t rate_ = 0, channels_ = 0;
    std::vector<std::vector<float>> kept_;
    uint64_t from_ = 0;
    bool ended_ = false;
};

// Samples kept behind the position last taken: a recording asks for its samples in order.
constexpr uint64_t kKeptBehind = 4096;

}  // namespace

MicHandle mic_open(const std::string& host_path, std::string* why) {
    auto source = std::make_shared<MicSource>();
    source->kind = MicKind::File;
    source->path = host_path;
    Resampled probe;
    // The probe's format only serves to prove that the file opens and yields at least one sample;
    // readers later open it at the recording's own rate and channel count.
    if (!probe.open(host_path, 48000, 2, why)) return nullptr;
    probe.reach(0);
    if (probe.end() == 0) {
        *why = "its sound does not decode" + probe.file().error_text();
        return nullptr;
    }
    const AVCodecContext* stored = probe.file().codec();
    source->rate = static_cast<uint32_t>(std::max(stored->sample_rate, 0));
    source->channels = static_cast<uint32_t>(std::max(stored->ch_layout.nb_channels, 0));
    return source;
}

void mic_use(MicHandle mic) {
    if (mic) mic_set(std::move(mic));
}
void mic_use_tone() { mic_set(mic_builtin(MicKind::Tone)); }
void mic_use_silence() { mic_set(mic_builtin(MicKind::Silence)); }

MicInfo mic_info() {
    MicNow& m = mic_now();
    std::lock_guard<std::mutex> lock(m.mutex);
    MicInfo info;
    info.set_ns = m.set_ns;
    if (!m.mic) return info;
    info.kind = m.mic->kind;
    info.path = m.mic->path;
    info.rate = m.mic->rate;
    info.channels = m.mic->channels;
    return info;
}

std::string mic_name() {
    MicInfo info = mic_info();
    switch (info.kind) {
    case MicKind::Tone: return "tone";
    case MicKind::Silence: return "silence";
    default: return info.path;
    }
}

struct MicReader::State {
    MicHandle mic;
    uint64_t generation = 0;
    int64_t set_ns = 0;
    Resampled sound;
    bool open = false;
    uint32_t rate = 0, channels = 0;
    uint64_t length = 0;  // the sound's samples, once its end was met (0 before)

    // Called at the start of kind() and take(), so mic is not null after it. The old sound is
    // closed and its length forgotten, but rate and channels stay, being the recording's format
    // and not the microphone's.
    void follow() {
        MicNow& m = mic_now();
        std::lock_guard<std::mutex> lock(m.mutex);
        if (m.generation == generation) return;
        generation = m.generation;
        mic = m.mic ? m.mic : mic_builtin(MicKind::Tone);
        set_ns = m.set_ns;
        sound.close();
        open = false;
        length = 0;
    }
    bool rewind() {
        std::string why;
        open = sound.open(mic->path, rate, channels, &why);
        return open;
    }
};

MicReader::MicReader() : state_(new State()) {}
MicReader::~MicReader() = default;

uint64_t MicReader::position(int64_t t_ns, uint32_t rate) {
    const int64_t since = std::max<int64_t>(0, t_ns - mic_info().set_ns);
    // Whole seconds and the remainder are multiplied apart, so a long run does not overflow
    // nanoseconds times rate. For 1.5 s at 48000 Hz: 48000 + 500000000 * 48000 / 1000000000 =
    // 72000. Times before the microphone was set give 0.
    return static_cast<uint64_t>(since / sys::kNsPerSec) * rate +
           static_cast<uint64_t>(since % sys::kNsPerSec) * rate / static_cast<uint64_t>(sys::kNsPerSec);
}

MicKind MicReader::kind() const {
    state_->follow();
    return state_->mic->kind;
}

void MicReader::close() {
    state_->sound.close();
    state_->open = false;
    // No microphone has generation 0, so the next use follows anew and reopens the file.
    state_->generation = 0;
}

// Returns false for the tone, which the caller has to make itself, and also when the file fails;
// by then the planes may be partly filled.
bool MicReader::take(uint64_t at, uint32_t rate, uint32_t channels, uint32_t count, float* const* planes) {
    State& s = *state_;
    s.follow();
    if (s.mic->kind == MicKind::Tone || rate == 0 || channels == 0) return false;
    if (s.mic->kind == MicKind::Silence) {
        for (uint32_t c = 0; c < channels; ++c) std::fill(planes[c], planes[c] + count, 0.0f);
        return true;
    }
    // The length is counted in samples at the old rate, so it goes with the open sound: one second
    // is 48000 samples at 48000 Hz but 44100 at 44100 Hz.
    if (s.rate != rate || s.channels != channels) {
        s.rate = rate;
        s.channels = channels;
        s.open = false;
        s.length = 0;
    }
    uint32_t done = 0;
    while (done < count) {
        uint64_t position = at + done;
        if (s.length != 0) position %= s.length;
        // Decoding only runs forward, so a position already dropped, as after going round, means
        // opening the file again from sample 0.
        if ((!s.open || position < s.sound.from()) && !s.rewind()) return false;
        s.sound.reach(position);
        if (position >= s.sound.end()) {
            // The end met: the sound's length is known, and the position goes round.
            if (s.length == 0) s.length = s.sound.end();
            if (s.length == 0) return false;
            // With a length of 48000, a request for 200 samples at 47900 copies 100, meets the end
            // at 48000, and comes back here to continue at position 0. A position below the known
            // length that still cannot be reached fails instead of looping forever.
            if (position >= s.length) continue;
            return false;
        }
        uint64_t n = std::min<uint64_t>(count - done, s.sound.end() - position);
        if (s.length != 0) n = std::min<uint64_t>(n, s.length - position);
        s.sound.copy(position, static_cast<uint32_t>(n), planes, done);
        done += static_cast<uint32_t>(n);
        // Keeps memory bounded on long files, while a request that steps back up to 4096 samples
        // from here needs no reopening.
        if (position + n > kKeptBehind) s.sound.drop_before(position + n - kKeptBehind);
    }
    return true;
}

}  // namespace sim
