// The MP4 demultiplexer between a scripted reader and a scripted decoder over the playback
// memory of the simulated RAM: AVC parameter sets with their lengths ahead of the access
// units, the waits (no out-of-band entry, too little room), marker-only units, a reader
// error and the decoder records.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/mman.h>

#include <cstring>
#include <vector>

#include "mpr/filter/demux/mp4/mp4_demultiplex_filter.h"
#include "platform/posix/posix.h"
#include "platform/sys/sys.h"
#include "sim/boot/boot.h"
#include "sim/testkit/testkit.h"

namespace mp4_demultiplex_test {

void nap(int64_t ms) { sys::sleep_ns(ms * 1000000); }

constexpr UInt32 kBytes = 1u << 20;
// Offsets that cut the 1 MiB mapping into four areas of 256 KiB: stream cache, video ring, audio
// ring and DMA link list. Together they fill it exactly, so growing one means moving the others.
constexpr UInt32 kStream = 0, kVes = 0x40000, kAes = 0x80000, kLink = 0xC0000;

// Lists that a peer serves through a plug: Get copies, Set consumes entries (or bytes).
struct Served {
    explicit Served(bool bytes) : list(64), byBytes(bytes) {}
    static UInt32 Get(BaseList* out, void* owner) { return static_cast<Served*>(owner)->list.CopyTo(out); }
    // Counts what the filter reports as taken before removing it, so a test can compare the
    // consumed total even after the list has been emptied.
    static UInt32 Set(unsigned long n, void* owner) {
        auto* s = static_cast<Served*>(owner);
        s->consumed += n;
        // The unit of n depends on the plug: bytes for the movie stream, which may end inside an
        // area, and whole entries for the read information and the parameter sets.
        return s->byBytes ? s->list.DelByLen(static_cast<UInt32>(n)) : s->list.Del(static_cast<UInt32>(n));
    }
    BaseList list;
    bool byBytes;
    unsigned long consumed = 0;
};

// A decoder ring: one area from the write position, the rest of the capacity.
struct Ring {
    // The ring never wraps: written only grows, and each Get offers the single area behind it.
    // Capacity may be changed during a test but must not fall below written, as the subtraction is
    // unsigned.
    UInt8* base = nullptr;
    UInt32 capacity = 0;
    UInt32 written = 0;
    static UInt32 Get(BaseList* out, void* owner) {
        auto* r = static_cast<Ring*>(owner);
        out->Clear();
        return out->Add(r->base + r->written, r->capacity - r->written);
    }
    static UInt32 Set(unsigned long n, void* owner) {
        static_cast<Ring*>(owner)->written += static_cast<UInt32>(n);
        return 0;
    }
};

// Decoder information entries: records written are kept in order.
struct InfoSink {
    // Get offers the same eight slots from the first one each time, so Set has to copy the n
    // filled slots out before the next round overwrites them. n must not exceed 8.
    UInt8 slots[8][24] = {};
    std::vector<std::vector<UInt8>> records;
    static UInt32 Get(BaseList* out, void* owner) {
        auto* s = static_cast<InfoSink*>(owner);
        out->Clear();
        for (auto& slot : s->slots) out->Add(slot, sizeof(slot));
        return 0;
    }
    static UInt32 Set(unsigned long n, void* owner) {
        auto* s = static_cast<InfoSink*>(owner);
        for (unsigned long i = 0; i < n; ++i) s->records.emplace_back(s->slots[i], s->slots[i] + 24);
        return 0;
    }
    UInt8 Type(size_t i) const { return records[i][0]; }
    UInt32 Length(size_t i) const {
        UInt32 v;
        // Copied out with memcpy because the record is a plain byte vector with no alignment
        // promised for a 32-bit read at byte 4.
        std::memcpy(&v, &records[i][4], 4);
        return v;
    }
};

class Mp4Demultiplex : public ::testing::Test {
protected:
    void SetUp() override {
        testkit::fresh_machine("mp4-dmx");
        const sim::AreaLayout* area = sim::area_layout(3);
        ASSERT_NE(area, nullptr);
        // Takes the last 1 MiB of the area. The physical address is kept because DMA works on it,
        // while the test reads and writes through the mapping.
        UInt32 phys = area->start + area->size - kBytes;
        int fd = posix::open("/dev/mem", O_RDWR | O_SYNC);
        ASSERT_GE(fd, 0);
        void* p = posix::mmap(nullptr, kBytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, phys);
        // The mapping outlives the descriptor, so it is closed before the check and does not leak
        // if the mapping failed.
        posix::close(fd);
        ASSERT_NE(p, MAP_FAILED);
        mp_mem = static_cast<UInt8*>(p);
        // Virtual minus physical address. All four areas lie in one mapping, so the same offset
        // serves the link list, the stream cache and both rings.
        const Int64 offset = reinterpret_cast<intptr_t>(mp_mem) - static_cast<intptr_t>(phys);
        std::memset(mp_mem, 0, kBytes);
        m_ves.base = mp_mem + kVes;
        m_ves.capacity = 0x10000;
        m_aes.base = mp_mem + kAes;
        m_aes.capacity = 0x10000;

        Mp4DmxInitParam param{mp_mem + kLink, 0x10000, offset, offset, offset, offset, 340, 280, 256, 300, 300,
                              1280, 2, 2};
        mp_dmx = new Mp4DemultiplexFilter(&param, 42);
        ASSERT_EQ(mp_dmx->ConnectMp4VideoReadInfoInputPlug(&m_vOut), 0u);
        ASSERT_EQ(mp_dmx->ConnectMp4AudioReadInfoInputPlug(&m_aOut), 0u);
        ASSERT_EQ(mp_dmx->ConnectMp4MovieStreamInputPlug(&m_sOut), 0u);
        ASSERT_EQ(mp_dmx->ConnectMp4OutBandParamInfoInputPlug(&m_obOut), 0u);
        ASSERT_EQ(mp_dmx->ConnectVideoEsOutputPlug(&m_vesIn), 0u);
        ASSERT_EQ(mp_dmx->ConnectAudioEsOutputPlug(&m_aesIn), 0u);
        ASSERT_EQ(mp_dmx->ConnectDecodeVideoInfoOutputPlug(&m_viIn), 0u);
        ASSERT_EQ(mp_dmx->ConnectDecodeAudioInfoOutputPlug(&m_aiIn), 0u);
        // A plug that already has a peer refuses a second Connect, even with the same peer.
        EXPECT_EQ(mp_dmx->ConnectVideoEsOutputPlug(&m_vesIn), 0x50000003u);
    }
    void TearDown() override {
        // The filter goes first, since it works on the mapped memory; the plugs and lists it calls
        // are fixture members and outlive this function.
        delete mp_dmx;
        if (mp_mem != nullptr) posix::munmap(mp_mem, kBytes);
    }

