#include "ifo/hdavc/CMN/hdavc_segment.h"

#include <cstddef>
#include <new>

#include "platform/bytes/byte_order.h"

namespace {
constexpr UInt32 kSegBadArgument = 0xa0810001;
constexpr UInt32 kSegEmpty = 0xa0100006;
constexpr UInt32 kSegNoMemory = 0xa0100005;

// The segment's big-endian fields, each moving the write position past it.
void seg_put16(UInt8*& p, UInt32 v) { p = ByteOrder_WriteBE16(p, v) + 2; }

void seg_put24(UInt8*& p, UInt32 v) {
    *p++ = static_cast<UInt8>(v >> 16);
    seg_put16(p, v);
}

void seg_put32(UInt8*& p, UInt32 v) { p = ByteOrder_WriteBE32(p, v) + 4; }

// A 33-bit time stamp as its high byte (bit 32) and the low 32 bits.
void seg_put_pts(UInt8*& p, UInt64 pts) {
    *p++ = static_cast<UInt8>(pts >> 32 & 1);
    seg_put32(p, static_cast<UInt32>(pts));
}
}  // namespace

UInt32 hdAvcIfo_BaseGraphic::AddCompositionObject(const GraphicObjectRef* object) {
    if (object == nullptr) return kSegBadArgument;
    try {
        m_objects.push_back(*object);
    } catch (const std::bad_alloc&) {
        return kSegNoMemory;
    }
    return 0;
}

UInt32 hdAvcIfo_BaseGraphic::AddWindow(const GraphicWindow* window) {
    if (window == nullptr) return kSegBadArgument;
    try {
        m_windows.push_back(*window);
    } catch (const std::bad_alloc&) {
        return kSegNoMemory;
    }
    return 0;
}

UInt32 hdAvcIfo_BaseGraphic::Size(UInt32* out, UInt32 value) {
    if (out == nullptr) return kSegBadArgument;
    *out = value;
    return 0;
}

void hdAvcIfo_BaseGraphic::PutSegmentDescriptor(UInt8*& p) const {
    *p++ = m_type;
    seg_put16(p, m_length);
}

void hdAvcIfo_BaseGraphic::PutVideoDescriptor(UInt8*& p) const {
    seg_put16(p, m_width);
    seg_put16(p, m_height);
    *p++ = m_rate;
}

void hdAvcIfo_BaseGraphic::PutCompositionDescriptor(UInt8*& p) const {
    seg_put16(p, m_number);
    *p++ = m_state;
}

UInt32 hdAvcIfo_BaseGraphic::PutCompositionObjects(UInt8*& p) const {
    if (m_objects.empty()) return kSegEmpty;
    for (const GraphicObjectRef& o : m_objects) {
        seg_put16(p, o.objectId);
        *p++ = o.windowId;
        *p++ = 0;  // not cropped, not forced
        seg_put16(p, o.x);
        seg_put16(p, o.y);
    }
    return 0;
}

UInt32 hdAvcIfo_BaseGraphic::PutWindows(UInt8*& p) const {
    if (m_windows.empty()) return kSegEmpty;
    for (const GraphicWindow& w : m_windows) {
        *p++ = w.windowId;
        seg_put16(p, w.x);
        seg_put16(p, w.y);
        seg_put16(p, w.width);
        seg_put16(p, w.height);
    }
    return 0;
}

UInt32 hdAvcIfo_BaseGraphic::WriteSegmentDescriptor(UInt8* buffer) const {
    if (buffer == nullptr) return kSegBadArgument;
    PutSegmentDescriptor(buffer);
    return 0;
}

UInt32 hdAvcIfo_BaseGraphic::WriteVideoDescriptor(UInt8* buffer) const {
    if (buffer == nullptr) return kSegBadArgument;
    PutVideoDescriptor(buffer);
    return 0;
}

UInt32 hdAvcIfo_BaseGraphic::WriteCompositionDescriptor(UInt8* buffer) const {
    if (buffer == nullptr) return kSegBadArgument;
    PutCompositionDescriptor(buffer);
    return 0;
}

UInt32 hdAvcIfo_BaseGraphic::WriteCompositionObjects(UInt8* buffer) const {
    if (m_objects.empty()) return kSegEmpty;
    if (buffer == nullptr) return kSegBadArgument;
    return PutCompositionObjects(buffer);
}

UInt32 hdAvcIfo_BaseGraphic::WriteWindows(UInt8* buffer) const {
    if (m_windows.empty()) return kSegEmpty;
    if (buffer == nullptr) return kSegBadArgument;
    return PutWindows(buffer);
}

UInt32 hdAvcIfo_BaseGraphic::GetSequenceDescriptor(UInt8* out) const {
    if (out == nullptr) return kSegBadArgument;
    *out = m_sequence;
    return 0;
}

