// The box reader: walks a file's box tree depth-first and fills the movie's records,
// noting what it met in the read status word instead of failing at the first irregularity.
//
// Every read is clipped to the box being read: a reader can never consume bytes of its
// parent's later children. A read that would pass the end of its box is a malformed box;
// after every child the stream is placed at the child's end.
#include <cstring>

#include "mp4lib/qmf.h"
#include "platform/bytes/byte_order.h"

namespace {

// Walks the box tree of a file and fills a qmf_Movie: whole (qmf_ReadMovieEntry), just the wanted
// header boxes (qmf_ScanFileHeader), or one fragment at a time (qmf_LoadMovieFragment). Each of
// these builds a BoxReader on the context's current file and stream position. The primitives read
// through m_pos and m_limit, the end of the box being read, and note trouble as bits in the
// context's status word. Children loops over the boxes inside a parent, narrows m_limit for each
// and calls the reader for its type. A bit of QMF_RDST_FATAL or a QMF_ICD_FAIL result unwinds the
// walk, while other bits are warnings after which reading goes on. Records are mostly hung on
// their owner before their contents are read, so a failed read leaves them to the owner's release.
constexpr UInt32 kType_free = qmf_Fourcc("free");
constexpr UInt32 kType_mdat = qmf_Fourcc("mdat");
constexpr UInt32 kType_uuid = qmf_Fourcc("uuid");
// During a header scan the status is masked with these bits and the fatal ones after a private
// box, so that, for instance, a skipped child of that box does not show in the scan's result.
constexpr UInt32 kWarningsKeptByScan = QMF_RDST_SIZE | QMF_RDST_COUNT | QMF_RDST_DUPLICATE;

// The value is handed on to qmf_ReadTableBoxOnDemand as the table's number, so the order cannot
// change without the table cache changing too.
enum TableKind { kStts, kCtts, kStsc, kStsz, kStco, kStss };

// Holds the state of one walk. The movie and the context are borrowed, and the records it builds
// end up owned by the movie or are freed on the way out.
class BoxReader {
public:
    BoxReader(qmf_Movie* movie, qmf_ReadContext* context)
        : mp_movie(movie), mp_context(context), mp_file(context->mp_file) {
        // Reading starts wherever the stream stands. m_limit is still 0 here, so an entry method
        // must set it before the first read, or Left() is 0 and that read counts as malformed.
        m_pos = qmf_port_Tell(mp_file);
        m_onDemand = qmf_IsOnDemandMode(context->mp_modeRecord);
    }

    UInt32 ReadFile(UInt64 length, UInt32 style);
    UInt32 ScanHeader(UInt32 wanted);

private:
    // ---- primitives ----
    void Set(UInt32 bit) { mp_context->m_status |= bit; }
    // Looks at the accumulated status word, not at the last call, so one check after a series of
    // reads covers them together.
    bool Fatal() const { return (mp_context->m_status & QMF_RDST_FATAL) != 0; }
    // Answers 0 once the position has reached or passed the limit, because the plain unsigned
    // difference would wrap to a huge size.
    UInt64 Left() const { return m_limit > m_pos ? m_limit - m_pos : 0; }

    // Reads count bytes or leaves zeros in their place. A request beyond the box consumes nothing
    // and clears the whole destination. A short read from the file keeps what arrived and clears
    // the rest. Callers may therefore use the value at once and look at the status later.
    UInt32 Read(void* destination, UInt32 count) {
        if (count == 0) return 0;
        if (count > Left()) {
            Set(QMF_RDST_MALFORMED);
            std::memset(destination, 0, count);
            return 0;
        }
        UInt32 got = qmf_port_Read(destination, count, mp_file);
        if (got != count) {
            Set(QMF_RDST_IO);
            // qmf_port_Read reports a failure as count + 1. Taken as a length, that would move
            // m_pos one byte too far and make count - got wrap.
            if (got > count) got = 0;
            std::memset(static_cast<UInt8*>(destination) + got, 0, count - got);
        }
        m_pos += got;
        return got;
    }
    UInt8 U8() {
        UInt8 b = 0;
        Read(&b, 1);
        return b;
    }
    // Big-endian: the bytes 01 02 give 0x0102, or 258. After a failed read the bytes are zero and
    // so is the result.
    UInt16 U16() {
        UInt8 b[2];
        Read(b, 2);
        return ByteOrder_ReadBE16(b);
    }
    UInt32 U32() {
        UInt8 b[4];
        Read(b, 4);
        return ByteOrder_ReadBE32(b);
    }
    // One 32-bit word holds both fields, the version in the top byte and the flags in the lower 24
    // bits: 0x01000005 is version 1 with flags 5.
    void VersionFlags(UInt8* version, UInt32* flags) {
        UInt32 word = U32();
        *version = static_cast<UInt8>(word >> 24);
        *flags = word & 0xFFFFFF;
    }
    bool SeekTo(UInt64 position) {
        // m_pos mirrors the stream position, so a seek to the same place can be left out. This
        // makes it cheap to seek to a box's end after every read.
        if (position == m_pos) return true;
        if (qmf_SeekAbs(mp_file, position) != 0) {
            Set(QMF_RDST_IO);
            return false;
        }
        // Updated after a successful seek, so that a failed one leaves the old position in place
        // and the I/O bit in the status.
        m_pos = position;
        return true;
    }
    // Passes over the rest of a box. A bit of 0 means the skip is expected and leaves no note. A
    // failed seek shows in the status word alone, since there is no result.
    void Skip(UInt64 end, UInt32 bit) {
        if (bit != 0) Set(bit);
        SeekTo(end);
    }
    // Words straight into a table block (clipped like every read).
    void Words(UInt32* words, UInt32 bytes) {
        // The request is refused as a whole: nothing is read and the block keeps its contents.
        if (bytes > Left()) {
            Set(QMF_RDST_MALFORMED);
            return;
        }
        // qmf_ReadWordsBE turns the words into host order in place and sets the I/O bit itself
        // when the file gives too little.
        qmf_ReadWordsBE(words, bytes, mp_context);
        m_pos += bytes;
    }
    // Here bytes is the size in the file, where an entry takes 4 bytes, while each cell takes 8 in
    // memory. Ten entries are 40 bytes to read and need 80 bytes of cells.
    void Words64(UInt64* cells, UInt32 bytes) {
        if (bytes > Left()) {
            Set(QMF_RDST_MALFORMED);
            return;
        }
        qmf_ReadWordsTo64(cells, bytes, mp_context);
        m_pos += bytes;
    }
    // Callers count on cleared memory: pointers and counts they do not set must read as null and
    // 0. OpenItemList, for one, leaves m_capacity alone when there is no room for an item.
    void* Alloc(size_t size) {
        void* memory = qmf_Calloc(size);
        if (memory == nullptr) Set(QMF_RDST_NOMEM);
        return memory;
    }

    // The common child loop over [m_pos, end): dispatch(type, start, end) reads one child.
    template <class Dispatch>
    UInt32 Children(UInt64 end, Dispatch&& dispatch) {
        // A header takes 8 bytes, so fewer cannot start a child. The difference is unsigned, which
        // works because clipped reads and seeks to child ends keep m_pos from passing end.
        while (end - m_pos >= 8) {
            UInt64 start = m_pos;
            UInt32 size = U32();
            UInt32 type = U32();
            if (Fatal()) return QMF_ICD_FAIL;
            // This catches sizes 0 and 1 as well, which the format uses for a box running to the
            // end and for a 64-bit size. Without a usable size the next child cannot be found, so
            // the rest of the parent is passed over below.
            if (size < 8) {
                Set(QMF_RDST_SIZE);
                break;
            }
            // An oversize child is cut to what its parent has left: a size of 200 with 120 bytes
            // remaining from the child's start becomes 120, with a warning.
            if (size > end - start) {
                size = static_cast<UInt32>(end - start);
                Set(QMF_RDST_SIZE);
            }
            UInt64 childEnd = start + size;
            // The limit is saved and put back because dispatch may run this loop again for the
            // child's own children. Each level thus sees the end of its own box.
            UInt64 outer = m_limit;
            m_limit = childEnd;
            UInt32 r = dispatch(type, start, childEnd);
            m_limit = outer;
            if (Fatal() || r == QMF_ICD_FAIL) return QMF_ICD_FAIL;
            // The child's reader stopped early, because the box is longer than its known fields or
            // was given up. The warning is set and the next header is read from the right place. A
            // reader that called Skip already stands at childEnd and causes no warning.
            if (m_pos < childEnd) {
                Set(QMF_RDST_SIZE);
                if (!SeekTo(childEnd)) return QMF_ICD_FAIL;
            }
        }
        // Covers both 1 to 7 stray bytes after the last child and what an unusable child size left
        // behind.
        if (end - m_pos > 0) {
            Set(QMF_RDST_SIZE);
            if (!SeekTo(end)) return QMF_ICD_FAIL;
        }
        return 0;
    }

    // A full box allowed once: false (and the box skipped) for a second copy, a version
    // other than 0, or one too small for its fixed fields (malformed).
    bool OpenFixedBox(bool present, UInt64 start, UInt64 end, UInt32 minimum, UInt8* version, UInt32* flags) {
        // Callers pass m_size != 0, so the record's size field doubles as the mark that the box
        // was accepted. A reader must set it after this call returns true, or a second copy would
        // overwrite the first.
        if (present) {
            Skip(end, QMF_RDST_DUPLICATE);
            return false;
        }
        // 8 bytes of header and 4 of version and flags have to be there before the version can be
        // read.
        if (end - start < 12) {
            Set(QMF_RDST_MALFORMED);
            return false;
        }
        VersionFlags(version, flags);
        if (*version != 0) {
            // A box of another version is skipped without marking the record, so a later copy of
            // version 0 can still be taken.
            Skip(end, QMF_RDST_SKIPPED);
            return false;
        }
        // The minimum counts the whole box with its header. For mvhd that is 108: 12 bytes up to
        // the flags and 96 of fields.
        if (end - start < minimum) {
            Set(QMF_RDST_MALFORMED);
            return false;
        }
        return true;
    }

    // An MTDT or MTDF box with room for as many items as its bytes can hold (10 at least
    // each), so that a hostile count costs no more memory than the box.
    template <class List, class Item>
    List* OpenItemList(List** slot, const char (&type)[5], UInt64 end, UInt16* count) {
        auto* list = static_cast<List*>(Alloc(sizeof(List)));
        // The list hangs on its slot before its items are allocated. If that second allocation
        // fails, the owner's release still finds the list.
        if (list == nullptr) return nullptr;
        *slot = list;
        list->m_type = qmf_Fourcc(type);
        // The position is just behind the 8-byte header, so adding 8 gives the size of the whole
        // box.
        list->m_size = static_cast<UInt32>(end - m_pos + 8);
        *count = U16();
        // With a count of 5000 and 100 bytes left, 10 slots are allocated. The readers compare
        // their index with m_capacity, since the count they get back is the declared one.
        UInt64 room = Left() / 10;
        UInt16 capacity = static_cast<UInt16>(*count < room ? *count : room);
        if (capacity > 0) {
            list->mp_items = static_cast<Item*>(Alloc(sizeof(Item) * capacity));
            if (list->mp_items == nullptr) return nullptr;
            list->m_capacity = capacity;
        }
        return list;
    }

    // ---- box readers ----
    UInt32 ReadMovieBox(UInt64 end, bool scan, UInt32* wanted);
    UInt32 ReadMvhd(UInt64 start, UInt64 end);
    UInt32 ReadTrack(UInt64 start, UInt64 end);
    UInt32 ReadTrackBox(qmf_Track* track, UInt64 end);
    UInt32 ReadElst(qmf_Track* track, UInt64 start, UInt64 end);
    UInt32 ReadTref(qmf_Track* track, UInt64 end);
    UInt32 ReadMediaBox(qmf_Track* track, UInt64 end);
    UInt32 ReadHdlr(qmf_Track* track, UInt64 start, UInt64 end);
    UInt32 ReadMediaInfo(qmf_Track* track, UInt64 end);
    UInt32 ReadDinf(qmf_Dinf* dinf, UInt64 end);
    UInt32 ReadDref(qmf_Dref* dref, UInt64 start, UInt64 end);
    UInt32 ReadSampleTable(qmf_Track* track, UInt64 end);
    UInt32 ReadStsd(qmf_Stsd* stsd, qmf_Track* track, UInt32 handler, UInt64 start, UInt64 end);
    UInt32 ReadSampleEntries(qmf_Stsd* stsd, qmf_Track* track, UInt32 declared, UInt32 handler, UInt64 end);
    UInt32 ReadEntryChildren(qmf_SampleEntry* entry, UInt64 end);
    UInt32 ReadAvcC(qmf_SampleEntry* entry, UInt64 end);
    bool StoreRaw(qmf_SampleEntry* entry, UInt32 type, UInt64 start, UInt64 end);
    UInt32 ReadTable(qmf_TableRecord* table, TableKind kind, UInt32 type, UInt64 start, UInt64 end);
    UInt32 ReadPrivateInParent(qmf_Usmt** holder, UInt64 start, UInt64 end);
    UInt32 ReadUsmt(qmf_Usmt** holder, UInt64 end);
    UInt32 ReadMtdt(qmf_Usmt* usmt, UInt64 end, bool* stop);
    UInt32 ReadMtdf(qmf_Usmt* usmt, UInt64 end);
    UInt32 ReadMtsm(qmf_Usmt* usmt, UInt64 end);
    UInt32 ReadProf(UInt64 start, UInt64 end);
    UInt32 ReadLici(UInt64 start, UInt64 end);
    void RememberForeignUuid(UInt64 start, UInt32 size, const UInt8 userType[16]);
    UInt32 TopLevelUuid(UInt64 start, UInt64 end, UInt32 wanted, bool scan);
    UInt32 ReadFtyp(UInt64 start, UInt64 end);
    UInt32 ReadMovieExtends(qmf_MovieExtends* extends, UInt64 end);
    UInt32 ReadFragmentRandomAccess(UInt64 end);
    UInt32 ReadTrackRandomAccess(qmf_FragmentRandomAccess* index, UInt64 start, UInt64 end);
    UInt32 ReadMovieFragment(qmf_MovieFragment* fragment, UInt64 end);
    UInt32 ReadTrackFragment(qmf_TrackFragment* traf, UInt64 end);
    UInt32 ReadTrackRun(qmf_TrackFragment* traf, UInt64 start, UInt64 end);

public:
    UInt32 LoadFragment(UInt64 position, qmf_MovieFragment** fragment, UInt64* next);

private:

    qmf_Movie* mp_movie;
    qmf_ReadContext* mp_context;
    Mp4FileIf* mp_file;
    // The file position as this reader knows it. Reading or seeking mp_file past the primitives
    // leaves it stale, and a later SeekTo might then skip a seek that is needed.
    UInt64 m_pos = 0;
    // The end of the innermost box being read. Whoever narrows it for a child restores the outer
    // value before the next sibling is read.
    UInt64 m_limit = 0;
    // Taken once from the context's mode record. It decides whether sample tables are loaded whole
    // or left in the file.
    bool m_onDemand = false;
    qmf_TableCache* mp_cache = nullptr;  // the track's cache while its stbl is read for playback
    UInt32 m_style = 0;
};

// ---- movie and tracks -----------------------------------------------------------------------------------

UInt32 BoxReader::ReadMvhd(UInt64 start, UInt64 end) {
    qmf_Mvhd& h = mp_movie->m_mvhd;
    UInt8 version = 0;
    UInt32 flags = 0;
    // The size field left by the first header makes a second one a duplicate, which is skipped
    // with a warning.
    if (!OpenFixedBox(h.m_size != 0, start, end, 108, &version, &flags)) return 0;
    h.m_size = static_cast<UInt32>(end - start);
    h.m_type = qmf_Fourcc("mvhd");
    h.m_version = version;
    h.m_flags = flags;
    h.m_creationTime = U32();
    h.m_modificationTime = U32();
    h.m_timeScale = U32();
    h.m_duration = U32();
    h.m_rate = U32();
    h.m_volume = U16();
    Read(h.m_reserved, sizeof h.m_reserved);
    for (UInt32& m : h.m_matrix) m = U32();
    for (UInt32& p : h.m_predefined) p = U32();
    h.m_nextTrackId = U32();
    return 0;
}

// Serves two callers. The full read takes the header, tracks, extends box and private box. A scan
// (wanted is then not null) takes the header for bit 0x04 and the private box for bit 0x08 and
// passes over the rest without a note.
UInt32 BoxReader::ReadMovieBox(UInt64 end, bool scan, UInt32* wanted) {
    bool found = false;
    UInt32 r = Children(end, [&](UInt32 type, UInt64 start, UInt64 childEnd) -> UInt32 {
        if (type == qmf_Fourcc("mvhd")) {
            if (scan && (*wanted & 0x04) == 0) {
                Skip(childEnd, 0);
                return 0;
            }
            if (scan) {
                // The scan passes over a movie header of another version without a word.
                UInt32 kept = mp_context->m_status;
                ReadMvhd(start, childEnd);
                // The bit is withdrawn if it was clear before the call, so a skip noted earlier in
                // the scan stays noted.
                if ((mp_context->m_status & QMF_RDST_SKIPPED) != 0 && (kept & QMF_RDST_SKIPPED) == 0)
                    mp_context->m_status &= ~QMF_RDST_SKIPPED;
                found |= mp_movie->m_mvhd.m_size != 0;
                return 0;
            }
            return ReadMvhd(start, childEnd);
        }
        if (type == kType_uuid) {
            if (scan && (*wanted & 0x08) == 0) {
                Skip(childEnd, 0);
                return 0;
            }
            UInt32 result = ReadPrivateInParent(&mp_movie->mp_usmt, start, childEnd);
            if (scan) {
                found |= mp_movie->mp_usmt != nullptr;
                // The scan wants to know whether the private box is there, not which of its parts
                // went unread, so lesser warnings are dropped.
                mp_context->m_status &= QMF_RDST_FATAL | kWarningsKeptByScan;
            }
            return result;
        }
        if (scan) {
            Skip(childEnd, 0);
            return 0;
        }
        if (type == qmf_Fourcc("trak")) return ReadTrack(start, childEnd);
        if (type == qmf_Fourcc("mvex")) {
            if (mp_movie->mp_mvex != nullptr) {
                Skip(childEnd, QMF_RDST_DUPLICATE);
                return 0;
            }
            auto* extends = static_cast<qmf_MovieExtends*>(Alloc(sizeof(qmf_MovieExtends)));
            if (extends == nullptr) return QMF_ICD_FAIL;
            extends->m_size = static_cast<UInt32>(childEnd - start);
            // Attached before its children are read, so that the movie owns it even if reading
            // fails half way.
            mp_movie->mp_mvex = extends;
            return ReadMovieExtends(extends, childEnd);
        }
        Skip(childEnd, QMF_RDST_SKIPPED);
        return 0;
    });
    // Both bits are cleared whatever was found, so the scan searches one moov box and no more. If
    // nothing was found the size goes back to 0, and a later moov is then passed over without
    // counting as a duplicate.
    if (scan) {
        *wanted &= ~UInt32{0x0C};
        if (!found) mp_movie->m_moovSize = 0;
    }
    return r;
}

UInt32 BoxReader::ReadTrack(UInt64 start, UInt64 end) {
    // Tracks beyond the limit are left out with a warning, and the movie keeps the ones already
    // read.
    if (mp_movie->m_trackCount >= QMF_MAX_TRACKS) {
        Skip(end, QMF_RDST_LIMIT);
        return 0;
    }
    auto* track = static_cast<qmf_Track*>(Alloc(sizeof(qmf_Track)));
    if (track == nullptr) return QMF_ICD_FAIL;
    // Constructs the record in the allocated block, so that the type's own initial values apply.
    // It has to come before any field is set.
    new (track) qmf_Track();
    track->m_size = static_cast<UInt32>(end - start);
    track->m_type = qmf_Fourcc("trak");
    track->mp_movie = mp_movie;
    UInt32 r = ReadTrackBox(track, end);
    // Binding waits until the whole track is read, because the descriptions and the data
    // references they point to sit in sibling boxes that may come in either order. A failure here
    // is a status bit and the track is still added.
    if (qmf_BindSampleDescDataRefs(track) != 0) Set(QMF_RDST_DATAREF);
    // The track is added even when reading it failed, so the movie's release will free it. The
    // read result is returned afterwards.
    UInt32 added = qmf_AddTrack(mp_movie, track);
    if (added != 0) {
        Set(added == QMF_ERCD_MALLOC ? QMF_RDST_NOMEM : QMF_RDST_MALFORMED);
        // A refused track has no owner but this method, so it is freed here.
        qmf_ReleaseTrack(track);
        return QMF_ICD_FAIL;
    }
    return r;
}

UInt32 BoxReader::ReadTrackBox(qmf_Track* track, UInt64 end) {
    return Children(end, [&](UInt32 type, UInt64 start, UInt64 childEnd) -> UInt32 {
        switch (type) {
            case qmf_Fourcc("tkhd"): {
                qmf_Tkhd& h = track->m_tkhd;
                UInt8 version = 0;
                UInt32 flags = 0;
                // 92 is 12 bytes up to the flags and 80 of fields. m_size is then recorded as 92
                // even if the box is longer, and the surplus is passed over by the child loop with
                // a size warning.
                if (!OpenFixedBox(h.m_size != 0, start, childEnd, 92, &version, &flags)) return 0;
                h.m_size = 92;
                h.m_type = type;
                h.m_version = version;
                h.m_flags = flags;
                h.m_creationTime = U32();
                h.m_modificationTime = U32();
                h.m_trackId = U32();
                h.m_reserved1 = U32();
                h.m_duration = U32();
                h.m_reserved2[0] = U32();
                h.m_reserved2[1] = U32();
                // Layer and alternate group are signed in the file: 0xFFFF has to become -1, not
                // 65535.
                h.m_layer = static_cast<Int16>(U16());
                h.m_alternateGroup = static_cast<Int16>(U16());
                h.m_volume = U16();
                h.m_reserved3 = U16();
                for (UInt32& m : h.m_matrix) m = U32();
                h.m_width = U32();
                h.m_height = U32();
                return 0;
            }
            case qmf_Fourcc("edts"):
                // The size is set before the children are read and marks the box as seen, even if
                // it turns out to hold no edit list.
                if (track->m_edts.m_size != 0) {
                    Skip(childEnd, QMF_RDST_DUPLICATE);
                    return 0;
                }
                track->m_edts.m_size = static_cast<UInt32>(childEnd - start);
                track->m_edts.m_type = type;
                return Children(childEnd, [&](UInt32 t, UInt64 s, UInt64 e) -> UInt32 {
                    if (t == qmf_Fourcc("elst")) return ReadElst(track, s, e);
                    Skip(e, QMF_RDST_SKIPPED);
                    return 0;
                });
            case qmf_Fourcc("mdia"):
                if (track->m_mdiaSize != 0) {
                    Skip(childEnd, QMF_RDST_DUPLICATE);
                    return 0;
                }
                track->m_mdiaSize = static_cast<UInt32>(childEnd - start);
                track->m_mdiaType = type;
                return ReadMediaBox(track, childEnd);
            case qmf_Fourcc("tref"):
                if (track->mp_tref != nullptr) {
                    Skip(childEnd, QMF_RDST_DUPLICATE);
                    return 0;
                }
                // ReadTref writes through track->mp_tref, so the record must be in place before
                // the call.
                track->mp_tref = static_cast<qmf_Tref*>(Alloc(sizeof(qmf_Tref)));
                if (track->mp_tref == nullptr) return QMF_ICD_FAIL;
                track->mp_tref->m_size = static_cast<UInt32>(childEnd - start);
                track->mp_tref->m_type = type;
                return ReadTref(track, childEnd);
            case kType_uuid: return ReadPrivateInParent(&track->mp_usmt, start, childEnd);
            default: Skip(childEnd, QMF_RDST_SKIPPED); return 0;
        }
    });
}

UInt32 BoxReader::ReadElst(qmf_Track* track, UInt64 start, UInt64 end) {
    qmf_Elst& list = track->m_edts.m_elst;
    UInt8 version = 0;
    UInt32 flags = 0;
    if (!OpenFixedBox(list.m_size != 0, start, end, 16, &version, &flags)) return 0;
    list.m_size = static_cast<UInt32>(end - start);
    list.m_type = qmf_Fourcc("elst");
    list.m_version = version;
    list.m_flags = flags;
    UInt32 count = U32();
    // An edit is three words, or 12 bytes, after 16 bytes of header, flags and count. A box of 52
    // bytes holds (52 - 16) / 12 = 3 edits, so a declared 5 becomes 3 with a count warning.
    UInt64 fit = (end - start - 16) / 12;
    if (count > fit) {
        count = static_cast<UInt32>(fit);
        Set(QMF_RDST_COUNT);
    }
    for (UInt32 done = 0; done < count && !Fatal();) {
        // Rows go in blocks of at most QMF_ROWS_PER_BLOCK, and the last block takes the remainder.
        // Because the count was cut to the box, the blocks cost no more than the file backs.
        UInt32 rows = count - done < QMF_ROWS_PER_BLOCK ? count - done : QMF_ROWS_PER_BLOCK;
        qmf_RowBlock* block = nullptr;
        if (qmf_RowTable_AppendBlock(&list.mp_rows, 3, rows, false, &block) != 0) {
            Set(QMF_RDST_NOMEM);
            return QMF_ICD_FAIL;
        }
        Words(block->mp_cells32, rows * 12);
        block->m_rowCount = rows;
        // The total grows block by block, so after a failed allocation it still matches the blocks
        // that exist.
        list.m_entryCount += rows;
        done += rows;
    }
    return 0;
}

UInt32 BoxReader::ReadTref(qmf_Track* track, UInt64 end) {
    return Children(end, [&](UInt32 type, UInt64 start, UInt64 childEnd) -> UInt32 {
        if (type != qmf_Fourcc("sync")) {
            Skip(childEnd, QMF_RDST_SKIPPED);
            return 0;
        }
        if (track->mp_tref->mp_sync != nullptr) {
            Skip(childEnd, QMF_RDST_DUPLICATE);
            return 0;
        }
        UInt64 bytes = childEnd - start - 8;
        // A payload of 10 bytes gives two IDs and a warning about the two bytes left over.
        if (bytes % 4 != 0) Set(QMF_RDST_COUNT);
        UInt64 count = bytes / 4;
        if (count > 0xFFFF) {
            count = 0xFFFF;  // the count is 16-bit
            Set(QMF_RDST_COUNT);
        }
        auto* sync = static_cast<qmf_TrefSync*>(Alloc(sizeof(qmf_TrefSync)));
        if (sync == nullptr) return QMF_ICD_FAIL;
        track->mp_tref->mp_sync = sync;
        sync->m_type = type;
        if (count > 0) {
            sync->mp_ids = static_cast<UInt32*>(Alloc(sizeof(UInt32) * count));
            if (sync->mp_ids == nullptr) return QMF_ICD_FAIL;
            Words(sync->mp_ids, static_cast<UInt32>(count * 4));
        }
        sync->m_count = sync->m_capacity = static_cast<UInt16>(count);
        // Computed from the IDs kept, not copied from the file, so the record stays consistent
        // when the count was cut.
        sync->m_size = static_cast<UInt32>(8 + 4 * count);
        // Passes over a partial word or IDs above the 16-bit count here. The child loop then finds
        // the box consumed and adds no size warning.
        SeekTo(childEnd);
        return 0;
    });
}

UInt32 BoxReader::ReadMediaBox(qmf_Track* track, UInt64 end) {
    return Children(end, [&](UInt32 type, UInt64 start, UInt64 childEnd) -> UInt32 {
        switch (type) {
            case qmf_Fourcc("mdhd"): {
                qmf_Mdhd& h = track->m_mdhd;
                UInt8 version = 0;
                UInt32 flags = 0;
                if (!OpenFixedBox(h.m_size != 0, start, childEnd, 32, &version, &flags)) return 0;
                h.m_size = 32;
                h.m_type = type;
                h.m_version = version;
                h.m_flags = flags;
                h.m_creationTime = U32();
                h.m_modificationTime = U32();
                h.m_timeScale = U32();
                h.m_duration = U32();
                h.m_language = U16();
                h.m_predefined = U16();
                return 0;
            }
            // The handler type stored here decides how sample entries are laid out, and
            // ReadSampleTable takes it from the track when it meets stsd. A handler box that comes
            // after minf is too late for that.
            case qmf_Fourcc("hdlr"): return ReadHdlr(track, start, childEnd);
            case qmf_Fourcc("minf"):
                if (track->m_minfSize != 0) {
                    Skip(childEnd, QMF_RDST_DUPLICATE);
                    return 0;
                }
                track->m_minfSize = static_cast<UInt32>(childEnd - start);
                track->m_minfType = type;
                return ReadMediaInfo(track, childEnd);
            default: Skip(childEnd, QMF_RDST_SKIPPED); return 0;
        }
    });
}

UInt32 BoxReader::ReadHdlr(qmf_Track* track, UInt64 start, UInt64 end) {
    qmf_Hdlr& h = track->m_hdlr;
    UInt8 version = 0;
    UInt32 flags = 0;
    // 33 is 32 fixed bytes and at least one of name. That one byte matters: it keeps taken at 1 or
    // more, so name[taken - 1] and taken - 1 below stay in range.
    if (!OpenFixedBox(h.m_size != 0, start, end, 33, &version, &flags)) return 0;
    h.m_type = qmf_Fourcc("hdlr");
    h.m_version = version;
    h.m_flags = flags;
    h.m_predefined = U32();
    h.m_handlerType = U32();
    for (UInt32& r : h.m_reserved) r = U32();
    UInt64 nameBytes = end - start - 32;
    // At most 64 bytes are taken into the local buffer. The terminator may land at index 64, so
    // m_name has to hold 65 characters.
    UInt32 taken = nameBytes > 64 ? 64 : static_cast<UInt32>(nameBytes);
    UInt8 name[64];
    Read(name, taken);
    // The last byte tells the two name forms apart. The six bytes 05 V i d e o do not end in 0, so
    // the 5 is dropped, the name becomes Video and m_lengthPrefixed remembers the form.
    if (name[taken - 1] == 0) {
        std::memcpy(h.m_name, name, taken);
        h.m_name[taken] = 0;
        h.m_lengthPrefixed = 0;
    } else {
        // Not NUL-terminated: the first byte was a length prefix.
        std::memcpy(h.m_name, name + 1, taken - 1);
        h.m_name[taken - 1] = 0;
        h.m_lengthPrefixed = 1;
    }
    // Derived from the name kept, as 33 bytes and its length: Video gives 38, whichever form the
    // file used.
    h.m_size = 33 + static_cast<UInt32>(std::strlen(h.m_name));
    SeekTo(end);  // the rest of an overlong name is passed over
    return 0;
}

UInt32 BoxReader::ReadMediaInfo(qmf_Track* track, UInt64 end) {
    // The cache must exist before the children are read, since ReadSampleTable picks it up from
    // the track when it reaches stbl.
    if (m_onDemand) {
        // Playback reads keep windows of the tables through the on-demand table object.
        if (qmf_CreateTableCache(track, mp_context) != 0) return QMF_ICD_FAIL;  // memory: the status says so
    }
    return Children(end, [&](UInt32 type, UInt64 start, UInt64 childEnd) -> UInt32 {
        UInt8 version = 0;
        UInt32 flags = 0;
        switch (type) {
            case qmf_Fourcc("vmhd"):
                if (!OpenFixedBox(track->m_vmhd.m_size != 0, start, childEnd, 20, &version, &flags)) return 0;
                // The fields in braces are evaluated from left to right, so U16 here reads the
                // first field after the flags and the loop below reads the three colour values
                // that follow.
                track->m_vmhd = qmf_Vmhd{20, type, version, flags, U16(), {0, 0, 0}};
                for (UInt16& c : track->m_vmhd.m_opcolor) c = U16();
                return 0;
            case qmf_Fourcc("smhd"):
                if (!OpenFixedBox(track->m_smhd.m_size != 0, start, childEnd, 16, &version, &flags)) return 0;
                track->m_smhd = qmf_Smhd{16, type, version, flags, 0, 0};
                track->m_smhd.m_balance = U16();
                track->m_smhd.m_reserved = U16();
                return 0;
            case qmf_Fourcc("nmhd"):
                if (!OpenFixedBox(track->m_nmhd.m_size != 0, start, childEnd, 12, &version, &flags)) return 0;
                track->m_nmhd = qmf_Nmhd{12, type, version, flags};
                return 0;
            case qmf_Fourcc("dinf"):
                if (track->m_dinf.m_size != 0) {
                    Skip(childEnd, QMF_RDST_DUPLICATE);
                    return 0;
                }
                track->m_dinf.m_size = static_cast<UInt32>(childEnd - start);
                track->m_dinf.m_type = type;
                return ReadDinf(&track->m_dinf, childEnd);
            case qmf_Fourcc("stbl"):
                // A second stbl is passed over whole. Its tables are not merged with the first
                // one's.
                if (track->m_tables.m_stblSize != 0) {
                    Skip(childEnd, QMF_RDST_DUPLICATE);
                    return 0;
                }
                track->m_tables.m_stblSize = static_cast<UInt32>(childEnd - start);
                track->m_stblType = type;
                return ReadSampleTable(track, childEnd);
            default: Skip(childEnd, QMF_RDST_SKIPPED); return 0;
        }
    });
}

// Used for a track's data information and for that of an MTSM box, which is why it takes the
// record and not the track.
UInt32 BoxReader::ReadDinf(qmf_Dinf* dinf, UInt64 end) {
    return Children(end, [&](UInt32 type, UInt64 start, UInt64 childEnd) -> UInt32 {
        if (type == qmf_Fourcc("dref")) return ReadDref(&dinf->m_dref, start, childEnd);
        Skip(childEnd, QMF_RDST_SKIPPED);
        return 0;
    });
}

UInt32 BoxReader::ReadDref(qmf_Dref* dref, UInt64 start, UInt64 end) {
    UInt8 version = 0;
    UInt32 flags = 0;
    if (!OpenFixedBox(dref->m_size != 0, start, end, 16, &version, &flags)) return 0;
    dref->m_size = static_cast<UInt32>(end - start);
    dref->m_type = qmf_Fourcc("dref");
    dref->m_version = version;
    dref->m_flags = flags;
    UInt32 declared = U32();
    // The smallest entry is 12 bytes: size, type, version and flags. This bounds the loop by what
    // the box can hold.
    UInt64 fit = (end - start - 16) / 12;
    if (declared > fit) {
        declared = static_cast<UInt32>(fit);
        Set(QMF_RDST_COUNT);
    }
    UInt32 seen = 0;
    // Points at the place where the next entry is to be hooked in, first the list head and then
    // the last entry's mp_next. This keeps file order without a search or a special case for the
    // first entry.
    qmf_DataRefEntry** link = &dref->mp_first;
    UInt32 r = 0;
    // A loop of its own and not Children, because the declared count ends it as well as the box. A
    // memory failure goes through r, so that the limit is restored before leaving.
    while (seen < declared && end - m_pos >= 8 && r == 0) {
        UInt64 entryStart = m_pos;
        UInt32 size = U32();
        UInt32 type = U32();
        if (size < 8) {
            Set(QMF_RDST_SIZE);
            break;
        }
        if (size > end - entryStart) {
            size = static_cast<UInt32>(end - entryStart);
            Set(QMF_RDST_SIZE);
        }
        UInt64 entryEnd = entryStart + size;
        UInt64 outer = m_limit;
        m_limit = entryEnd;
        // Counts each entry met, including those skipped for their type or version, so it can be
        // held against the declared number. m_entryCount counts the ones kept.
        ++seen;
        if (type != qmf_Fourcc("url ") || size < 12) {
            Skip(entryEnd, QMF_RDST_SKIPPED);
        } else {
            UInt8 entryVersion = 0;
            UInt32 entryFlags = 0;
            VersionFlags(&entryVersion, &entryFlags);
            if (entryVersion != 0) {
                Skip(entryEnd, QMF_RDST_SKIPPED);
            } else {
                auto* entry = static_cast<qmf_DataRefEntry*>(Alloc(sizeof(qmf_DataRefEntry)));
                if (entry == nullptr) {
                    r = QMF_ICD_FAIL;
                } else {
                    entry->m_size = size;
                    entry->m_type = type;
                    entry->m_flags = entryFlags;
                    // With flags 0 a location string follows. An entry with flags set gets no
                    // string, and its null mp_location stands for data in the same file.
                    if (entryFlags == 0 && size > 12) {
                        UInt32 length = size - 12;
                        // One byte more than the file holds. It stays 0 from the allocation and
                        // ends the string even if the file left out the terminator.
                        entry->mp_location = static_cast<char*>(Alloc(length + 1));
                        if (entry->mp_location == nullptr) r = QMF_ICD_FAIL;
                        else Read(entry->mp_location, length);
                    }
                    *link = entry;
                    // The entry is linked even when its location could not be allocated, so the
                    // list's release will free it.
                    link = &entry->mp_next;
                    ++dref->m_entryCount;
                }
            }
        }
        m_limit = outer;
        if (Fatal()) return QMF_ICD_FAIL;
        if (m_pos < entryEnd) {
            Set(QMF_RDST_SIZE);
            SeekTo(entryEnd);
        }
    }
    // The box ended, or an entry had an unusable size, before the declared number was reached.
    // What was read is kept.
    if (seen < declared) Set(QMF_RDST_COUNT);
    return r;
}

// ---- sample tables and descriptions --------------------------------------------------------------------

UInt32 BoxReader::ReadSampleTable(qmf_Track* track, UInt64 end) {
    qmf_TrackSampleTables& t = track->m_tables;
    // ReadTable looks at this member to choose between loading and leaving entries in the file. It
    // is set anew for each stbl, so one track's cache is not used for the next.
    mp_cache = m_onDemand ? track->mp_cache : nullptr;
    return Children(end, [&](UInt32 type, UInt64 start, UInt64 childEnd) -> UInt32 {
        switch (type) {
            case qmf_Fourcc("stsd"):
                return ReadStsd(&track->m_stsd, track, track->m_hdlr.m_handlerType, start, childEnd);
            case qmf_Fourcc("stts"): return ReadTable(&t.m_stts, kStts, type, start, childEnd);
            case qmf_Fourcc("ctts"): return ReadTable(&t.m_ctts, kCtts, type, start, childEnd);
            case qmf_Fourcc("stsc"): return ReadTable(&t.m_stsc, kStsc, type, start, childEnd);
            case qmf_Fourcc("stsz"): return ReadTable(&t.m_stsz, kStsz, type, start, childEnd);
            case qmf_Fourcc("stco"): return ReadTable(&t.m_stco, kStco, type, start, childEnd);
            case qmf_Fourcc("stss"): return ReadTable(&t.m_stss, kStss, type, start, childEnd);
            default: Skip(childEnd, QMF_RDST_SKIPPED); return 0;
        }
    });
}

// Reads any of the six sample tables, which differ in header length, words per row and cell width.
// A box too short for its header fails the read, while a duplicate or another version is skipped.
UInt32 BoxReader::ReadTable(qmf_TableRecord* table, TableKind kind, UInt32 type, UInt64 start, UInt64 end) {
    if (table->m_size != 0) {
        Skip(end, QMF_RDST_DUPLICATE);
        return 0;
    }
    const UInt64 size = end - start;
    if (size < 12) {
        Set(QMF_RDST_MALFORMED);
        return QMF_ICD_FAIL;
    }
    UInt8 version = 0;
    UInt32 flags = 0;
    VersionFlags(&version, &flags);
    if (version != 0) {
        Skip(end, QMF_RDST_SKIPPED);
        return 0;
    }
    // The size table has one field more, the constant size, between the flags and the count.
    const UInt32 header = kind == kStsz ? 20 : 16;
    if (size < header) {
        Set(QMF_RDST_MALFORMED);
        return QMF_ICD_FAIL;
    }
    // Set from here on, after the version check, so a skipped table does not block a later copy.
    table->m_size = static_cast<UInt32>(size);
    table->m_type = type;
    table->m_version = version;
    table->m_flags = flags;
    // Words per row: three for stsc, two for stts and ctts, one for the rest.
    const UInt32 width = kind == kStsc ? 3 : (kind == kStts || kind == kCtts) ? 2 : 1;
    UInt32 count = 0;
    if (kind == kStsz) {
        auto* sizes = static_cast<qmf_SizeTable*>(table);
        sizes->m_constantSize = U32();
        count = U32();
        // A constant size replaces the list, so there are no rows and the count goes straight to
        // m_sampleCount. It is not held against the box, since no entries follow to bound it.
        if (sizes->m_constantSize != 0) {
            sizes->m_sampleCount = count;
            return 0;
        }
    } else {
        count = U32();
    }
    // An stts box of 40 bytes holds (40 - 16) / 8 = 3 rows, so a declared count of 10 becomes 3
    // with a warning. Both ways of reading below use the cut count.
    UInt64 fit = (size - header) / (4 * width);
    if (count > fit) {
        count = static_cast<UInt32>(fit);
        Set(QMF_RDST_COUNT);
    }
    if (mp_cache != nullptr) {
        // Playback: the entries stay in the file until a lookup needs them.
        table->m_rowCount = count;
        if (kind == kStsz) static_cast<qmf_SizeTable*>(table)->m_sampleCount = count;
        const UInt64 entries = m_pos;
        // The cache is given the file position of the first entry and the number of rows, so the
        // position must be taken right after the count field.
        if (UInt32 r = qmf_ReadTableBoxOnDemand(mp_cache, kind, entries, count); r != 0) {
            Set(r == QMF_ERCD_MALLOC ? QMF_RDST_NOMEM : QMF_RDST_MALFORMED);
            return QMF_ICD_FAIL;
        }
        // Moves past the entries from the remembered start, wherever the cache left the stream.
        // The count is widened first so that the product is computed in 64 bits.
        SeekTo(entries + UInt64{count} * width * 4);
        return Fatal() ? QMF_ICD_FAIL : 0;
    }
    for (UInt32 done = 0; done < count && !Fatal();) {
        UInt32 rows = count - done < QMF_ROWS_PER_BLOCK ? count - done : QMF_ROWS_PER_BLOCK;
        qmf_RowBlock* block = nullptr;
        // Chunk offsets get 64-bit cells and the other tables 32-bit ones.
        if (qmf_RowTable_AppendBlock(&table->mp_rows, width, rows, kind == kStco, &block) != 0) {
            Set(QMF_RDST_NOMEM);
            return QMF_ICD_FAIL;
        }
        // The file still holds 32-bit offsets, so 4 bytes a row are read and then widened into the
        // 64-bit cells.
        if (kind == kStco) Words64(block->mp_cells64, rows * 4);
        else Words(block->mp_cells32, rows * width * 4);
        block->m_rowCount = rows;
        table->m_rowCount += rows;
        done += rows;
    }
    // Without a constant size there is one row for each sample, so the two counts agree.
    if (kind == kStsz) static_cast<qmf_SizeTable*>(table)->m_sampleCount = table->m_rowCount;
    return 0;
}

UInt32 BoxReader::ReadStsd(qmf_Stsd* stsd, qmf_Track* track, UInt32 handler, UInt64 start, UInt64 end) {
    UInt8 version = 0;
    UInt32 flags = 0;
    // Serves both a track's descriptions and those of an MTSM box. In the second case track is
    // null and the handler is QMF_META_SAMPLE_HANDLER.
    if (!OpenFixedBox(stsd->m_size != 0, start, end, 16, &version, &flags)) return 0;
    stsd->m_size = static_cast<UInt32>(end - start);
    stsd->m_type = qmf_Fourcc("stsd");
    stsd->m_version = version;
    stsd->m_flags = flags;
    UInt32 declared = U32();
    // No entry is shorter than 16 bytes: the 8-byte header, 6 reserved bytes and the data
    // reference index.
    UInt64 fit = (end - start - 16) / 16;
    if (declared > fit) {
        declared = static_cast<UInt32>(fit);
        Set(QMF_RDST_COUNT);
    }
    return ReadSampleEntries(stsd, track, declared, handler, end);
}

UInt32 BoxReader::ReadSampleEntries(qmf_Stsd* stsd, qmf_Track* track, UInt32 declared, UInt32 handler, UInt64 end) {
    if (declared == 0) return 0;
    qmf_SampleEntry** link = &stsd->mp_first;
    UInt32 read = 0;
    while (end - m_pos >= 8) {
        // More bytes for entries than the count allows. The surplus is noted and left to the child
        // loop of the parent, which seeks past it.
        if (read == declared) {
            Set(QMF_RDST_COUNT);
            break;
        }
        UInt64 start = m_pos;
        UInt32 size = U32();
        UInt32 type = U32();
        if (size > end - start) {
            size = static_cast<UInt32>(end - start);
            Set(QMF_RDST_SIZE);
        }
        // Without the 16 common bytes the entry cannot be read at all, and that fails the read,
        // unlike an oversize entry, which is cut to fit.
        if (size < 16) {
            Set(QMF_RDST_MALFORMED);
            return QMF_ICD_FAIL;
        }
        UInt64 entryEnd = start + size;
        UInt64 outer = m_limit;
        m_limit = entryEnd;
        auto* entry = static_cast<qmf_SampleEntry*>(Alloc(sizeof(qmf_SampleEntry)));
        if (entry == nullptr) return QMF_ICD_FAIL;
        new (entry) qmf_SampleEntry();
        entry->m_size = size;
        entry->m_type = type;
        entry->m_handler = handler;
        entry->mp_track = track;
        entry->mp_stsd = stsd;
        // Entries are numbered from 1 in file order, which is how sample tables refer to
        // descriptions.
        entry->m_number = ++read;
        *link = entry;
        // The entry has just been hooked into the list, before its fields are read, so the failure
        // returns below need not free it.
        link = &entry->mp_next;
        ++stsd->m_entryCount;
        Read(entry->m_reserved, 6);
        entry->m_dataRefIndex = U16();
        // The layout follows the handler, not the entry's type. The one exception is a PNG entry
        // in the metadata descriptions, which has the visual fields too.
        const bool visual = handler == qmf_Fourcc("vide") ||
                            (handler == QMF_META_SAMPLE_HANDLER && type == qmf_Fourcc("PNG "));
        UInt32 r = 0;
        if (visual) {
            // 16 common bytes and 70 of visual fields. Checked up front so that the reads below
            // cannot run out of the entry.
            if (size < 86) {
                Set(QMF_RDST_MALFORMED);
                return QMF_ICD_FAIL;
            }
            entry->m_part = QMF_PART_VISUAL;
            qmf_VisualPart& v = entry->m_visual;
            v.m_predefined1 = U16();
            v.m_reserved1 = U16();
            for (UInt32& p : v.m_predefined2) p = U32();
            v.m_width = U16();
            v.m_height = U16();
            v.m_horizontalResolution = U32();
            v.m_verticalResolution = U32();
            v.m_reserved2 = U32();
            v.m_frameCount = U16();
            Read(v.m_compressorName, 32);
            v.m_depth = U16();
            v.m_predefined3 = U16();
        } else if (handler == qmf_Fourcc("soun")) {
            // 16 common bytes and 20 of audio fields.
            if (size < 36) {
                Set(QMF_RDST_MALFORMED);
                return QMF_ICD_FAIL;
            }
            entry->m_part = QMF_PART_AUDIO;
            qmf_AudioPart& a = entry->m_audio;
            a.m_version = U16();
            a.m_revision = U16();
            a.m_vendor = U32();
            a.m_channelCount = U16();
            a.m_sampleSize = U16();
            a.m_compressionId = U16();
            a.m_packetSize = U16();
            a.m_sampleRate = U32();
            // A sound entry of another version has four more words before its child boxes, so it
            // needs 36 + 16 = 52 bytes. If they were not read here, they would be taken for a
            // child's header.
            if (a.m_version != 0) {
                if (size < 52) {
                    Set(QMF_RDST_MALFORMED);
                    return QMF_ICD_FAIL;
                }
                for (UInt32& x : a.m_extension) x = U32();
            }
        } else if (handler == qmf_Fourcc("GRAP")) {
            if (size < 40) {
                Set(QMF_RDST_MALFORMED);
                return QMF_ICD_FAIL;
            }
            entry->m_part = QMF_PART_GRAPHICS;
            qmf_GraphicsPart& g = entry->m_graphics;
            g.m_value1 = U16();
            g.m_reserved = U16();
            g.m_value2 = U16();
            g.m_value3 = U16();
            g.m_value4 = U32();
            g.m_value5 = U32();
            g.m_value6 = U16();
            g.m_value7 = U16();
            g.m_value8Word = U32();
        } else {
            // The layout for this handler is not known, so the bytes after the common part are
            // kept as they are and the skip is noted.
            Set(QMF_RDST_SKIPPED);
            entry->m_part = QMF_PART_RAW;
            entry->m_rawLength = size - 16;
            if (entry->m_rawLength > 0) {
                entry->mp_raw = static_cast<UInt8*>(Alloc(entry->m_rawLength));
                if (entry->mp_raw == nullptr) return QMF_ICD_FAIL;
                Read(entry->mp_raw, entry->m_rawLength);
            }
        }
        // Child boxes are looked for in visual and audio entries of tracks, if at least a header's
        // 8 bytes remain. For other entries what is left is passed over below.
        if ((entry->m_part == QMF_PART_VISUAL || entry->m_part == QMF_PART_AUDIO) && handler != QMF_META_SAMPLE_HANDLER &&
            entryEnd - m_pos > 7)
            r = ReadEntryChildren(entry, entryEnd);
        m_limit = outer;
        if (Fatal() || r == QMF_ICD_FAIL) return QMF_ICD_FAIL;
        if (m_pos < entryEnd) {
            Set(QMF_RDST_SIZE);
            if (!SeekTo(entryEnd)) return QMF_ICD_FAIL;
        }
    }
    if (end - m_pos > 0 && end - m_pos < 8) Set(QMF_RDST_SIZE);
    return 0;
}

// Keeps a box whole in the first free slot of the entry. False means that memory ran out. A box
// with no slot left is skipped with a count warning and still gives true, so reading goes on.
bool BoxReader::StoreRaw(qmf_SampleEntry* entry, UInt32 type, UInt64 start, UInt64 end) {
    for (qmf_RawBox*& slot : entry->mp_extra) {
        if (slot != nullptr) continue;
        slot = static_cast<qmf_RawBox*>(Alloc(sizeof(qmf_RawBox)));
        if (slot == nullptr) return false;
        slot->m_size = static_cast<UInt32>(end - start);
        slot->m_type = type;
        UInt32 payload = slot->m_size - 8;
        if (payload > 0) {
            slot->mp_payload = static_cast<UInt8*>(Alloc(payload));
            if (slot->mp_payload == nullptr) return false;
            // The caller may have read a version word or the first bytes before deciding to keep
            // the box, so the payload is read again from its start.
            SeekTo(start + 8);
            Read(slot->mp_payload, payload);
        }
        Set(QMF_RDST_SKIPPED);
        return true;
    }
    Skip(end, QMF_RDST_COUNT);
    return true;
}

UInt32 BoxReader::ReadEntryChildren(qmf_SampleEntry* entry, UInt64 end) {
    const bool video = entry->m_handler == qmf_Fourcc("vide");
    return Children(end, [&](UInt32 type, UInt64 start, UInt64 childEnd) -> UInt32 {
        // An avcC box in a sound entry does not match here and falls through to StoreRaw.
        if (type == qmf_Fourcc("avcC") && video) {
            if (entry->mp_avcC != nullptr) {
                Skip(childEnd, QMF_RDST_DUPLICATE);
                return 0;
            }
            // 8 bytes of header, 6 of fixed fields and one for the count of picture sets.
            if (childEnd - start < 15) {
                Set(QMF_RDST_MALFORMED);
                return QMF_ICD_FAIL;
            }
            return ReadAvcC(entry, childEnd);
        }
        if (type == qmf_Fourcc("esds")) {
            if (entry->mp_esds != nullptr) {
                Skip(childEnd, QMF_RDST_DUPLICATE);
                return 0;
            }
            if (childEnd - start < 12) {
                Set(QMF_RDST_MALFORMED);
                return QMF_ICD_FAIL;
            }
            UInt8 version = 0;
            UInt32 flags = 0;
            VersionFlags(&version, &flags);
            // An esds of another version is kept raw, version word included, and mp_esds stays
            // null.
            if (version != 0) return StoreRaw(entry, type, start, childEnd) ? 0 : QMF_ICD_FAIL;
            auto* esds = static_cast<qmf_Esds*>(Alloc(sizeof(qmf_Esds)));
            if (esds == nullptr) return QMF_ICD_FAIL;
            entry->mp_esds = esds;
            esds->m_size = static_cast<UInt32>(childEnd - start);
            esds->m_type = type;
            esds->m_version = version;
            esds->m_flags = flags;
            esds->m_length = esds->m_size - 12;
            if (esds->m_length > 0) {
                esds->mp_bytes = static_cast<UInt8*>(Alloc(esds->m_length));
                if (esds->mp_bytes == nullptr) return QMF_ICD_FAIL;
                Read(esds->mp_bytes, esds->m_length);
            }
            return 0;
        }
        return StoreRaw(entry, type, start, childEnd) ? 0 : QMF_ICD_FAIL;
    });
}

UInt32 BoxReader::ReadAvcC(qmf_SampleEntry* entry, UInt64 end) {
    // The start is worked out from the position, so this must be called directly after the child's
    // header was read.
    UInt64 start = m_pos - 8;
    UInt8 head[6];
    Read(head, 6);
    // Any configuration version but 1 may be laid out differently, so the box is kept raw and not
    // interpreted.
    if (head[0] != 1) return StoreRaw(entry, qmf_Fourcc("avcC"), start, end) ? 0 : QMF_ICD_FAIL;
    auto* avcC = static_cast<qmf_AvcC*>(Alloc(sizeof(qmf_AvcC)));
    if (avcC == nullptr) return QMF_ICD_FAIL;
    entry->mp_avcC = avcC;
    avcC->m_type = qmf_Fourcc("avcC");
    avcC->m_configurationVersion = head[0];
    avcC->m_profile = head[1];
    avcC->m_compatibility = head[2];
    avcC->m_level = head[3];
    avcC->m_lengthByte = head[4];
    avcC->m_spsByte = head[5];
    // The counted sets are read; what follows them (the High-profile extension) is kept.
    auto read_sets = [&](qmf_PagedArray** sets, UInt32 count) -> bool {
        // With no sets the array pointer stays null, which the release of the record allows for.
        if (count == 0) return true;
        if (qmf_PagedArray_Create(sizeof(qmf_ParamSet), 8, sets) != 0) {
            Set(QMF_RDST_NOMEM);
            return false;
        }
        for (UInt32 i = 0; i < count; ++i) {
            if (Left() < 2) {
                Set(QMF_RDST_MALFORMED);
                return false;
            }
            qmf_ParamSet set{U16(), nullptr};
            // Each length is held against what is left of the box before memory is taken for it.
            if (set.m_length > Left()) {
                Set(QMF_RDST_MALFORMED);
                return false;
            }
            if (set.m_length > 0) {
                set.mp_bytes = static_cast<UInt8*>(Alloc(set.m_length));
                if (set.mp_bytes == nullptr) return false;
                Read(set.mp_bytes, set.m_length);
            }
            if (qmf_PagedArray_Append(*sets, &set) != 0) {
                // Until the append succeeds the bytes belong to this loop; after it they are freed
                // with the array's elements.
                qmf_Free(set.mp_bytes);
                Set(QMF_RDST_NOMEM);
                return false;
            }
        }
        return true;
    };
    // The low five bits hold the number of sequence sets: a byte of 0xE1 gives 1. The full byte
    // was kept in m_spsByte.
    if (!read_sets(&avcC->mp_sps, head[5] & 0x1F)) return QMF_ICD_FAIL;
    if (Left() < 1) {
        Set(QMF_RDST_MALFORMED);
        return QMF_ICD_FAIL;
    }
    avcC->m_ppsCount = U8();
    if (!read_sets(&avcC->mp_pps, avcC->m_ppsCount)) return QMF_ICD_FAIL;
    // m_pos cannot be past end, because the sets were read against the same limit.
    UInt64 rest = end - m_pos;
    if (rest > 0) {
        avcC->mp_extension = static_cast<UInt8*>(Alloc(rest));
        if (avcC->mp_extension == nullptr) return QMF_ICD_FAIL;
        avcC->m_extensionLength = static_cast<UInt32>(rest);
        Read(avcC->mp_extension, avcC->m_extensionLength);
    }
    // Comes last, once the sets and the extension are in the record it computes from.
    qmf_ComputeAvcCSize(avcC);
    return 0;
}

// ---- private boxes --------------------------------------------------------------------------------------

UInt32 BoxReader::ReadPrivateInParent(qmf_Usmt** holder, UInt64 start, UInt64 end) {
    // A uuid box needs 16 bytes of user type behind its 8-byte header. A shorter one inside a
    // parent is just passed over with a warning.
    if (end - start < 24) {
        Skip(end, QMF_RDST_SIZE);
        return 0;
    }
    UInt8 userType[16];
    Read(userType, 16);
    // A private user type is a four-letter name followed by 12 fixed bytes. Inside a movie or
    // track USMT is the one name taken, and others are skipped.
    if (std::memcmp(userType + 4, qmf_privateUuidTail, 12) != 0 ||
        std::memcmp(userType, "USMT", 4) != 0) {
        Skip(end, QMF_RDST_SKIPPED);
        return 0;
    }
    if (*holder != nullptr) {
        Skip(end, QMF_RDST_DUPLICATE);
        return 0;
    }
    *holder = static_cast<qmf_Usmt*>(Alloc(sizeof(qmf_Usmt)));
    if (*holder == nullptr) return QMF_ICD_FAIL;
    (*holder)->m_size = static_cast<UInt32>(end - start);
    return ReadUsmt(holder, end);
}

// Reads the MTDT, MTDF and MTSM children, each at most once. A repeated one leaves the switch by
// break and reaches the common duplicate skip below it.
UInt32 BoxReader::ReadUsmt(qmf_Usmt** holder, UInt64 end) {
    qmf_Usmt* usmt = *holder;
    bool stop = false;
    UInt32 r = Children(end, [&](UInt32 type, UInt64 start, UInt64 childEnd) -> UInt32 {
        // ReadMtdt sets stop when an item's table does not add up. The remaining children are then
        // passed over without a further warning, and what was read before is kept.
        if (stop) {
            Skip(childEnd, 0);
            return 0;
        }
        switch (type) {
            case qmf_Fourcc("MTDT"):
                if (usmt->mp_mtdt != nullptr) break;
                // The smallest list is the 8-byte header and a 16-bit item count.
                if (childEnd - start < 10) {
                    Set(QMF_RDST_MALFORMED);
                    return QMF_ICD_FAIL;
                }
                return ReadMtdt(usmt, childEnd, &stop);
            case qmf_Fourcc("MTDF"):
                if (usmt->mp_mtdf != nullptr) break;
                if (childEnd - start < 10) {
                    Set(QMF_RDST_MALFORMED);
                    return QMF_ICD_FAIL;
                }
                return ReadMtdf(usmt, childEnd);
            case qmf_Fourcc("MTSM"):
                if (usmt->mp_mtsm != nullptr) break;
                return ReadMtsm(usmt, childEnd);
            default: Skip(childEnd, QMF_RDST_SKIPPED); return 0;
        }
        Skip(childEnd, QMF_RDST_DUPLICATE);
        return 0;
    });
    if (stop) SeekTo(end);
    return r;
}

UInt32 BoxReader::ReadMtdt(qmf_Usmt* usmt, UInt64 end, bool* stop) {
    UInt16 count = 0;
    qmf_Mtdt* mtdt = OpenItemList<qmf_Mtdt, qmf_MetaItem>(&usmt->mp_mtdt, "MTDT", end, &count);
    if (mtdt == nullptr) return QMF_ICD_FAIL;
    for (UInt32 i = 0; i < count; ++i) {
        // An item has 10 bytes at least: size, code, language and kind. The capacity check holds
        // the loop to the slots allocated, since count is the number the file declared.
        if (Left() < 10 || i >= mtdt->m_capacity) {
            Set(QMF_RDST_MALFORMED);
            return QMF_ICD_FAIL;
        }
        UInt64 itemStart = m_pos;
        UInt32 size = U16();
        if (size < 10) {
            Set(QMF_RDST_MALFORMED);
            return QMF_ICD_FAIL;
        }
        // An item that claims more than the box is cut to the box and noted, whereas ReadMtdf
        // refuses such an item.
        if (size > end - itemStart) {
            size = static_cast<UInt32>(end - itemStart);
            Set(QMF_RDST_SIZE);
        }
        qmf_MetaItem& item = mtdt->mp_items[i];
        item.m_size = static_cast<UInt16>(size);
        item.m_code = U32();
        item.m_language = U16();
        item.m_kind = U16();
        UInt32 payload = size - 10;
        // This kind carries two values, a count and rows of three words. Other kinds carry plain
        // bytes.
        if (item.m_kind == 0x0101) {
            UInt32 n = 0;
            // With fewer than 12 bytes n stays 0 and nothing is consumed. The test below then ends
            // the list. An item of 46 bytes has a payload of 36 and room for (36 - 12) / 12 = 2
            // rows.
            if (payload >= 12) {
                item.m_valueA = U32();
                item.m_valueB = U32();
                n = U32();
            }
            // The entries must fit the payload: compared as a quotient, so that no product wraps.
            if (payload < 12 || n > (payload - 12) / 12) {
                *stop = true;
                Set(QMF_RDST_SIZE);
                // The broken item is not counted, so readers of the list see just the complete
                // ones before it.
                mtdt->m_count = static_cast<UInt16>(i);
                return 0;
            }
            if (n > 0) {
                item.mp_entries = static_cast<UInt32*>(Alloc(sizeof(UInt32) * 3 * n));
                if (item.mp_entries == nullptr) return QMF_ICD_FAIL;
                Words(item.mp_entries, 12 * n);
            }
            item.m_entryCount = item.m_entryCapacity = n;
            mtdt->m_count = static_cast<UInt16>(i + 1);
            // Passes over payload bytes that do not make up a whole row.
            SeekTo(itemStart + size);
        } else {
            if (payload > 0) {
                item.mp_data = static_cast<UInt8*>(Alloc(payload));
                if (item.mp_data == nullptr) return QMF_ICD_FAIL;
                Read(item.mp_data, payload);
            }
            item.m_dataLength = payload;
            // Raised after the item's data is in place, so that m_count covers finished items.
            mtdt->m_count = static_cast<UInt16>(i + 1);
        }
        if (Fatal()) return QMF_ICD_FAIL;
    }
    return 0;
}

UInt32 BoxReader::ReadMtdf(qmf_Usmt* usmt, UInt64 end) {
    UInt16 count = 0;
    qmf_Mtdf* mtdf = OpenItemList<qmf_Mtdf, qmf_TextItem>(&usmt->mp_mtdf, "MTDF", end, &count);
    if (mtdf == nullptr) return QMF_ICD_FAIL;
    for (UInt32 i = 0; i < count; ++i) {
        if (Left() < 10 || i >= mtdf->m_capacity) {
            Set(QMF_RDST_MALFORMED);
            return QMF_ICD_FAIL;
        }
        UInt64 itemStart = m_pos;
        UInt32 size = U16();
        // An unusable size ends the list with a warning, and the items read so far stay.
        if (size < 10) {
            Set(QMF_RDST_SIZE);
            return 0;
        }
        // The two bytes of the size field are already consumed, so the rest of the item is size -
        // 2 bytes.
        if (size - 2 > Left()) {
            Set(QMF_RDST_MALFORMED);
            return QMF_ICD_FAIL;
        }
        qmf_TextItem& item = mtdf->mp_items[i];
        item.m_code = U32();
        item.m_language = U16();
        item.m_kind = U16();
        UInt32 payload = size - 10;
        // An item keeps at most 32 bytes of text. One of 50 bytes has a payload of 40, of which 32
        // are read, and its recorded size becomes 42.
        if (payload > 32) {
            Set(QMF_RDST_SIZE);
            payload = 32;
        }
        Read(item.m_text, payload);
        // A full field has no spare byte, so its last one gives way to the terminator. Shorter
        // text is ended by the zeros already in the item.
        if (payload == 32) item.m_text[31] = 0;
        item.m_size = static_cast<UInt16>(10 + payload);
        mtdf->m_count = static_cast<UInt16>(i + 1);
        SeekTo(itemStart + size);  // the rest of an oversize item is passed over
        if (Fatal()) return QMF_ICD_FAIL;
    }
    return 0;
}

UInt32 BoxReader::ReadMtsm(qmf_Usmt* usmt, UInt64 end) {
    auto* mtsm = static_cast<qmf_Mtsm*>(Alloc(sizeof(qmf_Mtsm)));
    if (mtsm == nullptr) return QMF_ICD_FAIL;
    new (mtsm) qmf_Mtsm();
    // Attached before the children are read, so a failure leaves it to the release of the USMT
    // record.
    usmt->mp_mtsm = mtsm;
    mtsm->m_type = qmf_Fourcc("MTSM");
    return Children(end, [&](UInt32 type, UInt64 start, UInt64 childEnd) -> UInt32 {
        const UInt64 size = childEnd - start;
        switch (type) {
            case qmf_Fourcc("MTHD"):
                if (mtsm->m_mthd.m_size != 0) break;
                if (size < 32) {
                    Set(QMF_RDST_MALFORMED);
                    return QMF_ICD_FAIL;
                }
                mtsm->m_mthd.m_size = 32;
                mtsm->m_mthd.m_type = type;
                VersionFlags(&mtsm->m_mthd.m_version, &mtsm->m_mthd.m_flags);
                for (UInt32& w : mtsm->m_mthd.m_words) w = U32();
                return 0;
            case qmf_Fourcc("MDST"): {
                qmf_Mdst& mdst = mtsm->m_mdst;
                if (mdst.m_size != 0) break;
                if (size < 16) {
                    Set(QMF_RDST_MALFORMED);
                    return QMF_ICD_FAIL;
                }
                mdst.m_type = type;
                VersionFlags(&mdst.m_version, &mdst.m_flags);
                UInt32 count = U32();
                // Compared as a quotient, so that 20 x count cannot wrap.
                if (count > (size - 16) / 20) {
                    Set(QMF_RDST_MALFORMED);
                    return QMF_ICD_FAIL;
                }
                // Computed from the entries and not taken from the file: three entries give 16 +
                // 60 = 76. Bytes beyond that are passed over by the child loop.
                mdst.m_size = static_cast<UInt32>(16 + 20 * UInt64{count});
                if (count > 0) {
                    // An entry is five words, or 20 bytes.
                    mdst.mp_entries = static_cast<UInt32*>(Alloc(sizeof(UInt32) * 5 * count));
                    if (mdst.mp_entries == nullptr) return QMF_ICD_FAIL;
                    Words(mdst.mp_entries, 20 * count);
                }
                mdst.m_count = mdst.m_capacity = count;
                return 0;
            }
            case qmf_Fourcc("dinf"):
                if (mtsm->m_dinf.m_size != 0) break;
                mtsm->m_dinf.m_size = static_cast<UInt32>(size);
                mtsm->m_dinf.m_type = type;
                return ReadDinf(&mtsm->m_dinf, childEnd);
            case qmf_Fourcc("stsd"):
                if (mtsm->m_stsd.m_size != 0) break;
                // There is no track here, so the entries get a null track. The metadata handler
                // makes them raw, apart from PNG ones, and keeps child boxes from being read.
                return ReadStsd(&mtsm->m_stsd, nullptr, QMF_META_SAMPLE_HANDLER, start, childEnd);
            default: Skip(childEnd, QMF_RDST_SKIPPED); return 0;
        }
        Skip(childEnd, QMF_RDST_DUPLICATE);
        return 0;
    });
}

UInt32 BoxReader::ReadProf(UInt64 start, UInt64 end) {
    qmf_Prof& prof = mp_movie->m_prof;
    if (prof.m_size != 0) {
        Skip(end, QMF_RDST_DUPLICATE);
        return 0;
    }
    // This much covers header, user type, version and flags, so the version can be looked at
    // before the entry count is required below.
    if (end - start < 28) {
        Set(QMF_RDST_MALFORMED);
        return QMF_ICD_FAIL;
    }
    UInt8 version = 0;
    UInt32 flags = 0;
    VersionFlags(&version, &flags);
    if (version != 0) {
        Skip(end, QMF_RDST_SKIPPED);
        return 0;
    }
    if (end - start < 32) {
        Set(QMF_RDST_MALFORMED);
        return QMF_ICD_FAIL;
    }
    prof.m_size = static_cast<UInt32>(end - start);
    prof.m_flags = flags;
    UInt32 count = U32();
    // Room for as many entries as the box can hold, so that reading never regrows.
    UInt64 audioRoom = Left() / 44, videoRoom = Left() / 52;
    // An APRF entry takes 44 bytes in the file and keeps 8 words, a VPRF entry takes 52 and keeps
    // 10. With 96 bytes left there is room for two audio and one video. Since each entry consumes
    // at least its own size, the writes below stay inside.
    if (audioRoom > 0) {
        prof.mp_audio = static_cast<UInt32*>(Alloc(sizeof(UInt32) * 8 * audioRoom));
        if (prof.mp_audio == nullptr) return QMF_ICD_FAIL;
    }
    if (videoRoom > 0) {
        prof.mp_video = static_cast<UInt32*>(Alloc(sizeof(UInt32) * 10 * videoRoom));
        if (prof.mp_video == nullptr) return QMF_ICD_FAIL;
    }
    // The declared count needs no cutting, because the check for 8 remaining bytes ends the loop
    // when the box runs out.
    for (UInt32 i = 0; i < count; ++i) {
        if (Left() < 8) {
            Set(QMF_RDST_SIZE);
            return 0;
        }
        UInt64 entryStart = m_pos;
        UInt32 size = U32();
        UInt32 type = U32();
        if (size < 8) {
            Set(QMF_RDST_SIZE);
            return 0;
        }
        if (size > end - entryStart) {
            size = static_cast<UInt32>(end - entryStart);
            Set(QMF_RDST_SIZE);
        }
        UInt64 entryEnd = entryStart + size;
        // The smallest size for each known type. An entry type that is not known gives 0 and is
        // skipped.
        UInt32 need = type == qmf_Fourcc("FPRF") ? 20 : type == qmf_Fourcc("APRF") ? 44 : type == qmf_Fourcc("VPRF") ? 52 : 0;
        if (need == 0) {
            Skip(entryEnd, QMF_RDST_SKIPPED);
            continue;
        }
        // The limit is not narrowed for each entry here, so this check is what keeps the words
        // below from being read out of the next entry.
        if (size < need) {
            Set(QMF_RDST_MALFORMED);
            return QMF_ICD_FAIL;
        }
        UInt8 entryVersion = 0;
        UInt32 entryFlags = 0;
        VersionFlags(&entryVersion, &entryFlags);
        if (entryVersion != 0) {
            Skip(entryEnd, QMF_RDST_SKIPPED);
            continue;
        }
        if (type == qmf_Fourcc("FPRF")) {
            // There is one place for the file entry, and the first one is kept.
            if (prof.m_hasFileEntry != 0) {
                Skip(entryEnd, QMF_RDST_COUNT | QMF_RDST_SIZE);
                continue;
            }
            prof.m_hasFileEntry = 1;
            prof.m_fileWords[0] = U32();
            prof.m_fileWords[1] = U32();
        } else if (type == qmf_Fourcc("APRF")) {
            // Entries lie flat in one array, so the second audio entry starts at word 8.
            for (UInt32 w = 0; w < 8; ++w) prof.mp_audio[size_t{prof.m_audioCount} * 8 + w] = U32();
            ++prof.m_audioCount;
        } else {
            for (UInt32 w = 0; w < 10; ++w) prof.mp_video[size_t{prof.m_videoCount} * 10 + w] = U32();
            ++prof.m_videoCount;
        }
        if (m_pos < entryEnd) {
            Set(QMF_RDST_SIZE);
            SeekTo(entryEnd);
        }
        if (Fatal()) return QMF_ICD_FAIL;
    }
    if (Left() > 0) Set(QMF_RDST_SIZE);
    return 0;
}

UInt32 BoxReader::ReadLici(UInt64 start, UInt64 end) {
    if (mp_movie->m_liciPresent != 0) {
        Skip(end, QMF_RDST_DUPLICATE);
        return 0;
    }
    if (end - start < 32) {
        Set(QMF_RDST_MALFORMED);
        return QMF_ICD_FAIL;
    }
    UInt32* lengths[2] = {&mp_movie->m_lici1Length, &mp_movie->m_lici2Length};
    UInt8** blocks[2] = {&mp_movie->mp_lici1, &mp_movie->mp_lici2};
    for (UInt32 b = 0; b < 2; ++b) {
        // Two blocks are required, each with its own size and type.
        if (Left() < 8) {
            Set(QMF_RDST_MALFORMED);
            return QMF_ICD_FAIL;
        }
        UInt32 size = U32();
        U32();  // the block type is not interpreted
        // The size counts its own 8 bytes, which are already consumed. What remains of it must fit
        // into the box before memory is taken.
        if (size < 8 || size - 8 > Left()) {
            Set(QMF_RDST_MALFORMED);
            return QMF_ICD_FAIL;
        }
        *lengths[b] = size - 8;
        // An empty block is allowed: its length is 0 and its pointer stays null.
        if (size > 8) {
            *blocks[b] = static_cast<UInt8*>(Alloc(size - 8));
            if (*blocks[b] == nullptr) return QMF_ICD_FAIL;
            Read(*blocks[b], size - 8);
        }
    }
    // Set after both blocks are read, so the mark stands for a complete pair.
    mp_movie->m_liciPresent = 1;
    return 0;
}

void BoxReader::RememberForeignUuid(UInt64 start, UInt32 size, const UInt8 userType[16]) {
    qmf_Movie* m = mp_movie;
    // A forward walk meets rising positions: the search resumes where the last one ended,
    // so listing every box of a pass stays linear.
    qmf_ForeignUuid* from = m->mp_foreignCursor;
    // With no cursor, or one that lies behind the wanted position, the search starts at the head.
    // The list links forward only, so it could not step back from the cursor.
    if (from == nullptr || from->m_position > start) from = m->mp_foreignFirst;
    qmf_ForeignUuid* before = nullptr;
    // The list is kept in rising position, and before ends at the last entry in front of the new
    // one. With entries at 100 and 500 and a new box at 300, before is the one at 100 and the new
    // entry goes between them.
    for (qmf_ForeignUuid* e = from; e != nullptr && e->m_position <= start; e = e->mp_next) {
        // The box is already listed from an earlier pass over the file, so no second entry is
        // made.
        if (e->m_position == start) {
            m->mp_foreignCursor = e;
            return;
        }
        before = e;
    }
    auto* entry = qmf_New<qmf_ForeignUuid>();
    // Without memory the box is just not listed. The status is not touched, so reading goes on.
    if (entry == nullptr) return;
    entry->m_position = start;
    entry->m_size = size;
    std::memcpy(entry->m_userType, userType, 16);
    if (before == nullptr) {
        entry->mp_next = m->mp_foreignFirst;
        m->mp_foreignFirst = entry;
    } else {
        entry->mp_next = before->mp_next;
        before->mp_next = entry;
    }
    if (entry->mp_next == nullptr) m->mp_foreignLast = entry;
    m->mp_foreignCursor = entry;
    ++m->m_foreignCount;
}

// Sorts a uuid box outside the movie by its user type. One without the private tail is listed by
// position and not read. Among the private ones the first four bytes choose LICI, MTSD or PROF,
// and in a scan the bits 0x10 and 0x02 of wanted gate LICI and PROF.
UInt32 BoxReader::TopLevelUuid(UInt64 start, UInt64 end, UInt32 wanted, bool scan) {
    if (end - start < 24) {
        Set(QMF_RDST_MALFORMED);
        return QMF_ICD_FAIL;
    }
    UInt8 userType[16];
    Read(userType, 16);
    if (std::memcmp(userType + 4, qmf_privateUuidTail, 12) != 0) {
        RememberForeignUuid(start, static_cast<UInt32>(end - start), userType);
        Skip(end, 0);
        return 0;
    }
    if (std::memcmp(userType, "LICI", 4) == 0) {
        if (scan && (wanted & 0x10) == 0) {
            Skip(end, 0);
            return 0;
        }
        return ReadLici(start, end);
    }
    if (std::memcmp(userType, "MTSD", 4) == 0) {
        // For MTSD just the place and size are recorded, and its contents are not read here.
        if (mp_movie->m_mtsdSize != 0 || mp_movie->m_mtsdPosition != 0) {
            Skip(end, QMF_RDST_DUPLICATE);
            return 0;
        }
        mp_movie->m_mtsdPosition = start;
        mp_movie->m_mtsdSize = static_cast<UInt32>(end - start);
        Skip(end, 0);
        return 0;
    }
    if (std::memcmp(userType, "PROF", 4) == 0) {
        if (scan && (wanted & 0x02) == 0) {
            // A scan stops asking for the profile box once it has one, so a further copy has to be
            // noticed here.
            Skip(end, mp_movie->m_prof.m_size != 0 ? QMF_RDST_DUPLICATE : 0);
            return 0;
        }
        UInt32 r = ReadProf(start, end);
        if (scan) mp_context->m_status &= QMF_RDST_FATAL | kWarningsKeptByScan;
        return r;
    }
    Skip(end, QMF_RDST_SKIPPED);
    return 0;
}

UInt32 BoxReader::ReadFtyp(UInt64 start, UInt64 end) {
    qmf_Ftyp& f = mp_movie->m_ftyp;
    if (end - start < 16) {
        Set(QMF_RDST_MALFORMED);
        return QMF_ICD_FAIL;
    }
    if (f.m_size != 0) {
        Skip(end, QMF_RDST_DUPLICATE);
        return 0;
    }
    f.m_type = qmf_Fourcc("ftyp");
    f.m_majorBrand = U32();
    f.m_minorVersion = U32();
    UInt64 bytes = end - start - 16;
    if (bytes % 4 != 0) Set(QMF_RDST_SIZE);
    UInt64 count = bytes / 4;
    // The count is stored in 16 bits, so a longer list is cut before the cast, which would
    // otherwise wrap.
    if (count > 0xFFFF) {
        count = 0xFFFF;  // the count is 16-bit
        Set(QMF_RDST_COUNT);
    }
    f.m_brandCount = static_cast<UInt16>(count);
    // Rounded up to a multiple of 5: 7 brands get room for 10, exactly 5 stay at 5, and none gives
    // 0.
    UInt64 capacity = (count + 4) / 5 * 5;
    if (capacity > 0xFFFF) capacity = 0xFFFF;
    f.m_brandCapacity = static_cast<UInt16>(capacity);
    if (count > 0) {
        f.mp_brands = static_cast<UInt32*>(Alloc(sizeof(UInt32) * capacity));
        if (f.mp_brands == nullptr) return QMF_ICD_FAIL;
        Words(f.mp_brands, static_cast<UInt32>(count * 4));
    }
    // Describes the brands kept, without a partial word or brands that were cut.
    f.m_size = static_cast<UInt32>(16 + 4 * count);
    SeekTo(end);
    return 0;
}

// ---- top level ------------------------------------------------------------------------------------------

UInt32 BoxReader::ReadFile(UInt64 length, UInt32 style) {
    m_style = style;
    const UInt64 end = m_pos + length;
    m_limit = end;
    if (length == 0) return 0;
    if (length < 8) {
        Set(QMF_RDST_SIZE);
        return 0;
    }
    bool jumped = false;
    while (end - m_pos >= 8) {
        const UInt64 start = m_pos;
        UInt32 size = U32();
        UInt32 type = U32();
        if (Fatal()) return QMF_ICD_FAIL;
        // Size 0 means that the box runs to the end of the file, so there is nothing after it to
        // look for. The walk ends without a warning.
        if (size == 0) return 0;
        if (size < 8) {
            Set(QMF_RDST_SIZE);
            return 0;
        }
        if (size > end - start) {
            size = static_cast<UInt32>(end - start);
            Set(QMF_RDST_SIZE);
        }
        const UInt64 boxEnd = start + size;
        m_limit = boxEnd;
        UInt32 r = 0;
        // Where the walk goes on. It differs from the end of this box when a fragment makes it
        // jump.
        UInt64 next = boxEnd;
        switch (type) {
            case kType_free:
            case kType_mdat: Skip(boxEnd, 0); break;
            case qmf_Fourcc("ftyp"): r = ReadFtyp(start, boxEnd); break;
            case qmf_Fourcc("moov"):
                if (mp_movie->m_moovSize != 0) {
                    Skip(boxEnd, QMF_RDST_DUPLICATE);
                    break;
                }
                mp_movie->m_moovSize = size;
                mp_movie->m_moovType = type;
                mp_movie->m_moovPosition = start;
                r = ReadMovieBox(boxEnd, false, nullptr);
                // Done when the whole moov is read, because the movie header may come after the
                // tracks that need its time scale.
                for (qmf_Track* t = mp_movie->mp_firstTrack; t != nullptr; t = t->mp_next)
                    t->m_movieTimeScale = mp_movie->m_mvhd.m_timeScale;
                mp_movie->m_movieEnd = length;
                break;
            case qmf_Fourcc("moof"):
                // The position of the first fragment is kept; later ones do not change it.
                if (mp_context->m_fragmentSeen == 0) mp_movie->m_firstFragmentPos = start;
                mp_context->m_fragmentSeen = 1;
                // In this mode the read is finished at the first fragment, with the movie box read
                // as far as it came before it.
                if (mp_context->mp_modeRecord != nullptr && mp_context->mp_modeRecord->m_pendingMode == 2) return 0;
                if (style == 0) {
                    Skip(boxEnd, QMF_RDST_SKIPPED);
                } else if (style == 1 || style == 2) {
                    // The tracks' fragment windows read the fragments as lookups need them.
                    Skip(boxEnd, 0);
                } else if (style == 3 && !jumped) {
                    jumped = true;
                    UInt64 fileEnd = end;
                    // Without a usable random access box the walk goes straight to the end,
                    // passing over the remaining fragments.
                    next = fileEnd;
                    // The closing mfro box is 16 bytes, with its type 12 bytes before the end and
                    // the size of the whole mfra in the last 4. In a file of 10000 bytes the type
                    // is read at 9988. If the size at 9996 is 500, mfra must start at 9500.
                    if (fileEnd >= 16 && SeekTo(fileEnd - 12)) {
                        // The tail lies outside the fragment, so the limit is widened for these
                        // reads. The loop resets it afterwards.
                        m_limit = fileEnd;
                        UInt32 mfro = U32();
                        SeekTo(fileEnd - 4);
                        UInt32 mfraSize = U32();
                        // The random access box must lie in the file after this fragment.
                        if (mfro == qmf_Fourcc("mfro") && mfraSize >= 16 && mfraSize <= fileEnd - boxEnd) {
                            // Four bytes into the box stands its type. If it matches, the walk
                            // goes on at the box's start and reads it in the normal way.
                            SeekTo(fileEnd - mfraSize + 4);
                            if (U32() == qmf_Fourcc("mfra")) next = fileEnd - mfraSize;
                        }
                    }
                    if (Fatal()) return QMF_ICD_FAIL;
                } else {
                    Skip(boxEnd, 0);
                }
                break;
            case qmf_Fourcc("mfra"):
                if ((mp_movie->m_options & 1) == 0) {
                    Skip(boxEnd, QMF_RDST_SKIPPED);
                } else if (mp_movie->mp_mfra != nullptr) {
                    Skip(boxEnd, QMF_RDST_DUPLICATE);  // the first index is kept
                } else {
                    r = ReadFragmentRandomAccess(boxEnd);
                }
                break;
            // All scan bits are set and scan is false, so each private box is read in full.
            case kType_uuid: r = TopLevelUuid(start, boxEnd, 0x1F, false); break;
            default: Skip(boxEnd, QMF_RDST_SKIPPED); break;
        }
        m_limit = end;
        if (Fatal() || r == QMF_ICD_FAIL) return QMF_ICD_FAIL;
        // After a jump the position says nothing about this box, so the check for unread bytes
        // applies when the walk goes on at the box's end.
        if (m_pos < boxEnd && next == boxEnd) Set(QMF_RDST_SIZE);
        if (!SeekTo(next)) return QMF_ICD_FAIL;
    }
    if (end - m_pos > 0) Set(QMF_RDST_SIZE);
    return 0;
}

// Looks for selected boxes: bit 0x01 is ftyp, 0x02 the profile box, 0x04 the movie header, 0x08
// the movie's private box and 0x10 LICI. A bit is cleared when its search is over, and the walk
// ends when none is left. Bit 0x10 is not cleared, so asking for it walks the whole file.
UInt32 BoxReader::ScanHeader(UInt32 wanted) {
    const UInt64 end = m_pos + qmf_port_GetFileSize(mp_file);
    m_limit = end;
    while (wanted != 0 && end - m_pos >= 8) {
        const UInt64 start = m_pos;
        UInt32 size = U32();
        UInt32 type = U32();
        if (Fatal()) return QMF_ICD_FAIL;
        if (size == 0) return 0;
        if (size < 8) {
            Set(QMF_RDST_SIZE);
            return 0;
        }
        if (size > end - start) {
            size = static_cast<UInt32>(end - start);
            Set(QMF_RDST_SIZE);
        }
        const UInt64 boxEnd = start + size;
        m_limit = boxEnd;
        UInt32 r = 0;
        if (type == qmf_Fourcc("ftyp") && (wanted & 0x01) != 0) {
            r = ReadFtyp(start, boxEnd);
            wanted &= ~UInt32{0x01};
        } else if (type == qmf_Fourcc("ftyp") && mp_movie->m_ftyp.m_size != 0) {
            Skip(boxEnd, QMF_RDST_DUPLICATE);
        } else if (type == qmf_Fourcc("moov") && (wanted & 0x0C) == 0 && mp_movie->m_moovSize != 0) {
            Skip(boxEnd, QMF_RDST_DUPLICATE);
        } else if (type == qmf_Fourcc("moov") && (wanted & 0x0C) != 0) {
            mp_movie->m_moovSize = size;
            mp_movie->m_moovType = type;
            mp_movie->m_moovPosition = start;
            // Takes wanted by address and clears both movie bits itself, found or not.
            r = ReadMovieBox(boxEnd, true, &wanted);
        } else if (type == kType_uuid) {
            bool profWanted = (wanted & 0x02) != 0;
            r = TopLevelUuid(start, boxEnd, wanted, true);
            // Cleared once a profile was really stored. A copy skipped for its version leaves the
            // bit set, and the next one is tried.
            if (profWanted && mp_movie->m_prof.m_size != 0) wanted &= ~UInt32{0x02};
        } else {
            Skip(boxEnd, 0);
        }
        m_limit = end;
        if (Fatal() || r == QMF_ICD_FAIL) return QMF_ICD_FAIL;
        if (!SeekTo(boxEnd)) return QMF_ICD_FAIL;
    }
    return 0;
}

}  // namespace