    void Video(UInt8 type, UInt32 length, UInt32 kind = mp4rec::kInformation, UInt8 flags = 2 << 2) {
        // Lists keep addresses, not copies, so each record needs a place that stays put for the
        // whole test. The array has room for 32 records per test.
        Mp4VideoReadInfo& r = m_vRecords[m_vCount++];
        r = Mp4VideoReadInfo{};
        r.readInfoKind = kind;
        r.isVideoFirst = 1;
        r.info.infoType = type;
        r.info.flags = flags;
        r.info.auDataLength = length;
        m_vServed.list.Add(&r, sizeof(r));
    }
    void Audio(UInt32 length, UInt32 kind = mp4rec::kInformation) {
        Mp4AudioReadInfo& r = m_aRecords[m_aCount++];
        r = Mp4AudioReadInfo{};
        r.readInfoKind = kind;
        r.info.auDataLength = length;
        m_aServed.list.Add(&r, sizeof(r));
    }
    // Stream bytes i * 7 + 3 placed in the cache area and listed for the demultiplexer.
    void Stream(UInt32 length) {
        UInt8* at = mp_mem + kStream + m_streamUsed;
        // The index runs on over successive calls, so a chunk's bytes depend on its place in the
        // cache. Byte 150, the first of a second chunk after 150 bytes, is 150 * 7 + 3 = 1053,
        // stored as 29.
        for (UInt32 i = 0; i < length; ++i) at[i] = static_cast<UInt8>((m_streamUsed + i) * 7 + 3);
        m_sServed.list.Add(at, length);
        m_streamUsed += length;
    }
    void ParamSets(std::initializer_list<UInt32> sizes) {
        // Each set is filled with its own value, 0x60, 0x61 and so on, so sets written in the
        // wrong order show up in the comparison.
        UInt8 value = 0x60;
        for (UInt32 size : sizes) {
            // When the outer vector grows, the inner vectors are moved and keep their buffers, so
            // the addresses already listed stay valid.
            m_blockBytes.emplace_back(size, value++);
            m_blocks.Add(m_blockBytes.back().data(), size);
        }
        // One out-of-band entry is itself a list of blocks. All calls share m_blocks, so a second
        // call in one test would also lengthen the entry added first.
        m_obServed.list.Add(&m_blocks, sizeof(BaseList));
    }
    bool Wait(const InfoSink& sink, size_t records) {
        // Polls every 50 ms for up to 5 seconds and returns as soon as enough records have
        // arrived.
        for (int i = 0; i < 100 && sink.records.size() < records; ++i) nap(50);
        return sink.records.size() >= records;
    }