// ---- END, PDS, ODS ----

UInt32 hdAvcIfo_SegEND::Write(UInt8* buffer) const {
    if (buffer == nullptr) return kSegBadArgument;
    PutSegmentDescriptor(buffer);
    return 0;
}

hdAvcIfo_SegPDS::hdAvcIfo_SegPDS(UInt32 entries) : m_entries(entries > 256 ? 256 : entries) {
    ResetEntries();
    SetSegmentDescriptor(0x14, static_cast<UInt16>(2 + 5 * m_entries.size()));
}

UInt32 hdAvcIfo_SegPDS::ResetEntries() {
    if (m_entries.empty()) return kSegEmpty;
    for (size_t i = 0; i < m_entries.size(); ++i) m_entries[i] = {static_cast<UInt8>(i), 16, 128, 128, 255};
    return 0;
}

UInt32 hdAvcIfo_SegPDS::SetEntry(UInt32 i, UInt8 y, UInt8 cr, UInt8 cb, UInt8 t) {
    if (i >= m_entries.size() || y < 16 || y > 235 || cr < 16 || cr > 240 || cb < 16 || cb > 240) return kSegBadArgument;
    m_entries[i] = {static_cast<UInt8>(i), y, cr, cb, t};
    return 0;
}

UInt32 hdAvcIfo_SegPDS::Write(UInt8* buffer) const {
    if (buffer == nullptr) return kSegBadArgument;
    PutSegmentDescriptor(buffer);
    *buffer++ = 0;  // palette_id
    *buffer++ = 0;  // palette_version_number
    for (const Entry& e : m_entries) {
        *buffer++ = e.id;
        *buffer++ = e.y;
        *buffer++ = e.cr;
        *buffer++ = e.cb;
        *buffer++ = e.t;
    }
    return 0;
}

UInt32 hdAvcIfo_SegODS::SetObject(UInt16 objectId, UInt8 version, UInt32 codedBytes, UInt16 width, UInt16 height) {
    // One segment holds at most 0xFFFF bytes after its header.
    if (codedBytes > 0xffff - 11) return kSegBadArgument;
    m_objectId = objectId;
    m_version = version;
    m_dataLength = codedBytes + 4;
    m_objectWidth = width;
    m_objectHeight = height;
    SetSegmentDescriptor(0x15, static_cast<UInt16>(codedBytes + 11));
    return 0;
}

UInt32 hdAvcIfo_SegODS::Write(UInt8* buffer) const {
    if (buffer == nullptr) return kSegBadArgument;
    PutSegmentDescriptor(buffer);
    seg_put16(buffer, m_objectId);
    *buffer++ = m_version;
    PutSequenceDescriptor(buffer);
    seg_put24(buffer, m_dataLength);
    seg_put16(buffer, m_objectWidth);
    seg_put16(buffer, m_objectHeight);
    return 0;
}

// ---- PCS, WDS ----

void hdAvcIfo_SegPCS::SetComposition(UInt16 number, UInt8 state, UInt16 width, UInt16 height, UInt8 frameRate) {
    SetCompositionDescriptor(number, state);
    SetVideoDescriptor(width, height, frameRate);
}

UInt32 hdAvcIfo_SegPCS::Write(UInt8* buffer) {
    if (buffer == nullptr) return kSegBadArgument;
    SetSegmentDescriptor(0x16, static_cast<UInt16>(11 + 8 * GetObjectCount()));
    PutSegmentDescriptor(buffer);
    PutVideoDescriptor(buffer);
    PutCompositionDescriptor(buffer);
    *buffer++ = 0;  // palette_update_flag
    *buffer++ = 0;  // palette_id_ref
    *buffer++ = static_cast<UInt8>(GetObjectCount());
    return PutCompositionObjects(buffer);
}

UInt32 hdAvcIfo_SegWDS::Write(UInt8* buffer) {
    if (buffer == nullptr) return kSegBadArgument;
    if (m_windows.empty()) return kSegEmpty;
    SetSegmentDescriptor(0x17, static_cast<UInt16>(1 + 9 * GetWindowCount()));
    PutSegmentDescriptor(buffer);
    *buffer++ = static_cast<UInt8>(GetWindowCount());
    return PutWindows(buffer);
}

// ---- ICS ----

hdAvcIfo_SegICS::hdAvcIfo_SegICS(UInt32 pages, UInt32 buttons, UInt32 commands)
    : m_maxPages(pages), m_maxButtons(buttons), m_maxCommands(commands) {
    Reset();
}

void hdAvcIfo_SegICS::Reset() {
    m_pages.clear();
    m_compositionTimeOut = m_selectionTimeOut = 0;
}

