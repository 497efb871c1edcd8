// The movie encoder and decoder interfaces over the simulated codec that really codes: a
// recording of the moving pattern read out through the encoder's plugs, the codec holding
// back while the host reads nothing, and the recording played back through the decoder's
// plugs on the machine's clock, with its pictures, factors and a damaged access unit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "mpr/codec/codec_device.h"
#include "mpr/codec/movie_decoder_if.h"
#include "mpr/codec/movie_encoder_if.h"
#include "mpr/memlib/mem_info.h"
#include "platform/hw/hw.h"
#include "platform/sys/sys.h"
#include "sim/avcodec/avcodec.h"
#include "sim/display/display.h"
#include "sim/testkit/testkit.h"

namespace movie_codec_test {

constexpr UInt32 kPayloadPhys = 0x16000000;
// The encoder and the decoders lay their tables over this same area in turn. That works because
// Record() copies the units out and its encoder is gone before a Player is built.
constexpr UInt32 kAreaPhys = 0x16200000;
constexpr UInt32 kAreaSize = 0x00400000;
// A table of eight holds seven unread entries, since equal read and write indexes mean an empty
// table.
constexpr UInt32 kInfoCount = 8;
constexpr UInt32 kEsSize = 0x40000;
constexpr int64_t kMs = 1000000;

// Keeps the events of an interface with the first word of their payload. Callbacks may come on
// another thread than the test's, so the mutex guards the list and the condition wakes a waiting
// test.
class Owner {
public:
    static Int32 Callback(unsigned long, unsigned long event, void* param, unsigned long size, bool, void* context) {
        auto* self = static_cast<Owner*>(context);
        UInt32 word = 0;
        // At most four bytes are taken, and a shorter payload leaves the rest of the word zero.
        std::memcpy(&word, param, size < 4 ? size : 4);
        self->m_mutex.lock();
        self->m_events.push_back({static_cast<UInt32>(event), word});
        self->m_cond.broadcast();
        self->m_mutex.unlock();
        return 0;
    }
    // WaitFor() is satisfied by an event already in the list, so a second round on the same
    // interface has to start from an empty one.
    void Clear() {
        m_mutex.lock();
        m_events.clear();
        m_mutex.unlock();
    }
    size_t Count(UInt32 event) {
        m_mutex.lock();
        size_t n = 0;
        for (const auto& e : m_events) n += e.first == event ? 1 : 0;
        m_mutex.unlock();
        return n;
    }
    bool WaitFor(UInt32 event, int64_t ns = 5 * sys::kNsPerSec) {
        // The deadline is fixed once, so wake-ups for other events do not lengthen the wait.
        int64_t deadline = sys::monotonic_ns() + ns;
        m_mutex.lock();
        auto seen = [&] {
            for (const auto& e : m_events) {
                if (e.first == event) return true;
            }
            return false;
        };
        while (!seen() && m_cond.wait_until_monotonic(m_mutex, deadline)) {
        }
        // Looked at once more, because the event may have arrived just as the wait ran out.
        bool ok = seen();
        m_mutex.unlock();
        return ok;
    }

private:
    sys::Mutex m_mutex;
    sys::CondVar m_cond;
    std::vector<std::pair<UInt32, UInt32>> m_events;
};

// One access unit copied out of the encoder's ring, with the type its information entry gave.
struct Unit {
    UInt8 type;
    std::vector<UInt8> bytes;
};

class MovieCodecTest : public ::testing::Test {
protected:
    void SetUp() override {
        testkit::fresh_machine("movie-codec");
        auto* payload = static_cast<UInt8*>(hw::ram_ptr(kPayloadPhys, 4096));
        // The payload area is registered before the driver opens, and TearDown removes it after
        // the driver has closed, so the open driver has it throughout.
        MemInfo::m_fixedArea[7] = MemAreaInfo{payload, kPayloadPhys, 4096, 0,
                                              static_cast<Int64>(reinterpret_cast<uintptr_t>(payload)) - kPayloadPhys};
        CodecDrv::Open();
        m_base = static_cast<UInt8*>(hw::ram_ptr(kAreaPhys, kAreaSize));
        m_offset = static_cast<Int64>(reinterpret_cast<uintptr_t>(m_base)) - kAreaPhys;
    }
    void TearDown() override {
        CodecDrv::Close();
        MemInfo::m_fixedArea[7] = MemAreaInfo{};
    }
    // The size is passed on as given: a number of entries for the tables, a number of bytes for
    // the stream rings and status areas.
    CodecAreaInfo Area(UInt32 at, UInt32 size) { return {reinterpret_cast<uintptr_t>(m_base + at), size, m_offset}; }

