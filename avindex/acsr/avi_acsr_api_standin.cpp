// The accessor's methods that are not built yet: each answers the internal failure,
// whatever its arguments, and dereferences none of them.
#include "avindex/acsr/avi_acsr.h"

uint32_t CS_AviAcsr::GetContentIdList(const void*, uint32_t, void*) { return INT_ERCD_INTERNAL; }
uint32_t CS_AviAcsr::GetIndexItem240(uint32_t, uint32_t*) { return INT_ERCD_INTERNAL; }
uint32_t CS_AviAcsr::GetIndexItem234(const void*, uint8_t*, void*) { return INT_ERCD_INTERNAL; }
uint32_t CS_AviAcsr::GetGroupSetInfo(const void*, uint8_t*, void*) { return INT_ERCD_INTERNAL; }
uint32_t CS_AviAcsr::GetIndexItem231(const void*, uint8_t*, void*) { return INT_ERCD_INTERNAL; }
uint32_t CS_AviAcsr::CountType12Entries(uint32_t, const void*, uint8_t*, void*) { return INT_ERCD_INTERNAL; }
uint32_t CS_AviAcsr::SetContentAttributes(uint32_t, uint32_t, const void*, uint32_t, const void*) { return INT_ERCD_INTERNAL; }
uint32_t CS_AviAcsr::SetDateFolderItem5(uint32_t, const void*, uint32_t) { return INT_ERCD_INTERNAL; }
uint32_t CS_AviAcsr::AddCollectionItems(uint32_t, const void*, const void*, uint32_t, const void*, uint16_t, const void*) { return INT_ERCD_INTERNAL; }
uint32_t CS_AviAcsr::GetDifferenceDubbingContent(uint32_t, uint32_t, const CS_AviEntryPos*, uint32_t, uint8_t*, uint8_t*) { return INT_ERCD_INTERNAL; }
uint32_t CS_AviAcsr::CheckDifferenceDubbingInfo(uint32_t, uint32_t, uint8_t*) { return INT_ERCD_INTERNAL; }
uint32_t CS_AviAcsr::ClearDifferenceDubbingInfo(uint32_t, uint32_t) { return INT_ERCD_INTERNAL; }
uint32_t CS_AviAcsr::UpdateDifferenceDubbingInfo(uint32_t, uint32_t) { return INT_ERCD_INTERNAL; }
uint32_t CS_AviAcsr::SetDifferenceDubbingInfo(uint32_t, uint32_t, const CS_AviEntryPos*, uint32_t, uint32_t, uint8_t, uint8_t) { return INT_ERCD_INTERNAL; }
uint32_t CS_AviAcsr::WriteSubEntryTable184(uint32_t, const void*, uint32_t, uint32_t*, CS_AviEntryPos*, uint8_t*) { return INT_ERCD_INTERNAL; }
uint32_t CS_AviAcsr::GetContentProfileInfo(const CS_AviEntryPos*, uint32_t, void*) { return INT_ERCD_INTERNAL; }
uint32_t CS_AviAcsr::GetContentProfileRecords182(uint32_t, const CS_AviEntryPos*, uint32_t, void*, uint32_t) { return INT_ERCD_INTERNAL; }
uint32_t CS_AviAcsr::GetContentProfileRecords181(uint32_t) { return INT_ERCD_INTERNAL; }
uint32_t CS_AviAcsr::GetIndexFileCapacity180(uint32_t, uint32_t*) { return INT_ERCD_INTERNAL; }
uint32_t CS_AviAcsr::GetIndexFileCapacity179(uint32_t, uint32_t*) { return INT_ERCD_INTERNAL; }
uint32_t CS_AviAcsr::GetIndexFileCapacity178(uint32_t, uint32_t*) { return INT_ERCD_INTERNAL; }
uint32_t CS_AviAcsr::GetContentAccessInfo177(const CS_AviEntryPos*, uint32_t, const char*, void*) { return INT_ERCD_INTERNAL; }
uint32_t CS_AviAcsr::GetContentReferences176(const CS_AviEntryPos*, uint32_t*, uint8_t*, CS_AviEntryPos*, uint32_t*) { return INT_ERCD_INTERNAL; }
uint32_t CS_AviAcsr::GetDifferenceDubbingList(uint32_t, uint32_t, uint8_t*, uint32_t*, CS_AviEntryPos*, uint32_t*, uint8_t*, uint8_t*) { return INT_ERCD_INTERNAL; }
uint32_t CS_AviAcsr::GetContentAccessInfo174(const CS_AviEntryPos*, uint32_t, const char*, void*) { return INT_ERCD_INTERNAL; }
uint32_t CS_AviAcsr::CheckContentFiles173(const CS_AviEntryPos*, uint32_t*) { return INT_ERCD_INTERNAL; }
uint32_t CS_AviAcsr::GetContentFilePath(const CS_AviEntryPos*, uint32_t, const char*, uint32_t*) { return INT_ERCD_INTERNAL; }
uint32_t CS_AviAcsr::GetContentAccessInfo171(uint32_t) { return INT_ERCD_INTERNAL; }
uint32_t CS_AviAcsr::CheckContentFiles170(const CS_AviEntryPos*, uint32_t*) { return INT_ERCD_INTERNAL; }
uint32_t CS_AviAcsr::EndRealMplsFileInfoLoadForCheck() { return INT_ERCD_INTERNAL; }
uint32_t CS_AviAcsr::RunRealMplsFileInfoLoadForCheck(uint32_t, uint32_t) { return INT_ERCD_INTERNAL; }
uint32_t CS_AviAcsr::BeginRealMplsFileInfoLoadForCheck(uint32_t, uint32_t) { return INT_ERCD_INTERNAL; }
uint32_t CS_AviAcsr::EndAviMplsFileInfoLoadForCheck() { return INT_ERCD_INTERNAL; }
uint32_t CS_AviAcsr::RunAviMplsFileInfoLoadForCheck(uint32_t, uint32_t) { return INT_ERCD_INTERNAL; }
uint32_t CS_AviAcsr::BeginAviMplsFileInfoLoadForCheck(uint32_t) { return INT_ERCD_INTERNAL; }
uint32_t CS_AviAcsr::SetEditorCheckState() { return INT_ERCD_INTERNAL; }
uint32_t CS_AviAcsr::RenewAVIndexForRescue(const void*, uint32_t) { return INT_ERCD_INTERNAL; }
uint32_t CS_AviAcsr::GetSalvageType(uint8_t*) { return INT_ERCD_INTERNAL; }
uint32_t CS_AviAcsr::GetPlayListContentFileRecords(uint32_t, const CS_AviEntryPos*, uint32_t, uint32_t, uint32_t, const void*, uint32_t*, uint32_t*) { return INT_ERCD_INTERNAL; }
uint32_t CS_AviAcsr::GetDateContentFileRecords(uint32_t, const CS_AviEntryPos*, uint32_t, uint32_t, uint32_t, const void*, uint32_t*, uint32_t*) { return INT_ERCD_INTERNAL; }
uint32_t CS_AviAcsr::WriteSubEntryTable92(uint32_t, const CS_AviEntryPos*, uint32_t, uint32_t, const void*, uint32_t, uint32_t, uint32_t, uint32_t, void*) { return INT_ERCD_INTERNAL; }
uint32_t CS_AviAcsr::OriginalRescue() { return INT_ERCD_INTERNAL; }
uint32_t CS_AviAcsr::BackupRescue() { return INT_ERCD_INTERNAL; }
uint32_t CS_AviAcsr::GetRescueInfo(void*, uint32_t*) { return INT_ERCD_INTERNAL; }
uint32_t CS_AviAcsr::RescueFile(uint32_t) { return INT_ERCD_INTERNAL; }
uint32_t CS_AviAcsr::CloseAllAVIndexFiles() { return INT_ERCD_INTERNAL; }
uint32_t CS_AviAcsr::CheckRescueInfo(void*, uint32_t*) { return INT_ERCD_INTERNAL; }
uint32_t CS_AviAcsr::Rescue(uint32_t) { return INT_ERCD_INTERNAL; }
uint32_t CS_AviAcsr::CheckM2psContents(uint32_t*) { return INT_ERCD_INTERNAL; }
uint32_t CS_AviAcsr::CheckM2psContentsForState(uint32_t, uint32_t, uint32_t*) { return INT_ERCD_INTERNAL; }
uint32_t CS_AviAcsr::BeginMplsFileInfoCheck(uint32_t, uint32_t) { return INT_ERCD_INTERNAL; }
uint32_t CS_AviAcsr::EndMplsFileInfoCheck(uint8_t*) { return INT_ERCD_INTERNAL; }
uint32_t CS_AviAcsr::GetThumbnailRescueInfo(const void*, void*, uint32_t*) { return INT_ERCD_INTERNAL; }
uint32_t CS_AviAcsr::GetIndexHeaderValue(const void*, uint32_t*, uint32_t*) { return INT_ERCD_INTERNAL; }
uint32_t CS_AviAcsr::IsBackupFileSame(uint8_t*) { return INT_ERCD_INTERNAL; }
uint32_t CS_AviAcsr::GetFileSizeState(uint32_t*) { return INT_ERCD_INTERNAL; }
uint32_t CS_AviAcsr::CheckThumbnailFile() { return INT_ERCD_INTERNAL; }
uint32_t CS_AviAcsr::DeleteAVCHDContentForRepair(uint8_t, uint32_t, uint32_t*) { return INT_ERCD_INTERNAL; }
uint32_t CS_AviAcsr::DivideAVCHDContent(uint32_t, const void*, const void*, const void*, const void*, const void*, void*, void*) { return INT_ERCD_INTERNAL; }
uint32_t CS_AviAcsr::DivideM2PSContent(uint32_t, uint32_t, const char*, const void*, const char*, const void*, uint32_t, const void*, uint8_t, const void*, const void*, void*, void*, uint32_t*, uint32_t*) { return INT_ERCD_INTERNAL; }
uint32_t CS_AviAcsr::AddM2PSPlayListItem(uint32_t, uint32_t, uint32_t*, void*, uint32_t*, uint32_t*) { return INT_ERCD_INTERNAL; }
uint32_t CS_AviAcsr::AddAVCHDPlayListItem(uint32_t, uint32_t, const void*, void*, uint32_t*, void*, void*) { return INT_ERCD_INTERNAL; }
uint32_t CS_AviAcsr::GetAVCHDMarkNumber(uint32_t, uint32_t*, uint32_t*) { return INT_ERCD_INTERNAL; }
uint32_t CS_AviAcsr::GetAVCHDContentAttribute(uint32_t, uint32_t*, void*) { return INT_ERCD_INTERNAL; }
uint32_t CS_AviAcsr::GetM2PSContentAttribute(uint32_t, uint32_t, uint32_t, char*, void*, uint8_t*, uint32_t*, uint32_t*, char*) { return INT_ERCD_INTERNAL; }
uint32_t CS_AviAcsr::GetBasicThumbnailData(uint32_t, uint32_t, const void*, uint8_t*, uint32_t*, uint8_t*, void*, uint32_t*, uint32_t*) { return INT_ERCD_INTERNAL; }
uint32_t CS_AviAcsr::GetNextMprEntryId(uint32_t, uint8_t*, uint32_t*, void*, uint32_t*) { return INT_ERCD_INTERNAL; }
uint32_t CS_AviAcsr::GetPrevMprEntryId(uint32_t, uint8_t*, uint32_t*, void*, uint32_t*) { return INT_ERCD_INTERNAL; }
uint32_t CS_AviAcsr::GetDCFContentAttribute(uint32_t, uint32_t, uint32_t, char*, void*, uint32_t*, uint32_t*) { return INT_ERCD_INTERNAL; }
uint32_t CS_AviAcsr::GetDCFContentAttributeAndName(uint32_t, uint32_t, uint32_t, char*, char*, char*, void*, uint32_t*, uint32_t*) { return INT_ERCD_INTERNAL; }
uint32_t CS_AviAcsr::GetPlayThumbnailInfo(uint32_t, uint32_t, const char*, uint32_t*, uint32_t*, uint32_t*, char*, uint8_t*, void*, void*) { return INT_ERCD_INTERNAL; }
uint32_t CS_AviAcsr::GetContentDuration(uint32_t, uint32_t, uint8_t, uint8_t*, uint32_t*) { return INT_ERCD_INTERNAL; }
uint32_t CS_AviAcsr::GetProfileEntry(uint32_t, uint32_t, uint32_t*) { return INT_ERCD_INTERNAL; }
uint32_t CS_AviAcsr::BeginInconsistencyRegRemove(uint32_t, uint32_t*) { return INT_ERCD_INTERNAL; }
uint32_t CS_AviAcsr::RunInconsistencyRegRemove(const void*, uint32_t*) { return INT_ERCD_INTERNAL; }
uint32_t CS_AviAcsr::EndInconsistencyRegRemove() { return INT_ERCD_INTERNAL; }
uint32_t CS_AviAcsr::RunInconsistencyAvcHdRegister(uint32_t) { return INT_ERCD_INTERNAL; }
uint32_t CS_AviAcsr::RunInconsistencyM2psRegister(uint32_t) { return INT_ERCD_INTERNAL; }
uint32_t CS_AviAcsr::RunInconsistencyDcfRegister(uint32_t) { return INT_ERCD_INTERNAL; }
uint32_t CS_AviAcsr::ModifyModOwnerID(uint8_t, uint32_t) { return INT_ERCD_INTERNAL; }
uint32_t CS_AviAcsr::ModifyOwnerID(uint8_t, uint32_t) { return INT_ERCD_INTERNAL; }
uint32_t CS_AviAcsr::ChangeOwnerId() { return INT_ERCD_INTERNAL; }


