// Graphics segments of the disc menu and of still overlays, in the presentation and
// interactive graphics segment layout: the common descriptors in a base, and one class per
// segment kind that sizes itself and writes the whole segment big-endian into a caller's
// buffer (the caller wraps each segment into a PES packet).
#pragma once

#include <vector>

#include "ifo/hdavc/CMN/hdavc_navcmd.h"
#include "mpr/utils/mpr_types.h"

struct GraphicObjectRef {
    UInt16 objectId;
    UInt8 windowId;
    UInt16 x, y;
};

struct GraphicWindow {
    UInt8 windowId;
    UInt16 x, y, width, height;
};

// The descriptors every segment kind shares (segment, video, composition, sequence) and the
// composition objects and windows of the composition and window segments, each list in
// insertion order. Results: 0, 0xa0810001 for a null record or output, 0xa0100005 when a list
// entry cannot be allocated (the list stays as it was), 0xa0100006 for writing an empty list.
class hdAvcIfo_BaseGraphic {
public:
    static constexpr UInt8 kFirstAndLast = 0xc0;
    static constexpr UInt32 kSegmentDescriptorSize = 3, kVideoDescriptorSize = 5, kCompositionDescriptorSize = 3,
                            kSequenceDescriptorSize = 1, kCompositionObjectSize = 8, kWindowSize = 9;
    hdAvcIfo_BaseGraphic() = default;
    virtual ~hdAvcIfo_BaseGraphic() = default;

    UInt32 SetSegmentDescriptor(UInt8 type, UInt16 length) { return m_type = type, m_length = length, 0; }
    UInt32 SetVideoDescriptor(UInt16 width, UInt16 height, UInt8 frameRate) {
        return m_width = width, m_height = height, m_rate = frameRate, 0;
    }
    UInt32 SetCompositionDescriptor(UInt16 number, UInt8 state) { return m_number = number, m_state = state, 0; }
    UInt32 AddCompositionObject(const GraphicObjectRef* object);
    UInt32 AddWindow(const GraphicWindow* window);
    void ClearCompositionObjects() { m_objects.clear(); }
    void ClearWindows() { m_windows.clear(); }
    // Each into buffer, big-endian.
    UInt32 WriteSegmentDescriptor(UInt8* buffer) const;
    UInt32 WriteVideoDescriptor(UInt8* buffer) const;
    UInt32 WriteCompositionDescriptor(UInt8* buffer) const;
    UInt32 WriteCompositionObjects(UInt8* buffer) const;
    UInt32 WriteWindows(UInt8* buffer) const;
    UInt32 GetSequenceDescriptor(UInt8* out) const;
    // Bytes each part serialises to, and the lists' counts.
    UInt32 GetSegmentDescriptorSize(UInt32* out) const { return Size(out, kSegmentDescriptorSize); }
    UInt32 GetVideoDescriptorSize(UInt32* out) const { return Size(out, kVideoDescriptorSize); }
    UInt32 GetCompositionDescriptorSize(UInt32* out) const { return Size(out, kCompositionDescriptorSize); }
    UInt32 GetSequenceDescriptorSize(UInt32* out) const { return Size(out, kSequenceDescriptorSize); }
    UInt32 GetCompositionObjectCount(UInt32* out) const { return Size(out, GetObjectCount()); }
    UInt32 GetCompositionObjectsSize(UInt32* out) const { return Size(out, kCompositionObjectSize * GetObjectCount()); }
    UInt32 GetWindowCount(UInt32* out) const { return Size(out, GetWindowCount()); }
    UInt32 GetWindowsSize(UInt32* out) const { return Size(out, kWindowSize * GetWindowCount()); }

    UInt32 GetObjectCount() const { return static_cast<UInt32>(m_objects.size()); }
    UInt32 GetWindowCount() const { return static_cast<UInt32>(m_windows.size()); }
    UInt8 GetType() const { return m_type; }
    UInt16 GetLength() const { return m_length; }

protected:
    // Each writer puts its bytes at *p and moves p on.
    void PutSegmentDescriptor(UInt8*& p) const;
    void PutVideoDescriptor(UInt8*& p) const;
    void PutCompositionDescriptor(UInt8*& p) const;
    void PutSequenceDescriptor(UInt8*& p) const { *p++ = m_sequence; }
    UInt32 PutCompositionObjects(UInt8*& p) const;
    UInt32 PutWindows(UInt8*& p) const;