    // Everything the video plugs offer: its units, and how many entries were pending.
    static UInt32 Drain(EncodeVideoInfoInputPlug& info, VideoEsInputPlug& es, std::vector<Unit>* units) {
        BaseList entries(kInfoCount), pieces(2 * kInfoCount);
        info.GetReadPointer(&entries);
        es.GetReadPointer(&pieces);
        // The place in the pieces carries over from unit to unit, because the ring's pieces do not
        // end where units end. With pieces of 1000 and 5000 bytes and units of 600 and 900, the
        // second unit takes 400 bytes from the first piece and 500 from the next.
        UInt32 piece = 0, used = 0;
        for (UInt32 i = 0; i < entries.GetNum(); ++i) {
            void* p = nullptr;
            UInt32 size = 0;
            entries.Get(i, &p, &size);
            const auto* e = static_cast<const EncVideoInfoEntry*>(p);
            Unit unit{e->type, {}};
            UInt32 length = e->length;
            // The check on the piece number keeps a length larger than the offered bytes from
            // reading past the list.
            while (length > 0 && piece < pieces.GetNum()) {
                void* q = nullptr;
                UInt32 qsize = 0;
                pieces.Get(piece, &q, &qsize);
                UInt32 n = qsize - used < length ? qsize - used : length;
                unit.bytes.insert(unit.bytes.end(), static_cast<UInt8*>(q) + used, static_cast<UInt8*>(q) + used + n);
                used += n;
                length -= n;
                if (used == qsize) {
                    ++piece;
                    used = 0;
                }
            }
            units->push_back(unit);
        }
        // Given back after the bytes are copied, since the codec may then write over them. No read
        // size is set on the stream plug: giving back the entries is all that is done here.
        info.SetReadNum(entries.GetNum());
        return entries.GetNum();
    }

