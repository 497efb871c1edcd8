// The porting layer (file adapter, memory, strings) and the big-endian stream I/O above it.
//
// Positions here are 64-bit; the adapter's are 32-bit and its seek offset is signed, so a
// position is handed down only when it fits in 32 bits, and a position of 2 GiB or more is
// reached in two seeks. Memory comes from the media core's counted allocator in its
// non-throwing form: exhaustion is a null result, never an exception through the library.
#include <bit>
#include <cstring>
#include <new>

#include "mp4lib/qmf.h"
#include "platform/bytes/byte_order.h"

void* qmf_port_Malloc(size_t size) { return new (std::nothrow) UInt8[size == 0 ? 1 : size]; }

void* qmf_port_Calloc(size_t size) {
    void* memory = qmf_port_Malloc(size);
    if (memory != nullptr) std::memset(memory, 0, size);
    return memory;
}

void qmf_port_Free(void* memory) {
    if (memory != nullptr) delete[] static_cast<UInt8*>(memory);
}

void qmf_port_Memset(void* memory, Int32 byte, size_t count) {
    std::memset(memory, static_cast<UInt8>(byte), count);
}

void qmf_port_Memcpy(void* destination, size_t /*destinationSize*/, const void* source, size_t count) {
    if (count != 0) std::memcpy(destination, source, count);
}

char* qmf_port_Strcpy(char* destination, const char* source) { return std::strcpy(destination, source); }

char* qmf_port_Strcat(char* destination, const char* source) { return std::strcat(destination, source); }

size_t qmf_port_Strlen(const char* text) { return std::strlen(text); }

Int32 qmf_port_Strcmp(const char* left, const char* right) { return std::strcmp(left, right); }

Int32 qmf_port_Strncmp(const char* left, const char* right, size_t count) {
    return std::strncmp(left, right, count);
}

char* qmf_port_Strncat(char* destination, const char* source, size_t count) {
    return std::strncat(destination, source, count);
}

char* qmf_port_Strncpy(char* destination, const char* source, size_t count) {
    return std::strncpy(destination, source, count);
}

UInt32 qmf_port_Write(const void* bytes, UInt32 count, Mp4FileIf* file) {
    if (count == 0) return 0;
    // An adapter without a file system object answers 0 and leaves the count as it is:
    // starting from 0 makes that a failed write instead of a success.
    UInt32 written = 0;
    UInt32 result = file->Fwrite(bytes, count, &written);
    if (result != 0 || written != count) return count + 1;
    return written;
}

UInt32 qmf_port_WriteBE(UInt32 value, UInt32 width, Mp4FileIf* file) {
    UInt8 bytes[4];
    if (width == 2) {
        ByteOrder_WriteBE16(bytes, static_cast<UInt16>(value));
        return qmf_port_Write(bytes, 2, file);
    }
    ByteOrder_WriteBE32(bytes, value);
    return qmf_port_Write(bytes, 4, file);
}

UInt32 qmf_port_Read(void* buffer, UInt32 count, Mp4FileIf* file) {
    if (count == 0) return 0;
    UInt32 read = 0;
    UInt32 result = file->Fread(buffer, count, &read);
    if (result != 0 || read == 0xFFFFFFFF || read > count) return count + 1;
    return read;
}

UInt32 qmf_port_ReadBE(UInt32* value, UInt32 width, Mp4FileIf* file) {
    UInt8 bytes[4] = {0, 0, 0, 0};
    if (width == 2) {
        UInt32 got = qmf_port_Read(bytes, 2, file);
        *value = ByteOrder_ReadBE16(bytes);
        return got;
    }
    if (width == 4) {
        UInt32 got = qmf_port_Read(bytes, 4, file);
        *value = ByteOrder_ReadBE32(bytes);
        return got;
    }
    return 4;
}

Int32 qmf_port_Seek(Mp4FileIf* file, UInt64 offset, Int32 whence) {
    UInt32 position = 0;
    if (whence == 1 || whence == 2) {
        auto signedOffset = static_cast<Int64>(offset);
        if (signedOffset < INT32_MIN || signedOffset > INT32_MAX) return -1;
        return file->Seek(whence, static_cast<Int32>(signedOffset), &position) == 0 ? 0 : -1;
    }
    if (offset > 0xFFFFFFFFull) return -1;
    if (offset <= static_cast<UInt64>(INT32_MAX)) {
        return file->Seek(0, static_cast<Int32>(offset), &position) == 0 ? 0 : -1;
    }
    if (file->Seek(0, INT32_MAX, &position) != 0) return -1;
    UInt64 rest = offset - static_cast<UInt64>(INT32_MAX);
    if (file->Seek(1, static_cast<Int32>(rest), &position) != 0) return -1;
    return position == static_cast<UInt32>(offset) ? 0 : -1;
}

