/*
 * Records a clip in steps that each need the one before: an index, a free clip number, a stream
 * file named from it, then registration with the length the writer reported. The first nonzero
 * code ends the run and is returned. The caller supplies the stream through a callback, and the
 * filler writer here is one such callback.
 */
#include "tools/avchd/avchd_recording.h"

#include <cstring>
#include <vector>

#include "ifo/hdavc/CMN/hdavc_file.h"
#include "ifo/hdavc/DB/hdavc_db.h"
#include "ifo/hdavc/DB/hdavc_db_codes.h"
#include "ifo/hdavc/DB/hdavc_index.h"

namespace avchd {

UInt32 FillClip(hdAvcIfo_Clpi& clip, const std::vector<EntryPoint>& points, UInt32 packets) {
    // back() on an empty vector is undefined, so this check has to come first.
    if (points.empty()) return hdavc_db::kBadArgument;
    return hdAvcIfo_Rec::FillClip(clip, points, points.back().pts, packets, 4);
}

UInt32 RecordClip(hdAvcIfo_DB& db, UInt32 deviceType, const std::vector<EntryPoint>& points,
                  const StreamWriter& write, bool newTitle, char clipName[6], const char** what) {
    // Callers may pass a null `what`; the code is returned either way.
    auto fail = [what](const char* text, UInt32 code) {
        if (what != nullptr) *what = text;
        return code;
    };
    if (points.empty()) return fail("no entry point", hdavc_db::kBadArgument);
    hdAvcIfo_File& file = *db.GetFile();
    if (!db.HasIndex()) {
        UInt32 made = db.CreateIndex();
        if (made != 0) return fail("no index", made);
    }
    hdAvcIfo_Index& index = *db.GetIndex();
    hdAvcIfo_IndexExtData& ext = *index.GetExtData();
    std::memset(clipName, 0, 6);
    UInt32 rc = ext.GetMakerPriv()->GetFreeClipNumber(clipName, 0);
    if (rc != 0) return fail("no free clip number", rc);
    char streamFile[16] = {};
    // Copies the five digits only; the zeroed buffer keeps the name terminated for the extension.
    std::memcpy(streamFile, clipName, 5);
    file.AppendStreamExt(streamFile);
    UInt64 length = 0;
    // The writer opens a bare name, so it runs only once the directory change succeeded.
    if ((rc = file.ChdirWithChk(file.GetStreamPath())) != 0 || (rc = write(file, streamFile, &length)) != 0)
        return fail("the stream is not written", rc);
    return hdAvcIfo_Rec::RegisterClip(db, deviceType, clipName, points, points.back().pts, length, newTitle, true,
                                      what);
}

StreamWriter FillerStream(UInt32 packets) {
    return [packets](hdAvcIfo_File& file, const char* name, UInt64* length) {
        std::vector<UInt8> bytes(size_t(192) * packets, 0xff);
        // Packet 0 has its sync byte at offset 4, packet 1 at 196.
        for (size_t p = 0; p < packets; ++p) bytes[p * 192 + 4] = 0x47;
        UInt32 r = file.Open(name, 2, 0);
        if (r == 0) r = file.Write(bytes.data(), static_cast<UInt32>(bytes.size()));
        UInt32 closed = file.Close();
        *length = bytes.size();
        // An open or write error takes precedence over the close result.
        return r != 0 ? r : closed;
    };
}

}  // namespace avchd