    // Records `pictures` pictures of the pattern at 320x240, NTSC.
    std::vector<Unit> Record(UInt32 pictures, UInt32* counted) {
        // Declared before the encoder and so destroyed after it: the callback's context stays
        // valid for as long as the encoder can call it.
        Owner owner;
        std::vector<Unit> units;
        MovieEncoderIf encoder;
        encoder.SetCallback(1, &Owner::Callback, &owner);
        MovieEncoderEnterParam enter{};
        // The tables and status areas sit in the first 0x4000 bytes and the two stream rings at 1
        // MB and 2 MB, so no area reaches into another.
        enter.videoInfo = Area(0x0000, kInfoCount);
        enter.videoEs = Area(0x100000, kEsSize);
        enter.audioInfo = Area(0x1000, kInfoCount);
        enter.audioEs = Area(0x200000, kEsSize);
        enter.hostStatus = Area(0x2000, 1024);
        enter.encStatus = Area(0x3000, sizeof(MovieEncoderStatus));
        encoder.SetEnterParameters(enter);
        encoder.InitTable();
        EncodeVideoInfoInputPlug info;
        VideoEsInputPlug es;
        EncodeAudioInfoInputPlug audioInfo;
        info.Connect(encoder.GetVideoInfoOutputPlug());
        es.Connect(encoder.GetVideoEsOutputPlug());
        audioInfo.Connect(encoder.GetAudioInfoOutputPlug());
        // The return value says that the command was accepted; its completion comes as an event,
        // and the next command waits for that.
        EXPECT_EQ(encoder.Control(MovieEncoderIf::CMD_ENTER), 0u);
        EXPECT_TRUE(owner.WaitFor(MovieEncoderIf::CB_ENTER));
        MovieEncoderRunParam run{};
        run.videoCodec = 3;
        run.hSize = 320;
        run.vSize = 240;
        run.displayHSize = 320;
        run.pictureType = 1;
        run.audioCodec = 3;
        run.audioChannels = 2;
        run.pictureQuality = 18;
        encoder.SetRunParam(run);
        EXPECT_EQ(encoder.Control(MovieEncoderIf::CMD_RUN), 0u);
        EXPECT_TRUE(owner.WaitFor(MovieEncoderIf::CB_RUN));

        // Nothing read for a second: the codec fills the audio table but one entry and waits.
        sys::sleep_ns(1000 * kMs);
        // Read straight from the codec's status area, which shows how far the codec itself has
        // written.
        const auto* status = reinterpret_cast<const MovieEncoderStatus*>(enter.encStatus.topAddress);
        // The write index stops at 7: one step further it would wrap to 0, meet the read index and
        // make a full table look empty.
        EXPECT_EQ(status->audioInfoWrite, kInfoCount - 1);
        EXPECT_LT(status->videoInfoWrite, kInfoCount);
        // Audio and video are held back together: the full audio table keeps the video counter low
        // even where the video table has room.
        EXPECT_LT(status->videoFrameCounter, 30u);  // held back, not 30 pictures a second
        BaseList audio(kInfoCount);
        audioInfo.GetReadPointer(&audio);
        EXPECT_GT(audio.GetNum(), 0u);
        if (audio.GetNum() > 0) {
            void* p = nullptr;
            UInt32 size = 0;
            audio.Get(0, &p, &size);
            EXPECT_EQ(static_cast<const EncAudioInfoEntry*>(p)->type, kEncAudioData);
        }
        // Giving the audio entries back is what lets the codec go on; without it the loop below
        // would wait for pictures that never come.
        audioInfo.SetReadNum(audio.GetNum());

        // Both streams are emptied on each round, as a full table of either kind would hold the
        // codec back again. The audio is dropped unread.
        while (encoder.GetVideoFrameCounter() < pictures) {
            Drain(info, es, &units);
            BaseList a(kInfoCount);
            audioInfo.GetReadPointer(&a);
            audioInfo.SetReadNum(a.GetNum());
            sys::sleep_ns(10 * kMs);
        }
        EXPECT_EQ(encoder.Control(MovieEncoderIf::CMD_STOP), 0u);
        // The codec still writes out pictures after the stop is accepted and needs room for them,
        // so the reading goes on until the completion arrives.
        while (owner.Count(MovieEncoderIf::CB_STOP) == 0) {
            Drain(info, es, &units);
            BaseList a(kInfoCount);
            audioInfo.GetReadPointer(&a);
            audioInfo.SetReadNum(a.GetNum());
            sys::sleep_ns(kMs);
        }
        // Takes the units written between the last round and the stop's completion; without it the
        // movie could lack its last pictures.
        Drain(info, es, &units);
        // The pictures whose times came before the stop are still taken after it (those of
        // the second held back above among them: the stop came more than a second after the
        // start, at 29.97 pictures a second), so the movie's count is the one at its end.
        *counted = encoder.GetVideoFrameCounter();
        // For the 20 pictures asked for, the bound is 29, the whole pictures in one second at
        // 29.97 a second.
        EXPECT_GE(*counted, std::max<UInt32>(pictures, 29));
        EXPECT_EQ(owner.Count(MovieEncoderIf::IND_ENCODE_ERROR), 0u);
        EXPECT_EQ(encoder.Control(MovieEncoderIf::CMD_EXIT), 0u);
        EXPECT_TRUE(owner.WaitFor(MovieEncoderIf::CB_EXIT));
        return units;
    }