UInt64 qmf_port_Tell(Mp4FileIf* file) { return file->Ftell(); }

UInt64 qmf_port_GetFileSize(Mp4FileIf* file) { return file->GetFileSize(); }

UInt32 qmf_SeekAbs(Mp4FileIf* file, UInt64 position) {
    return qmf_port_Seek(file, position, 0) == 0 ? 0 : QMF_ERCD_FILE;
}

UInt32 qmf_WriteBytes(const void* bytes, UInt32 count, qmf_ReadContext* context) {
    if (context->m_writeFailed != 0) return 0;
    UInt32 written = qmf_port_Write(bytes, count, context->mp_file);
    if (written != count) {
        context->m_writeFailed = 1;
        return 0;
    }
    return written;
}

void qmf_WriteU8(UInt8 value, qmf_ReadContext* context) { qmf_WriteBytes(&value, 1, context); }

void qmf_WriteU16BE(UInt16 value, qmf_ReadContext* context) {
    if (context->m_writeFailed != 0) return;
    if (qmf_port_WriteBE(value, 2, context->mp_file) != 2) context->m_writeFailed = 1;
}

void qmf_WriteU32BE(UInt32 value, qmf_ReadContext* context) {
    if (context->m_writeFailed != 0) return;
    if (qmf_port_WriteBE(value, 4, context->mp_file) != 4) context->m_writeFailed = 1;
}

namespace {

// Host order to big-endian and back are the same byte reversal: none on a big-endian host,
// the processor's own on a little-endian one. A recording writes its sample tables through
// here with every recovery record, so the words go one instruction each.
constexpr bool kHostIsBigEndian = std::endian::native == std::endian::big;

UInt32 swap_word(UInt32 word) { return kHostIsBigEndian ? word : __builtin_bswap32(word); }

void to_big_endian(UInt32* words, UInt32 count) {
    if constexpr (!kHostIsBigEndian)
        for (UInt32 i = 0; i < count; ++i) words[i] = __builtin_bswap32(words[i]);
}

}  // namespace

UInt32 qmf_WriteWordsBE(UInt32* words, UInt32 byteCount, qmf_ReadContext* context) {
    if (context->m_writeFailed != 0) return 0;
    UInt32 count = byteCount / 4;
    to_big_endian(words, count);
    UInt32 written = qmf_port_Write(words, byteCount, context->mp_file);
    to_big_endian(words, count);  // the caller's words back in host order
    // A short write is a write failure: the later writers of the pass must see it.
    if (written != byteCount) {
        context->m_writeFailed = 1;
        return 0;
    }
    return written;
}

UInt32 qmf_ReadWordsBE(UInt32* words, UInt32 byteCount, qmf_ReadContext* context) {
    UInt32 got = qmf_port_Read(words, byteCount, context->mp_file);
    if (got != byteCount) context->m_status |= QMF_RDST_IO;
    to_big_endian(words, byteCount / 4);  // from big-endian: the same reversal
    return got;
}

UInt32 qmf_ReadWordsTo64(UInt64* cells, UInt32 byteCount, qmf_ReadContext* context) {
    // One read into the front half of the cell array, then widened from the last word back.
    UInt32 count = byteCount / 4;
    auto* words = reinterpret_cast<UInt32*>(cells);
    UInt32 got = qmf_port_Read(words, count * 4, context->mp_file);
    if (got != count * 4) {
        context->m_status |= QMF_RDST_IO;
        UInt32 kept = got > count * 4 ? 0 : got;
        std::memset(reinterpret_cast<UInt8*>(words) + kept, 0, count * 4 - kept);
    }
    for (UInt32 i = count; i-- > 0;) {
        UInt32 word;
        std::memcpy(&word, &words[i], 4);
        cells[i] = swap_word(word);
    }
    return byteCount;
}
