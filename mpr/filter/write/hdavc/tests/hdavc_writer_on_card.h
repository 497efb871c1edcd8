// The AVCHD stream writer of the card cases, over the case's card client and database, and
// the multiplexer's side of its plugs: one recording unit of one entry-point unit handed
// over as the multiplexer hands it.
#pragma once

#include <gtest/gtest.h>

#include <functional>

#include "mpr/filter/base_list.h"
#include "mpr/filter/write/hdavc/hdavc_writer_filter.h"

namespace hdavctest {

constexpr UInt32 kSourcePacket = 192;

// The writer (thread 15) on the stream ring at `ring`, writing through `dfs`, recording into
// the database `*database` points to.
inline HdAvcWriterFilter* make_writer(UInt8* ring, UInt32 ringBytes, dfs_If* dfs, RemcapIfForWriter* remcap,
                                      hdAvcIfo_If** database) {
    HdAvcWriterFilter::HdAvcWriterInitParam init{};
    init.base.streamBufferTopAddress = ring;
    init.base.streamBufferSize = ringBytes;
    init.base.streamBufferAlignmentSize = 4096;
    init.base.blockSizeOfWriting = 64u << 10;
    init.base.alignmentSizeOfWriting = 4096;
    init.base.b_enableUnderAlignmentSize = true;
    init.base.intervalWriteAndFlush = 4;
    init.base.p_dfs = dfs;
    init.base.p_remcap = remcap;
    init.base.inhibitWriteStillBufSize = ringBytes;
    init.epuNumInRuv = 128;
    init.b_dbFlushFlag = true;
    init.database = database;
    return new HdAvcWriterFilter(&init, 15);
}

// One recording unit of `packets` source packets (each made by `packet` from its place and
// its index in the unit) with its entry-point record `ep` and its recording-unit record
// `ruv`, whose sizes, unit count and address are set here; false (with a failure) when the
// stream ring has no room for it.
inline bool feed_unit(HdAvcWriterFilter* writer, UInt32 packets, const std::function<void(UInt8*, UInt32)>& packet,
                      pub_MuxDmx::RecEpInfo ep, RuvTable::RuvInfo ruv) {
    BaseList list(2);
    HdAvcWriterFilter::GetTsWritePointer(&list, writer);
    void* area = nullptr;
    UInt32 size = 0;
    if (list.Get(0, &area, &size) != 0 || size < packets * kSourcePacket) {
        ADD_FAILURE() << "no room for a unit of " << packets << " packets";
        return false;
    }
    UInt8* top = static_cast<UInt8*>(area);
    for (UInt32 i = 0; i < packets; ++i) packet(top + i * kSourcePacket, i);
    HdAvcWriterFilter::SetTsWriteSize(packets * kSourcePacket, writer);
    BaseList eps(4), ruvs(4);
    HdAvcWriterFilter::GetEpInfoWritePointer(&eps, writer);
    EXPECT_EQ(eps.Get(0, &area, &size), 0u);
    ep.size = packets;
    *static_cast<pub_MuxDmx::RecEpInfo*>(area) = ep;
    HdAvcWriterFilter::SetEpInfoWriteSize(1, writer);
    HdAvcWriterFilter::GetRuvInfoWritePointer(&ruvs, writer);
    EXPECT_EQ(ruvs.Get(0, &area, &size), 0u);
    ruv.epuNum = 1;
    ruv.ruvSize = packets * kSourcePacket;
    ruv.ruvTopAddress = static_cast<UInt32>(reinterpret_cast<uintptr_t>(top));
    *static_cast<RuvTable::RuvInfo*>(area) = ruv;
    HdAvcWriterFilter::SetRuvInfoWriteSize(1, writer);
    return true;
}

}  // namespace hdavctest