    UInt8* m_base = nullptr;
    Int64 m_offset = 0;
};

// Plays units back; returns the pictures shown and the machine time it took.
struct Played {
    // `frames` is the decoder's own counter, while the three counts below are events logged by the
    // owner since its last Clear().
    UInt32 frames;
    int64_t ns;
    size_t displayed, errors, ends;
};

// Plays the part of the host in front of one decoder: it fills the program information, the unit
// table and the stream ring through the plugs, and follows the decoder by its events.
// PlayAndStop() leaves the decoder open for another round; Play() ends with the exit.
class Player {
public:
    Player(UInt8* base, Int64 offset) {
        auto area = [&](UInt32 at, UInt32 size) {
            return CodecAreaInfo{reinterpret_cast<uintptr_t>(base + at), size, offset};
        };
        MovieDecoderMemInfo mem{};
        mem.videoPi = area(0x0000, kInfoCount);
        mem.videoInfo = area(0x1000, 64);
        // The BIF buffer lies behind the ring in the same area, so the area is larger than the
        // ring by kBifSize.
        mem.videoEs = area(0x100000, kEsSize + MovieDecoderIf::kBifSize);
        mem.audioPi = area(0x3000, kInfoCount);
        mem.audioInfo = area(0x4000, kInfoCount);
        // The audio ring has no bytes: these cases play video alone.
        mem.audioEs = area(0x5000, 0);
        mem.hostStatus = area(0x6000, sizeof(MovieDecoderHostStatus));
        mem.decStatus = area(0x7000, sizeof(MovieDecoderStatus));
        mem.videoCtrl = area(0x8000, kInfoCount);
        m_decoder.SetCallback(1, &Owner::Callback, &m_owner);
        m_decoder.InitMemory(mem);
        // The tables are set up once the memory is known, and the plugs are connected after that.
        m_decoder.InitTable();
        m_pi.Connect(m_decoder.GetVideoPiInputPlug());
        m_info.Connect(m_decoder.GetVideoInfoInputPlug());
        m_es.Connect(m_decoder.GetVideoEsInputPlug());
    }

    // Starts the units and stops once `pictures` are shown; the next Play runs on the same
    // open decoder.
    void PlayAndStop(const std::vector<Unit>& units, UInt32 pictures) {
        Enter();
        MovieDecoderRunParam run{0, 0, 0, 0, 0, 1, 0};
        m_decoder.SetRunParam(run, 0);
        EXPECT_EQ(m_decoder.Control(MovieDecoderIf::CMD_RUN), 0u);
        // No terminating program information follows, so the stream has no end of its own and the
        // stop below is what ends it.
        for (const Unit& u : units) WriteUnit(kInfoStream, u.bytes);
        // Polls for ten seconds of machine time at most; if the pictures do not come, the check
        // after the stop reports it.
        for (int i = 0; i < 10000 && m_decoder.GetVideoFrameCounter() < pictures; ++i) sys::sleep_ns(kMs);
        // Looked at before the stop, because the stop takes the picture off the panel.
        PanelShowsThePicture();
        EXPECT_EQ(m_decoder.Control(MovieDecoderIf::CMD_STOP), 0u);
        EXPECT_TRUE(m_owner.WaitFor(MovieDecoderIf::CB_STOP));
        UInt32 stopped = m_decoder.GetVideoFrameCounter();
        EXPECT_GE(stopped, pictures);
        // Holds as long as the recording is much longer than `pictures`: here five are asked for
        // out of at least 29.
        EXPECT_LT(stopped, units.size());  // the stop came before the end
        // Half a second is time for about 15 more pictures, so a decoder still running would show
        // in the counter.
        sys::sleep_ns(500 * kMs);
        EXPECT_EQ(m_decoder.GetVideoFrameCounter(), stopped);  // nothing shown after the stop
        // Units not yet played are dropped from the tables, and old events from the log. Otherwise
        // the next Enter() would find the earlier IND_READY and not wait for its own.
        m_decoder.InitTable();
        m_owner.Clear();
    }

    // While a picture is up the panel shows it: the pattern's bars fill the whole panel (a
    // 4:3 picture), so a row of the panel's picture has many colours.
    static void PanelShowsThePicture() {
        EXPECT_TRUE(sim::display_image_plane_shown());
        std::string path = testkit::root() + "/panel.png", error;
        ASSERT_TRUE(sim::display_snapshot(path, &error)) << error;
        std::vector<uint32_t> rgb;
        uint32_t width = 0, height = 0;
        ASSERT_TRUE(sim::display_read_png(path, &rgb, &width, &height, &error)) << error;
        std::remove(path.c_str());
        ASSERT_EQ(width, sim::kPanelWidth);
        std::set<uint32_t> colours;
        // Samples each eighth pixel of the row a quarter of the way down. The mask drops the low
        // four bits of each channel, so small coding differences seldom count as new colours.
        for (uint32_t x = 0; x < width; x += 8) colours.insert(rgb[size_t(height / 4) * width + x] & 0xF0F0F0);
        EXPECT_GE(colours.size(), 6u);
        EXPECT_NE(rgb[size_t(height / 4) * width + width / 2] & 0xF0F0F0, 0u);  // a bar, not a border
    }