    UInt8 m_type = 0;
    UInt16 m_length = 0;
    UInt16 m_width = 1920, m_height = 1080;
    UInt8 m_rate = 0x20;
    UInt16 m_number = 0;
    UInt8 m_state = 0;
    UInt8 m_sequence = kFirstAndLast;
    std::vector<GraphicObjectRef> m_objects;
    std::vector<GraphicWindow> m_windows;

private:
    static UInt32 Size(UInt32* out, UInt32 value);
};

class hdAvcIfo_SegEND : public hdAvcIfo_BaseGraphic {
public:
    hdAvcIfo_SegEND() { SetSegmentDescriptor(0x80, 0); }
    UInt32 GetSize() const { return 3; }
    UInt32 Write(UInt8* buffer) const;
};

class hdAvcIfo_SegPDS : public hdAvcIfo_BaseGraphic {
public:
    explicit hdAvcIfo_SegPDS(UInt32 entries);
    UInt32 SetEntry(UInt32 i, UInt8 y, UInt8 cr, UInt8 cb, UInt8 t);
    UInt32 ResetEntries();
    UInt32 GetSize() const { return 5 + 5 * static_cast<UInt32>(m_entries.size()); }
    UInt32 Write(UInt8* buffer) const;

private:
    struct Entry {
        UInt8 id, y, cr, cb, t;
    };
    std::vector<Entry> m_entries;
};

class hdAvcIfo_SegODS : public hdAvcIfo_BaseGraphic {
public:
    hdAvcIfo_SegODS() { SetSegmentDescriptor(0x15, 11); }
    UInt32 SetObject(UInt16 objectId, UInt8 version, UInt32 codedBytes, UInt16 width, UInt16 height);
    UInt32 GetHeaderSize() const { return 14; }
    // The 14 bytes before the coded object data, which the caller appends.
    UInt32 Write(UInt8* buffer) const;

private:
    UInt16 m_objectId = 0;
    UInt8 m_version = 0;
    UInt32 m_dataLength = 4;
    UInt16 m_objectWidth = 0, m_objectHeight = 0;
};

class hdAvcIfo_SegPCS : public hdAvcIfo_BaseGraphic {
public:
    hdAvcIfo_SegPCS() = default;
    void SetComposition(UInt16 number, UInt8 state, UInt16 width, UInt16 height, UInt8 frameRate);
    UInt32 GetSize() const { return 14 + 8 * GetObjectCount(); }
    UInt32 Write(UInt8* buffer);
};

class hdAvcIfo_SegWDS : public hdAvcIfo_BaseGraphic {
public:
    UInt32 GetSize() const { return 4 + 9 * GetWindowCount(); }
    UInt32 Write(UInt8* buffer);
};

struct MenuButtonDesc {
    UInt8 autoAction;
    UInt16 x, y;
    UInt16 upper, lower, left, right;
    UInt16 normalObject, selectedObject, activatedObject;
};

class hdAvcIfo_SegICS : public hdAvcIfo_BaseGraphic {
public:
    // P pages, B buttons a page, C commands a button.
    explicit hdAvcIfo_SegICS(UInt32 pages = 1, UInt32 buttons = 20, UInt32 commands = 10);
    void SetComposition(UInt16 number, UInt8 state, UInt64 compositionTimeOut, UInt64 selectionTimeOut,
                        UInt8 frameRate);
    UInt32 AddPage(UInt16 defaultSelected, UInt32* index);
    UInt32 AddButton(UInt32 page, const MenuButtonDesc* button, UInt32* index);
    UInt32 AddCommand(UInt32 page, UInt32 button, const NavCommand& command);
    void Reset();
    // The interactive composition's length L: 15 + 21 a page + 38 a button + 12 a command.
    UInt32 GetCompositionLength() const;
    UInt32 GetSize() const { return GetCompositionLength() + 15; }
    UInt32 Write(UInt8* buffer);

private:
    struct Button {
        MenuButtonDesc desc;
        std::vector<UInt8> commands;  // 12 bytes each
    };
    struct Page {
        UInt16 defaultSelected;
        std::vector<Button> buttons;
    };
    UInt32 m_maxPages, m_maxButtons, m_maxCommands;
    UInt64 m_compositionTimeOut = 0, m_selectionTimeOut = 0;
    std::vector<Page> m_pages;
};
