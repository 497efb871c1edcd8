// A content's numbered data blocks. This index's format has no record for them (a content
// keeps its records, its files, its extension entries and their blocks 201h-205h, nothing
// numbered besides), so the index is of the kind that keeps none: every call on an index
// object answers 17 without reading the bytes, as its one caller, the registrar, expects
// of such an index (it then registers the content without the block).
#include "avindex/lib/avi_lib.h"

uint32_t qmf_AviApi_SetContentDataBlock(qmf_AviIndex* index, qmf_AviEntryId, uint32_t, uint32_t, const uint8_t*) {
    return index == nullptr ? QMF_AVI_ERR_NULL_OBJECT : QMF_AVI_ERR_STATE;
}