// The results have an order: a failure first, then QMF_ICD_WARNINGS, then the missing movie box
// and last 0. A file that gave warnings and has no moov is thus reported as having warnings.
UInt32 qmf_ReadMovieEntry(qmf_Movie* movie, UInt64 length, qmf_ReadContext* context, UInt32 style) {
    // The status word gathers bits over the whole read, so it must start clean or an earlier
    // read's fatal bit would stop this one at its first box.
    context->m_status = 0;
    BoxReader reader(movie, context);
    UInt32 r = reader.ReadFile(length, style);
    if (r == QMF_ICD_FAIL || (context->m_status & QMF_RDST_FATAL) != 0) return QMF_ICD_FAIL;
    // Bits above the low byte carry information that does not by itself turn the result into a
    // warning.
    if ((context->m_status & 0xFF) != 0) return QMF_ICD_WARNINGS;
    if (style == 1 && movie->m_moovSize == 0) return QMF_ERCD_NOMOOV;
    return 0;
}

// Warnings met on the way stay in the status word and do not change the result, unlike in
// qmf_ReadMovieEntry.
UInt32 qmf_ScanFileHeader(qmf_Movie* movie, UInt32 wanted, qmf_ReadContext* context) {
    context->m_status = 0;
    BoxReader reader(movie, context);
    UInt32 r = reader.ScanHeader(wanted);
    if (r == QMF_ICD_FAIL || (context->m_status & QMF_RDST_FATAL) != 0) return QMF_ICD_FAIL;
    return 0;
}