    Played Play(const std::vector<Unit>& units) {
        // The simulated codec keeps counting from one play to the next, so the pictures of this
        // play are a difference.
        UInt32 shownBefore = sim::avcodec_shown().pictures;
        Enter();
        MovieDecoderRunParam run{0, 0, 0, 0, 0, 1, 0};
        m_decoder.SetRunParam(run, 0);
        int64_t started = sys::monotonic_ns();
        EXPECT_EQ(m_decoder.Control(MovieDecoderIf::CMD_RUN), 0u);
        // Each write waits for room, so a long recording is fed while it is already playing.
        for (const Unit& u : units) WriteUnit(kInfoStream, u.bytes);
        // The marker is an entry without bytes, placed behind the last unit; the program
        // information that ends the stream goes in after it.
        WriteUnit(kInfoPiMarker, {});
        WritePi(kPiTerminate);
        // Pictures are shown at their own pace, so the wait allows a minute instead of the usual
        // five seconds.
        EXPECT_TRUE(m_owner.WaitFor(MovieDecoderIf::IND_STREAM_END, 60 * sys::kNsPerSec));
        // Taken before the stop and the exit, so the time covers the playing alone.
        Played played{m_decoder.GetVideoFrameCounter(), sys::monotonic_ns() - started,
                      m_owner.Count(MovieDecoderIf::IND_DISPLAYED), m_owner.Count(MovieDecoderIf::IND_DECODE_ERROR),
                      m_owner.Count(MovieDecoderIf::IND_STREAM_END)};
        EXPECT_EQ(sim::avcodec_shown().pictures - shownBefore, played.frames);
        EXPECT_EQ(m_decoder.Control(MovieDecoderIf::CMD_STOP), 0u);
        EXPECT_TRUE(m_owner.WaitFor(MovieDecoderIf::CB_STOP));
        // This closes the decoder but leaves `m_opened` set, so Play() has to be the last round of
        // a Player.
        EXPECT_EQ(m_decoder.Control(MovieDecoderIf::CMD_EXIT), 0u);
        EXPECT_TRUE(m_owner.WaitFor(MovieDecoderIf::CB_EXIT));
        return played;
    }

private:
    // The first PI; enters unless the decoder is open for its size already.
    void Enter() {
        // The first program information after the tables are set up raises IND_READY. On a decoder
        // already open for this size the run can follow directly, without another enter.
        WritePi(kPiVideoAvc);
        EXPECT_TRUE(m_owner.WaitFor(MovieDecoderIf::IND_READY));
        if (m_opened) return;
        EXPECT_EQ(m_decoder.Control(MovieDecoderIf::CMD_ENTER), 0u);
        EXPECT_TRUE(m_owner.WaitFor(MovieDecoderIf::CB_ENTER));
        m_opened = true;
    }
    void WritePi(UInt8 type) {
        BaseList list(4);
        m_pi.GetWritePointer(&list);
        ASSERT_GT(list.GetNum(), 0u);
        void* pointer = nullptr;
        UInt32 size = 0;
        list.Get(0, &pointer, &size);
        auto* slot = static_cast<VideoCtrlEntry*>(pointer);
        // The plug hands out a control slot, and the entry that belongs to it comes from the
        // decoder. The frame rate goes into the entry, the picture size into the slot.
        VideoPiEntry* entry = m_decoder.GetVideoPiEntry(slot);
        ASSERT_NE(entry, nullptr);
        *entry = VideoPiEntry{};
        entry->type = type;
        // 30000 / 1001 is 29.97 pictures a second, the rate of the recording.
        entry->timeScale = 30000;
        entry->frameDuration = 1001;
        slot->hSize = 320;
        slot->vSize = 240;
        // Handing the slot over comes last, as the decoder acts on its contents at once.
        m_pi.SetWriteNum(1);
    }
    void WriteUnit(UInt8 type, const std::vector<UInt8>& bytes) {
        auto length = static_cast<UInt32>(bytes.size());
        BaseList info(2), es(2);
        // Tries again each millisecond, for 20 seconds of machine time at most, so a codec that
        // stops reading fails the case instead of hanging it.
        for (int tries = 0;; ++tries) {
            ASSERT_LT(tries, 20000) << "the codec reads no more";
            m_info.GetWritePointer(&info);
            m_es.GetWritePointer(&es);
            // The room is the sum of the offered pieces: a unit may run over the ring's end and go
            // on at its start.
            UInt32 room = 0;
            for (UInt32 i = 0; i < es.GetNum(); ++i) {
                void* p = nullptr;
                UInt32 size = 0;
                es.Get(i, &p, &size);
                room += size;
            }
            if (info.GetNum() > 0 && room >= length) break;
            sys::sleep_ns(kMs);
        }
        UInt32 done = 0;
        for (UInt32 i = 0; i < es.GetNum() && done < length; ++i) {
            void* p = nullptr;
            UInt32 size = 0;
            es.Get(i, &p, &size);
            // With pieces of 100 and 4000 bytes, a unit of 250 puts 100 into the first and 150
            // into the second.
            UInt32 n = length - done < size ? length - done : size;
            std::memcpy(p, bytes.data() + done, n);
            done += n;
        }
        // The bytes are handed over before the entry that describes them, so a codec that sees the
        // entry finds its bytes in place. The marker has none, so the step is skipped for it.
        if (length > 0) m_es.SetWriteNum(length);
        void* p = nullptr;
        UInt32 size = 0;
        info.Get(0, &p, &size);
        auto* entry = static_cast<CodecInfoEntry*>(p);
        *entry = CodecInfoEntry{};
        entry->type = type;
        entry->length = length;
        m_info.SetWriteNum(1);
    }