void hdAvcIfo_SegICS::SetComposition(UInt16 number, UInt8 state, UInt64 compositionTimeOut, UInt64 selectionTimeOut,
                                     UInt8 frameRate) {
    SetCompositionDescriptor(number, state);
    m_compositionTimeOut = compositionTimeOut;
    m_selectionTimeOut = selectionTimeOut;
    SetVideoDescriptor(1920, 1080, frameRate);
}

UInt32 hdAvcIfo_SegICS::AddPage(UInt16 defaultSelected, UInt32* index) {
    if (index == nullptr || m_pages.size() >= m_maxPages) return kSegBadArgument;
    m_pages.push_back(Page{defaultSelected, {}});
    *index = static_cast<UInt32>(m_pages.size() - 1);
    return 0;
}

UInt32 hdAvcIfo_SegICS::AddButton(UInt32 page, const MenuButtonDesc* button, UInt32* index) {
    if (button == nullptr || index == nullptr || page >= m_pages.size() || m_pages[page].buttons.size() >= m_maxButtons)
        return kSegBadArgument;
    m_pages[page].buttons.push_back(Button{*button, {}});
    *index = static_cast<UInt32>(m_pages[page].buttons.size() - 1);
    return 0;
}

UInt32 hdAvcIfo_SegICS::AddCommand(UInt32 page, UInt32 button, const NavCommand& command) {
    if (page >= m_pages.size() || button >= m_pages[page].buttons.size()) return kSegBadArgument;
    std::vector<UInt8>& commands = m_pages[page].buttons[button].commands;
    if (commands.size() / 12 >= m_maxCommands) return kSegBadArgument;
    UInt8 bytes[12] = {};
    UInt32 rc = hdAvcIfo_NavCmd::EncodeCommand(&command, bytes);
    if (rc != 0) return rc;
    commands.insert(commands.end(), bytes, bytes + 12);
    return 0;
}

UInt32 hdAvcIfo_SegICS::GetCompositionLength() const {
    UInt32 length = 15;
    for (const Page& page : m_pages) {
        length += 21;
        for (const Button& b : page.buttons) length += 38 + static_cast<UInt32>(b.commands.size());
    }
    return length;
}

UInt32 hdAvcIfo_SegICS::Write(UInt8* buffer) {
    if (buffer == nullptr) return kSegBadArgument;
    const UInt32 length = GetCompositionLength();
    if (length + 12 > 0xffff) return kSegBadArgument;  // more than one segment holds
    SetSegmentDescriptor(0x18, static_cast<UInt16>(length + 12));
    UInt8* p = buffer;
    PutSegmentDescriptor(p);
    PutVideoDescriptor(p);
    PutCompositionDescriptor(p);
    PutSequenceDescriptor(p);
    seg_put24(p, length);
    *p++ = 0;  // stream model, user interface model
    seg_put_pts(p, m_compositionTimeOut);
    seg_put_pts(p, m_selectionTimeOut);
    seg_put24(p, 0);  // user_time_out_duration
    *p++ = static_cast<UInt8>(m_pages.size());
    for (size_t k = 0; k < m_pages.size(); ++k) {
        const Page& page = m_pages[k];
        *p++ = static_cast<UInt8>(k);
        *p++ = 0;  // page_version_number
        for (int i = 0; i < 13; ++i) *p++ = 0;
        seg_put16(p, page.defaultSelected);
        seg_put16(p, 0xffff);
        *p++ = 0;  // palette_id_ref
        *p++ = static_cast<UInt8>(page.buttons.size());
        for (size_t i = 0; i < page.buttons.size(); ++i) {
            const MenuButtonDesc& d = page.buttons[i].desc;
            seg_put16(p, static_cast<UInt32>(i));
            *p++ = 1;
            seg_put16(p, static_cast<UInt32>(i));
            seg_put16(p, 0xffff);
            *p++ = d.autoAction;
            seg_put16(p, d.x);
            seg_put16(p, d.y);
            seg_put16(p, d.upper);
            seg_put16(p, d.lower);
            seg_put16(p, d.left);
            seg_put16(p, d.right);
            seg_put16(p, d.normalObject);
            seg_put16(p, d.normalObject);
            *p++ = 0;
            *p++ = 0xff;
            seg_put16(p, d.selectedObject);
            seg_put16(p, d.selectedObject);
            *p++ = 0;
            *p++ = 0xff;
            seg_put16(p, d.activatedObject);
            seg_put16(p, d.activatedObject);
            const std::vector<UInt8>& commands = page.buttons[i].commands;
            seg_put16(p, static_cast<UInt32>(commands.size() / 12));
            for (UInt8 b : commands) *p++ = b;
        }
    }
    return 0;
}