// Names without an owner yet.
uint32_t CS_AviAcsr::BeginAvcHdContentWalk() { return INT_ERCD_INTERNAL; }
uint32_t CS_AviAcsr::GetNextAvcHdContent() { return INT_ERCD_INTERNAL; }
uint32_t CS_AviAcsr::BeginEventContentList() { return INT_ERCD_INTERNAL; }
uint32_t CS_AviAcsr::GetNextEventContent() { return INT_ERCD_INTERNAL; }
uint32_t CS_AviAcsr::EndEventContentList() { return INT_ERCD_INTERNAL; }
uint32_t CS_AviAcsr::CreateGroupEntry(uint32_t, const void*, uint32_t*) { return INT_ERCD_INTERNAL; }
uint32_t CS_AviAcsr::GetAccessMode(uint32_t*) { return INT_ERCD_INTERNAL; }
uint32_t CS_AviAcsr::GetAVCHDContentAttributeByMprEntryId(uint32_t, void*, void*) { return INT_ERCD_INTERNAL; }
uint32_t CS_AviAcsr::GetAvcHdPbInfo(uint32_t, void*, uint32_t*) { return INT_ERCD_INTERNAL; }
uint32_t CS_AviAcsr::GetContentCountByKind(uint32_t, uint32_t*) { return INT_ERCD_INTERNAL; }
uint32_t CS_AviAcsr::GetContentGroupList(uint32_t, uint32_t, uint32_t, void*) { return INT_ERCD_INTERNAL; }
uint32_t CS_AviAcsr::GetContentGroupNum(uint32_t, uint32_t*) { return INT_ERCD_INTERNAL; }
uint32_t CS_AviAcsr::GetContentStamps(const void*, uint32_t, void*) { return INT_ERCD_INTERNAL; }
uint32_t CS_AviAcsr::GetEventFolderInfo(uint32_t, uint32_t*, uint32_t*, uint8_t*, uint32_t*) { return INT_ERCD_INTERNAL; }
uint32_t CS_AviAcsr::GetEventSiblingFolder(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t*) { return INT_ERCD_INTERNAL; }
uint32_t CS_AviAcsr::GetFolderAttributeWord(uint32_t, uint32_t, void*) { return INT_ERCD_INTERNAL; }
uint32_t CS_AviAcsr::GetFolderCreationTime(uint32_t, uint32_t, void*) { return INT_ERCD_INTERNAL; }
uint32_t CS_AviAcsr::GetFolderName(uint32_t, uint32_t, const void*, void*, uint8_t*, uint32_t*, const char*) { return INT_ERCD_INTERNAL; }
uint32_t CS_AviAcsr::GetGrpContentsCount(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint8_t, uint32_t*) { return INT_ERCD_INTERNAL; }
uint32_t CS_AviAcsr::GetGrpContentsCountAndId(uint32_t, uint32_t, uint32_t, const void*, uint8_t, uint32_t, uint32_t, uint32_t, uint8_t, uint32_t*, void*, uint8_t*) { return INT_ERCD_INTERNAL; }
uint32_t CS_AviAcsr::GetGrpLastContentId(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t*) { return INT_ERCD_INTERNAL; }
uint32_t CS_AviAcsr::GetPathInfo(const char*, const char*, char*, uint32_t*, char*) { return INT_ERCD_INTERNAL; }
uint32_t CS_AviAcsr::GetPropFilePaths(char*, char*, char*, const void*) { return INT_ERCD_INTERNAL; }
uint32_t CS_AviAcsr::SetReadOnly(uint8_t) { return INT_ERCD_INTERNAL; }
uint32_t CS_AviAcsr::UpdateGroupEntry(uint32_t, uint32_t, const void*) { return INT_ERCD_INTERNAL; }