    // Stands before the decoder, and so outlives it, because the decoder holds its address as the
    // callback's context.
    Owner m_owner;
    bool m_opened = false;
    MovieDecoderIf m_decoder;
    DecodeVideoPiOutputPlug m_pi;
    DecodeVideoInfoOutputPlug m_info;
    VideoEsOutputPlug m_es;
};

TEST_F(MovieCodecTest, ARecordingPlaysBackPictureForPictureOnTheMachinesClock) {
    // The test's own thread is attached to the machine before it sleeps or waits on machine time.
    sys::AttachThread attached;
    UInt32 counted = 0;
    std::vector<Unit> units = Record(20, &counted);
    ASSERT_GE(units.size(), counted);
    EXPECT_EQ(units.size(), counted);  // one unit a picture, the held-back ones after the stop
    EXPECT_EQ(units.front().type, 0);  // an IDR picture first
    for (const Unit& u : units) EXPECT_LE(u.type, 3);

    Played played = Player(m_base, m_offset).Play(units);
    EXPECT_EQ(played.frames, counted);
    // The event marks the first picture coming up, not each picture, so a whole play raises it
    // once.
    EXPECT_EQ(played.displayed, 1u);
    EXPECT_EQ(played.errors, 0u);
    EXPECT_EQ(played.ends, 1u);
    // Each picture stays up for 1001/30000 s of machine time.
    EXPECT_GE(played.ns, static_cast<int64_t>(counted - 1) * 1001 * sys::kNsPerSec / 30000 - kMs);
    EXPECT_EQ(sim::avcodec_shown().width, 320);
    EXPECT_EQ(sim::avcodec_shown().height, 240);

    // Stopped after five pictures, then run again on the same open decoder: all of them.
    Player again(m_base, m_offset);
    again.PlayAndStop(units, 5);
    EXPECT_FALSE(sim::display_image_plane_shown());  // hidden with the stop
    // Enter() finds the decoder open and skips the enter, so this run depends on the tables and
    // events that PlayAndStop() cleared.
    Played rerun = again.Play(units);
    EXPECT_EQ(rerun.frames, counted);
    EXPECT_EQ(rerun.ends, 1u);

    // A damaged first picture: the codec says so, and the stream still ends.
    sim::avcodec_fault_damage();
    // `again` still exists, but its Play() ended with an exit, so this new Player can open the
    // codec over the same area.
    Played damaged = Player(m_base, m_offset).Play(units);
    EXPECT_GE(damaged.errors, 1u);
    EXPECT_EQ(damaged.ends, 1u);
}

}  // namespace movie_codec_test
