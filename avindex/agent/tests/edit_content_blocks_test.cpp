// The editor's data-block edits of registered contents through their frame: the info block
// of a content or of the part its index names, a single time record and a list of them, the
// GPS records of a content and the representative GPS information of an entry, each block
// written for its target's modification time and read back by the block readers; the
// refusals that leave the editor as it is and the failures that break it; and the removal
// of every attached data entry of an entry. The case's index area holds one attached data
// entry: each case writes blocks to one target, and its folder's name stays short enough for
// the file manager's paths.
#include <cstring>
#include <functional>
#include <vector>

#include "avindex/agent/tests/avi_content_case.h"

namespace edit_content_blocks_test {

class AviEditContentBlocks : public AviContentCase {
protected:
    void SetUp() override {
        AviContentCase::SetUp();
        reset();
    }
    void TearDown() override {
        avi_man_CloseAviFiles(editor_->head.pAviFileMan);
        AviContentCase::TearDown();
    }
    avi_ContentPosition idOf(qmf_AviEntryId content) {
        avi_ContentPosition id{};
        EXPECT_EQ(avi_edit_GetEntryIdOf(editor_, content, &id), 0u);
        return id;
    }
    void reset() {
        avi_edit_SetState(editor_, 0);
        editor_->head.pFileState->SetState(CS_AviFileState::NORMAL);
        editor_->values.modifyState = AVI_MODIFY_COMPLETE;
    }
    bool broken() {
        return avi_edit_GetState(editor_) == 10 &&
               editor_->head.pFileState->GetState() == CS_AviFileState::NEED_ORIGINAL_RESTORE;
    }
    uint32_t modified(qmf_AviEntryId entry) {
        uint32_t time = 0;
        EXPECT_EQ(avi_sdk_GetContentModificationTime(&owner_, entry, &time), 0u);
        return time;
    }
    uint32_t attachedCount(qmf_AviEntryId entry) {
        uint32_t count = 0;
        EXPECT_EQ(avi_sdk_GetSubEntryCount(&owner_, entry, &count), 0u);
        return count;
    }
    // GPS information as a stored record decodes it, numbered by its latitude.
    avi_GpsInformation gps(uint32_t n) {
        avi_GpsInfo g{};
        g.stamp = n;
        g.latitudePresent = 1;
        for (uint16_t i = 0; i < 6; ++i) g.latitude[i] = uint16_t(n + i + 1);
        g.measurePresent = 1;
        avi_GpsRecord record{};
        EXPECT_EQ(avi_common_EncodeGpsInfo(nullptr, &g, &record), 0u);
        avi_GpsInformation info{};
        EXPECT_EQ(avi_edit_DecodeGpsRecord(editor_, &record, &info), 0u);
        return info;
    }
    struct InfoRow {
        qmf_AviEntryId content;
        uint32_t part;
        qmf_AviEntryId target;  // 0: refused
    };
    // The info block written to each row's content and part: a refused part breaks the
    // editor, a target gets the block for its modification time and the edit is recorded.
    void infoBlockRows(const std::vector<InfoRow>& rows) {
        avi_AttrExchange block{};
        block.a = {1, 0x5};
        block.e = {1, 4242};
        for (const InfoRow& row : rows) {
            reset();
            const avi_ContentPosition id = idOf(row.content);
            const uint32_t r = avi_edit_SetContentInfoBlock(editor_, 1, &id, row.part, &when_, &block);
            if (row.target == 0) {
                EXPECT_EQ(r, AVI_ERR_RANGE) << row.part;
                EXPECT_TRUE(broken()) << row.part;
                EXPECT_EQ(editor_->values.modifyState, AVI_MODIFY_COMPLETE) << row.part;
                continue;
            }
            ASSERT_EQ(r, 0u) << row.part;
            EXPECT_EQ(avi_edit_GetState(editor_), 0u);
            EXPECT_EQ(editor_->values.modifyState, AVI_MODIFY_NEED_FLUSH) << "the edit recorded";
            avi_AttrExchange back{};
            ASSERT_EQ(avi_common_GetEntryAttr(&owner_, nullptr, row.target, &back), 0u);
            EXPECT_EQ(back.a.present, 1u) << "written for the target's modification time";
            EXPECT_EQ(back.a.value, 0x5u);
            EXPECT_EQ(back.e.value, 4242u);
            EXPECT_EQ(back.b.present, 0u);
        }
    }
    const avi_DateTime when_{540, 2009, 3, 6, 8, 0, 0};
};

TEST_F(AviEditContentBlocks, TheInfoBlockOfAnUndividedContent) {
    const qmf_AviEntryId plain = add(1, 5, 1, "PRIVATE/M0001.MPG");
    infoBlockRows({{plain, 1, 0}, {plain, 0, plain}});
}

TEST_F(AviEditContentBlocks, TheInfoBlockGoesToTheSceneItsIndexNames) {
    const qmf_AviEntryId divided = add(1, 5, 2, "PRIVATE/M0002.MPG");
    const std::vector<qmf_AviEntryId> parts = scenes(divided, 3);
    infoBlockRows({{divided, 0, 0}, {divided, 4, 0}, {divided, 3, parts[2]}});
    EXPECT_EQ(attachedCount(divided), 0u) << "a divided content's blocks are its parts'";
    EXPECT_EQ(attachedCount(parts[1]), 0u);

    // Read back by the part number: the third part's record, the second's all absent, a part
    // number that does not match the parts refused; no reader breaks the editor.
    reset();
    const avi_ContentPosition id = idOf(divided);
    struct Read {
        uint32_t part, answer, present;
    } reads[] = {{3, 0, 1}, {2, 0, 0}, {0, AVI_ERR_RANGE, 0}, {4, AVI_ERR_RANGE, 0}};
    for (const Read& read : reads) {
        avi_AttrExchange back{};
        back.a = {9, 9};
        const uint32_t r = avi_edit_GetContentAttr(editor_, 1, 0, &id, read.part, reinterpret_cast<uint32_t*>(&back));
        EXPECT_EQ(r, read.answer) << read.part;
        EXPECT_EQ(avi_edit_GetState(editor_), 0u) << read.part;
        if (r != 0) continue;
        EXPECT_EQ(back.a.present, read.present) << read.part;
        EXPECT_EQ(back.a.value, read.present != 0 ? 0x5u : 0u) << read.part;
    }
    uint32_t out[10] = {};
    EXPECT_EQ(avi_edit_GetContentAttr(editor_, 0, 0, &id, 3, out), AVI_ERR_RANGE) << "a still has no parts' record";
    EXPECT_EQ(avi_edit_GetContentAttr(nullptr, 1, 0, &id, 3, out), AVI_ERR_NULL_HANDLE);
}

TEST_F(AviEditContentBlocks, ATimeRecordIsStoredMostSignificantFirst) {
    const qmf_AviEntryId movie = add(1, 5, 1, "PRIVATE/M0001.MPG");
    const avi_ContentPosition id = idOf(movie);
    const avi_TimeRecord one{0x3456789A, 0x12, 1, 0xAB};
    ASSERT_EQ(avi_edit_SetContentTimeRecord(editor_, 1, &id, &when_, 7, &one), 0u);
    EXPECT_EQ(editor_->values.modifyState, AVI_MODIFY_NEED_FLUSH);
    qmf_AviEntryId attached = 0;
    ASSERT_EQ(avi_sdk_GetSubEntryList(&owner_, movie, 0, 1, &attached), 0u);
    uint8_t stored[12] = {};
    ASSERT_EQ(avi_sdk_ReadSubEntryTableB(&owner_, attached, 1, 1, reinterpret_cast<uint32_t*>(stored)), 0u);
    const uint8_t expected[5] = {0x12, 0x34, 0x56, 0x78, 0x9A};
    EXPECT_EQ(std::memcmp(stored, expected, 5), 0);
    avi_TimeRecord back{};
    ASSERT_EQ(avi_edit_ReadTimeRecords(editor_, movie, 1, 1, &back), 0u);
    EXPECT_EQ(back.timeLow, one.timeLow);
    EXPECT_EQ(back.timeHigh, one.timeHigh);
    EXPECT_EQ(back.flags, one.flags);
    EXPECT_EQ(back.type, one.type);
}

// A list of 700: written in the work buffer's chunks, in order, and no edit of its own
// recorded.
TEST_F(AviEditContentBlocks, AListOfTimeRecordsKeepsItsOrder) {
    const qmf_AviEntryId other = add(1, 5, 2, "PRIVATE/M0002.MPG");
    const avi_ContentPosition otherId = idOf(other);
    std::vector<avi_TimeRecord> list(700);
    for (uint32_t i = 0; i < list.size(); ++i) list[i] = {1000 + i * 3, 0, i % 4, i % 256};
    const avi_TimeRecordHeader header{9, 0, 0, 700};
    ASSERT_EQ(avi_edit_SetContentTimeRecordList(editor_, 1, &otherId, &when_, &header, list.data()), 0u);
    EXPECT_EQ(editor_->values.modifyState, AVI_MODIFY_COMPLETE);
    uint32_t owner = 0, found = 0;
    avi_TimeRecordHeader storedHeader{};
    ASSERT_EQ(avi_edit_GetTimeRecordHeader(editor_, other, &owner, &storedHeader, &found), 0u);
    EXPECT_EQ(found, 1u);
    EXPECT_EQ(owner, modified(other)) << "the owner value is the content's modification time";
    EXPECT_EQ(storedHeader.count, 700u);
    std::vector<avi_TimeRecord> read(700);
    ASSERT_EQ(avi_edit_ReadTimeRecords(editor_, other, 1, 700, read.data()), 0u);
    for (uint32_t i = 0; i < 700; i += 99) {
        EXPECT_EQ(read[i].timeLow, list[i].timeLow) << i;
        EXPECT_EQ(read[i].flags, list[i].flags) << i;
        EXPECT_EQ(read[i].type, list[i].type) << i;
    }

    // The accessor's reader: from the start, at most the capacity and within the total, in the
    // 12-byte form; the rest of the buffer cleared.
    struct Rows {
        uint32_t start, capacity, copied;
    } rows[] = {{651, 100, 50}, {1, 3, 3}, {700, 5, 1}, {701, 5, 0}};
    for (const Rows& row : rows) {
        std::vector<uint8_t> buffer(100 * 12, 0xEE);
        uint32_t copied = 9, total = 9;
        ASSERT_EQ(avi_edit_GetTimeRecords(editor_, 1, 0, &otherId, row.start, row.capacity, &copied, &total,
                                          buffer.data()),
                  0u)
            << row.start;
        EXPECT_EQ(copied, row.copied) << row.start;
        EXPECT_EQ(total, 700u) << row.start;
        for (uint32_t i = 0; i < row.copied; ++i) {
            const avi_TimeRecord& w = list[row.start - 1 + i];
            const uint8_t* b = buffer.data() + i * 12;
            const uint32_t low = uint32_t{b[1]} << 24 | uint32_t{b[2]} << 16 | uint32_t{b[3]} << 8 | b[4];
            uint32_t word = 0;
            std::memcpy(&word, b + 8, 4);
            EXPECT_EQ(low, w.timeLow) << row.start << "+" << i;
            EXPECT_EQ(b[0], w.timeHigh) << row.start << "+" << i;
            EXPECT_EQ(word, (w.flags & 3u) | w.type << 24) << row.start << "+" << i;
        }
        for (uint32_t i = row.copied * 12; i < row.capacity * 12; ++i) ASSERT_EQ(buffer[i], 0u) << row.start;
    }
    uint32_t copied = 0, total = 0;
    uint8_t one[12];
    EXPECT_EQ(avi_edit_GetTimeRecords(editor_, 1, 0, &otherId, 0, 1, &copied, &total, one), AVI_ERR_RANGE);

    // The header's state: current for the content's modification time, and with the switch
    // the content judged (its file is missing on the medium).
    uint8_t current = 9;
    uint32_t state = 9;
    avi_TimeRecordHeader stateHeader{};
    ASSERT_EQ(avi_edit_GetTimeRecordState(editor_, 1, 0, &otherId, 1, &current, &state, &stateHeader), 0u);
    EXPECT_EQ(current, 1u);
    EXPECT_EQ(state, 2u) << "no file";
    EXPECT_EQ(stateHeader.count, 700u);
    EXPECT_EQ(stateHeader.value, 9u);
    ASSERT_EQ(avi_sdk_SetContentModificationTime(&owner_, other, modified(other) + 1), 0u);
    state = 9;
    ASSERT_EQ(avi_edit_GetTimeRecordState(editor_, 1, 0, &otherId, 0, &current, &state, &stateHeader), 0u);
    EXPECT_EQ(current, 0u) << "written for an older state of the content";
    EXPECT_EQ(state, 9u) << "without the switch no judgement";
}

TEST_F(AviEditContentBlocks, AnAvchdClipsTimeRecordStateIsNotJudged) {
    const qmf_AviEntryId clip = add(2, 5, 1);
    const avi_ContentPosition id = idOf(clip);
    uint8_t current = 9;
    uint32_t state = 9;
    avi_TimeRecordHeader header{};
    header.count = 77;
    ASSERT_EQ(avi_edit_GetTimeRecordState(editor_, 2, 0, &id, 1, &current, &state, &header), 0u);
    EXPECT_EQ(state, 0u);
    EXPECT_EQ(current, 0u) << "no time records";
    EXPECT_EQ(header.count, 77u) << "no header to hand over";
    uint32_t copied = 9, total = 9;
    uint8_t one[12];
    ASSERT_EQ(avi_edit_GetTimeRecords(editor_, 2, 0, &id, 1, 1, &copied, &total, one), 0u);
    EXPECT_EQ(copied, 0u);
    EXPECT_EQ(total, 0u);
    EXPECT_EQ(avi_edit_GetTimeRecordState(editor_, 3, 0, &id, 1, &current, &state, &header), AVI_ERR_RANGE);
}

TEST_F(AviEditContentBlocks, TheGpsRecordsOfAContent) {
    const qmf_AviEntryId still = add(0, 5, 1);
    const avi_ContentPosition id = idOf(still);
    std::vector<avi_GpsInformation> records = {gps(1), gps(2), gps(3)};
    avi_GpsData data{};
    data.header.count = 3;
    data.header.speedRef = 1;
    data.header.representative = gps(9);
    data.records = records.data();
    ASSERT_EQ(avi_edit_SetContentGpsInfo(editor_, 0, &id, &when_, &data, 1), 0u);
    EXPECT_EQ(editor_->values.modifyState, AVI_MODIFY_COMPLETE) << "no edit of its own";
    uint32_t owner = 0, found = 0;
    avi_GpsHeader header{};
    ASSERT_EQ(avi_edit_GetGpsHeader(editor_, still, &owner, &header, &found), 0u);
    EXPECT_EQ(found, 1u);
    EXPECT_EQ(owner, modified(still));
    EXPECT_EQ(std::memcmp(&header.representative, &data.header.representative, sizeof header.representative), 0);
    std::vector<avi_GpsInformation> read(3);
    ASSERT_EQ(avi_edit_ReadGpsRecords(editor_, still, 1, 3, read.data()), 0u);
    for (uint32_t i = 0; i < 3; ++i) EXPECT_EQ(std::memcmp(&read[i], &records[i], sizeof read[i]), 0) << i;
    EXPECT_EQ(avi_edit_SetContentGpsInfo(editor_, 0, &id, &when_, &data, 0), AVI_ERR_RANGE) << "no work area";
    EXPECT_EQ(avi_edit_GetState(editor_), 0u) << "not broken";
}

// The representative information: an entry of type 17 or 18 only, else 4114 and broken.
TEST_F(AviEditContentBlocks, TheRepresentativeGpsGoesOnlyToType17Or18) {
    const qmf_AviEntryId still = add(0, 5, 1);
    const qmf_AviEntryId movie = add(1, 5, 2, "PRIVATE/M0001.MPG");
    const qmf_AviEntryId folder = avi_cache_GetLastDateFolder(editor_->values.pEntryCache, 0);
    std::vector<avi_GpsInformation> records = {gps(1), gps(2), gps(3)};
    avi_GpsData data{};
    data.header.count = 3;
    data.header.representative = gps(9);
    data.records = records.data();
    uint32_t valid = 0, owner = 0, found = 0, written = 0;
    uint8_t type = 0;
    avi_GpsHeader header{};
    for (qmf_AviEntryId entry : {folder, still, movie}) {
        reset();
        ASSERT_EQ(avi_sdk_GetEntryInfo(&owner_, entry, &valid, &type), 0u);
        const bool accepted = type == 17 || type == 18;
        if (accepted && written != 0) continue;  // the case's index holds one attached entry
        const uint32_t r = avi_edit_SetContentGpsRepresentativeInfo(editor_, entry, &when_, &data, 1);
        if (!accepted) {
            EXPECT_EQ(r, AVI_ERR_INTERNAL) << int(type);
            EXPECT_TRUE(broken()) << int(type);
            EXPECT_EQ(attachedCount(entry), 0u) << int(type);
            continue;
        }
        ASSERT_EQ(r, 0u) << int(type);
        EXPECT_EQ(editor_->values.modifyState, AVI_MODIFY_NEED_FLUSH);
        ASSERT_EQ(avi_edit_GetGpsHeader(editor_, entry, &owner, &header, &found), 0u);
        EXPECT_EQ(found, 1u);
        EXPECT_EQ(header.count, 3u);
        ++written;
    }
    EXPECT_EQ(written, 1u) << "one of the entries is of type 17 or 18";
    reset();
    EXPECT_EQ(avi_edit_SetContentGpsRepresentativeInfo(editor_, movie, &when_, &data, 0), AVI_ERR_INTERNAL)
        << "no work area";
}

TEST_F(AviEditContentBlocks, RefusalsLeaveTheEditorAndItsOwnEditsBreakIt) {
    const qmf_AviEntryId movie = add(1, 5, 1, "PRIVATE/M0001.MPG");
    const avi_ContentPosition id = idOf(movie);
    const avi_ContentPosition missing{1, 9};
    const avi_TimeRecord one{};
    const avi_TimeRecordHeader header{};
    avi_AttrExchange block{};
    avi_GpsData data{};
    struct Op {
        const char* name;
        uint32_t outsideKind;  // a kind the operation refuses
        bool breaks;           // takes part in the modification cycle
        std::function<uint32_t(avi_AVIndexEditor*, uint32_t, const avi_ContentPosition*)> call;
    } ops[] = {
        {"info block", 0, true,
         [&](avi_AVIndexEditor* e, uint32_t k, const avi_ContentPosition* p) {
             return avi_edit_SetContentInfoBlock(e, k, p, 0, &when_, &block);
         }},
        {"time record", 3, true,
         [&](avi_AVIndexEditor* e, uint32_t k, const avi_ContentPosition* p) {
             return avi_edit_SetContentTimeRecord(e, k, p, &when_, 1, &one);
         }},
        {"time record list", 0, false,
         [&](avi_AVIndexEditor* e, uint32_t k, const avi_ContentPosition* p) {
             return avi_edit_SetContentTimeRecordList(e, k, p, &when_, &header, &one);
         }},
        {"GPS records", 4, false,
         [&](avi_AVIndexEditor* e, uint32_t k, const avi_ContentPosition* p) {
             return avi_edit_SetContentGpsInfo(e, k, p, &when_, &data, 1);
         }},
    };
    for (const Op& op : ops) {
        reset();
        EXPECT_EQ(op.call(nullptr, 1, &id), AVI_ERR_NULL_HANDLE) << op.name;
        EXPECT_EQ(op.call(editor_, op.outsideKind, &id), AVI_ERR_RANGE) << op.name;
        EXPECT_EQ(avi_edit_GetState(editor_), 0u) << op.name << ": a refused kind leaves the editor";
        avi_edit_SetState(editor_, 1);
        EXPECT_EQ(op.call(editor_, 1, &id), AVI_ERR_STATE) << op.name;
        EXPECT_EQ(avi_edit_GetState(editor_), 1u) << op.name << ": the gate leaves the editor";
        reset();
        EXPECT_NE(op.call(editor_, 1, &missing), 0u) << op.name << ": no such content";
        EXPECT_EQ(broken(), op.breaks) << op.name;
        EXPECT_EQ(editor_->values.modifyState, AVI_MODIFY_COMPLETE) << op.name;
    }
    EXPECT_EQ(attachedCount(movie), 0u) << "nothing written";
}

TEST_F(AviEditContentBlocks, EveryAttachedEntryIsDeletedTheLastFirst) {
    const qmf_AviEntryId movie = add(1, 5, 1, "PRIVATE/M0001.MPG");
    for (uint32_t i = 0; i < 3; ++i) {
        uint32_t time = 100 + i;
        qmf_AviEntryId made = 0;
        ASSERT_EQ(avi_sdk_NewSubEntry(&owner_, movie, &time, 0x7FFF, 1, &made), 0u);
    }
    ASSERT_EQ(attachedCount(movie), 3u);
    ASSERT_EQ(avi_edit_DeleteAttachedEntries(editor_, movie), 0u);
    EXPECT_EQ(attachedCount(movie), 0u);
    EXPECT_EQ(avi_edit_DeleteAttachedEntries(editor_, movie), 0u) << "none left: nothing to do";
    EXPECT_EQ(avi_edit_DeleteAttachedEntries(nullptr, movie), AVI_ERR_NULL_HANDLE);
    EXPECT_NE(avi_edit_DeleteAttachedEntries(editor_, 0xFFFFFF), 0u) << "no such entry";
}

}  // namespace edit_content_blocks_test
