// The thumbnail reader base: entries handed to the decoder and given back, the loaded-still
// number 1 to 255 then 1, a failed read that empties the ring, a full ring, and the states.
#include <gtest/gtest.h>

#include <vector>

#include "mpr/core/feature/drive_monitor.h"
#include "mpr/filter/thumbnail/read/base_thumbnail_reader_filter.h"
#include "mpr/filter/write/base/plain_movie_writer_filter.h"
#include "platform/sys/sys.h"
#include "sim/testkit/testkit.h"

namespace thumbnail_reader_test {

class ScriptThumbReader : public BaseThumbnailReaderFilter {
public:
    explicit ScriptThumbReader(const InitParam* init) : BaseThumbnailReaderFilter(init, 44) {}
    ~ScriptThumbReader() override { Terminate(); }
    UInt32 fail = 0;

protected:
    UInt32 ReadThumbnail(uintptr_t, UInt32, ReadResult* r) override {
        r->thumbnailType = TYPE_NORMAL;
        r->imageSize = 1000;
        r->aspectRatio = 1;
        return fail;
    }
};

TEST(ThumbnailReader, EntriesStillNumbersFailuresAndStates) {
    testkit::fresh_machine("thumbnail-reader");
    sys::AttachThread attached;
    BaseThumbnailReaderFilter::InitParam init{2, 0x12};
    ScriptThumbReader* r = new ScriptThumbReader(&init);
    MovieWriterEvents events;
    r->SetCallback(0, &MovieWriterEvents::Receive, &events);
    DriveMonitor monitor;
    r->SetReadBuffer(0x40001000, 4096, 0x30000000, &monitor);
    DecodeStillInfoInputPlug decoder;
    ASSERT_EQ(r->GetOutputPlug()->Connect(&decoder), 0u);
    auto run = [&](UInt32 command) {
        UInt32 n = events.Count(command);
        EXPECT_EQ(r->Control(command), 0u);
        EXPECT_TRUE(events.WaitFor(command, n + 1, 20000));
        return events.Get(command, n).word0;
    };
    BaseList list(4);
    EXPECT_EQ(decoder.GetReadPointer(&list), 0x7c800003u) << "an empty ring";
    EXPECT_EQ(list.GetNum(), 0u);
    BaseThumbnailReaderFilter::m_loadedStillNum = 254;
    ASSERT_EQ(run(BaseThumbnailReaderFilter::CMD_READY), 0u);
    ASSERT_EQ(run(BaseThumbnailReaderFilter::CMD_READ), 0u);
    EXPECT_EQ(run(BaseThumbnailReaderFilter::CMD_READ), 0x7c810001u) << "a second read without a stop";
    ASSERT_EQ(run(BaseThumbnailReaderFilter::CMD_STOP), 0u);
    ASSERT_EQ(run(BaseThumbnailReaderFilter::CMD_READY), 0u);
    ASSERT_EQ(run(BaseThumbnailReaderFilter::CMD_READ), 0u);
    ASSERT_EQ(decoder.GetReadPointer(&list), 0u);
    ASSERT_EQ(list.GetNum(), 2u);
    void* p = nullptr;
    UInt32 s = 0;
    list.Get(0, &p, &s);
    EXPECT_EQ(s, 48u);
    auto* first = static_cast<const BaseThumbnailReaderFilter::StillInfoEntry*>(p);
    EXPECT_EQ(first->streamId, 0x12FFu) << "255";
    EXPECT_EQ(first->topAddress, 0x10001000u);
    list.Get(1, &p, &s);
    EXPECT_EQ(static_cast<const BaseThumbnailReaderFilter::StillInfoEntry*>(p)->streamId, 0x1201u) << "then 1";
    ASSERT_EQ(run(BaseThumbnailReaderFilter::CMD_STOP), 0u);
    ASSERT_EQ(run(BaseThumbnailReaderFilter::CMD_READY), 0u);
    EXPECT_EQ(run(BaseThumbnailReaderFilter::CMD_READ), 0x7cf10001u) << "the ring of two is full";
    EXPECT_EQ(monitor.GetAccessCount(), 0u);
    ASSERT_EQ(decoder.SetReadNum(1), 0u);
    ASSERT_EQ(run(BaseThumbnailReaderFilter::CMD_STOP), 0u);
    ASSERT_EQ(run(BaseThumbnailReaderFilter::CMD_READY), 0u);
    r->fail = 0x12400001;
    EXPECT_EQ(run(BaseThumbnailReaderFilter::CMD_READ), 0x12400001u);
    EXPECT_EQ(decoder.GetReadPointer(&list), 0x7c800003u) << "a failed read empties the ring";
    EXPECT_EQ(monitor.GetAccessCount(), 0u);
    EXPECT_EQ(BaseThumbnailReaderFilter::Translate(0x12400001), 0x7c400001u);
    r->GetOutputPlug()->Disconnect();
    delete r;
}

}  // namespace thumbnail_reader_test