namespace {

// ---- movie fragments ----------------------------------------------------------------------------------------

UInt32 BoxReader::ReadMovieExtends(qmf_MovieExtends* extends, UInt64 end) {
    return Children(end, [&](UInt32 type, UInt64 start, UInt64 childEnd) -> UInt32 {
        UInt8 version = 0;
        UInt32 flags = 0;
        if (type == qmf_Fourcc("mehd")) {
            if (!OpenFixedBox(extends->m_mehdSize != 0, start, childEnd, 12, &version, &flags)) return 0;
            extends->m_mehdSize = static_cast<UInt32>(childEnd - start);
            extends->m_fragmentDuration = U32();
            return 0;
        }
        if (type == qmf_Fourcc("trex")) {
            // 12 bytes up to the flags and five words of values.
            if (childEnd - start < 32) {
                Set(QMF_RDST_MALFORMED);
                return QMF_ICD_FAIL;
            }
            VersionFlags(&version, &flags);
            qmf_TrackExtends values{};
            values.m_trackId = U32();
            values.m_descriptionIndex = U32();
            values.m_defaultDuration = U32();
            values.m_defaultSize = U32();
            values.m_defaultFlags = U32();
            // The values are read before this check, so the box is already consumed and dropping
            // it leaves no size warning, just the limit bit.
            if (extends->m_trexCount == QMF_MAX_TRACK_FRAGMENTS) {
                Set(QMF_RDST_LIMIT);
                return 0;
            }
            auto* trex = static_cast<qmf_TrackExtends*>(Alloc(sizeof(qmf_TrackExtends)));
            if (trex == nullptr) return QMF_ICD_FAIL;
            *trex = values;
            extends->mp_trex[extends->m_trexCount++] = trex;
            return 0;
        }
        Skip(childEnd, QMF_RDST_SKIPPED);
        return 0;
    });
}

// The mfra box: one tfra per track and the mfro. A box that does not hold together leaves
// no index (and a format error); the movie reads on without it.
UInt32 BoxReader::ReadFragmentRandomAccess(UInt64 end) {
    // The index is built on its own and given to the movie at the end, so a broken one can be
    // thrown away without the movie having seen it.
    auto* index = static_cast<qmf_FragmentRandomAccess*>(Alloc(sizeof(qmf_FragmentRandomAccess)));
    if (index == nullptr) return QMF_ICD_FAIL;
    bool broken = false;
    UInt32 r = Children(end, [&](UInt32 type, UInt64 childStart, UInt64 childEnd) -> UInt32 {
        UInt8 version = 0;
        UInt32 flags = 0;
        if (type == qmf_Fourcc("mfro")) {
            if (index->m_mfraSize != 0) {
                Skip(childEnd, QMF_RDST_DUPLICATE);
                return 0;
            }
            if (childEnd - childStart < 16) {
                // Marks the whole index as unusable, but the loop goes on so that the stream ends
                // up behind the box.
                broken = true;
                Skip(childEnd, QMF_RDST_SIZE);
                return 0;
            }
            VersionFlags(&version, &flags);
            if (version != 0 || flags != 0) {
                Skip(childEnd, QMF_RDST_SKIPPED);
                return 0;
            }
            index->m_mfraSize = U32();
            return 0;
        }
        if (type == qmf_Fourcc("tfra")) return ReadTrackRandomAccess(index, childStart, childEnd);
        Skip(childEnd, QMF_RDST_SKIPPED);
        return 0;
    });
    // A tfra with an impossible count or with entries out of order sets the count bit, and that
    // too rules out the whole index, not just the one track.
    if (r != 0 || broken || Fatal() || (mp_context->m_status & QMF_RDST_COUNT) != 0) {
        qmf_DestroyFragmentRandomAccess(index);
        // A broken index is no reason to fail the movie. QMF_ICD_FAIL is returned if the walk
        // itself failed or a fatal bit is set.
        return r == QMF_ICD_FAIL || Fatal() ? QMF_ICD_FAIL : 0;
    }
    mp_movie->mp_mfra = index;
    Set(QMF_RDST_FRAGINDEX);
    return 0;
}

UInt32 BoxReader::ReadTrackRandomAccess(qmf_FragmentRandomAccess* index, UInt64 start, UInt64 end) {
    if (end - start < 24) {
        Skip(end, QMF_RDST_SIZE);
        return 0;
    }
    UInt8 version = 0;
    UInt32 flags = 0;
    VersionFlags(&version, &flags);
    if (version > 1 || flags != 0) {
        Skip(end, QMF_RDST_SKIPPED);
        return 0;
    }
    const UInt32 trackId = U32();
    const UInt32 codes = U32();
    const UInt32 count = U32();
    // Each 2-bit code gives the width of a number as code + 1 bytes, hence the 3 added for the
    // three numbers. Codes of 0 make 3 bytes, so a version 0 entry is 8 + 3 = 11 bytes; codes of
    // 0x3F make 12.
    const UInt32 numbers = ((codes >> 4) & 3) + ((codes >> 2) & 3) + (codes & 3) + 3;
    const UInt64 entrySize = (version == 1 ? 16 : 8) + numbers;
    // A count the box cannot hold is refused before anything is allocated for it.
    if (UInt64{count} * entrySize > end - m_pos) {
        Skip(end, QMF_RDST_COUNT);
        return 0;
    }
    // A second table for the same track is skipped, so a track ID appears once in the index.
    for (UInt32 i = 0; i < index->m_trackCount; ++i) {
        if (index->mp_tracks[i].m_trackId == trackId) {
            Skip(end, QMF_RDST_DUPLICATE);
            return 0;
        }
    }
    auto* entries = count > 0 ? static_cast<qmf_RandomAccessEntry*>(Alloc(sizeof(qmf_RandomAccessEntry) * count)) : nullptr;
    if (count > 0 && entries == nullptr) return QMF_ICD_FAIL;
    // Reads a big-endian number of code + 1 bytes: code 1 with the bytes 01 02 gives 258.
    auto sized = [&](UInt32 code) {
        UInt32 value = 0;
        for (UInt32 b = 0; b <= code; ++b) value = (value << 8) | U8();
        return value;
    };
    UInt64 previous = 0;
    bool rising = true;
    for (UInt32 e = 0; e < count && !Fatal(); ++e) {
        qmf_RandomAccessEntry& entry = entries[e];
        if (version == 1) {
            // The two halves are read in separate statements, since the high word must come from
            // the stream first.
            UInt64 high = U32();
            entry.m_time = (high << 32) | U32();
            high = U32();
            entry.m_moofOffset = (high << 32) | U32();
        } else {
            entry.m_time = U32();
            entry.m_moofOffset = U32();
        }
        entry.m_trafNumber = sized((codes >> 4) & 3);
        entry.m_trunNumber = sized((codes >> 2) & 3);
        entry.m_sampleNumber = sized(codes & 3);
        // Equal times are allowed, falling ones are not. The first entry has nothing to be
        // compared with.
        rising = rising && (e == 0 || entry.m_time >= previous);
        previous = entry.m_time;
    }
    if (Fatal() || !rising) {
        // Entries out of time order would answer wrongly: the index is not used.
        qmf_Free(entries);
        if (!Fatal()) Skip(end, QMF_RDST_COUNT);
        return Fatal() ? QMF_ICD_FAIL : 0;
    }
    // A new array one longer replaces the old one. The old array stays in place until the copy is
    // complete, so a failed allocation leaves the index as it was.
    auto* tracks = static_cast<qmf_TrackRandomAccess*>(Alloc(sizeof(qmf_TrackRandomAccess) * (index->m_trackCount + 1)));
    if (tracks == nullptr) {
        qmf_Free(entries);
        return QMF_ICD_FAIL;
    }
    // Kept in ascending track ID.
    UInt32 at = 0;
    while (at < index->m_trackCount && index->mp_tracks[at].m_trackId < trackId) ++at;
    // With tracks 1 and 5 listed and 3 to be added, at is 1: track 1 is copied in front, 3 goes to
    // slot 1 and 5 moves to slot 2.
    for (UInt32 i = 0; i < at; ++i) tracks[i] = index->mp_tracks[i];
    tracks[at] = qmf_TrackRandomAccess{};
    tracks[at].m_trackId = trackId;
    tracks[at].m_version = version;
    tracks[at].m_entryCount = count;
    tracks[at].mp_entries = entries;
    for (UInt32 i = at; i < index->m_trackCount; ++i) tracks[i + 1] = index->mp_tracks[i];
    // Frees the old array alone. The entry lists it pointed to now belong to the copies.
    qmf_Free(index->mp_tracks);
    index->mp_tracks = tracks;
    ++index->m_trackCount;
    return 0;
}

UInt32 BoxReader::ReadMovieFragment(qmf_MovieFragment* fragment, UInt64 end) {
    return Children(end, [&](UInt32 type, UInt64 start, UInt64 childEnd) -> UInt32 {
        UInt8 version = 0;
        UInt32 flags = 0;
        if (type == qmf_Fourcc("mfhd")) {
            if (!OpenFixedBox(fragment->m_mfhdSize != 0, start, childEnd, 16, &version, &flags)) return 0;
            fragment->m_mfhdSize = static_cast<UInt32>(childEnd - start);
            fragment->m_sequenceNumber = U32();
            return 0;
        }
        if (type == qmf_Fourcc("traf")) {
            auto* traf = static_cast<qmf_TrackFragment*>(Alloc(sizeof(qmf_TrackFragment)));
            if (traf == nullptr) return QMF_ICD_FAIL;
            traf->m_size = static_cast<UInt32>(childEnd - start);
            // The track fragment is not attached to the movie fragment yet, so each way out before
            // that must free it here.
            if (ReadTrackFragment(traf, childEnd) == QMF_ICD_FAIL || Fatal()) {
                qmf_FreeTrackFragment(traf);
                return QMF_ICD_FAIL;
            }
            // Checked after the box was read, so the stream already stands behind it and the rest
            // of the fragment can go on.
            if (fragment->m_trafCount == QMF_MAX_TRACK_FRAGMENTS) {
                Set(QMF_RDST_LIMIT);
                qmf_FreeTrackFragment(traf);
                return 0;
            }
            fragment->mp_trafs[fragment->m_trafCount++] = traf;
            return 0;
        }
        Skip(childEnd, QMF_RDST_SKIPPED);
        return 0;
    });
}

UInt32 BoxReader::ReadTrackFragment(qmf_TrackFragment* traf, UInt64 end) {
    return Children(end, [&](UInt32 type, UInt64 start, UInt64 childEnd) -> UInt32 {
        UInt8 version = 0;
        UInt32 flags = 0;
        if (type == qmf_Fourcc("tfhd")) {
            // 12 bytes up to the flags and the track ID. The optional fields are not part of the
            // minimum, since the flags decide which are there.
            if (!OpenFixedBox(traf->m_tfhdSize != 0, start, childEnd, 16, &version, &flags)) return 0;
            traf->m_tfhdSize = static_cast<UInt32>(childEnd - start);
            traf->m_tfhdFlags = flags;
            traf->m_trackId = U32();
            // The optional fields follow in the order of these tests, and one that is absent stays
            // 0. Flags of 0x22 announce the description index and the default flags, so the box is
            // 16 + 8 = 24 bytes. m_tfhdFlags tells an absent field from a stored 0.
            if ((flags & 0x01) != 0) {
                UInt64 high = U32();
                traf->m_baseDataOffset = (high << 32) | U32();
            }
            if ((flags & 0x02) != 0) traf->m_descriptionIndex = U32();
            if ((flags & 0x08) != 0) traf->m_defaultDuration = U32();
            if ((flags & 0x10) != 0) traf->m_defaultSize = U32();
            if ((flags & 0x20) != 0) traf->m_defaultFlags = U32();
            // A header with more bytes than its flags announce is not one we understand.
            if (m_pos < childEnd) Set(QMF_RDST_MALFORMED);
            return 0;
        }
        if (type == qmf_Fourcc("tfdt")) {
            // The decode time of the fragment's first sample: 32 bits in version 0, 64 in 1.
            if (traf->m_tfdtSize != 0) {
                Skip(childEnd, QMF_RDST_DUPLICATE);
                return 0;
            }
            if (childEnd - start < 12) {
                Set(QMF_RDST_MALFORMED);
                return 0;
            }
            VersionFlags(&version, &flags);
            if (version > 1) {
                Skip(childEnd, QMF_RDST_SKIPPED);
                return 0;
            }
            // 12 bytes up to the flags, then 8 of time in version 1 or 4 in version 0.
            if (childEnd - start < (version == 1 ? 20u : 16u)) {
                Set(QMF_RDST_MALFORMED);
                return 0;
            }
            traf->m_tfdtSize = static_cast<UInt32>(childEnd - start);
            UInt64 time = U32();
            // In version 1 the first word was the high half: words 1 and 0 give 4294967296.
            if (version == 1) time = (time << 32) | U32();
            traf->m_decodeTime = time;
            if (m_pos < childEnd) Set(QMF_RDST_MALFORMED);
            return 0;
        }
        if (type == qmf_Fourcc("trun")) return ReadTrackRun(traf, start, childEnd);
        Skip(childEnd, QMF_RDST_SKIPPED);
        return 0;
    });
}

// Reads one run of samples into a record with a row for each sample and appends it to the track
// fragment. Until it is appended the run belongs to this method and is freed here on failure.
UInt32 BoxReader::ReadTrackRun(qmf_TrackFragment* traf, UInt64 start, UInt64 end) {
    if (end - start < 12) {
        Set(QMF_RDST_MALFORMED);
        return QMF_ICD_FAIL;
    }
    UInt8 version = 0;
    UInt32 flags = 0;
    VersionFlags(&version, &flags);
    // Version 1 differs only in its composition offsets being signed (a CMAF file's runs):
    // the tables keep an offset's 32 bits either way.
    if (version > 1) {
        Skip(end, QMF_RDST_SKIPPED);
        return 0;
    }
    if (end - start < 16) {
        Set(QMF_RDST_MALFORMED);
        return QMF_ICD_FAIL;
    }
    auto* run = static_cast<qmf_TrackRun*>(Alloc(sizeof(qmf_TrackRun)));
    if (run == nullptr) return QMF_ICD_FAIL;
    run->m_size = static_cast<UInt32>(end - start);
    run->m_flags = flags;
    const UInt32 announced = U32();
    // The fields of the run's header must lie in the box.
    const UInt64 header = 16 + ((flags & 0x1) != 0 ? 4 : 0) + ((flags & 0x4) != 0 ? 4 : 0);
    // With both optional fields present (flags 0x5) the header is 24 bytes. A box of 20 bytes
    // would then be refused before any of them is read.
    if (header > end - start) {
        Set(QMF_RDST_MALFORMED);
        qmf_Free(run);
        return QMF_ICD_FAIL;
    }
    // The offset is signed: the data may lie before the position it is counted from.
    if ((flags & 0x1) != 0) run->m_dataOffset = static_cast<Int32>(U32());
    if ((flags & 0x4) != 0) run->m_firstSampleFlags = U32();
    // Four flag bits each announce one word for every sample, so their sum times 4 is the size of
    // a row in the file.
    const UInt32 fields = ((flags & 0x100) != 0) + ((flags & 0x200) != 0) + ((flags & 0x400) != 0) + ((flags & 0x800) != 0);
    // With no fields for single samples there is nothing to read or store. The run has a count and
    // no rows, and the values come from defaults.
    if (fields == 0) {
        run->m_sampleCount = announced;
    } else {
        for (UInt32 i = 0; i < announced && !Fatal(); ++i) {
            // The box holds fewer rows than announced. Those already read are kept, and
            // m_sampleCount tells how many there are.
            if (end - m_pos < UInt64{fields} * 4) {
                Set(QMF_RDST_SIZE);
                SeekTo(end);
                break;
            }
            // Rows have four columns whatever the flags say, and a missing field is 0 in its own
            // column. Flags of 0x300 fill columns 0 and 1; flags of 0x400 fill column 2 alone.
            // m_flags tells which columns count.
            UInt32 row[4] = {};
            for (UInt32 bit = 0; bit < 4; ++bit) {
                if ((flags & (0x100u << bit)) != 0) row[bit] = U32();
            }
            if (qmf_RowTable_AppendRow(&run->mp_rows, 4, row, QMF_ROWS_PER_BLOCK) != 0) {
                Set(QMF_RDST_NOMEM);
                qmf_RowTable_Release(run->mp_rows);
                qmf_Free(run);
                return QMF_ICD_FAIL;
            }
            ++run->m_sampleCount;
        }
    }
    // Runs are linked in file order, which matters because a run's data may follow on from the run
    // before it.
    if (traf->mp_lastRun == nullptr) traf->mp_firstRun = run;
    else traf->mp_lastRun->mp_next = run;
    traf->mp_lastRun = run;
    ++traf->m_runCount;
    traf->m_sampleCount += run->m_sampleCount;
    // The run is attached by now, so even on failure the track fragment frees it.
    return Fatal() ? QMF_ICD_FAIL : 0;
}

// Reads the first fragment found at or after position, then goes on to the start of the following
// one, which is handed back in next. The fragment is linked into the movie's list of loaded ones,
// and the pointer in out is borrowed from there.
UInt32 BoxReader::LoadFragment(UInt64 position, qmf_MovieFragment** out, UInt64* next) {
    const UInt64 fileSize = qmf_port_GetFileSize(mp_file);
    *next = fileSize;
    *out = nullptr;
    // next already holds the file size and out is null, so on these early returns a caller sees no
    // fragment and nothing further to load.
    if (fileSize < position) return QMF_ERCD_FILE;
    // Cleared for this load, since the result at the end is derived from the status word alone.
    mp_context->m_status = 0;
    if (fileSize - position < 8) return QMF_ICD_NO_FRAGMENT;
    if (!SeekTo(position)) return QMF_ERCD_FILE;
    m_pos = position;
    m_limit = fileSize;
    qmf_MovieFragment* fragment = nullptr;
    while (fileSize - m_pos >= 8) {
        const UInt64 start = m_pos;
        UInt32 size = U32();
        const UInt32 type = U32();
        if ((mp_context->m_status & QMF_RDST_IO) != 0) {
            Set(QMF_RDST_SIZE);
            break;
        }
        if (size < 8) break;  // 0 (to the end) and 1 (a 64-bit size) end the walk too
        // The end is computed in 64 bits and cut to the file, so a fragment that is still
        // incomplete at the end of the file is read as far as it goes.
        const UInt64 end = size > fileSize - start ? fileSize : start + size;
        if (type == qmf_Fourcc("moof")) {
            // The next fragment's start is all that is wanted of it. It is stored in the record
            // too, so the link survives this call.
            if (fragment != nullptr) {
                fragment->m_nextPosition = start;
                *next = start;
                break;
            }
            // Room for the new one: all loaded fragments but the newest go.
            while (mp_movie->m_loadedFragments > 1) {
                qmf_MovieFragment* oldest = mp_movie->mp_firstFragment;
                mp_movie->mp_firstFragment = oldest->mp_next;
                --mp_movie->m_loadedFragments;
                qmf_FreeMovieFragment(oldest);
            }
            fragment = static_cast<qmf_MovieFragment*>(Alloc(sizeof(qmf_MovieFragment)));
            if (fragment == nullptr) break;
            fragment->m_size = static_cast<UInt32>(end - start);
            fragment->m_position = start;
            // Stands until a following fragment is found, so the last one points to the end of the
            // file.
            fragment->m_nextPosition = fileSize;
            fragment->mp_movie = mp_movie;
            m_limit = end;
            // The track fragments read so far are freed and the count is set to 0, so that nothing
            // uses a partly read one.
            if (ReadMovieFragment(fragment, end) == QMF_ICD_FAIL) {
                // Kept empty: its position still leads to the next one.
                for (UInt32 i = 0; i < fragment->m_trafCount; ++i) qmf_FreeTrackFragment(fragment->mp_trafs[i]);
                fragment->m_trafCount = 0;
            }
            m_limit = fileSize;
            // Appended at the tail, which keeps the oldest at the head, where the loop above takes
            // fragments away.
            qmf_MovieFragment** link = &mp_movie->mp_firstFragment;
            while (*link != nullptr) link = &(*link)->mp_next;
            *link = fragment;
            ++mp_movie->m_loadedFragments;
            *out = fragment;
            // Done in order, since each track fragment is resolved with the one before it. The
            // first has none and gets null.
            for (UInt32 i = 0; i < fragment->m_trafCount; ++i)
                qmf_ResolveRunPositions(fragment, i == 0 ? nullptr : fragment->mp_trafs[i - 1], fragment->mp_trafs[i]);
        } else if (type == qmf_Fourcc("free") || type == qmf_Fourcc("ftyp") || type == kType_mdat ||
                   type == qmf_Fourcc("mfra") || type == qmf_Fourcc("moov") || type == qmf_Fourcc("skip")) {
            // passed over
        } else if (fragment == nullptr) {
            // A walk must begin at a fragment (or the boxes that may come before one).
            return QMF_ICD_NO_FRAGMENT;
        }
        // After the fragment read, other boxes are passed over on the way to the next one:
        // the fragment was read whole and the ones after it stay reachable.
        if (Fatal()) break;
        // Seeks from the box's computed end, whatever its reader consumed.
        if (!SeekTo(end)) break;
    }
    const UInt32 status = mp_context->m_status;
    // An I/O error is reported ahead of lack of memory, and that ahead of a format error. The
    // fragment may still be linked and set in out when one of these is returned.
    if ((status & QMF_RDST_IO) != 0) return QMF_ERCD_FILE;
    if ((status & QMF_RDST_NOMEM) != 0) return QMF_ERCD_MALLOC;
    if ((status & 0x2000003B) != 0) return QMF_ERCD_FORMAT;
    return fragment != nullptr ? 0 : QMF_ICD_NO_FRAGMENT;
}

}  // namespace

UInt32 qmf_LoadMovieFragment(qmf_Movie* movie, qmf_ReadContext* context, UInt64 position, qmf_MovieFragment** fragment,
                             UInt64* next) {
    // Must come before the reader is built, because its constructor copies mp_file from the
    // context and asks that file for its position.
    if (qmf_RestoreFile(context) != 0) return QMF_ERCD_FILE;
    BoxReader reader(movie, context);
    return reader.LoadFragment(position, fragment, next);
}
