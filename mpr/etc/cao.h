// cao: the 2024-byte face and GPS data block "CAO_DATA" of a stretch of movie: the faces
// detected (where, when, how sure) and one GPS reading. MakeCaoData builds a block,
// AnaCaoData reads one back into the object for the GetAna queries. Multi-byte fields are
// big-endian; bytes not written hold 0xFF. One caller at a time; no lock.
#pragma once

#include "mpr/etc/pub_gps.h"
#include "mpr/utils/mpr_types.h"

struct CaoComInfo {
    UInt8 fblk_struct_flg[16];
    UInt32 fblk_timescale;
    UInt16 fblk_ns;
    UInt8 fdtct_eng_inf[16];
};
struct CaoComCorrectInfo {
    UInt32 cao_position;
    UInt32 stream_start_ptm;
};
struct CaoFDetectInfo {
    UInt8 cell_id;
    UInt32 offset;
};
struct CaoFBasicInfo {
    UInt16 y, x, height, width;
};
struct CaoRecFaceInfo {
    UInt32 face_detect_time_offset_high;
    UInt32 face_detect_time_offset_low;
    CaoFBasicInfo fbasic_info;
    UInt32 face_score;
};
// One analysed face: its detection entry and every field a face block may carry.
struct CaoFaceData {
    UInt8 cell_id;
    UInt32 offset;
    UInt8 face_detect_time_offset_high;  // bits 39-32
    UInt32 face_detect_time_offset_low;
    CaoFBasicInfo fbasic_info;
    UInt16 face_thmb_ref;
    UInt32 face_score;
    UInt8 smile_attribute;
    UInt8 reserved[3];
    UInt8 face_priority;
};

class cao {
public:
    static constexpr UInt32 kSize = 2024;
    static constexpr UInt32 kMaxFaces = 84;
    static const char CAO_DAT_ID[9];

    explicit cao(UInt32 type = 0);
    ~cao();
    cao(const cao&) = delete;
    cao& operator=(const cao&) = delete;

    void Init();
    void Close();
    void MakeCaoData(const CaoComInfo* com, const CaoComCorrectInfo* correct, const CaoFDetectInfo* detect,
                     const CaoRecFaceInfo* faces, UInt64 face_list_start_time_offset, bool withGps,
                     const PubGps::GpsInfo* gps, UInt8 out[kSize], UInt8* result);
    void AnaCaoData(const UInt8* block);
    UInt8 GetAnaCaoDataStat() const;
    UInt8 GetAnaFaceDataStat() const { return m_faceDataFlg; }
    UInt8 GetAnaGpsDataStat() const { return m_gpsDataFlg; }
    void GetAnaCaoComInfo(UInt8* found, CaoComInfo* out) const;
    void GetAnaCaoComCorrectInfo(UInt8* found, CaoComCorrectInfo* out) const;
    void GetAnaFDetectInfo(UInt32 index, UInt8* found, CaoFDetectInfo* out) const;
    void GetAnaFBlockInfo(UInt32 index, UInt8* found, CaoFaceData* out) const;
    void GetAnaGpsInfo(UInt8* found, PubGps::GpsInfo* out) const;
    UInt16 GetAnaFBlockSize() const { return m_fblkSize; }

    void SetDisp(bool on) { mb_disp = on; }
    void SetCaoVerOverride(bool on, UInt16 version) { mb_caoVer = on; m_caoVer = version; }
    void SetFaceVerOverride(bool on, UInt16 version) { mb_faceVer = on; m_faceVer = version; }
    UInt32 GetInstanceKind() const { return m_kind; }
    bool GetDisp() const { return mb_disp; }
    bool GetCaoVerOverride(UInt16* version) const {
        *version = m_caoVer;
        return mb_caoVer;
    }
    bool GetFaceVerOverride(UInt16* version) const {
        *version = m_faceVer;
        return mb_faceVer;
    }
    static constexpr UInt32 kListKind = 4;

    // The face-block size the flags' last byte implies: 5 b0 + 8 b1 + 2 (bits 2-3) + 4 b4 + b5.
    static UInt32 BlockSize(UInt8 flags);

private:
    void AnaBlock(const UInt8* block);
    void AnaFaces(const UInt8* b);
    // With the display flag: "[CAO] name = [value]", the analysed face, the whole analysis.
    void Field(const char* name, UInt32 value) const;
    void FaceFields(const CaoFaceData& f) const;
    void DispAnaCaoData() const;
    void AnaGps(const UInt8* g);

    UInt32 m_kind;
    UInt8 m_caoDataFlg = 255, m_faceDataFlg = 255, m_gpsDataFlg = 255;
    UInt16 m_caoDatVer = 0;
    CaoComInfo m_com = {};
    CaoComCorrectInfo m_correct = {};
    UInt16 m_fdtctSize = 0, m_fblkSize = 0;
    CaoFaceData* mp_caoFData = nullptr;
    UInt32 m_faceCount = 0;
    PubGps::GpsInfo m_gps = {};
    bool mb_disp = false;
    bool mb_caoVer = false, mb_faceVer = false;
    UInt16 m_caoVer = 0x0110, m_faceVer = 0x0100;
};

// "CAO": the face and GPS data block's console: the instance list (LS), the step-by-step
// print (DISP) and the version overrides of the builder (DEBUGVER).
class cao_mcmd {
public:
    static void Init();
    static int Cao(long argc, char** argv);
};