    sys::AttachThread m_attached;
    UInt8* mp_mem = nullptr;
    Mp4DemultiplexFilter* mp_dmx = nullptr;
    // Only the movie stream is consumed by bytes; the other three count entries.
    Served m_vServed{false}, m_aServed{false}, m_sServed{true}, m_obServed{false};
    Mp4VideoReadInfoOutputPlug m_vOut{&Served::Get, &Served::Set, &m_vServed};
    Mp4AudioReadInfoOutputPlug m_aOut{&Served::Get, &Served::Set, &m_aServed};
    Mp4MovieStreamOutputPlug m_sOut{&Served::Get, &Served::Set, &m_sServed};
    Mp4OutBandParamInfoOutputPlug m_obOut{&Served::Get, &Served::Set, &m_obServed};
    Ring m_ves, m_aes;
    InfoSink m_vInfo, m_aInfo;
    VideoEsInputPlug m_vesIn{&Ring::Get, &Ring::Set, &m_ves};
    AudioEsInputPlug m_aesIn{&Ring::Get, &Ring::Set, &m_aes};
    DecodeVideoInfoInputPlug m_viIn{&InfoSink::Get, &InfoSink::Set, &m_vInfo};
    DecodeAudioInfoInputPlug m_aiIn{&InfoSink::Get, &InfoSink::Set, &m_aInfo};
    Mp4VideoReadInfo m_vRecords[32] = {};
    Mp4AudioReadInfo m_aRecords[32] = {};
    UInt32 m_vCount = 0, m_aCount = 0, m_streamUsed = 0;
    BaseList m_blocks{8};
    std::vector<std::vector<UInt8>> m_blockBytes;
};

TEST_F(Mp4Demultiplex, ParameterSetsWithTheirLengthsPrecedeTheAccessUnits) {
    ParamSets({20, 20, 8});
    // 48 is the sum of the bare sets, 20 + 20 + 8. The filter adds 4 bytes for each of the three,
    // which gives the 60 expected in the decoder record.
    Video(mp4rec::kAvcParamSets, 48);
    Video(mp4rec::kAccessUnit, 100);
    Video(mp4rec::kAccessUnit, 50, mp4rec::kInformation, 3 << 2);
    Video(mp4rec::kAccessUnit, 0, mp4rec::kInterleaveEnd);
    Audio(30);
    Audio(20);
    Audio(0, mp4rec::kInterleaveEnd);
    Stream(150);  // the video chunk first, then the audio chunk
    Stream(50);
    ASSERT_EQ(mp_dmx->Control(BaseDemultiplexFilter::CMD_DMX_RUN), 0u);
    // Only the audio records are waited for. The video records are checked straight after, so they
    // must have been delivered by the time the second audio record arrives.
    ASSERT_TRUE(Wait(m_aInfo, 2));

    // Four video and three audio records go in, three and two come out: an interleave end closes
    // the unit and is consumed, but yields no decoder record.
    ASSERT_EQ(m_vInfo.records.size(), 3u);
    EXPECT_EQ(m_vInfo.Type(0), mp4rec::kAvcParamSets);
    EXPECT_EQ(m_vInfo.Length(0), 60u) << "three sets and their three length fields";
    EXPECT_EQ(m_vInfo.Length(1), 100u);
    EXPECT_EQ(m_vInfo.records[2][1], 3 << 2) << "PTS and DTS";
    EXPECT_EQ(m_aInfo.Length(0), 30u);
    EXPECT_EQ(m_aInfo.Length(1), 20u);

    std::vector<UInt8> expected;
    for (const auto& block : m_blockBytes) {
        const UInt32 n = static_cast<UInt32>(block.size());
        // The length field is big-endian. The sizes used here fit in 16 bits, so the two upper
        // bytes are zero: 20 becomes 00 00 00 14.
        expected.insert(expected.end(), {0, 0, static_cast<UInt8>(n >> 8), static_cast<UInt8>(n)});
        expected.insert(expected.end(), block.begin(), block.end());
    }
    // The two access units, 100 and 50 bytes, follow the sets without a gap, so the video ring
    // holds 60 + 150 = 210 bytes.
    expected.insert(expected.end(), mp_mem + kStream, mp_mem + kStream + 150);
    ASSERT_EQ(m_ves.written, expected.size());
    EXPECT_EQ(std::memcmp(m_ves.base, expected.data(), expected.size()), 0);
    ASSERT_EQ(m_aes.written, 50u);
    EXPECT_EQ(std::memcmp(m_aes.base, mp_mem + kStream + 150, 50), 0);
    EXPECT_EQ(m_sServed.consumed, 200u);
    EXPECT_EQ(m_vServed.consumed, 4u);
    EXPECT_EQ(m_aServed.consumed, 3u);
}

TEST_F(Mp4Demultiplex, WaitsForTheOutOfBandEntryAndForRoomWithTheLengthFields) {
    Video(mp4rec::kAccessUnit, 40);
    Video(mp4rec::kAccessUnit, 0, mp4rec::kInterleaveEnd);
    Audio(0, mp4rec::kInterleaveEnd);
    Stream(40);
    ASSERT_EQ(mp_dmx->Control(BaseDemultiplexFilter::CMD_DMX_RUN), 0u);
    // Long enough for several checks, so a transfer that should not happen would have shown itself
    // by now.
    nap(500);
    EXPECT_TRUE(m_vInfo.records.empty()) << "no transfer before the first out-of-band entry";
    EXPECT_EQ(m_ves.written, 0u);

    // The sets fit without their lengths but not with them: the unit waits whole.
    m_ves.capacity = 40 + 48 + 8;
    // This entry releases the first unit at once on the filter's thread, so the ring's capacity
    // has to be lowered before it is added.
    ParamSets({20, 20, 8});
    Video(mp4rec::kAvcParamSets, 48);
    Video(mp4rec::kAccessUnit, 40);
    Video(mp4rec::kAccessUnit, 0, mp4rec::kInterleaveEnd);
    Audio(0, mp4rec::kInterleaveEnd);
    Stream(40);
    // The first unit takes 40 of the 96 bytes and leaves 56. The second needs 60 for the sets with
    // their lengths plus 40 for the access unit, so none of it may move.
    ASSERT_TRUE(Wait(m_vInfo, 1));
    nap(500);
    EXPECT_EQ(m_vInfo.records.size(), 1u) << "the second unit waits for room";
    EXPECT_EQ(m_ves.written, 40u);

    m_ves.capacity = 0x10000;
    // The filter finds the new room by itself on a later check; no command is needed. The two
    // further records are the parameter sets and the access unit.
    ASSERT_TRUE(Wait(m_vInfo, 3));
    EXPECT_EQ(m_ves.written, 40u + 60u + 40u);
    // The second unit starts at byte 40 with the length of its first set, 0x14 = 20. Its access
    // unit follows 60 bytes later, at 100, and comes from byte 40 of the cache.
    EXPECT_EQ(std::memcmp(m_ves.base + 40, "\0\0\0\x14", 4), 0);
    EXPECT_EQ(std::memcmp(m_ves.base + 100, mp_mem + kStream + 40, 40), 0);
}

TEST_F(Mp4Demultiplex, MarkerOnlyUnitsAndAReaderError) {
    ParamSets({8});
    // No stream bytes are listed: a unit made of markers has nothing to copy, yet its record must
    // still reach the decoder.
    Video(mp4rec::kPiEnd, 0);
    Video(mp4rec::kAccessUnit, 0, mp4rec::kInterleaveEnd);
    Audio(0, mp4rec::kInterleaveEnd);
    ASSERT_EQ(mp_dmx->Control(BaseDemultiplexFilter::CMD_DMX_RUN), 0u);
    ASSERT_TRUE(Wait(m_vInfo, 1));
    EXPECT_EQ(m_vInfo.Type(0), mp4rec::kPiEnd);
    EXPECT_EQ(m_ves.written + m_aes.written, 0u) << "straight to the information";
    // The marker and the interleave end are both consumed, although only the marker produced a
    // record.
    EXPECT_EQ(m_vServed.list.GetNum(), 0u);

    Video(mp4rec::kAccessUnit, 30);
    // The error arrives in a unit that has no interleave end yet. The access unit before it is
    // dropped without a record or a copied byte, and each decoder output gets one kPiEnd record
    // instead.
    Video(mp4rec::kReadError, 0);
    Stream(30);
    ASSERT_TRUE(Wait(m_aInfo, 1));
    ASSERT_EQ(m_vInfo.records.size(), 2u);
    EXPECT_EQ(m_vInfo.Type(1), mp4rec::kPiEnd);
    EXPECT_EQ(m_aInfo.Type(0), mp4rec::kPiEnd);
    EXPECT_EQ(m_vServed.list.GetNum(), 0u) << "the pending video records are given up";
    EXPECT_EQ(m_ves.written, 0u);
}

}  // namespace mp4_demultiplex_test
