// The library's interface: it compiles alone (included first here), each name its users
// call is one function, and objects that are null or not ready are refused.
#include "avindex/lib/avi_lib.h"
#include "avindex/lib/avi_host_port.h"

#include <gtest/gtest.h>

#include <string>
#include <type_traits>

#include "avindex/lib/tests/avi_test_files.h"

// Checks from the outside how the library refuses calls. Small templates turn API functions of
// many signatures into plain functions of one shape, so two tables can hold them and loops can
// call each row. The first table also records the state a function asks for and the number it
// reports under; tests put an index object into a known state, pick rows by that column and expect
// a fixed status. The second table passes null pointers to a filled index and only has to survive.
// The trace log belongs to no index object, so tests clear it around their calls.
class AviInterface : public AviHeapCase {};

// Most of this is proved before the test runs. Taking an address needs a definition at link time,
// and casting the address of an overloaded name to a void pointer would not compile, so each name
// listed must stand for exactly one function. The list takes creating functions from several parts
// of the library and one plain helper.
TEST_F(AviInterface, EveryNamedFunctionHasOneAddress) {
    // The casts bring functions of different types to one element type so they fit in one array.
    // Turning a function pointer into an object pointer is conditionally supported in C++, so this
    // builds where the platform allows it, as the common desktop and POSIX systems do.
    const void* addresses[] = {
        reinterpret_cast<const void*>(&qmf_AviApi_CreatePropFile),
        reinterpret_cast<const void*>(&qmf_AviRecordFile_New),
        reinterpret_cast<const void*>(&qmf_AviBlockFile_New),
        reinterpret_cast<const void*>(&qmf_AviPagedArray_New),
        reinterpret_cast<const void*>(&qmf_AviBitmap_New),
        reinterpret_cast<const void*>(&qmf_AviLinkCacheSet_New),
        reinterpret_cast<const void*>(&qmf_AviChainCache_New),
        reinterpret_cast<const void*>(&qmf_avi_DateToSeconds),
    };
    // Reading the addresses in a loop uses the array, so the references to the functions above are
    // really needed by the program.
    for (const void* a : addresses) EXPECT_NE(a, nullptr);
}

// Walks through three different refusals: 4 for a missing object, 17 for an object in the wrong
// state and 6 for a bad argument. Which of them comes back shows how far a call got, because the
// object is judged first, then its state, then the arguments.
TEST_F(AviInterface, ANewIndexObjectRefusesWhatNeedsALoadedIndex) {
    // Starts as null so that the check after the call can tell that a pointer was really stored.
    qmf_AviIndex* index = nullptr;
    // 0 is the success status throughout these tests. A failure must stop the test here, since the
    // calls below need a real object.
    ASSERT_EQ(qmf_AviApi_NewAVIndex(&index), 0u);
    // A status of 0 alone does not show that the object was handed over, so the pointer is checked
    // too.
    ASSERT_NE(index, nullptr);
    // No object at all gives 4. Compare the same function two lines further on, where an object
    // exists but holds no index and the answer is 17.
    EXPECT_EQ(qmf_AviApi_Flush(nullptr), 4u);
    // Real variables as targets, so that the refusal of the permission call cannot be put down to
    // its pointers.
    uint32_t r = 9, w = 9;
    // Flush accepts the states 17 and 18, and a new object is in neither. The 17 returned is a
    // status and has nothing to do with the state that bears the same number.
    EXPECT_EQ(qmf_AviApi_Flush(index), 17u);
    // Permission can be asked in the states 2, 17 and 18, so even this mild question is refused
    // until a property file has been created or read.
    EXPECT_EQ(qmf_AviApi_GetAccessPermission(index, &r, &w), 17u);
    // The file pointer is null as well, yet the answer is 17 and not 6. That fixes the order of
    // the checks: the state is tested before the arguments.
    EXPECT_EQ(qmf_AviApi_ReadNextPropFile(index, nullptr), 17u);
    // The same order again with two null pointers. Adding a property file needs state 18, which a
    // new object has not reached.
    EXPECT_EQ(qmf_AviApi_AddPropFile(index, nullptr, nullptr, 1), 17u);
    // Creating is one of the few things a new object allows, so the state check passes here and
    // the arguments are judged at last. With the file, the identifier and the settings all null,
    // the answer is 6; a 17 would mean that the state check had wrongly refused a new object.
    EXPECT_EQ(qmf_AviApi_CreatePropFile(index, nullptr, nullptr, nullptr, 0x7FFF, 4096, 1, nullptr, nullptr, 1, 0),
              6u);
    // The refused creation just before must leave the object fit to be deleted, and deletion works
    // without an index ever having been loaded.
    EXPECT_EQ(qmf_AviApi_DeleteAVIndex(index), 0u);
    // Needed only as a place for the result. Creation is refused, so there is no object to delete
    // afterwards.
    qmf_AviRecordFile* rf = nullptr;
    // The place for the result is valid, so the 6 is the answer to the value 11, which this
    // function does not accept.
    EXPECT_EQ(qmf_AviRecordFile_New(11, &rf), 6u);
    qmf_AviChainCache* cc = nullptr;
    // A null in the first place gives 6 here and not 4. In a creating function that pointer is an
    // argument; 4 is kept for calls made on an object that is null.
    EXPECT_EQ(qmf_AviChainCache_New(nullptr, 64, &cc), 6u);
}

// Covers the lower layers, such as arrays, block files, caches and bitmaps, which the tables
// further down do not reach. A null object must come back as a status, while deleting null counts
// as success and the plain helpers have answers of their own.
TEST_F(AviInterface, NullObjectsAreRefusedNotFollowed) {
    // One shared target for many of the calls below. Its content is of no interest, it only keeps
    // the other arguments valid so that the null object is what gets refused.
    uint32_t u = 0;
    // Signed, because the find call and the date helper take a target of this type.
    int32_t i = 0;
    // Serves as element, as destination for reads and as file buffer. The calls that use it are
    // meant to be refused before they touch it.
    uint8_t b[4] = {};
    // Target for the extent query, again valid so that only the object is at fault.
    qmf_AviBlockExtent e{};
    // The calls run while the array is being filled, and a braced list is evaluated from left to
    // right, so the results stand in the order written. All of them run before the first
    // comparison: if one followed its null pointer, the program would stop here and not at a
    // check.
    const uint32_t results[] = {
        qmf_AviPagedArray_GetCount(nullptr, &u),
        qmf_AviPagedArray_Get(nullptr, 0, b),
        qmf_AviPagedArray_Insert(nullptr, 0, b),
        qmf_AviPagedArray_Remove(nullptr, 0),
        qmf_AviStack_Push(nullptr, b),
        qmf_AviStack_Pop(nullptr, b),
        qmf_AviBlockFile_AttachRegion(nullptr, nullptr, 0, 1),
        qmf_AviBlockFile_AppendZeroRecords(nullptr, 1),
        qmf_AviBlockFile_MoveExtent(nullptr, 0, 0),
        qmf_AviBlockFile_GetExtent(nullptr, 0, &e),
        qmf_AviBlockFile_ReadU32(nullptr, 1, 0, &u),
        qmf_AviBlockFile_Flush(nullptr),
        qmf_AviLinkCacheSet_GetNth(nullptr, 1, 0, &u),
        qmf_AviLinkCacheSet_Find(nullptr, 1, &i),
        qmf_AviBitmap_Create(nullptr, 1),
        qmf_AviBitmap_FindFree(nullptr, 1, &u),
        qmf_AviBitmap_Extend(nullptr, 1),
        qmf_AviPeda_GetByteArraySize(nullptr, 1, &u),
        qmf_AviPeda_ReadBytes(nullptr, 1, 0, 1, b),
        qmf_AviApi_ReadPropFile(nullptr, nullptr, nullptr, nullptr),
    };
    // The bound comes from the array itself, so a call can be added above without changing the
    // loop. The number printed is the position counted from zero: call 0 is the count of a paged
    // array and call 19 is the reading of a property file.
    for (size_t k = 0; k < sizeof results / sizeof results[0]; ++k) EXPECT_EQ(results[k], 4u) << "call " << k;
    // Deleting null is success, in the way that free accepts null, so cleaning up needs no test
    // for objects that were never made. This differs from deleting a null index object, which the
    // table test below expects to answer 4.
    EXPECT_EQ(qmf_AviPagedArray_Delete(nullptr), 0u);
    // Block files follow the same rule as paged arrays. A change that made one of them answer 4
    // would break callers that clean up without looking.
    EXPECT_EQ(qmf_AviBlockFile_Delete(nullptr), 0u);
    // The host file calls do not use the 4 of the library objects. With a null file this one gives
    // back 0, so a caller cannot tell the case from other causes of a zero by the value 4.
    EXPECT_EQ(qmf_avi_FRead(b, 1, nullptr), 0u);
    // Seeking does report a null file as a status, but with a number of its own, 4114, and not
    // with 4 or 6.
    EXPECT_EQ(qmf_avi_FSeek(nullptr, 0, 0), 4114u);
    // The date helper works on no object, so its null first pointer is a bad argument and gives 6.
    // Both targets are valid, which leaves the first pointer as the reason.
    EXPECT_EQ(qmf_avi_DateToSeconds(nullptr, &i, &u), 6u);
}

// Calls an API function on an index object with every further number zero and every
// pointer aimed at a zeroed scratch area, so that only the index object can be refused.
alignas(16) static uint8_t s_aviScratch[65536];
// Makes one argument from its type alone. It cannot be deduced from a call, since it takes
// nothing, so the caller names the type explicitly.
template <class T>
static T avi_zero_argument() {
    // The choice must be made at compile time. In an ordinary if both branches would have to
    // compile for every type, and casting the scratch address to a small number type does not. For
    // a pointer type the result is the scratch address, the same one for each pointer in a call;
    // for any other type it is a value-initialised zero.
    if constexpr (std::is_pointer_v<T>)
        return reinterpret_cast<T>(s_aviScratch);
    else
        return T{};
}
// Deduces the types of the further parameters from the function pointer. The first parameter and
// the return type are spelled out, so a function that does not take an index object first, or
// returns something other than a 32-bit status, will not compile in the table.
template <class... Args>
static uint32_t avi_apply_zero(uint32_t (*function)(qmf_AviIndex*, Args...), qmf_AviIndex* index) {
    // The pack expands to one made-up argument per parameter. For Flush the pack is empty and the
    // call is just the index; for the permission query it is the index and the scratch address
    // twice.
    return function(index, avi_zero_argument<Args>()...);
}
// The function is a template argument and not a run-time one, so each API function gets a wrapper
// of its own that needs no stored state. That is what gives them all the same plain type, which a
// table of function pointers requires.
template <auto Function>
static uint32_t avi_zero_call(qmf_AviIndex* index) {
    // Goes through the helper because the parameter types must be deduced from a function
    // argument; here only the function itself is known.
    return avi_apply_zero(Function, index);
}

// The state an API function asks of the index object before it does anything.
enum AviApiStateCheck {
    // Marks deletion of the index object, which accepts any state. The loops that use a live
    // object must leave this row out, because calling it would destroy the object for the rows
    // that follow.
    kNoState,
    // The state of an object just made by the New call. It is asked for by creating and reading a
    // property file and by setting the access flag for picture files; once an index has been
    // created the object has left this state.
    kS1,
    // Used for reading the next property file. An index that was just created is not in this
    // state, so the row is refused both before and after creation.
    kS17,
    // The widest check apart from deletion: what concerns the property file itself, its header,
    // version and sizes, and the access permission. These rows still answer when the file has
    // another format version and the object stays in state 2.
    kS2or17or18,
    // For what belongs to the index as a whole, such as its label, strings, code pairs, flags and
    // area figures. State 17 is enough, so these rows do not have to wait for state 18.
    kS17or18,
    // The state in which entries can be made and changed. Creating a property file leads straight
    // to it, as the null pointer test shows by appending folders directly after the creation.
    kS18,
    // From here on two things are checked: the object must be in state 18 and its thumbnail part
    // must have the sub-state named. 21 is met by a newly created index, so a picture file can be
    // created on it.
    kS18Thumb21,
    // Asked for by reading a picture file. A newly created index does not have this sub-state, so
    // the call is refused with 17 there.
    kS18Thumb22,
    // Asked for by reading a further picture file, and likewise not met by a newly created index.
    kS18Thumb23,
    // Asked for by adding a picture file. Creating the property file alone does not lead to it.
    kS18Thumb24,
    // Work on the thumbnail data and its area accepts either of two sub-states. As 21 is one of
    // them, a newly created index passes this check, and the test for a new index must not expect
    // 17 from these rows.
    kS18Thumb21or24,
    // The extension part has sub-states of its own, numbered from 31 and checked apart from the
    // thumbnail ones. 31 is met by a newly created index, so an extension file can be created on
    // it.
    kS18Ext31,
    // Asked for by reading an extension file; a newly created index is refused.
    kS18Ext32,
    // Asked for by reading a further extension file; a newly created index is refused here too.
    kS18Ext33,
    // Asked for by adding an extension file, the counterpart of adding a picture file with
    // sub-state 24.
    kS18Ext34,
    // Covers the functions that work on extension items. It includes 31, so on a newly created
    // index the state check lets them through and the arguments decide.
    kS18Ext31or34,
};

// One row of the state table. It ties a wrapped API function to what the tests must know in
// advance to predict its refusal: which states it accepts and whether it reports to the error
// hook.
struct AviApiCase {
    // Printed when a check fails. In a loop over hundreds of rows it is the one thing that tells
    // which function gave the wrong answer, so it must match the function in the same row; the
    // compiler does not compare them.
    const char* name;
    // The wrapper hides the further arguments, so a loop needs to supply nothing but the index
    // object, null or real.
    uint32_t (*call)(qmf_AviIndex* index);
    // Read by the tests with a live object to choose their rows. A wrong value here either makes a
    // test expect 17 from a function that runs, or leaves a refusal untested.
    AviApiStateCheck check;
    // Compared in the null index test alone. There a 0 is a demand as well: the log must stay
    // empty after the call.
    uint32_t functionNumber;  // the number the error hook records; 0 for a function that reports nothing
};

// A new API function needs a row here and one in the pointer table below. The tests look at each
// row by itself, so the alphabetical order only helps the reader. The New call cannot be listed,
// since it receives a pointer to an index pointer and would not fit the wrapper.
static const AviApiCase kAviApiCases[] = {
        {"AddCodePair", &avi_zero_call<&qmf_AviApi_AddCodePair>, kS17or18, 0},
        {"AddEntryByteSetValue", &avi_zero_call<&qmf_AviApi_AddEntryByteSetValue>, kS18, 0},
        {"AddExtensionFile", &avi_zero_call<&qmf_AviApi_AddExtensionFile>, kS18Ext34, 0},
        {"AddGroupIdSetValue", &avi_zero_call<&qmf_AviApi_AddGroupIdSetValue>, kS18, 326},
        {"AddPropFile", &avi_zero_call<&qmf_AviApi_AddPropFile>, kS18, 0},
        {"AddRecordRegistryItem", &avi_zero_call<&qmf_AviApi_AddRecordRegistryItem>, kS18, 0},
        {"AddThumbPictFile", &avi_zero_call<&qmf_AviApi_AddThumbPictFile>, kS18Thumb24, 0},
        {"AppendCollectionMemberEntry", &avi_zero_call<&qmf_AviApi_AppendCollectionMemberEntry>, kS18, 0},
        {"AppendExtData201Records", &avi_zero_call<&qmf_AviApi_AppendExtData201Records>, kS18, 0},
        {"AppendExtData202Records", &avi_zero_call<&qmf_AviApi_AppendExtData202Records>, kS18, 231},
        {"AppendExtData203Records", &avi_zero_call<&qmf_AviApi_AppendExtData203Records>, kS18, 237},
        {"AppendFolderEntry", &avi_zero_call<&qmf_AviApi_AppendFolderEntry>, kS18, 0},
        {"AppendFolderMemberEntry", &avi_zero_call<&qmf_AviApi_AppendFolderMemberEntry>, kS18, 0},
        {"AppendLinkedContentEntry", &avi_zero_call<&qmf_AviApi_AppendLinkedContentEntry>, kS18, 0},
        {"AppendMarkList", &avi_zero_call<&qmf_AviApi_AppendMarkList>, kS18, 264},
        {"AppendMemberFolderEntry", &avi_zero_call<&qmf_AviApi_AppendMemberFolderEntry>, kS18, 0},
        {"AppendMovieContentEntry", &avi_zero_call<&qmf_AviApi_AppendMovieContentEntry>, kS18, 0},
        {"AppendMovieContentEntrySimple", &avi_zero_call<&qmf_AviApi_AppendMovieContentEntrySimple>, kS18, 0},
        {"AppendPlayListFolderEntry", &avi_zero_call<&qmf_AviApi_AppendPlayListFolderEntry>, kS18, 0},
        {"AppendPlayListItemEntry", &avi_zero_call<&qmf_AviApi_AppendPlayListItemEntry>, kS18, 0},
        {"AppendReferenceEntry", &avi_zero_call<&qmf_AviApi_AppendReferenceEntry>, kS18, 0},
        {"AppendSegmentEntryList", &avi_zero_call<&qmf_AviApi_AppendSegmentEntryList>, kS18, 250},
        {"AppendStillContentEntry", &avi_zero_call<&qmf_AviApi_AppendStillContentEntry>, kS18, 0},
        {"AppendSubContentEntry", &avi_zero_call<&qmf_AviApi_AppendSubContentEntry>, kS18, 0},
        {"AppendType1SegmentRecordList", &avi_zero_call<&qmf_AviApi_AppendType1SegmentRecordList>, kS18, 257},
        {"AppendType2SegmentRecordList", &avi_zero_call<&qmf_AviApi_AppendType2SegmentRecordList>, kS18, 261},
        {"CheckEntry", &avi_zero_call<&qmf_AviApi_CheckEntry>, kS18, 0},
        {"CopyExtData202RecordToHead", &avi_zero_call<&qmf_AviApi_CopyExtData202RecordToHead>, kS18, 230},
        {"CreateBookmarkEntry", &avi_zero_call<&qmf_AviApi_CreateBookmarkEntry>, kS18, 0},
        {"CreateCollectionEntry", &avi_zero_call<&qmf_AviApi_CreateCollectionEntry>, kS18, 0},
        {"CreateCollectionRegistry", &avi_zero_call<&qmf_AviApi_CreateCollectionRegistry>, kS18, 0},
        {"CreateContentSubList", &avi_zero_call<&qmf_AviApi_CreateContentSubList>, kS18, 0},
        {"CreateExtData201", &avi_zero_call<&qmf_AviApi_CreateExtData201>, kS18, 0},
        {"CreateExtData202", &avi_zero_call<&qmf_AviApi_CreateExtData202>, kS18, 225},
        {"CreateExtData203", &avi_zero_call<&qmf_AviApi_CreateExtData203>, kS18, 234},
        {"CreateExtData204", &avi_zero_call<&qmf_AviApi_CreateExtData204>, kS18, 241},
        {"CreateExtData205", &avi_zero_call<&qmf_AviApi_CreateExtData205>, kS18, 244},
        {"CreateExtensionEntry", &avi_zero_call<&qmf_AviApi_CreateExtensionEntry>, kS18, 0},
        {"CreateExtensionFile", &avi_zero_call<&qmf_AviApi_CreateExtensionFile>, kS18Ext31, 0},
        {"CreateExtensionOwnerRegistry", &avi_zero_call<&qmf_AviApi_CreateExtensionOwnerRegistry>, kS18, 0},
        {"CreatePropFile", &avi_zero_call<&qmf_AviApi_CreatePropFile>, kS1, 0},
        {"CreateRecordRegistry", &avi_zero_call<&qmf_AviApi_CreateRecordRegistry>, kS18, 0},
        {"CreateThumbPictFile", &avi_zero_call<&qmf_AviApi_CreateThumbPictFile>, kS18Thumb21, 0},
        {"CreateThumbnailData", &avi_zero_call<&qmf_AviApi_CreateThumbnailData>, kS18Thumb21or24, 0},
        {"DeleteAVIndex", &avi_zero_call<&qmf_AviApi_DeleteAVIndex>, kNoState, 0},
        {"DeleteBookmarkEntry", &avi_zero_call<&qmf_AviApi_DeleteBookmarkEntry>, kS18, 0},
        {"DeleteCodePair", &avi_zero_call<&qmf_AviApi_DeleteCodePair>, kS17or18, 0},
        {"DeleteCollectionEntry", &avi_zero_call<&qmf_AviApi_DeleteCollectionEntry>, kS18, 0},
        {"DeleteCollectionRegistry", &avi_zero_call<&qmf_AviApi_DeleteCollectionRegistry>, kS18, 0},
        {"DeleteContentItem9", &avi_zero_call<&qmf_AviApi_DeleteContentItem9>, kS18, 345},
        {"DeleteContentText", &avi_zero_call<&qmf_AviApi_DeleteContentText>, kS18, 0},
        {"DeleteEntryCodedItem", &avi_zero_call<&qmf_AviApi_DeleteEntryCodedItem>, kS18, 0},
        {"DeleteEntryCodedString", &avi_zero_call<&qmf_AviApi_DeleteEntryCodedString>, kS18, 0},
        {"DeleteEntryCodedStringPart", &avi_zero_call<&qmf_AviApi_DeleteEntryCodedStringPart>, kS18, 0},
        {"DeleteEntryItem6", &avi_zero_call<&qmf_AviApi_DeleteEntryItem6>, kS18, 336},
        {"DeleteEntryText", &avi_zero_call<&qmf_AviApi_DeleteEntryText>, kS18, 106},
        {"DeleteEntryUserCode", &avi_zero_call<&qmf_AviApi_DeleteEntryUserCode>, kS18, 0},
        {"DeleteExtData201Records", &avi_zero_call<&qmf_AviApi_DeleteExtData201Records>, kS18, 0},
        {"DeleteExtData202", &avi_zero_call<&qmf_AviApi_DeleteExtData202>, kS18, 228},
        {"DeleteExtData202Records", &avi_zero_call<&qmf_AviApi_DeleteExtData202Records>, kS18, 233},
        {"DeleteExtData203Records", &avi_zero_call<&qmf_AviApi_DeleteExtData203Records>, kS18, 240},
        {"DeleteExtData205", &avi_zero_call<&qmf_AviApi_DeleteExtData205>, kS18, 247},
        {"DeleteExtensionEntry", &avi_zero_call<&qmf_AviApi_DeleteExtensionEntry>, kS18, 0},
        {"DeleteExtensionItem", &avi_zero_call<&qmf_AviApi_DeleteExtensionItem>, kS18Ext31or34, 0},
        {"DeleteExtensionItemBytes", &avi_zero_call<&qmf_AviApi_DeleteExtensionItemBytes>, kS18Ext31or34, 0},
        {"DeleteExtensionOwnerRegistry", &avi_zero_call<&qmf_AviApi_DeleteExtensionOwnerRegistry>, kS18, 0},
        {"DeleteFolderEntry", &avi_zero_call<&qmf_AviApi_DeleteFolderEntry>, kS18, 0},
        {"DeleteGroupItem4", &avi_zero_call<&qmf_AviApi_DeleteGroupItem4>, kS18, 333},
        {"DeleteGroupItem5", &avi_zero_call<&qmf_AviApi_DeleteGroupItem5>, kS18, 330},
        {"DeleteIndexString", &avi_zero_call<&qmf_AviApi_DeleteIndexString>, kS17or18, 0},
        {"DeleteMemberFolderEntry", &avi_zero_call<&qmf_AviApi_DeleteMemberFolderEntry>, kS18, 0},
        {"DeleteMemberFolderItem7", &avi_zero_call<&qmf_AviApi_DeleteMemberFolderItem7>, kS18, 339},
        {"DeleteMemberFolderItem8", &avi_zero_call<&qmf_AviApi_DeleteMemberFolderItem8>, kS18, 342},
        {"DeleteMovieContentEntry", &avi_zero_call<&qmf_AviApi_DeleteMovieContentEntry>, kS18, 0},
        {"DeletePlayListFolderEntry", &avi_zero_call<&qmf_AviApi_DeletePlayListFolderEntry>, kS18, 0},
        {"DeletePlayListFolderInfo", &avi_zero_call<&qmf_AviApi_DeletePlayListFolderInfo>, kS18, 0},
        {"DeletePlayListItemEntryAt", &avi_zero_call<&qmf_AviApi_DeletePlayListItemEntryAt>, kS18, 0},
        {"DeleteRecordRegistry", &avi_zero_call<&qmf_AviApi_DeleteRecordRegistry>, kS18, 0},
        {"DeleteSegmentEntryList", &avi_zero_call<&qmf_AviApi_DeleteSegmentEntryList>, kS18, 253},
        {"DeleteStillContentEntry", &avi_zero_call<&qmf_AviApi_DeleteStillContentEntry>, kS18, 0},
        {"DeleteThumbnailData", &avi_zero_call<&qmf_AviApi_DeleteThumbnailData>, kS18Thumb21or24, 0},
        {"DeleteType1SegmentRecordList", &avi_zero_call<&qmf_AviApi_DeleteType1SegmentRecordList>, kS18, 260},
        {"DuplicateContentEntry", &avi_zero_call<&qmf_AviApi_DuplicateContentEntry>, kS18, 0},
        {"ExtendEntryArea", &avi_zero_call<&qmf_AviApi_ExtendEntryArea>, kS18, 0},
        {"ExtendThumbnailArea", &avi_zero_call<&qmf_AviApi_ExtendThumbnailArea>, kS18Thumb21or24, 0},
        {"FindLinkListEntry", &avi_zero_call<&qmf_AviApi_FindLinkListEntry>, kS18, 0},
        {"FindSegmentTable", &avi_zero_call<&qmf_AviApi_FindSegmentTable>, kS18, 255},
        {"Flush", &avi_zero_call<&qmf_AviApi_Flush>, kS17or18, 0},
        {"GetAccessPermission", &avi_zero_call<&qmf_AviApi_GetAccessPermission>, kS2or17or18, 0},
        {"GetAreaCapacity", &avi_zero_call<&qmf_AviApi_GetAreaCapacity>, kS17or18, 0},
        {"GetAreaMapSize", &avi_zero_call<&qmf_AviApi_GetAreaMapSize>, kS18, 0},
        {"GetAttachmentAttributeWord", &avi_zero_call<&qmf_AviApi_GetAttachmentAttributeWord>, kS18, 0},
        {"GetAttachmentCreationTime", &avi_zero_call<&qmf_AviApi_GetAttachmentCreationTime>, kS18, 0},
        {"GetAttachmentModificationTime", &avi_zero_call<&qmf_AviApi_GetAttachmentModificationTime>, kS18, 0},
        {"GetBlockExtensionLink", &avi_zero_call<&qmf_AviApi_GetBlockExtensionLink>, kS18, 0},
        {"GetBlockThumbnailLink", &avi_zero_call<&qmf_AviApi_GetBlockThumbnailLink>, kS18, 0},
        {"GetBookmarkEntryCount", &avi_zero_call<&qmf_AviApi_GetBookmarkEntryCount>, kS18, 0},
        {"GetBookmarkEntryList", &avi_zero_call<&qmf_AviApi_GetBookmarkEntryList>, kS18, 0},
        {"GetBookmarkTimeOffset", &avi_zero_call<&qmf_AviApi_GetBookmarkTimeOffset>, kS18, 0},
        {"GetChildFolderCount", &avi_zero_call<&qmf_AviApi_GetChildFolderCount>, kS18, 0},
        {"GetChildFolderList", &avi_zero_call<&qmf_AviApi_GetChildFolderList>, kS18, 0},
        {"GetChildMemberFolderCount", &avi_zero_call<&qmf_AviApi_GetChildMemberFolderCount>, kS18, 0},
        {"GetChildMemberFolderList", &avi_zero_call<&qmf_AviApi_GetChildMemberFolderList>, kS18, 0},
        {"GetChildPlayListFolderCount", &avi_zero_call<&qmf_AviApi_GetChildPlayListFolderCount>, kS18, 0},
        {"GetChildPlayListFolderList", &avi_zero_call<&qmf_AviApi_GetChildPlayListFolderList>, kS18, 0},
        {"GetCodePairCount", &avi_zero_call<&qmf_AviApi_GetCodePairCount>, kS17or18, 0},
        {"GetCodePairList", &avi_zero_call<&qmf_AviApi_GetCodePairList>, kS17or18, 0},
        {"GetCodePairValue", &avi_zero_call<&qmf_AviApi_GetCodePairValue>, kS17or18, 0},
        {"GetCollectionEntryCount", &avi_zero_call<&qmf_AviApi_GetCollectionEntryCount>, kS18, 0},
        {"GetCollectionEntryList", &avi_zero_call<&qmf_AviApi_GetCollectionEntryList>, kS18, 0},
        {"GetCollectionMemberEntryCount", &avi_zero_call<&qmf_AviApi_GetCollectionMemberEntryCount>, kS18, 0},
        {"GetCollectionMemberEntryList", &avi_zero_call<&qmf_AviApi_GetCollectionMemberEntryList>, kS18, 0},
        {"GetCollectionRegistry", &avi_zero_call<&qmf_AviApi_GetCollectionRegistry>, kS17or18, 0},
        {"GetCollectionRegistryCount", &avi_zero_call<&qmf_AviApi_GetCollectionRegistryCount>, kS18, 0},
        {"GetCollectionRegistryList", &avi_zero_call<&qmf_AviApi_GetCollectionRegistryList>, kS18, 0},
        {"GetContentCount", &avi_zero_call<&qmf_AviApi_GetContentCount>, kS18, 0},
        {"GetContentCreationTime", &avi_zero_call<&qmf_AviApi_GetContentCreationTime>, kS18, 0},
        {"GetContentDuration", &avi_zero_call<&qmf_AviApi_GetContentDuration>, kS18, 0},
        {"GetContentFlagBit14", &avi_zero_call<&qmf_AviApi_GetContentFlagBit14>, kS18, 0},
        {"GetContentFlagBit15", &avi_zero_call<&qmf_AviApi_GetContentFlagBit15>, kS18, 0},
        {"GetContentFlagBit4", &avi_zero_call<&qmf_AviApi_GetContentFlagBit4>, kS18, 0},
        {"GetContentFlagBits6", &avi_zero_call<&qmf_AviApi_GetContentFlagBits6>, kS18, 0},
        {"GetContentFlagNibble", &avi_zero_call<&qmf_AviApi_GetContentFlagNibble>, kS18, 0},
        {"GetContentFlagWord", &avi_zero_call<&qmf_AviApi_GetContentFlagWord>, kS18, 0},
        {"GetContentItem9", &avi_zero_call<&qmf_AviApi_GetContentItem9>, kS18, 343},
        {"GetContentLinks", &avi_zero_call<&qmf_AviApi_GetContentLinks>, kS18, 0},
        {"GetContentList", &avi_zero_call<&qmf_AviApi_GetContentList>, kS18, 0},
        {"GetContentListCode", &avi_zero_call<&qmf_AviApi_GetContentListCode>, kS18, 0},
        {"GetContentModificationTime", &avi_zero_call<&qmf_AviApi_GetContentModificationTime>, kS18, 0},
        {"GetContentRecordNumber", &avi_zero_call<&qmf_AviApi_GetContentRecordNumber>, kS18, 0},
        {"GetContentSerial", &avi_zero_call<&qmf_AviApi_GetContentSerial>, kS18, 0},
        {"GetContentStringData", &avi_zero_call<&qmf_AviApi_GetContentStringData>, kS18, 0},
        {"GetContentText", &avi_zero_call<&qmf_AviApi_GetContentText>, kS18, 0},
        {"GetContentTextLength", &avi_zero_call<&qmf_AviApi_GetContentTextLength>, kS18, 0},
        {"GetContentWord32", &avi_zero_call<&qmf_AviApi_GetContentWord32>, kS18, 0},
        {"GetContentWord46", &avi_zero_call<&qmf_AviApi_GetContentWord46>, kS18, 0},
        {"GetContentWord50", &avi_zero_call<&qmf_AviApi_GetContentWord50>, kS18, 0},
        {"GetCreatorOwnerId", &avi_zero_call<&qmf_AviApi_GetCreatorOwnerId>, kS17or18, 0},
        {"GetEntryAreaBlockCount", &avi_zero_call<&qmf_AviApi_GetEntryAreaBlockCount>, kS17or18, 0},
        {"GetEntryAreaBlockSize", &avi_zero_call<&qmf_AviApi_GetEntryAreaBlockSize>, kS17or18, 0},
        {"GetEntryAreaFileCount", &avi_zero_call<&qmf_AviApi_GetEntryAreaFileCount>, kS17or18, 0},
        {"GetEntryAreaFileList", &avi_zero_call<&qmf_AviApi_GetEntryAreaFileList>, kS17or18, 0},
        {"GetEntryAreaMapEntry", &avi_zero_call<&qmf_AviApi_GetEntryAreaMapEntry>, kS17or18, 0},
        {"GetEntryAreaShortage", &avi_zero_call<&qmf_AviApi_GetEntryAreaShortage>, kS18, 0},
        {"GetEntryAreaUsedBlockCount", &avi_zero_call<&qmf_AviApi_GetEntryAreaUsedBlockCount>, kS17or18, 0},
        {"GetEntryBlockCount", &avi_zero_call<&qmf_AviApi_GetEntryBlockCount>, kS18, 0},
        {"GetEntryBlockList", &avi_zero_call<&qmf_AviApi_GetEntryBlockList>, kS18, 0},
        {"GetEntryByteSetCount", &avi_zero_call<&qmf_AviApi_GetEntryByteSetCount>, kS18, 0},
        {"GetEntryByteSetList", &avi_zero_call<&qmf_AviApi_GetEntryByteSetList>, kS18, 0},
        {"GetEntryClass", &avi_zero_call<&qmf_AviApi_GetEntryClass>, kS18, 0},
        {"GetEntryCodedItem", &avi_zero_call<&qmf_AviApi_GetEntryCodedItem>, kS18, 0},
        {"GetEntryCodedItemCount", &avi_zero_call<&qmf_AviApi_GetEntryCodedItemCount>, kS18, 0},
        {"GetEntryCodedItemFreeSize", &avi_zero_call<&qmf_AviApi_GetEntryCodedItemFreeSize>, kS18, 0},
        {"GetEntryCodedItemLength", &avi_zero_call<&qmf_AviApi_GetEntryCodedItemLength>, kS18, 0},
        {"GetEntryCodedItemList", &avi_zero_call<&qmf_AviApi_GetEntryCodedItemList>, kS18, 0},
        {"GetEntryCodedItemSize", &avi_zero_call<&qmf_AviApi_GetEntryCodedItemSize>, kS18, 0},
        {"GetEntryCodedStringInfo", &avi_zero_call<&qmf_AviApi_GetEntryCodedStringInfo>, kS18, 0},
        {"GetEntryExtensionBlockCount", &avi_zero_call<&qmf_AviApi_GetEntryExtensionBlockCount>, kS18, 0},
        {"GetEntryExtensionBlockList", &avi_zero_call<&qmf_AviApi_GetEntryExtensionBlockList>, kS18, 0},
        {"GetEntryExtensionDataBlockCount", &avi_zero_call<&qmf_AviApi_GetEntryExtensionDataBlockCount>, kS18, 0},
        {"GetEntryItem6", &avi_zero_call<&qmf_AviApi_GetEntryItem6>, kS18, 334},
        {"GetEntryKind", &avi_zero_call<&qmf_AviApi_GetEntryKind>, kS18, 0},
        {"GetEntryText", &avi_zero_call<&qmf_AviApi_GetEntryText>, kS18, 104},
        {"GetEntryTextInfo", &avi_zero_call<&qmf_AviApi_GetEntryTextInfo>, kS18, 103},
        {"GetEntryThumbnailAreaNumber", &avi_zero_call<&qmf_AviApi_GetEntryThumbnailAreaNumber>, kS18, 0},
        {"GetEntryThumbnailBlockCount", &avi_zero_call<&qmf_AviApi_GetEntryThumbnailBlockCount>, kS18, 0},
        {"GetEntryThumbnailBlockList", &avi_zero_call<&qmf_AviApi_GetEntryThumbnailBlockList>, kS18, 0},
        {"GetEntryThumbnailDataBlockCount", &avi_zero_call<&qmf_AviApi_GetEntryThumbnailDataBlockCount>, kS18, 0},
        {"GetEntryTypeWord", &avi_zero_call<&qmf_AviApi_GetEntryTypeWord>, kS18, 0},
        {"GetEntryUserCode", &avi_zero_call<&qmf_AviApi_GetEntryUserCode>, kS18, 0},
        {"GetExtData201Header", &avi_zero_call<&qmf_AviApi_GetExtData201Header>, kS18, 0},
        {"GetExtData201Records", &avi_zero_call<&qmf_AviApi_GetExtData201Records>, kS18, 0},
        {"GetExtData202Header", &avi_zero_call<&qmf_AviApi_GetExtData202Header>, kS18, 226},
        {"GetExtData202Records", &avi_zero_call<&qmf_AviApi_GetExtData202Records>, kS18, 232},
        {"GetExtData203Header", &avi_zero_call<&qmf_AviApi_GetExtData203Header>, kS18, 235},
        {"GetExtData203Records", &avi_zero_call<&qmf_AviApi_GetExtData203Records>, kS18, 239},
        {"GetExtData204", &avi_zero_call<&qmf_AviApi_GetExtData204>, kS18, 242},
        {"GetExtData205Header", &avi_zero_call<&qmf_AviApi_GetExtData205Header>, kS18, 245},
        {"GetExtData205Section1", &avi_zero_call<&qmf_AviApi_GetExtData205Section1>, kS18, 249},
        {"GetExtensionAreaBlockCount", &avi_zero_call<&qmf_AviApi_GetExtensionAreaBlockCount>, kS17or18, 0},
        {"GetExtensionAreaBlockSize", &avi_zero_call<&qmf_AviApi_GetExtensionAreaBlockSize>, kS17or18, 0},
        {"GetExtensionAreaFileCount", &avi_zero_call<&qmf_AviApi_GetExtensionAreaFileCount>, kS17or18, 0},
        {"GetExtensionAreaFileList", &avi_zero_call<&qmf_AviApi_GetExtensionAreaFileList>, kS17or18, 0},
        {"GetExtensionAreaMapEntry", &avi_zero_call<&qmf_AviApi_GetExtensionAreaMapEntry>, kS17or18, 0},
        {"GetExtensionAreaUsedBlockCount", &avi_zero_call<&qmf_AviApi_GetExtensionAreaUsedBlockCount>, kS17or18, 0},
        {"GetExtensionEntryCount", &avi_zero_call<&qmf_AviApi_GetExtensionEntryCount>, kS18, 0},
        {"GetExtensionEntryList", &avi_zero_call<&qmf_AviApi_GetExtensionEntryList>, kS18, 0},
        {"GetExtensionItemCount", &avi_zero_call<&qmf_AviApi_GetExtensionItemCount>, kS18Ext31or34, 0},
        {"GetExtensionItemFlag", &avi_zero_call<&qmf_AviApi_GetExtensionItemFlag>, kS18Ext31or34, 0},
        {"GetExtensionItemKeyList", &avi_zero_call<&qmf_AviApi_GetExtensionItemKeyList>, kS18Ext31or34, 0},
        {"GetExtensionOwnerCount", &avi_zero_call<&qmf_AviApi_GetExtensionOwnerCount>, kS18, 0},
        {"GetExtensionOwnerList", &avi_zero_call<&qmf_AviApi_GetExtensionOwnerList>, kS18, 0},
        {"GetExtensionOwnerName", &avi_zero_call<&qmf_AviApi_GetExtensionOwnerName>, kS18, 0},
        {"GetExtensionOwnerRegistry", &avi_zero_call<&qmf_AviApi_GetExtensionOwnerRegistry>, kS17or18, 0},
        {"GetExtensionPresentFlag", &avi_zero_call<&qmf_AviApi_GetExtensionPresentFlag>, kS17or18, 0},
        {"GetFolderAttributeWord", &avi_zero_call<&qmf_AviApi_GetFolderAttributeWord>, kS18, 0},
        {"GetFolderCode", &avi_zero_call<&qmf_AviApi_GetFolderCode>, kS18, 134},
        {"GetFolderCreationTime", &avi_zero_call<&qmf_AviApi_GetFolderCreationTime>, kS18, 136},
        {"GetFolderMemberEntryCount", &avi_zero_call<&qmf_AviApi_GetFolderMemberEntryCount>, kS18, 0},
        {"GetFolderMemberEntryList", &avi_zero_call<&qmf_AviApi_GetFolderMemberEntryList>, kS18, 0},
        {"GetFolderModificationTime", &avi_zero_call<&qmf_AviApi_GetFolderModificationTime>, kS18, 138},
        {"GetFolderWordValue", &avi_zero_call<&qmf_AviApi_GetFolderWordValue>, kS18, 0},
        {"GetFreeIndexStringId", &avi_zero_call<&qmf_AviApi_GetFreeIndexStringId>, kS17or18, 0},
        {"GetGroupIdSetCount", &avi_zero_call<&qmf_AviApi_GetGroupIdSetCount>, kS18, 324},
        {"GetGroupIdSetList", &avi_zero_call<&qmf_AviApi_GetGroupIdSetList>, kS18, 325},
        {"GetGroupItem4", &avi_zero_call<&qmf_AviApi_GetGroupItem4>, kS18, 331},
        {"GetGroupItem5", &avi_zero_call<&qmf_AviApi_GetGroupItem5>, kS18, 328},
        {"GetIndexCode", &avi_zero_call<&qmf_AviApi_GetIndexCode>, kS17or18, 0},
        {"GetIndexCreationTime", &avi_zero_call<&qmf_AviApi_GetIndexCreationTime>, kS17or18, 0},
        {"GetIndexFlag16", &avi_zero_call<&qmf_AviApi_GetIndexFlag16>, kS17or18, 0},
        {"GetIndexFlag17", &avi_zero_call<&qmf_AviApi_GetIndexFlag17>, kS17or18, 0},
        {"GetIndexFlagLow", &avi_zero_call<&qmf_AviApi_GetIndexFlagLow>, kS17or18, 0},
        {"GetIndexFlagWord", &avi_zero_call<&qmf_AviApi_GetIndexFlagWord>, kS17or18, 0},
        {"GetIndexHeaderRecord", &avi_zero_call<&qmf_AviApi_GetIndexHeaderRecord>, kS17or18, 0},
        {"GetIndexLabel", &avi_zero_call<&qmf_AviApi_GetIndexLabel>, kS17or18, 0},
        {"GetIndexModificationTime", &avi_zero_call<&qmf_AviApi_GetIndexModificationTime>, kS17or18, 0},
        {"GetIndexOptionFlag", &avi_zero_call<&qmf_AviApi_GetIndexOptionFlag>, kS17or18, 0},
        {"GetIndexOptionHighBits", &avi_zero_call<&qmf_AviApi_GetIndexOptionHighBits>, kS17or18, 0},
        {"GetIndexOptionWord", &avi_zero_call<&qmf_AviApi_GetIndexOptionWord>, kS17or18, 0},
        {"GetIndexString", &avi_zero_call<&qmf_AviApi_GetIndexString>, kS17or18, 0},
        {"GetIndexStringCount", &avi_zero_call<&qmf_AviApi_GetIndexStringCount>, kS17or18, 0},
        {"GetIndexStringLength", &avi_zero_call<&qmf_AviApi_GetIndexStringLength>, kS17or18, 0},
        {"GetIndexStringList", &avi_zero_call<&qmf_AviApi_GetIndexStringList>, kS17or18, 0},
        {"GetIndexUniqueId", &avi_zero_call<&qmf_AviApi_GetIndexUniqueId>, kS17or18, 0},
        {"GetIndexWord20", &avi_zero_call<&qmf_AviApi_GetIndexWord20>, kS17or18, 0},
        {"GetLinkedContentEntryCount", &avi_zero_call<&qmf_AviApi_GetLinkedContentEntryCount>, kS18, 0},
        {"GetLinkedContentEntryList", &avi_zero_call<&qmf_AviApi_GetLinkedContentEntryList>, kS18, 0},
        {"GetLinkedContentParent", &avi_zero_call<&qmf_AviApi_GetLinkedContentParent>, kS18, 0},
        {"GetListOrderMode", &avi_zero_call<&qmf_AviApi_GetListOrderMode>, kS17or18, 0},
        {"GetMarkList", &avi_zero_call<&qmf_AviApi_GetMarkList>, kS18, 266},
        {"GetMarkTableInfo", &avi_zero_call<&qmf_AviApi_GetMarkTableInfo>, kS18, 265},
        {"GetMemberFolderEntryCount", &avi_zero_call<&qmf_AviApi_GetMemberFolderEntryCount>, kS18, 0},
        {"GetMemberFolderEntryList", &avi_zero_call<&qmf_AviApi_GetMemberFolderEntryList>, kS18, 0},
        {"GetMemberFolderItem7", &avi_zero_call<&qmf_AviApi_GetMemberFolderItem7>, kS18, 337},
        {"GetMemberFolderItem8", &avi_zero_call<&qmf_AviApi_GetMemberFolderItem8>, kS18, 340},
        {"GetModifierOwnerId", &avi_zero_call<&qmf_AviApi_GetModifierOwnerId>, kS17or18, 0},
        {"GetMovieContentCount", &avi_zero_call<&qmf_AviApi_GetMovieContentCount>, kS18, 0},
        {"GetMovieContentList", &avi_zero_call<&qmf_AviApi_GetMovieContentList>, kS18, 0},
        {"GetNextContentSerial", &avi_zero_call<&qmf_AviApi_GetNextContentSerial>, kS17or18, 0},
        {"GetParentEntry", &avi_zero_call<&qmf_AviApi_GetParentEntry>, kS18, 0},
        {"GetPlayListFolderEntryCount", &avi_zero_call<&qmf_AviApi_GetPlayListFolderEntryCount>, kS18, 0},
        {"GetPlayListFolderEntryList", &avi_zero_call<&qmf_AviApi_GetPlayListFolderEntryList>, kS18, 0},
        {"GetPlayListFolderInfo", &avi_zero_call<&qmf_AviApi_GetPlayListFolderInfo>, kS18, 0},
        {"GetPlayListItemEntryCount", &avi_zero_call<&qmf_AviApi_GetPlayListItemEntryCount>, kS18, 0},
        {"GetPlayListItemEntryList", &avi_zero_call<&qmf_AviApi_GetPlayListItemEntryList>, kS18, 0},
        {"GetPropFileHeader", &avi_zero_call<&qmf_AviApi_GetPropFileHeader>, kS2or17or18, 0},
        {"GetPropFileMinorVersion", &avi_zero_call<&qmf_AviApi_GetPropFileMinorVersion>, kS2or17or18, 0},
        {"GetPropFileRecordCapacity", &avi_zero_call<&qmf_AviApi_GetPropFileRecordCapacity>, kS2or17or18, 0},
        {"GetPropFileUsedLength", &avi_zero_call<&qmf_AviApi_GetPropFileUsedLength>, kS2or17or18, 0},
        {"GetPropFileVersion", &avi_zero_call<&qmf_AviApi_GetPropFileVersion>, kS2or17or18, 0},
        {"GetRecordRegistry", &avi_zero_call<&qmf_AviApi_GetRecordRegistry>, kS17or18, 0},
        {"GetRecordRegistryItemCount", &avi_zero_call<&qmf_AviApi_GetRecordRegistryItemCount>, kS18, 0},
        {"GetRecordRegistryItemList", &avi_zero_call<&qmf_AviApi_GetRecordRegistryItemList>, kS18, 0},
        {"GetReferenceDstEntryCount", &avi_zero_call<&qmf_AviApi_GetReferenceDstEntryCount>, kS18, 0},
        {"GetReferenceDstEntryList", &avi_zero_call<&qmf_AviApi_GetReferenceDstEntryList>, kS18, 0},
        {"GetReferenceSrcEntryCount", &avi_zero_call<&qmf_AviApi_GetReferenceSrcEntryCount>, kS18, 0},
        {"GetReferenceSrcEntryList", &avi_zero_call<&qmf_AviApi_GetReferenceSrcEntryList>, kS18, 0},
        {"GetRegistryAttributeWord", &avi_zero_call<&qmf_AviApi_GetRegistryAttributeWord>, kS18, 0},
        {"GetRootEntry", &avi_zero_call<&qmf_AviApi_GetRootEntry>, kS17or18, 0},
        {"GetSegmentEntryList", &avi_zero_call<&qmf_AviApi_GetSegmentEntryList>, kS18, 256},
        {"GetSegmentTableInfo", &avi_zero_call<&qmf_AviApi_GetSegmentTableInfo>, kS18, 254},
        {"GetStillContentCount", &avi_zero_call<&qmf_AviApi_GetStillContentCount>, kS18, 0},
        {"GetStillContentList", &avi_zero_call<&qmf_AviApi_GetStillContentList>, kS18, 0},
        {"GetSubContentEntryCount", &avi_zero_call<&qmf_AviApi_GetSubContentEntryCount>, kS18, 0},
        {"GetSubContentEntryList", &avi_zero_call<&qmf_AviApi_GetSubContentEntryList>, kS18, 0},
        {"GetSubContentParent", &avi_zero_call<&qmf_AviApi_GetSubContentParent>, kS18, 0},
        {"GetThumbnailAreaBlockCount", &avi_zero_call<&qmf_AviApi_GetThumbnailAreaBlockCount>, kS17or18, 0},
        {"GetThumbnailAreaBlockSize", &avi_zero_call<&qmf_AviApi_GetThumbnailAreaBlockSize>, kS17or18, 0},
        {"GetThumbnailAreaCount", &avi_zero_call<&qmf_AviApi_GetThumbnailAreaCount>, kS17or18, 0},
        {"GetThumbnailAreaFileCount", &avi_zero_call<&qmf_AviApi_GetThumbnailAreaFileCount>, kS17or18, 0},
        {"GetThumbnailAreaFileList", &avi_zero_call<&qmf_AviApi_GetThumbnailAreaFileList>, kS17or18, 0},
        {"GetThumbnailAreaFormat", &avi_zero_call<&qmf_AviApi_GetThumbnailAreaFormat>, kS17or18, 0},
        {"GetThumbnailAreaMapEntry", &avi_zero_call<&qmf_AviApi_GetThumbnailAreaMapEntry>, kS17or18, 0},
        {"GetThumbnailAreaShortage", &avi_zero_call<&qmf_AviApi_GetThumbnailAreaShortage>, kS18Thumb21or24, 0},
        {"GetThumbnailAreaUsedBlockCount", &avi_zero_call<&qmf_AviApi_GetThumbnailAreaUsedBlockCount>, kS17or18, 0},
        {"GetThumbnailDataSize", &avi_zero_call<&qmf_AviApi_GetThumbnailDataSize>, kS18Thumb21or24, 0},
        {"GetThumbnailPresentFlag", &avi_zero_call<&qmf_AviApi_GetThumbnailPresentFlag>, kS17or18, 0},
        {"GetType1SegmentRecordList", &avi_zero_call<&qmf_AviApi_GetType1SegmentRecordList>, kS18, 262},
        {"GetType2SegmentRecordList", &avi_zero_call<&qmf_AviApi_GetType2SegmentRecordList>, kS18, 263},
        {"HasEntryCodedItem", &avi_zero_call<&qmf_AviApi_HasEntryCodedItem>, kS18, 0},
        {"HasEntryUserCode", &avi_zero_call<&qmf_AviApi_HasEntryUserCode>, kS18, 0},
        {"HasExtensionArea", &avi_zero_call<&qmf_AviApi_HasExtensionArea>, kS17or18, 0},
        {"HasThumbnailArea", &avi_zero_call<&qmf_AviApi_HasThumbnailArea>, kS17or18, 0},
        {"InsertCollectionMemberEntry", &avi_zero_call<&qmf_AviApi_InsertCollectionMemberEntry>, kS18, 196},
        {"InsertEntryCodedStringPart", &avi_zero_call<&qmf_AviApi_InsertEntryCodedStringPart>, kS18, 0},
        {"InsertExtData203Records", &avi_zero_call<&qmf_AviApi_InsertExtData203Records>, kS18, 238},
        {"InsertFolderEntry", &avi_zero_call<&qmf_AviApi_InsertFolderEntry>, kS18, 0},
        {"InsertFolderMemberEntry", &avi_zero_call<&qmf_AviApi_InsertFolderMemberEntry>, kS18, 0},
        {"InsertMemberFolderEntry", &avi_zero_call<&qmf_AviApi_InsertMemberFolderEntry>, kS18, 268},
        {"InsertMovieContentEntry", &avi_zero_call<&qmf_AviApi_InsertMovieContentEntry>, kS18, 0},
        {"InsertPlayListItemEntry", &avi_zero_call<&qmf_AviApi_InsertPlayListItemEntry>, kS18, 0},
        {"InsertReferenceEntry", &avi_zero_call<&qmf_AviApi_InsertReferenceEntry>, kS18, 0},
        {"InsertSegmentEntryList", &avi_zero_call<&qmf_AviApi_InsertSegmentEntryList>, kS18, 251},
        {"InsertStillContentEntry", &avi_zero_call<&qmf_AviApi_InsertStillContentEntry>, kS18, 0},
        {"InsertSubContentEntry", &avi_zero_call<&qmf_AviApi_InsertSubContentEntry>, kS18, 0},
        {"InsertType1SegmentRecordList", &avi_zero_call<&qmf_AviApi_InsertType1SegmentRecordList>, kS18, 258},
        {"IsPlayListFolderInfoSet", &avi_zero_call<&qmf_AviApi_IsPlayListFolderInfoSet>, kS18, 0},
        {"LinkContent", &avi_zero_call<&qmf_AviApi_LinkContent>, kS18, 0},
        {"MoveLinkListEntry", &avi_zero_call<&qmf_AviApi_MoveLinkListEntry>, kS18, 0},
        {"MoveMemberFolderEntry", &avi_zero_call<&qmf_AviApi_MoveMemberFolderEntry>, kS18, 269},
        {"ReadAreaMapBytes", &avi_zero_call<&qmf_AviApi_ReadAreaMapBytes>, kS18, 0},
        {"ReadEntryCodedStringPart", &avi_zero_call<&qmf_AviApi_ReadEntryCodedStringPart>, kS18, 0},
        {"ReadExtensionFile", &avi_zero_call<&qmf_AviApi_ReadExtensionFile>, kS18Ext32, 0},
        {"ReadExtensionItemData", &avi_zero_call<&qmf_AviApi_ReadExtensionItemData>, kS18Ext31or34, 0},
        {"ReadNextExtensionFile", &avi_zero_call<&qmf_AviApi_ReadNextExtensionFile>, kS18Ext33, 0},
        {"ReadNextPropFile", &avi_zero_call<&qmf_AviApi_ReadNextPropFile>, kS17, 0},
        {"ReadNextThumbPictFile", &avi_zero_call<&qmf_AviApi_ReadNextThumbPictFile>, kS18Thumb23, 0},
        {"ReadPropFile", &avi_zero_call<&qmf_AviApi_ReadPropFile>, kS1, 0},
        {"ReadThumbPictFile", &avi_zero_call<&qmf_AviApi_ReadThumbPictFile>, kS18Thumb22, 0},
        {"ReadThumbnailData", &avi_zero_call<&qmf_AviApi_ReadThumbnailData>, kS18Thumb21or24, 0},
        {"ReleaseEntryExtensionBlocks", &avi_zero_call<&qmf_AviApi_ReleaseEntryExtensionBlocks>, kS18, 0},
        {"ReleaseEntryThumbnailBlocks", &avi_zero_call<&qmf_AviApi_ReleaseEntryThumbnailBlocks>, kS18, 0},
        {"RemoveCollectionMemberEntry", &avi_zero_call<&qmf_AviApi_RemoveCollectionMemberEntry>, kS18, 0},
        {"RemoveEntryByteSetValue", &avi_zero_call<&qmf_AviApi_RemoveEntryByteSetValue>, kS18, 0},
        {"RemoveExtensionOwner", &avi_zero_call<&qmf_AviApi_RemoveExtensionOwner>, kS18, 0},
        {"RemoveExtensionOwnerName", &avi_zero_call<&qmf_AviApi_RemoveExtensionOwnerName>, kS18, 0},
        {"RemoveFolderMemberEntry", &avi_zero_call<&qmf_AviApi_RemoveFolderMemberEntry>, kS18, 0},
        {"RemoveGroupIdSetValue", &avi_zero_call<&qmf_AviApi_RemoveGroupIdSetValue>, kS18, 327},
        {"RemoveLinkedContentEntry", &avi_zero_call<&qmf_AviApi_RemoveLinkedContentEntry>, kS18, 0},
        {"RemovePlayListItemEntry", &avi_zero_call<&qmf_AviApi_RemovePlayListItemEntry>, kS18, 0},
        {"RemoveReferenceEntry", &avi_zero_call<&qmf_AviApi_RemoveReferenceEntry>, kS18, 0},
        {"RemoveSubContentEntry", &avi_zero_call<&qmf_AviApi_RemoveSubContentEntry>, kS18, 0},
        {"ReserveEntryThumbnailBlocks", &avi_zero_call<&qmf_AviApi_ReserveEntryThumbnailBlocks>, kS18Thumb21or24, 0},
        {"SetAttachmentCreationTime", &avi_zero_call<&qmf_AviApi_SetAttachmentCreationTime>, kS18, 0},
        {"SetAttachmentModificationTime", &avi_zero_call<&qmf_AviApi_SetAttachmentModificationTime>, kS18, 0},
        {"SetContentCreationTime", &avi_zero_call<&qmf_AviApi_SetContentCreationTime>, kS18, 0},
        {"SetContentDuration", &avi_zero_call<&qmf_AviApi_SetContentDuration>, kS18, 0},
        {"SetContentFlagBit14", &avi_zero_call<&qmf_AviApi_SetContentFlagBit14>, kS18, 0},
        {"SetContentFlagBit15", &avi_zero_call<&qmf_AviApi_SetContentFlagBit15>, kS18, 0},
        {"SetContentFlagBit4", &avi_zero_call<&qmf_AviApi_SetContentFlagBit4>, kS18, 0},
        {"SetContentFlagBits6", &avi_zero_call<&qmf_AviApi_SetContentFlagBits6>, kS18, 0},
        {"SetContentFlagNibble", &avi_zero_call<&qmf_AviApi_SetContentFlagNibble>, kS18, 0},
        {"SetContentItem9", &avi_zero_call<&qmf_AviApi_SetContentItem9>, kS18, 344},
        {"SetContentModificationTime", &avi_zero_call<&qmf_AviApi_SetContentModificationTime>, kS18, 0},
        {"SetContentRecordNumber", &avi_zero_call<&qmf_AviApi_SetContentRecordNumber>, kS18, 0},
        {"SetContentSerial", &avi_zero_call<&qmf_AviApi_SetContentSerial>, kS18, 0},
        {"SetContentStringData", &avi_zero_call<&qmf_AviApi_SetContentStringData>, kS18, 0},
        {"SetContentText", &avi_zero_call<&qmf_AviApi_SetContentText>, kS18, 0},
        {"SetContentWord32", &avi_zero_call<&qmf_AviApi_SetContentWord32>, kS18, 0},
        {"SetContentWord46", &avi_zero_call<&qmf_AviApi_SetContentWord46>, kS18, 0},
        {"SetContentWord50", &avi_zero_call<&qmf_AviApi_SetContentWord50>, kS18, 0},
        {"SetEntryCodedItem", &avi_zero_call<&qmf_AviApi_SetEntryCodedItem>, kS18, 0},
        {"SetEntryCodedString", &avi_zero_call<&qmf_AviApi_SetEntryCodedString>, kS18, 0},
        {"SetEntryItem6", &avi_zero_call<&qmf_AviApi_SetEntryItem6>, kS18, 335},
        {"SetEntryText", &avi_zero_call<&qmf_AviApi_SetEntryText>, kS18, 105},
        {"SetEntryUserCode", &avi_zero_call<&qmf_AviApi_SetEntryUserCode>, kS18, 0},
        {"SetExtData201Value", &avi_zero_call<&qmf_AviApi_SetExtData201Value>, kS18, 0},
        {"SetExtData202HeadRecord", &avi_zero_call<&qmf_AviApi_SetExtData202HeadRecord>, kS18, 229},
        {"SetExtData202Value", &avi_zero_call<&qmf_AviApi_SetExtData202Value>, kS18, 227},
        {"SetExtData203Value", &avi_zero_call<&qmf_AviApi_SetExtData203Value>, kS18, 236},
        {"SetExtData204Value", &avi_zero_call<&qmf_AviApi_SetExtData204Value>, kS18, 243},
        {"SetExtData205Section1", &avi_zero_call<&qmf_AviApi_SetExtData205Section1>, kS18, 248},
        {"SetExtData205Value", &avi_zero_call<&qmf_AviApi_SetExtData205Value>, kS18, 246},
        {"SetExtensionItem", &avi_zero_call<&qmf_AviApi_SetExtensionItem>, kS18Ext31or34, 0},
        {"SetExtensionItemFlag", &avi_zero_call<&qmf_AviApi_SetExtensionItemFlag>, kS18Ext31or34, 0},
        {"SetExtensionOwnerName", &avi_zero_call<&qmf_AviApi_SetExtensionOwnerName>, kS18, 0},
        {"SetFolderCode", &avi_zero_call<&qmf_AviApi_SetFolderCode>, kS18, 135},
        {"SetFolderCreationTime", &avi_zero_call<&qmf_AviApi_SetFolderCreationTime>, kS18, 137},
        {"SetFolderModificationTime", &avi_zero_call<&qmf_AviApi_SetFolderModificationTime>, kS18, 139},
        {"SetFolderWordValue", &avi_zero_call<&qmf_AviApi_SetFolderWordValue>, kS18, 0},
        {"SetGroupItem4", &avi_zero_call<&qmf_AviApi_SetGroupItem4>, kS18, 332},
        {"SetGroupItem5", &avi_zero_call<&qmf_AviApi_SetGroupItem5>, kS18, 329},
        {"SetIndexCode", &avi_zero_call<&qmf_AviApi_SetIndexCode>, kS17or18, 0},
        {"SetIndexCreationTime", &avi_zero_call<&qmf_AviApi_SetIndexCreationTime>, kS17or18, 0},
        {"SetIndexFlag16", &avi_zero_call<&qmf_AviApi_SetIndexFlag16>, kS17or18, 0},
        {"SetIndexFlag17", &avi_zero_call<&qmf_AviApi_SetIndexFlag17>, kS17or18, 0},
        {"SetIndexFlagLow", &avi_zero_call<&qmf_AviApi_SetIndexFlagLow>, kS17or18, 0},
        {"SetIndexLabel", &avi_zero_call<&qmf_AviApi_SetIndexLabel>, kS17or18, 0},
        {"SetIndexModificationTime", &avi_zero_call<&qmf_AviApi_SetIndexModificationTime>, kS17or18, 0},
        {"SetIndexOptionFlag", &avi_zero_call<&qmf_AviApi_SetIndexOptionFlag>, kS17or18, 0},
        {"SetIndexOptionHighBits", &avi_zero_call<&qmf_AviApi_SetIndexOptionHighBits>, kS17or18, 0},
        {"SetIndexString", &avi_zero_call<&qmf_AviApi_SetIndexString>, kS17or18, 0},
        {"SetIndexUniqueId", &avi_zero_call<&qmf_AviApi_SetIndexUniqueId>, kS17or18, 0},
        {"SetListOrderMode", &avi_zero_call<&qmf_AviApi_SetListOrderMode>, kS17or18, 0},
        {"SetMemberFolderItem7", &avi_zero_call<&qmf_AviApi_SetMemberFolderItem7>, kS18, 338},
        {"SetMemberFolderItem8", &avi_zero_call<&qmf_AviApi_SetMemberFolderItem8>, kS18, 341},
        {"SetModifierOwnerId", &avi_zero_call<&qmf_AviApi_SetModifierOwnerId>, kS17or18, 0},
        {"SetNextContentSerial", &avi_zero_call<&qmf_AviApi_SetNextContentSerial>, kS17or18, 0},
        {"SetPlayListFolderInfo", &avi_zero_call<&qmf_AviApi_SetPlayListFolderInfo>, kS18, 0},
        {"SetPropFileVersion", &avi_zero_call<&qmf_AviApi_SetPropFileVersion>, kS2or17or18, 0},
        {"SetSegmentEntryFlag", &avi_zero_call<&qmf_AviApi_SetSegmentEntryFlag>, kS18, 252},
        {"SetThumbPictFileAccessFlag", &avi_zero_call<&qmf_AviApi_SetThumbPictFileAccessFlag>, kS1, 0},
        {"SetType1SegmentRecordFlag", &avi_zero_call<&qmf_AviApi_SetType1SegmentRecordFlag>, kS18, 259},
        {"ShrinkEntry", &avi_zero_call<&qmf_AviApi_ShrinkEntry>, kS18, 0},
        {"UnlinkContent", &avi_zero_call<&qmf_AviApi_UnlinkContent>, kS18, 0},
        {"WriteEntryCodedStringPart", &avi_zero_call<&qmf_AviApi_WriteEntryCodedStringPart>, kS18, 0},
        {"WriteExtensionItemData", &avi_zero_call<&qmf_AviApi_WriteExtensionItemData>, kS18Ext31or34, 0},
        {"WriteThumbnailData", &avi_zero_call<&qmf_AviApi_WriteThumbnailData>, kS18Thumb21or24, 0},
};

// Every API function refuses a null index object with 4 before it looks at any other
// argument; those that report pass the 4 to the error hook under their own number once.
TEST_F(AviInterface, EveryApiFunctionRefusesANullIndexAndReportsUnderItsNumber) {
    // Goes through the whole table without skipping. Deletion may take part because the object is
    // null, and it too must answer 4, unlike the deletion of a null paged array.
    for (const AviApiCase& c : kAviApiCases) {
        // Emptied before each call, so the count afterwards belongs to this function alone and the
        // event looked for is at position 0.
        qmf_avi_TraceLog_Clear();
        // The pointers aim at real memory and the numbers are zero. A 4 therefore shows that the
        // missing object was noticed before, say, a zero identifier was judged.
        EXPECT_EQ(c.call(nullptr), 4u) << c.name;
        // Splits the rows into silent and reporting functions. Flush has 0 and must leave the log
        // empty, while GetEntryText has 104 and must leave one event.
        if (c.functionNumber == 0) {
            // A function that begins to report without its number being entered in the table is
            // caught here.
            EXPECT_EQ(qmf_avi_TraceLog_Count(), 0u) << c.name;
            // Nothing more to compare for a silent function; reading event 0 from an empty log
            // would make no sense.
            continue;
        }
        // Cleared for each row, so fields left over from the row before cannot satisfy the
        // comparisons.
        qmf_AviTraceEvent event{};
        // Exactly one event: none would mean that the report was lost, two that the refusal passed
        // through two reporting layers. Stopping here matters, because the next line reads that
        // event.
        ASSERT_EQ(qmf_avi_TraceLog_Count(), 1u) << c.name;
        // Copies the event out. If this fails, the comparisons below would look at the zeroed
        // structure and give misleading messages.
        ASSERT_TRUE(qmf_avi_TraceLog_Get(0, &event));
        // Related functions have neighbouring numbers, for example 103 to 106 for the entry text
        // functions, so a number copied from a neighbour by mistake shows up here.
        EXPECT_EQ(event.functionNumber, c.functionNumber) << c.name;
        // The status in the report must be the one the caller received, so the log and the return
        // value tell the same story.
        EXPECT_EQ(event.status, 4u) << c.name;
    }
    // The last row processed may have left an event. The log is reached without any index object,
    // so it does not go away with one and is emptied by hand.
    qmf_avi_TraceLog_Clear();
}

// A new object holds no index: everything but loading, creating and the access flag is
// refused with 17 before its arguments are looked at.
TEST_F(AviInterface, ANewIndexObjectAnswersEveryStateCheckWith17) {
    // Unlike the null test above, this one needs a real object, and the same object serves for all
    // the rows. That works because a refused call must not change its state.
    qmf_AviIndex* index = nullptr;
    // Nothing is created or read afterwards, so the object stays in state 1 during the loop.
    ASSERT_EQ(qmf_AviApi_NewAVIndex(&index), 0u);
    // Uses the same wrappers as the null test. The zero arguments would often be refused too, so
    // receiving 17 shows that the state was looked at first.
    for (const AviApiCase& c : kAviApiCases) {
        // Two kinds of row must not be called. Deletion would free the object and leave the next
        // row with a dangling pointer; rows asking for state 1 would pass the check and go on to
        // work with the scratch area as if it were a file or settings.
        if (c.check == kNoState || c.check == kS1) continue;
        // Not stopping at the first wrong answer lets one run list every function whose check is
        // missing or misplaced.
        EXPECT_EQ(c.call(index), 17u) << c.name;
    }
    // The loop called functions that report their refusals, so events may have gathered. Clearing
    // them keeps later tests from counting them.
    qmf_avi_TraceLog_Clear();
    // After all those refusals the object must still be whole enough to be deleted with success.
    EXPECT_EQ(qmf_AviApi_DeleteAVIndex(index), 0u);
}

// A new index is usable with no thumbnail and no extension area: what needs the other
// states, or area files still to be read or already attached, is refused with 17.
TEST_F(AviInterface, ANewIndexRefusesWhatItsStateAndSubStatesDoNotAllow) {
    // Here the object goes one step further than in the test above: an index is created, which
    // moves it from state 1 to state 18.
    qmf_AviIndex* index = nullptr;
    // A fresh object is required, since creating a property file is allowed in state 1 alone.
    ASSERT_EQ(qmf_AviApi_NewAVIndex(&index), 0u);
    // This and the next two settings have the same values wherever this file creates an index, so
    // the tests start from the same kind of index and differ only in what they do with it.
    const qmf_AviSectionConfig section{16384, 8};
    // The first value works out as 65536. The same settings are used for the picture and extension
    // files in the null pointer test.
    const qmf_AviAreaConfig area{64 * 1024, 4, 16};
    // Handed over by address, so it must stay alive during the creation call, as a local variable
    // does.
    const qmf_AviCreateParams params{8192, 2, 266, 1, 0, 1000, 0};
    // The name goes in as bytes, hence the cast. The last argument is 0 here, for an index that
    // gets no further areas; the null pointer test passes 1 in the rounds where it adds picture
    // and extension files. Without success here the object would still be in state 1 and the loop
    // would test the wrong thing.
    ASSERT_EQ(qmf_AviApi_CreatePropFile(index, open_new("prop"), reinterpret_cast<const uint8_t*>("AVIN0001.INP"),
                                        &params, 5, 512, 32, &section, &area, 1, 0),
              0u);
    // Runs on one object for all rows, which again relies on refusals leaving the state alone.
    for (const AviApiCase& c : kAviApiCases) {
        // Lists the checks that a new index fails and leaves out those it passes. A new enumerator
        // falls to the default and goes untested until it is sorted in here.
        switch (c.check) {
        // The object has left state 1, so it can be neither created nor loaded a second time. A
        // caller who wants another index needs another object.
        case kS1:
        // Creation leads to state 18 directly, with no property files waiting to be read, so
        // asking for the next one is refused.
        case kS17:
        // With the thumbnail part in sub-state 21, the three others are closed. The rows for 21
        // and for 21 or 24 are missing from this list because the new index meets them.
        case kS18Thumb22:
        case kS18Thumb23:
        case kS18Thumb24:
        // The same pattern for the extension part: 31 is met, while 32, 33 and 34 are not. For
        // instance, ReadExtensionFile asks for 32 and gives 17, whereas CreateExtensionFile asks
        // for 31 and is not called here.
        case kS18Ext32:
        case kS18Ext33:
        case kS18Ext34:
            // The index object itself is valid and in state 18 for most of these rows, so the 17
            // comes from the finer sub-state check and not from a missing index.
            EXPECT_EQ(c.call(index), 17u) << c.name;
            break;
        // These rows must stay uncalled. Their state check would pass and they would run on zeros
        // and scratch memory, with results this test does not predict, and deletion, which also
        // ends up here, would destroy the object.
        default:
            break;
        }
    }
    // Some refusals above may have been reported, and the log would carry them into the next test.
    qmf_avi_TraceLog_Clear();
    // An index that was created and then refused many calls must still be released with success.
    EXPECT_EQ(qmf_AviApi_DeleteAVIndex(index), 0u);
}

// Calls an API function with every pointer null and every number the value given.
template <class T>
static T avi_null_pointer_argument(uint32_t value) {
    // The counterpart of the zero argument helper, with the roles turned round: pointers are now
    // bad and numbers carry meaning. The cast cuts a value down to the parameter's width, so
    // 0xFFFFFFFF reaches a 16-bit unsigned parameter as 65535, while a small identifier such as 2
    // arrives unchanged.
    if constexpr (std::is_pointer_v<T>)
        return nullptr;
    else
        return static_cast<T>(value);
}
// Deduces the parameter types in the same way as the zero version, and again accepts only
// functions that take an index object first and return a 32-bit status.
template <class... Args>
static uint32_t avi_apply_null_pointers(uint32_t (*function)(qmf_AviIndex*, Args...), qmf_AviIndex* index,
                                        [[maybe_unused]] uint32_t value) {  // unused by a function of no arguments
    // One value fills all the number parameters at once. A function that takes an entry, a
    // position and a count gets the same number three times, so an entry identifier also tries out
    // the other parameters.
    return function(index, avi_null_pointer_argument<Args>(value)...);
}
// One wrapper per API function again, but with the value left open until the call, because it is
// an identifier known only after the entries have been created.
template <auto Function>
static uint32_t avi_null_pointer_call(qmf_AviIndex* index, uint32_t value) {
    // The function comes from the template argument and the value from the loop; this line brings
    // the two together.
    return avi_apply_null_pointers(Function, index, value);
}

// Simpler than the row of the state table. No expected state or report number is stored, because
// the test that uses it accepts any status and only asks that the call returns.
struct AviApiPointerCase {
    const char* name;
    // Takes the value as a second parameter, so the pointer type differs from that of the state
    // table and rows cannot be put in the wrong table by accident.
    uint32_t (*call)(qmf_AviIndex* index, uint32_t value);
};

// Holds the same functions as the state table except deletion of the index object, which would
// free the index in the middle of the loop and also before the test's own deletion. The rows of
// one round run in this order on one index, so an early Create or Delete may already have changed
// what a later Get or Set finds.
static const AviApiPointerCase kAviApiPointerCases[] = {
    {"AddCodePair", &avi_null_pointer_call<&qmf_AviApi_AddCodePair>},
    {"AddEntryByteSetValue", &avi_null_pointer_call<&qmf_AviApi_AddEntryByteSetValue>},
    {"AddExtensionFile", &avi_null_pointer_call<&qmf_AviApi_AddExtensionFile>},
    {"AddGroupIdSetValue", &avi_null_pointer_call<&qmf_AviApi_AddGroupIdSetValue>},
    {"AddPropFile", &avi_null_pointer_call<&qmf_AviApi_AddPropFile>},
    {"AddRecordRegistryItem", &avi_null_pointer_call<&qmf_AviApi_AddRecordRegistryItem>},
    {"AddThumbPictFile", &avi_null_pointer_call<&qmf_AviApi_AddThumbPictFile>},
    {"AppendCollectionMemberEntry", &avi_null_pointer_call<&qmf_AviApi_AppendCollectionMemberEntry>},
    {"AppendExtData201Records", &avi_null_pointer_call<&qmf_AviApi_AppendExtData201Records>},
    {"AppendExtData202Records", &avi_null_pointer_call<&qmf_AviApi_AppendExtData202Records>},
    {"AppendExtData203Records", &avi_null_pointer_call<&qmf_AviApi_AppendExtData203Records>},
    {"AppendFolderEntry", &avi_null_pointer_call<&qmf_AviApi_AppendFolderEntry>},
    {"AppendFolderMemberEntry", &avi_null_pointer_call<&qmf_AviApi_AppendFolderMemberEntry>},
    {"AppendLinkedContentEntry", &avi_null_pointer_call<&qmf_AviApi_AppendLinkedContentEntry>},
    {"AppendMarkList", &avi_null_pointer_call<&qmf_AviApi_AppendMarkList>},
    {"AppendMemberFolderEntry", &avi_null_pointer_call<&qmf_AviApi_AppendMemberFolderEntry>},
    {"AppendMovieContentEntry", &avi_null_pointer_call<&qmf_AviApi_AppendMovieContentEntry>},
    {"AppendMovieContentEntrySimple", &avi_null_pointer_call<&qmf_AviApi_AppendMovieContentEntrySimple>},
    {"AppendPlayListFolderEntry", &avi_null_pointer_call<&qmf_AviApi_AppendPlayListFolderEntry>},
    {"AppendPlayListItemEntry", &avi_null_pointer_call<&qmf_AviApi_AppendPlayListItemEntry>},
    {"AppendReferenceEntry", &avi_null_pointer_call<&qmf_AviApi_AppendReferenceEntry>},
    {"AppendSegmentEntryList", &avi_null_pointer_call<&qmf_AviApi_AppendSegmentEntryList>},
    {"AppendStillContentEntry", &avi_null_pointer_call<&qmf_AviApi_AppendStillContentEntry>},
    {"AppendSubContentEntry", &avi_null_pointer_call<&qmf_AviApi_AppendSubContentEntry>},
    {"AppendType1SegmentRecordList", &avi_null_pointer_call<&qmf_AviApi_AppendType1SegmentRecordList>},
    {"AppendType2SegmentRecordList", &avi_null_pointer_call<&qmf_AviApi_AppendType2SegmentRecordList>},
    {"CheckEntry", &avi_null_pointer_call<&qmf_AviApi_CheckEntry>},
    {"CopyExtData202RecordToHead", &avi_null_pointer_call<&qmf_AviApi_CopyExtData202RecordToHead>},
    {"CreateBookmarkEntry", &avi_null_pointer_call<&qmf_AviApi_CreateBookmarkEntry>},
    {"CreateCollectionEntry", &avi_null_pointer_call<&qmf_AviApi_CreateCollectionEntry>},
    {"CreateCollectionRegistry", &avi_null_pointer_call<&qmf_AviApi_CreateCollectionRegistry>},
    {"CreateContentSubList", &avi_null_pointer_call<&qmf_AviApi_CreateContentSubList>},
    {"CreateExtData201", &avi_null_pointer_call<&qmf_AviApi_CreateExtData201>},
    {"CreateExtData202", &avi_null_pointer_call<&qmf_AviApi_CreateExtData202>},
    {"CreateExtData203", &avi_null_pointer_call<&qmf_AviApi_CreateExtData203>},
    {"CreateExtData204", &avi_null_pointer_call<&qmf_AviApi_CreateExtData204>},
    {"CreateExtData205", &avi_null_pointer_call<&qmf_AviApi_CreateExtData205>},
    {"CreateExtensionEntry", &avi_null_pointer_call<&qmf_AviApi_CreateExtensionEntry>},
    {"CreateExtensionFile", &avi_null_pointer_call<&qmf_AviApi_CreateExtensionFile>},
    {"CreateExtensionOwnerRegistry", &avi_null_pointer_call<&qmf_AviApi_CreateExtensionOwnerRegistry>},
    {"CreatePropFile", &avi_null_pointer_call<&qmf_AviApi_CreatePropFile>},
    {"CreateRecordRegistry", &avi_null_pointer_call<&qmf_AviApi_CreateRecordRegistry>},
    {"CreateThumbPictFile", &avi_null_pointer_call<&qmf_AviApi_CreateThumbPictFile>},
    {"CreateThumbnailData", &avi_null_pointer_call<&qmf_AviApi_CreateThumbnailData>},
    {"DeleteBookmarkEntry", &avi_null_pointer_call<&qmf_AviApi_DeleteBookmarkEntry>},
    {"DeleteCodePair", &avi_null_pointer_call<&qmf_AviApi_DeleteCodePair>},
    {"DeleteCollectionEntry", &avi_null_pointer_call<&qmf_AviApi_DeleteCollectionEntry>},
    {"DeleteCollectionRegistry", &avi_null_pointer_call<&qmf_AviApi_DeleteCollectionRegistry>},
    {"DeleteContentItem9", &avi_null_pointer_call<&qmf_AviApi_DeleteContentItem9>},
    {"DeleteContentText", &avi_null_pointer_call<&qmf_AviApi_DeleteContentText>},
    {"DeleteEntryCodedItem", &avi_null_pointer_call<&qmf_AviApi_DeleteEntryCodedItem>},
    {"DeleteEntryCodedString", &avi_null_pointer_call<&qmf_AviApi_DeleteEntryCodedString>},
    {"DeleteEntryCodedStringPart", &avi_null_pointer_call<&qmf_AviApi_DeleteEntryCodedStringPart>},
    {"DeleteEntryItem6", &avi_null_pointer_call<&qmf_AviApi_DeleteEntryItem6>},
    {"DeleteEntryText", &avi_null_pointer_call<&qmf_AviApi_DeleteEntryText>},
    {"DeleteEntryUserCode", &avi_null_pointer_call<&qmf_AviApi_DeleteEntryUserCode>},
    {"DeleteExtData201Records", &avi_null_pointer_call<&qmf_AviApi_DeleteExtData201Records>},
    {"DeleteExtData202", &avi_null_pointer_call<&qmf_AviApi_DeleteExtData202>},
    {"DeleteExtData202Records", &avi_null_pointer_call<&qmf_AviApi_DeleteExtData202Records>},
    {"DeleteExtData203Records", &avi_null_pointer_call<&qmf_AviApi_DeleteExtData203Records>},
    {"DeleteExtData205", &avi_null_pointer_call<&qmf_AviApi_DeleteExtData205>},
    {"DeleteExtensionEntry", &avi_null_pointer_call<&qmf_AviApi_DeleteExtensionEntry>},
    {"DeleteExtensionItem", &avi_null_pointer_call<&qmf_AviApi_DeleteExtensionItem>},
    {"DeleteExtensionItemBytes", &avi_null_pointer_call<&qmf_AviApi_DeleteExtensionItemBytes>},
    {"DeleteExtensionOwnerRegistry", &avi_null_pointer_call<&qmf_AviApi_DeleteExtensionOwnerRegistry>},
    {"DeleteFolderEntry", &avi_null_pointer_call<&qmf_AviApi_DeleteFolderEntry>},
    {"DeleteGroupItem4", &avi_null_pointer_call<&qmf_AviApi_DeleteGroupItem4>},
    {"DeleteGroupItem5", &avi_null_pointer_call<&qmf_AviApi_DeleteGroupItem5>},
    {"DeleteIndexString", &avi_null_pointer_call<&qmf_AviApi_DeleteIndexString>},
    {"DeleteMemberFolderEntry", &avi_null_pointer_call<&qmf_AviApi_DeleteMemberFolderEntry>},
    {"DeleteMemberFolderItem7", &avi_null_pointer_call<&qmf_AviApi_DeleteMemberFolderItem7>},
    {"DeleteMemberFolderItem8", &avi_null_pointer_call<&qmf_AviApi_DeleteMemberFolderItem8>},
    {"DeleteMovieContentEntry", &avi_null_pointer_call<&qmf_AviApi_DeleteMovieContentEntry>},
    {"DeletePlayListFolderEntry", &avi_null_pointer_call<&qmf_AviApi_DeletePlayListFolderEntry>},
    {"DeletePlayListFolderInfo", &avi_null_pointer_call<&qmf_AviApi_DeletePlayListFolderInfo>},
    {"DeletePlayListItemEntryAt", &avi_null_pointer_call<&qmf_AviApi_DeletePlayListItemEntryAt>},
    {"DeleteRecordRegistry", &avi_null_pointer_call<&qmf_AviApi_DeleteRecordRegistry>},
    {"DeleteSegmentEntryList", &avi_null_pointer_call<&qmf_AviApi_DeleteSegmentEntryList>},
    {"DeleteStillContentEntry", &avi_null_pointer_call<&qmf_AviApi_DeleteStillContentEntry>},
    {"DeleteThumbnailData", &avi_null_pointer_call<&qmf_AviApi_DeleteThumbnailData>},
    {"DeleteType1SegmentRecordList", &avi_null_pointer_call<&qmf_AviApi_DeleteType1SegmentRecordList>},
    {"DuplicateContentEntry", &avi_null_pointer_call<&qmf_AviApi_DuplicateContentEntry>},
    {"ExtendEntryArea", &avi_null_pointer_call<&qmf_AviApi_ExtendEntryArea>},
    {"ExtendThumbnailArea", &avi_null_pointer_call<&qmf_AviApi_ExtendThumbnailArea>},
    {"FindLinkListEntry", &avi_null_pointer_call<&qmf_AviApi_FindLinkListEntry>},
    {"FindSegmentTable", &avi_null_pointer_call<&qmf_AviApi_FindSegmentTable>},
    {"Flush", &avi_null_pointer_call<&qmf_AviApi_Flush>},
    {"GetAccessPermission", &avi_null_pointer_call<&qmf_AviApi_GetAccessPermission>},
    {"GetAreaCapacity", &avi_null_pointer_call<&qmf_AviApi_GetAreaCapacity>},
    {"GetAreaMapSize", &avi_null_pointer_call<&qmf_AviApi_GetAreaMapSize>},
    {"GetAttachmentAttributeWord", &avi_null_pointer_call<&qmf_AviApi_GetAttachmentAttributeWord>},
    {"GetAttachmentCreationTime", &avi_null_pointer_call<&qmf_AviApi_GetAttachmentCreationTime>},
    {"GetAttachmentModificationTime", &avi_null_pointer_call<&qmf_AviApi_GetAttachmentModificationTime>},
    {"GetBlockExtensionLink", &avi_null_pointer_call<&qmf_AviApi_GetBlockExtensionLink>},
    {"GetBlockThumbnailLink", &avi_null_pointer_call<&qmf_AviApi_GetBlockThumbnailLink>},
    {"GetBookmarkEntryCount", &avi_null_pointer_call<&qmf_AviApi_GetBookmarkEntryCount>},
    {"GetBookmarkEntryList", &avi_null_pointer_call<&qmf_AviApi_GetBookmarkEntryList>},
    {"GetBookmarkTimeOffset", &avi_null_pointer_call<&qmf_AviApi_GetBookmarkTimeOffset>},
    {"GetChildFolderCount", &avi_null_pointer_call<&qmf_AviApi_GetChildFolderCount>},
    {"GetChildFolderList", &avi_null_pointer_call<&qmf_AviApi_GetChildFolderList>},
    {"GetChildMemberFolderCount", &avi_null_pointer_call<&qmf_AviApi_GetChildMemberFolderCount>},
    {"GetChildMemberFolderList", &avi_null_pointer_call<&qmf_AviApi_GetChildMemberFolderList>},
    {"GetChildPlayListFolderCount", &avi_null_pointer_call<&qmf_AviApi_GetChildPlayListFolderCount>},
    {"GetChildPlayListFolderList", &avi_null_pointer_call<&qmf_AviApi_GetChildPlayListFolderList>},
    {"GetCodePairCount", &avi_null_pointer_call<&qmf_AviApi_GetCodePairCount>},
    {"GetCodePairList", &avi_null_pointer_call<&qmf_AviApi_GetCodePairList>},
    {"GetCodePairValue", &avi_null_pointer_call<&qmf_AviApi_GetCodePairValue>},
    {"GetCollectionEntryCount", &avi_null_pointer_call<&qmf_AviApi_GetCollectionEntryCount>},
    {"GetCollectionEntryList", &avi_null_pointer_call<&qmf_AviApi_GetCollectionEntryList>},
    {"GetCollectionMemberEntryCount", &avi_null_pointer_call<&qmf_AviApi_GetCollectionMemberEntryCount>},
    {"GetCollectionMemberEntryList", &avi_null_pointer_call<&qmf_AviApi_GetCollectionMemberEntryList>},
    {"GetCollectionRegistry", &avi_null_pointer_call<&qmf_AviApi_GetCollectionRegistry>},
    {"GetCollectionRegistryCount", &avi_null_pointer_call<&qmf_AviApi_GetCollectionRegistryCount>},
    {"GetCollectionRegistryList", &avi_null_pointer_call<&qmf_AviApi_GetCollectionRegistryList>},
    {"GetContentCount", &avi_null_pointer_call<&qmf_AviApi_GetContentCount>},
    {"GetContentCreationTime", &avi_null_pointer_call<&qmf_AviApi_GetContentCreationTime>},
    {"GetContentDuration", &avi_null_pointer_call<&qmf_AviApi_GetContentDuration>},
    {"GetContentFlagBit14", &avi_null_pointer_call<&qmf_AviApi_GetContentFlagBit14>},
    {"GetContentFlagBit15", &avi_null_pointer_call<&qmf_AviApi_GetContentFlagBit15>},
    {"GetContentFlagBit4", &avi_null_pointer_call<&qmf_AviApi_GetContentFlagBit4>},
    {"GetContentFlagBits6", &avi_null_pointer_call<&qmf_AviApi_GetContentFlagBits6>},
    {"GetContentFlagNibble", &avi_null_pointer_call<&qmf_AviApi_GetContentFlagNibble>},
    {"GetContentFlagWord", &avi_null_pointer_call<&qmf_AviApi_GetContentFlagWord>},
    {"GetContentItem9", &avi_null_pointer_call<&qmf_AviApi_GetContentItem9>},
    {"GetContentLinks", &avi_null_pointer_call<&qmf_AviApi_GetContentLinks>},
    {"GetContentList", &avi_null_pointer_call<&qmf_AviApi_GetContentList>},
    {"GetContentListCode", &avi_null_pointer_call<&qmf_AviApi_GetContentListCode>},
    {"GetContentModificationTime", &avi_null_pointer_call<&qmf_AviApi_GetContentModificationTime>},
    {"GetContentRecordNumber", &avi_null_pointer_call<&qmf_AviApi_GetContentRecordNumber>},
    {"GetContentSerial", &avi_null_pointer_call<&qmf_AviApi_GetContentSerial>},
    {"GetContentStringData", &avi_null_pointer_call<&qmf_AviApi_GetContentStringData>},
    {"GetContentText", &avi_null_pointer_call<&qmf_AviApi_GetContentText>},
    {"GetContentTextLength", &avi_null_pointer_call<&qmf_AviApi_GetContentTextLength>},
    {"GetContentWord32", &avi_null_pointer_call<&qmf_AviApi_GetContentWord32>},
    {"GetContentWord46", &avi_null_pointer_call<&qmf_AviApi_GetContentWord46>},
    {"GetContentWord50", &avi_null_pointer_call<&qmf_AviApi_GetContentWord50>},
    {"GetCreatorOwnerId", &avi_null_pointer_call<&qmf_AviApi_GetCreatorOwnerId>},
    {"GetEntryAreaBlockCount", &avi_null_pointer_call<&qmf_AviApi_GetEntryAreaBlockCount>},
    {"GetEntryAreaBlockSize", &avi_null_pointer_call<&qmf_AviApi_GetEntryAreaBlockSize>},
    {"GetEntryAreaFileCount", &avi_null_pointer_call<&qmf_AviApi_GetEntryAreaFileCount>},
    {"GetEntryAreaFileList", &avi_null_pointer_call<&qmf_AviApi_GetEntryAreaFileList>},
    {"GetEntryAreaMapEntry", &avi_null_pointer_call<&qmf_AviApi_GetEntryAreaMapEntry>},
    {"GetEntryAreaShortage", &avi_null_pointer_call<&qmf_AviApi_GetEntryAreaShortage>},
    {"GetEntryAreaUsedBlockCount", &avi_null_pointer_call<&qmf_AviApi_GetEntryAreaUsedBlockCount>},
    {"GetEntryBlockCount", &avi_null_pointer_call<&qmf_AviApi_GetEntryBlockCount>},
    {"GetEntryBlockList", &avi_null_pointer_call<&qmf_AviApi_GetEntryBlockList>},
    {"GetEntryByteSetCount", &avi_null_pointer_call<&qmf_AviApi_GetEntryByteSetCount>},
    {"GetEntryByteSetList", &avi_null_pointer_call<&qmf_AviApi_GetEntryByteSetList>},
    {"GetEntryClass", &avi_null_pointer_call<&qmf_AviApi_GetEntryClass>},
    {"GetEntryCodedItem", &avi_null_pointer_call<&qmf_AviApi_GetEntryCodedItem>},
    {"GetEntryCodedItemCount", &avi_null_pointer_call<&qmf_AviApi_GetEntryCodedItemCount>},
    {"GetEntryCodedItemFreeSize", &avi_null_pointer_call<&qmf_AviApi_GetEntryCodedItemFreeSize>},
    {"GetEntryCodedItemLength", &avi_null_pointer_call<&qmf_AviApi_GetEntryCodedItemLength>},
    {"GetEntryCodedItemList", &avi_null_pointer_call<&qmf_AviApi_GetEntryCodedItemList>},
    {"GetEntryCodedItemSize", &avi_null_pointer_call<&qmf_AviApi_GetEntryCodedItemSize>},
    {"GetEntryCodedStringInfo", &avi_null_pointer_call<&qmf_AviApi_GetEntryCodedStringInfo>},
    {"GetEntryExtensionBlockCount", &avi_null_pointer_call<&qmf_AviApi_GetEntryExtensionBlockCount>},
    {"GetEntryExtensionBlockList", &avi_null_pointer_call<&qmf_AviApi_GetEntryExtensionBlockList>},
    {"GetEntryExtensionDataBlockCount", &avi_null_pointer_call<&qmf_AviApi_GetEntryExtensionDataBlockCount>},
    {"GetEntryItem6", &avi_null_pointer_call<&qmf_AviApi_GetEntryItem6>},
    {"GetEntryKind", &avi_null_pointer_call<&qmf_AviApi_GetEntryKind>},
    {"GetEntryText", &avi_null_pointer_call<&qmf_AviApi_GetEntryText>},
    {"GetEntryTextInfo", &avi_null_pointer_call<&qmf_AviApi_GetEntryTextInfo>},
    {"GetEntryThumbnailAreaNumber", &avi_null_pointer_call<&qmf_AviApi_GetEntryThumbnailAreaNumber>},
    {"GetEntryThumbnailBlockCount", &avi_null_pointer_call<&qmf_AviApi_GetEntryThumbnailBlockCount>},
    {"GetEntryThumbnailBlockList", &avi_null_pointer_call<&qmf_AviApi_GetEntryThumbnailBlockList>},
    {"GetEntryThumbnailDataBlockCount", &avi_null_pointer_call<&qmf_AviApi_GetEntryThumbnailDataBlockCount>},
    {"GetEntryTypeWord", &avi_null_pointer_call<&qmf_AviApi_GetEntryTypeWord>},
    {"GetEntryUserCode", &avi_null_pointer_call<&qmf_AviApi_GetEntryUserCode>},
    {"GetExtData201Header", &avi_null_pointer_call<&qmf_AviApi_GetExtData201Header>},
    {"GetExtData201Records", &avi_null_pointer_call<&qmf_AviApi_GetExtData201Records>},
    {"GetExtData202Header", &avi_null_pointer_call<&qmf_AviApi_GetExtData202Header>},
    {"GetExtData202Records", &avi_null_pointer_call<&qmf_AviApi_GetExtData202Records>},
    {"GetExtData203Header", &avi_null_pointer_call<&qmf_AviApi_GetExtData203Header>},
    {"GetExtData203Records", &avi_null_pointer_call<&qmf_AviApi_GetExtData203Records>},
    {"GetExtData204", &avi_null_pointer_call<&qmf_AviApi_GetExtData204>},
    {"GetExtData205Header", &avi_null_pointer_call<&qmf_AviApi_GetExtData205Header>},
    {"GetExtData205Section1", &avi_null_pointer_call<&qmf_AviApi_GetExtData205Section1>},
    {"GetExtensionAreaBlockCount", &avi_null_pointer_call<&qmf_AviApi_GetExtensionAreaBlockCount>},
    {"GetExtensionAreaBlockSize", &avi_null_pointer_call<&qmf_AviApi_GetExtensionAreaBlockSize>},
    {"GetExtensionAreaFileCount", &avi_null_pointer_call<&qmf_AviApi_GetExtensionAreaFileCount>},
    {"GetExtensionAreaFileList", &avi_null_pointer_call<&qmf_AviApi_GetExtensionAreaFileList>},
    {"GetExtensionAreaMapEntry", &avi_null_pointer_call<&qmf_AviApi_GetExtensionAreaMapEntry>},
    {"GetExtensionAreaUsedBlockCount", &avi_null_pointer_call<&qmf_AviApi_GetExtensionAreaUsedBlockCount>},
    {"GetExtensionEntryCount", &avi_null_pointer_call<&qmf_AviApi_GetExtensionEntryCount>},
    {"GetExtensionEntryList", &avi_null_pointer_call<&qmf_AviApi_GetExtensionEntryList>},
    {"GetExtensionItemCount", &avi_null_pointer_call<&qmf_AviApi_GetExtensionItemCount>},
    {"GetExtensionItemFlag", &avi_null_pointer_call<&qmf_AviApi_GetExtensionItemFlag>},
    {"GetExtensionItemKeyList", &avi_null_pointer_call<&qmf_AviApi_GetExtensionItemKeyList>},
    {"GetExtensionOwnerCount", &avi_null_pointer_call<&qmf_AviApi_GetExtensionOwnerCount>},
    {"GetExtensionOwnerList", &avi_null_pointer_call<&qmf_AviApi_GetExtensionOwnerList>},
    {"GetExtensionOwnerName", &avi_null_pointer_call<&qmf_AviApi_GetExtensionOwnerName>},
    {"GetExtensionOwnerRegistry", &avi_null_pointer_call<&qmf_AviApi_GetExtensionOwnerRegistry>},
    {"GetExtensionPresentFlag", &avi_null_pointer_call<&qmf_AviApi_GetExtensionPresentFlag>},
    {"GetFolderAttributeWord", &avi_null_pointer_call<&qmf_AviApi_GetFolderAttributeWord>},
    {"GetFolderCode", &avi_null_pointer_call<&qmf_AviApi_GetFolderCode>},
    {"GetFolderCreationTime", &avi_null_pointer_call<&qmf_AviApi_GetFolderCreationTime>},
    {"GetFolderMemberEntryCount", &avi_null_pointer_call<&qmf_AviApi_GetFolderMemberEntryCount>},
    {"GetFolderMemberEntryList", &avi_null_pointer_call<&qmf_AviApi_GetFolderMemberEntryList>},
    {"GetFolderModificationTime", &avi_null_pointer_call<&qmf_AviApi_GetFolderModificationTime>},
    {"GetFolderWordValue", &avi_null_pointer_call<&qmf_AviApi_GetFolderWordValue>},
    {"GetFreeIndexStringId", &avi_null_pointer_call<&qmf_AviApi_GetFreeIndexStringId>},
    {"GetGroupIdSetCount", &avi_null_pointer_call<&qmf_AviApi_GetGroupIdSetCount>},
    {"GetGroupIdSetList", &avi_null_pointer_call<&qmf_AviApi_GetGroupIdSetList>},
    {"GetGroupItem4", &avi_null_pointer_call<&qmf_AviApi_GetGroupItem4>},
    {"GetGroupItem5", &avi_null_pointer_call<&qmf_AviApi_GetGroupItem5>},
    {"GetIndexCode", &avi_null_pointer_call<&qmf_AviApi_GetIndexCode>},
    {"GetIndexCreationTime", &avi_null_pointer_call<&qmf_AviApi_GetIndexCreationTime>},
    {"GetIndexFlag16", &avi_null_pointer_call<&qmf_AviApi_GetIndexFlag16>},
    {"GetIndexFlag17", &avi_null_pointer_call<&qmf_AviApi_GetIndexFlag17>},
    {"GetIndexFlagLow", &avi_null_pointer_call<&qmf_AviApi_GetIndexFlagLow>},
    {"GetIndexFlagWord", &avi_null_pointer_call<&qmf_AviApi_GetIndexFlagWord>},
    {"GetIndexHeaderRecord", &avi_null_pointer_call<&qmf_AviApi_GetIndexHeaderRecord>},
    {"GetIndexLabel", &avi_null_pointer_call<&qmf_AviApi_GetIndexLabel>},
    {"GetIndexModificationTime", &avi_null_pointer_call<&qmf_AviApi_GetIndexModificationTime>},
    {"GetIndexOptionFlag", &avi_null_pointer_call<&qmf_AviApi_GetIndexOptionFlag>},
    {"GetIndexOptionHighBits", &avi_null_pointer_call<&qmf_AviApi_GetIndexOptionHighBits>},
    {"GetIndexOptionWord", &avi_null_pointer_call<&qmf_AviApi_GetIndexOptionWord>},
    {"GetIndexString", &avi_null_pointer_call<&qmf_AviApi_GetIndexString>},
    {"GetIndexStringCount", &avi_null_pointer_call<&qmf_AviApi_GetIndexStringCount>},
    {"GetIndexStringLength", &avi_null_pointer_call<&qmf_AviApi_GetIndexStringLength>},
    {"GetIndexStringList", &avi_null_pointer_call<&qmf_AviApi_GetIndexStringList>},
    {"GetIndexUniqueId", &avi_null_pointer_call<&qmf_AviApi_GetIndexUniqueId>},
    {"GetIndexWord20", &avi_null_pointer_call<&qmf_AviApi_GetIndexWord20>},
    {"GetLinkedContentEntryCount", &avi_null_pointer_call<&qmf_AviApi_GetLinkedContentEntryCount>},
    {"GetLinkedContentEntryList", &avi_null_pointer_call<&qmf_AviApi_GetLinkedContentEntryList>},
    {"GetLinkedContentParent", &avi_null_pointer_call<&qmf_AviApi_GetLinkedContentParent>},
    {"GetListOrderMode", &avi_null_pointer_call<&qmf_AviApi_GetListOrderMode>},
    {"GetMarkList", &avi_null_pointer_call<&qmf_AviApi_GetMarkList>},
    {"GetMarkTableInfo", &avi_null_pointer_call<&qmf_AviApi_GetMarkTableInfo>},
    {"GetMemberFolderEntryCount", &avi_null_pointer_call<&qmf_AviApi_GetMemberFolderEntryCount>},
    {"GetMemberFolderEntryList", &avi_null_pointer_call<&qmf_AviApi_GetMemberFolderEntryList>},
    {"GetMemberFolderItem7", &avi_null_pointer_call<&qmf_AviApi_GetMemberFolderItem7>},
    {"GetMemberFolderItem8", &avi_null_pointer_call<&qmf_AviApi_GetMemberFolderItem8>},
    {"GetModifierOwnerId", &avi_null_pointer_call<&qmf_AviApi_GetModifierOwnerId>},
    {"GetMovieContentCount", &avi_null_pointer_call<&qmf_AviApi_GetMovieContentCount>},
    {"GetMovieContentList", &avi_null_pointer_call<&qmf_AviApi_GetMovieContentList>},
    {"GetNextContentSerial", &avi_null_pointer_call<&qmf_AviApi_GetNextContentSerial>},
    {"GetParentEntry", &avi_null_pointer_call<&qmf_AviApi_GetParentEntry>},
    {"GetPlayListFolderEntryCount", &avi_null_pointer_call<&qmf_AviApi_GetPlayListFolderEntryCount>},
    {"GetPlayListFolderEntryList", &avi_null_pointer_call<&qmf_AviApi_GetPlayListFolderEntryList>},
    {"GetPlayListFolderInfo", &avi_null_pointer_call<&qmf_AviApi_GetPlayListFolderInfo>},
    {"GetPlayListItemEntryCount", &avi_null_pointer_call<&qmf_AviApi_GetPlayListItemEntryCount>},
    {"GetPlayListItemEntryList", &avi_null_pointer_call<&qmf_AviApi_GetPlayListItemEntryList>},
    {"GetPropFileHeader", &avi_null_pointer_call<&qmf_AviApi_GetPropFileHeader>},
    {"GetPropFileMinorVersion", &avi_null_pointer_call<&qmf_AviApi_GetPropFileMinorVersion>},
    {"GetPropFileRecordCapacity", &avi_null_pointer_call<&qmf_AviApi_GetPropFileRecordCapacity>},
    {"GetPropFileUsedLength", &avi_null_pointer_call<&qmf_AviApi_GetPropFileUsedLength>},
    {"GetPropFileVersion", &avi_null_pointer_call<&qmf_AviApi_GetPropFileVersion>},
    {"GetRecordRegistry", &avi_null_pointer_call<&qmf_AviApi_GetRecordRegistry>},
    {"GetRecordRegistryItemCount", &avi_null_pointer_call<&qmf_AviApi_GetRecordRegistryItemCount>},
    {"GetRecordRegistryItemList", &avi_null_pointer_call<&qmf_AviApi_GetRecordRegistryItemList>},
    {"GetReferenceDstEntryCount", &avi_null_pointer_call<&qmf_AviApi_GetReferenceDstEntryCount>},
    {"GetReferenceDstEntryList", &avi_null_pointer_call<&qmf_AviApi_GetReferenceDstEntryList>},
    {"GetReferenceSrcEntryCount", &avi_null_pointer_call<&qmf_AviApi_GetReferenceSrcEntryCount>},
    {"GetReferenceSrcEntryList", &avi_null_pointer_call<&qmf_AviApi_GetReferenceSrcEntryList>},
    {"GetRegistryAttributeWord", &avi_null_pointer_call<&qmf_AviApi_GetRegistryAttributeWord>},
    {"GetRootEntry", &avi_null_pointer_call<&qmf_AviApi_GetRootEntry>},
    {"GetSegmentEntryList", &avi_null_pointer_call<&qmf_AviApi_GetSegmentEntryList>},
    {"GetSegmentTableInfo", &avi_null_pointer_call<&qmf_AviApi_GetSegmentTableInfo>},
    {"GetStillContentCount", &avi_null_pointer_call<&qmf_AviApi_GetStillContentCount>},
    {"GetStillContentList", &avi_null_pointer_call<&qmf_AviApi_GetStillContentList>},
    {"GetSubContentEntryCount", &avi_null_pointer_call<&qmf_AviApi_GetSubContentEntryCount>},
    {"GetSubContentEntryList", &avi_null_pointer_call<&qmf_AviApi_GetSubContentEntryList>},
    {"GetSubContentParent", &avi_null_pointer_call<&qmf_AviApi_GetSubContentParent>},
    {"GetThumbnailAreaBlockCount", &avi_null_pointer_call<&qmf_AviApi_GetThumbnailAreaBlockCount>},
    {"GetThumbnailAreaBlockSize", &avi_null_pointer_call<&qmf_AviApi_GetThumbnailAreaBlockSize>},
    {"GetThumbnailAreaCount", &avi_null_pointer_call<&qmf_AviApi_GetThumbnailAreaCount>},
    {"GetThumbnailAreaFileCount", &avi_null_pointer_call<&qmf_AviApi_GetThumbnailAreaFileCount>},
    {"GetThumbnailAreaFileList", &avi_null_pointer_call<&qmf_AviApi_GetThumbnailAreaFileList>},
    {"GetThumbnailAreaFormat", &avi_null_pointer_call<&qmf_AviApi_GetThumbnailAreaFormat>},
    {"GetThumbnailAreaMapEntry", &avi_null_pointer_call<&qmf_AviApi_GetThumbnailAreaMapEntry>},
    {"GetThumbnailAreaShortage", &avi_null_pointer_call<&qmf_AviApi_GetThumbnailAreaShortage>},
    {"GetThumbnailAreaUsedBlockCount", &avi_null_pointer_call<&qmf_AviApi_GetThumbnailAreaUsedBlockCount>},
    {"GetThumbnailDataSize", &avi_null_pointer_call<&qmf_AviApi_GetThumbnailDataSize>},
    {"GetThumbnailPresentFlag", &avi_null_pointer_call<&qmf_AviApi_GetThumbnailPresentFlag>},
    {"GetType1SegmentRecordList", &avi_null_pointer_call<&qmf_AviApi_GetType1SegmentRecordList>},
    {"GetType2SegmentRecordList", &avi_null_pointer_call<&qmf_AviApi_GetType2SegmentRecordList>},
    {"HasEntryCodedItem", &avi_null_pointer_call<&qmf_AviApi_HasEntryCodedItem>},
    {"HasEntryUserCode", &avi_null_pointer_call<&qmf_AviApi_HasEntryUserCode>},
    {"HasExtensionArea", &avi_null_pointer_call<&qmf_AviApi_HasExtensionArea>},
    {"HasThumbnailArea", &avi_null_pointer_call<&qmf_AviApi_HasThumbnailArea>},
    {"InsertCollectionMemberEntry", &avi_null_pointer_call<&qmf_AviApi_InsertCollectionMemberEntry>},
    {"InsertEntryCodedStringPart", &avi_null_pointer_call<&qmf_AviApi_InsertEntryCodedStringPart>},
    {"InsertExtData203Records", &avi_null_pointer_call<&qmf_AviApi_InsertExtData203Records>},
    {"InsertFolderEntry", &avi_null_pointer_call<&qmf_AviApi_InsertFolderEntry>},
    {"InsertFolderMemberEntry", &avi_null_pointer_call<&qmf_AviApi_InsertFolderMemberEntry>},
    {"InsertMemberFolderEntry", &avi_null_pointer_call<&qmf_AviApi_InsertMemberFolderEntry>},
    {"InsertMovieContentEntry", &avi_null_pointer_call<&qmf_AviApi_InsertMovieContentEntry>},
    {"InsertPlayListItemEntry", &avi_null_pointer_call<&qmf_AviApi_InsertPlayListItemEntry>},
    {"InsertReferenceEntry", &avi_null_pointer_call<&qmf_AviApi_InsertReferenceEntry>},
    {"InsertSegmentEntryList", &avi_null_pointer_call<&qmf_AviApi_InsertSegmentEntryList>},
    {"InsertStillContentEntry", &avi_null_pointer_call<&qmf_AviApi_InsertStillContentEntry>},
    {"InsertSubContentEntry", &avi_null_pointer_call<&qmf_AviApi_InsertSubContentEntry>},
    {"InsertType1SegmentRecordList", &avi_null_pointer_call<&qmf_AviApi_InsertType1SegmentRecordList>},
    {"IsPlayListFolderInfoSet", &avi_null_pointer_call<&qmf_AviApi_IsPlayListFolderInfoSet>},
    {"LinkContent", &avi_null_pointer_call<&qmf_AviApi_LinkContent>},
    {"MoveLinkListEntry", &avi_null_pointer_call<&qmf_AviApi_MoveLinkListEntry>},
    {"MoveMemberFolderEntry", &avi_null_pointer_call<&qmf_AviApi_MoveMemberFolderEntry>},
    {"ReadAreaMapBytes", &avi_null_pointer_call<&qmf_AviApi_ReadAreaMapBytes>},
    {"ReadEntryCodedStringPart", &avi_null_pointer_call<&qmf_AviApi_ReadEntryCodedStringPart>},
    {"ReadExtensionFile", &avi_null_pointer_call<&qmf_AviApi_ReadExtensionFile>},
    {"ReadExtensionItemData", &avi_null_pointer_call<&qmf_AviApi_ReadExtensionItemData>},
    {"ReadNextExtensionFile", &avi_null_pointer_call<&qmf_AviApi_ReadNextExtensionFile>},
    {"ReadNextPropFile", &avi_null_pointer_call<&qmf_AviApi_ReadNextPropFile>},
    {"ReadNextThumbPictFile", &avi_null_pointer_call<&qmf_AviApi_ReadNextThumbPictFile>},
    {"ReadPropFile", &avi_null_pointer_call<&qmf_AviApi_ReadPropFile>},
    {"ReadThumbPictFile", &avi_null_pointer_call<&qmf_AviApi_ReadThumbPictFile>},
    {"ReadThumbnailData", &avi_null_pointer_call<&qmf_AviApi_ReadThumbnailData>},
    {"ReleaseEntryExtensionBlocks", &avi_null_pointer_call<&qmf_AviApi_ReleaseEntryExtensionBlocks>},
    {"ReleaseEntryThumbnailBlocks", &avi_null_pointer_call<&qmf_AviApi_ReleaseEntryThumbnailBlocks>},
    {"RemoveCollectionMemberEntry", &avi_null_pointer_call<&qmf_AviApi_RemoveCollectionMemberEntry>},
    {"RemoveEntryByteSetValue", &avi_null_pointer_call<&qmf_AviApi_RemoveEntryByteSetValue>},
    {"RemoveExtensionOwner", &avi_null_pointer_call<&qmf_AviApi_RemoveExtensionOwner>},
    {"RemoveExtensionOwnerName", &avi_null_pointer_call<&qmf_AviApi_RemoveExtensionOwnerName>},
    {"RemoveFolderMemberEntry", &avi_null_pointer_call<&qmf_AviApi_RemoveFolderMemberEntry>},
    {"RemoveGroupIdSetValue", &avi_null_pointer_call<&qmf_AviApi_RemoveGroupIdSetValue>},
    {"RemoveLinkedContentEntry", &avi_null_pointer_call<&qmf_AviApi_RemoveLinkedContentEntry>},
    {"RemovePlayListItemEntry", &avi_null_pointer_call<&qmf_AviApi_RemovePlayListItemEntry>},
    {"RemoveReferenceEntry", &avi_null_pointer_call<&qmf_AviApi_RemoveReferenceEntry>},
    {"RemoveSubContentEntry", &avi_null_pointer_call<&qmf_AviApi_RemoveSubContentEntry>},
    {"ReserveEntryThumbnailBlocks", &avi_null_pointer_call<&qmf_AviApi_ReserveEntryThumbnailBlocks>},
    {"SetAttachmentCreationTime", &avi_null_pointer_call<&qmf_AviApi_SetAttachmentCreationTime>},
    {"SetAttachmentModificationTime", &avi_null_pointer_call<&qmf_AviApi_SetAttachmentModificationTime>},
    {"SetContentCreationTime", &avi_null_pointer_call<&qmf_AviApi_SetContentCreationTime>},
    {"SetContentDuration", &avi_null_pointer_call<&qmf_AviApi_SetContentDuration>},
    {"SetContentFlagBit14", &avi_null_pointer_call<&qmf_AviApi_SetContentFlagBit14>},
    {"SetContentFlagBit15", &avi_null_pointer_call<&qmf_AviApi_SetContentFlagBit15>},
    {"SetContentFlagBit4", &avi_null_pointer_call<&qmf_AviApi_SetContentFlagBit4>},
    {"SetContentFlagBits6", &avi_null_pointer_call<&qmf_AviApi_SetContentFlagBits6>},
    {"SetContentFlagNibble", &avi_null_pointer_call<&qmf_AviApi_SetContentFlagNibble>},
    {"SetContentItem9", &avi_null_pointer_call<&qmf_AviApi_SetContentItem9>},
    {"SetContentModificationTime", &avi_null_pointer_call<&qmf_AviApi_SetContentModificationTime>},
    {"SetContentRecordNumber", &avi_null_pointer_call<&qmf_AviApi_SetContentRecordNumber>},
    {"SetContentSerial", &avi_null_pointer_call<&qmf_AviApi_SetContentSerial>},
    {"SetContentStringData", &avi_null_pointer_call<&qmf_AviApi_SetContentStringData>},
    {"SetContentText", &avi_null_pointer_call<&qmf_AviApi_SetContentText>},
    {"SetContentWord32", &avi_null_pointer_call<&qmf_AviApi_SetContentWord32>},
    {"SetContentWord46", &avi_null_pointer_call<&qmf_AviApi_SetContentWord46>},
    {"SetContentWord50", &avi_null_pointer_call<&qmf_AviApi_SetContentWord50>},
    {"SetEntryCodedItem", &avi_null_pointer_call<&qmf_AviApi_SetEntryCodedItem>},
    {"SetEntryCodedString", &avi_null_pointer_call<&qmf_AviApi_SetEntryCodedString>},
    {"SetEntryItem6", &avi_null_pointer_call<&qmf_AviApi_SetEntryItem6>},
    {"SetEntryText", &avi_null_pointer_call<&qmf_AviApi_SetEntryText>},
    {"SetEntryUserCode", &avi_null_pointer_call<&qmf_AviApi_SetEntryUserCode>},
    {"SetExtData201Value", &avi_null_pointer_call<&qmf_AviApi_SetExtData201Value>},
    {"SetExtData202HeadRecord", &avi_null_pointer_call<&qmf_AviApi_SetExtData202HeadRecord>},
    {"SetExtData202Value", &avi_null_pointer_call<&qmf_AviApi_SetExtData202Value>},
    {"SetExtData203Value", &avi_null_pointer_call<&qmf_AviApi_SetExtData203Value>},
    {"SetExtData204Value", &avi_null_pointer_call<&qmf_AviApi_SetExtData204Value>},
    {"SetExtData205Section1", &avi_null_pointer_call<&qmf_AviApi_SetExtData205Section1>},
    {"SetExtData205Value", &avi_null_pointer_call<&qmf_AviApi_SetExtData205Value>},
    {"SetExtensionItem", &avi_null_pointer_call<&qmf_AviApi_SetExtensionItem>},
    {"SetExtensionItemFlag", &avi_null_pointer_call<&qmf_AviApi_SetExtensionItemFlag>},
    {"SetExtensionOwnerName", &avi_null_pointer_call<&qmf_AviApi_SetExtensionOwnerName>},
    {"SetFolderCode", &avi_null_pointer_call<&qmf_AviApi_SetFolderCode>},
    {"SetFolderCreationTime", &avi_null_pointer_call<&qmf_AviApi_SetFolderCreationTime>},
    {"SetFolderModificationTime", &avi_null_pointer_call<&qmf_AviApi_SetFolderModificationTime>},
    {"SetFolderWordValue", &avi_null_pointer_call<&qmf_AviApi_SetFolderWordValue>},
    {"SetGroupItem4", &avi_null_pointer_call<&qmf_AviApi_SetGroupItem4>},
    {"SetGroupItem5", &avi_null_pointer_call<&qmf_AviApi_SetGroupItem5>},
    {"SetIndexCode", &avi_null_pointer_call<&qmf_AviApi_SetIndexCode>},
    {"SetIndexCreationTime", &avi_null_pointer_call<&qmf_AviApi_SetIndexCreationTime>},
    {"SetIndexFlag16", &avi_null_pointer_call<&qmf_AviApi_SetIndexFlag16>},
    {"SetIndexFlag17", &avi_null_pointer_call<&qmf_AviApi_SetIndexFlag17>},
    {"SetIndexFlagLow", &avi_null_pointer_call<&qmf_AviApi_SetIndexFlagLow>},
    {"SetIndexLabel", &avi_null_pointer_call<&qmf_AviApi_SetIndexLabel>},
    {"SetIndexModificationTime", &avi_null_pointer_call<&qmf_AviApi_SetIndexModificationTime>},
    {"SetIndexOptionFlag", &avi_null_pointer_call<&qmf_AviApi_SetIndexOptionFlag>},
    {"SetIndexOptionHighBits", &avi_null_pointer_call<&qmf_AviApi_SetIndexOptionHighBits>},
    {"SetIndexString", &avi_null_pointer_call<&qmf_AviApi_SetIndexString>},
    {"SetIndexUniqueId", &avi_null_pointer_call<&qmf_AviApi_SetIndexUniqueId>},
    {"SetListOrderMode", &avi_null_pointer_call<&qmf_AviApi_SetListOrderMode>},
    {"SetMemberFolderItem7", &avi_null_pointer_call<&qmf_AviApi_SetMemberFolderItem7>},
    {"SetMemberFolderItem8", &avi_null_pointer_call<&qmf_AviApi_SetMemberFolderItem8>},
    {"SetModifierOwnerId", &avi_null_pointer_call<&qmf_AviApi_SetModifierOwnerId>},
    {"SetNextContentSerial", &avi_null_pointer_call<&qmf_AviApi_SetNextContentSerial>},
    {"SetPlayListFolderInfo", &avi_null_pointer_call<&qmf_AviApi_SetPlayListFolderInfo>},
    {"SetPropFileVersion", &avi_null_pointer_call<&qmf_AviApi_SetPropFileVersion>},
    {"SetSegmentEntryFlag", &avi_null_pointer_call<&qmf_AviApi_SetSegmentEntryFlag>},
    {"SetThumbPictFileAccessFlag", &avi_null_pointer_call<&qmf_AviApi_SetThumbPictFileAccessFlag>},
    {"SetType1SegmentRecordFlag", &avi_null_pointer_call<&qmf_AviApi_SetType1SegmentRecordFlag>},
    {"ShrinkEntry", &avi_null_pointer_call<&qmf_AviApi_ShrinkEntry>},
    {"UnlinkContent", &avi_null_pointer_call<&qmf_AviApi_UnlinkContent>},
    {"WriteEntryCodedStringPart", &avi_null_pointer_call<&qmf_AviApi_WriteEntryCodedStringPart>},
    {"WriteExtensionItemData", &avi_null_pointer_call<&qmf_AviApi_WriteExtensionItemData>},
    {"WriteThumbnailData", &avi_null_pointer_call<&qmf_AviApi_WriteThumbnailData>},
};

// No API function follows a null pointer argument, whatever its numbers name: nothing,
// the root, or an entry of each kind, on an index with and without its areas.
TEST_F(AviInterface, NoApiFunctionFollowsANullPointer) {
    // The settings are built once and shared by all rounds, since each round passes them on as
    // pointers to constants or as plain input.
    const qmf_AviSectionConfig section{16384, 8};
    const qmf_AviAreaConfig area{64 * 1024, 4, 16};
    const qmf_AviCreateParams params{8192, 2, 266, 1, 0, 1000, 0};
    // Four different small values, needed when a picture file is created.
    const qmf_AviPictureFormat format{1, 2, 3, 4};
    // The same identifier is used for the property, picture and extension files of a round.
    const uint8_t* id = reinterpret_cast<const uint8_t*>("AVIN0001.INP");
    // Thirty rounds: fifteen identifiers, first without and then with the extra areas. The 15 is
    // the length of the identifier array below, so an entry added there means changing it here, in
    // the area test and in the remainder at the end.
    for (uint32_t round = 0; round < 2 * 15; ++round) {
        // Rounds 0 to 14 run without areas, 15 to 29 with them. Round 4 and round 19 therefore use
        // the same identifier slot and differ in the areas.
        const bool areas = round >= 15;
        // The round number goes into the file names, giving prop0, prop1 and so on, so no round
        // opens a file that an earlier one has written.
        const std::string name = std::to_string(round);
        // A new index each round, because the calls in the loop may add, change or delete entries.
        // Sharing one would make the result of a round depend on the rounds before it.
        qmf_AviIndex* index = nullptr;
        // If this fails there is nothing to test, so the whole test ends and not merely the round.
        ASSERT_EQ(qmf_AviApi_NewAVIndex(&index), 0u);
        // The last argument tells the index whether the areas will follow. It has to agree with
        // the picture and extension files created just below.
        ASSERT_EQ(qmf_AviApi_CreatePropFile(index, open_new("prop" + name), id, &params, 5, 512, 32, &section, &area, 1,
                                            areas ? 1 : 0),
                  0u);
        // Stays 0 in the rounds without areas, where it is not used.
        uint32_t areaNumber = 0;
        // Both files need state 18, so they can be added only after the property file has been
        // created.
        if (areas) {
            // Gives back the number of the new thumbnail area, which the picture data further down
            // must name.
            ASSERT_EQ(qmf_AviApi_CreateThumbPictFile(index, open_new("thumb" + name), id, &format, 256, 8, &area, 1,
                                                     &areaNumber),
                      0u);
            // The extension file hands back no number, so there is nothing to keep for later.
            ASSERT_EQ(qmf_AviApi_CreateExtensionFile(index, open_new("ext" + name), id, 256, 8, &area, 1), 0u);
        }
        // The first four are fixed: 0 for nothing, 1 for the root, 2, and the highest 32-bit value
        // as one far out of range. The other eleven start as zero and are filled by the calls
        // below, one for each kind of entry.
        qmf_AviEntryId e[15] = {0, 1, 2, 0xFFFFFFFFu};
        // The names are references into the array. The calls that store an identifier through them
        // fill the array directly, so the loop at the end finds it by position with no copying.
        qmf_AviEntryId& top = e[4];
        qmf_AviEntryId& movies = e[5];
        qmf_AviEntryId& stills = e[6];
        // A movie has two parts here: it is a value to try in its own round, and the owner of the
        // bookmark, the extension entry and the picture in all rounds that create them.
        qmf_AviEntryId& movie = e[7];
        qmf_AviEntryId& still = e[8];
        // Parents must exist before their children. This folder is placed under 1, the root, and
        // is made to hold folders, so the two created next can go into it.
        ASSERT_EQ(qmf_AviApi_AppendFolderEntry(index, 1, 5, kQmfAviHoldsFolders, 1, kQmfAviNoUserCode, 1, &top), 0u);
        // Uses the identifier just stored as its parent, so the check on the line above must have
        // stopped the test on failure.
        ASSERT_EQ(qmf_AviApi_AppendFolderEntry(index, top, 5, kQmfAviHoldsMovies, 2, kQmfAviNoUserCode, 1, &movies), 0u);
        // A folder of its own for stills, because what a folder may hold is fixed when it is
        // created.
        ASSERT_EQ(qmf_AviApi_AppendFolderEntry(index, top, 5, kQmfAviHoldsStills, 3, kQmfAviNoUserCode, 1, &stills), 0u);
        // Placed in the folder made for movies. It is created before the bookmark and the
        // extension entry, which are attached to it.
        ASSERT_EQ(qmf_AviApi_AppendMovieContentEntrySimple(index, movies, 5, 5, 5, 0, 0, kQmfAviNoUserCode, 1, &movie),
                  0u);
        // Goes into the folder for stills, so that both kinds of content are present.
        ASSERT_EQ(qmf_AviApi_AppendStillContentEntry(index, stills, 5, 0, 5, 5, 0, 0, kQmfAviNoUserCode, 1, &still), 0u);
        // Attached to the root like the first folder. Its identifier has no name because nothing
        // below uses it as a parent; only the loop reads it from its slot.
        ASSERT_EQ(qmf_AviApi_AppendMemberFolderEntry(index, 1, 5, kQmfAviHoldsMembers, kQmfAviNoUserCode, 1, &e[9]), 0u);
        // Another kind of folder under the root, one that holds play list items.
        ASSERT_EQ(qmf_AviApi_AppendPlayListFolderEntry(index, 1, 5, kQmfAviHoldsPlayListItems, kQmfAviNoUserCode, 1,
                                                       &e[10]),
                  0u);
        // Hangs on the movie and not on a folder, which is why the movie had to be created first.
        ASSERT_EQ(qmf_AviApi_CreateBookmarkEntry(index, movie, 5, 7, kQmfAviNoUserCode, 1, &e[11]), 0u);
        // Needs state 18 but no extension sub-state, so it also succeeds in the rounds where no
        // extension file was created.
        ASSERT_EQ(qmf_AviApi_CreateExtensionEntry(index, movie, 5, kQmfAviNoUserCode, 1, &e[12]), 0u);
        // A registry takes no parent, which is why the call has just a flag and a place for the
        // identifier.
        ASSERT_EQ(qmf_AviApi_CreateCollectionRegistry(index, 1, &e[13]), 0u);
        // Fills the last slot of the array. From here on each of the fifteen positions has the
        // value it is meant to have.
        ASSERT_EQ(qmf_AviApi_CreateExtensionOwnerRegistry(index, 1, &e[14]), 0u);
        // Picture data needs an area to go into, so the rounds without areas leave it out.
        if (areas) {
            // The content does not matter; it gives the movie real thumbnail data, so that in
            // these rounds the thumbnail functions have something to find behind the identifier.
            const uint8_t picture[8] = {1, 2, 3, 4, 5, 6, 7, 8};
            // The size is taken from the array and is 8. The call copies through a valid pointer
            // here; the null pointers come in the loop below.
            ASSERT_EQ(qmf_AviApi_CreateThumbnailData(index, movie, areaNumber, sizeof picture, picture), 0u);
        }
        // Statuses are dropped on purpose. Depending on the value, a call may be refused or, if it
        // takes no pointers, may succeed, and both are fine; a followed null pointer would end the
        // program instead. One identifier serves a whole round: rounds 7 and 22 both leave the
        // remainder 7 and use the movie.
        for (const AviApiPointerCase& c : kAviApiPointerCases) c.call(index, e[round % 15]);
        // Many calls in the loop can report an error, so the log is emptied once per round and
        // does not grow over thirty of them.
        qmf_avi_TraceLog_Clear();
        // The loop may have changed the index in many ways, and it must still be possible to
        // delete it with success. This is the one check made after the null pointer calls.
        EXPECT_EQ(qmf_AviApi_DeleteAVIndex(index), 0u);
    }
}

// A property file of another format version leaves the object in state 2 for good: only
// the property file's header and the access permission can be asked.
TEST_F(AviInterface, AnIndexOfAnotherVersionAnswersOnlyItsHeaderQuestions) {
    // The section and area settings are needed twice in this test: for creating the file and for
    // reading it again with a second object.
    const qmf_AviSectionConfig section{16384, 8};
    const qmf_AviAreaConfig area{64 * 1024, 4, 16};
    const qmf_AviCreateParams params{8192, 2, 266, 1, 0, 1000, 0};
    // Kept in a variable because the file outlives the first index object. It is written through
    // one object, changed by hand and then read through another.
    qmf_AviFile* f = open_new("prop");
    // Holds two objects one after the other, the creator and then the reader.
    qmf_AviIndex* index = nullptr;
    // The first object only serves to produce a valid property file, so that the version is the
    // one thing wrong with it later.
    ASSERT_EQ(qmf_AviApi_NewAVIndex(&index), 0u);
    // Creates a complete file in the normal format. Building the header by hand would make the
    // test depend on far more of the layout than the two version bytes.
    ASSERT_EQ(qmf_AviApi_CreatePropFile(index, f, reinterpret_cast<const uint8_t*>("AVIN0001.INP"), &params, 5, 512,
                                        32, &section, &area, 1, 0),
              0u);
    // The content has to reach the file before the object goes away and the bytes are changed;
    // otherwise the second object might not find a full header, or the change could be written
    // over.
    ASSERT_EQ(qmf_AviApi_Flush(index), 0u);
    // Must come before the change to the file, so that no object still holds an older picture of
    // the header.
    qmf_AviApi_DeleteAVIndex(index);
    // The high byte comes first: 0 times 256 plus 3 is 3, which is what the version query returns
    // at the end. In the other byte order it would be 768.
    const uint8_t version3[2] = {0, 3};
    // Replaces two bytes at offset 8, where the version is stored, and leaves the rest of the file
    // as it was. The check must stop the test on failure, since an unchanged file would load
    // normally.
    ASSERT_EQ(qmf_avi_WriteAt(f, 8, sizeof version3, version3), 0u);
    // A second object is required because reading a property file is allowed in state 1 alone. The
    // pointer still holds the deleted object's address and is overwritten here.
    ASSERT_EQ(qmf_AviApi_NewAVIndex(&index), 0u);
    // Reading succeeds with 0 even though the version is another one. A caller cannot learn from
    // this status that the index is unusable and has to ask for the version or the access
    // permission.
    ASSERT_EQ(qmf_AviApi_ReadPropFile(index, f, &section, &area), 0u);
    // Set to 9 because the expected answer is 0. Had they started at 0, a call that stored nothing
    // would pass unnoticed.
    uint32_t readable = 9, writable = 9;
    // Allowed because state 2 is among the states this query accepts; on a new object the same
    // call gives 17.
    ASSERT_EQ(qmf_AviApi_GetAccessPermission(index, &readable, &writable), 0u);
    // Zero for both: an index in another format can be neither read nor written, and this is how a
    // caller finds out.
    EXPECT_EQ(readable, 0u);
    EXPECT_EQ(writable, 0u);
    // The same table once more, now with an object in state 2, which the earlier tests did not
    // reach.
    for (const AviApiCase& c : kAviApiCases) {
        // Rows for state 1 are kept in, as the object cannot be loaded or created again. Left out
        // are deletion, which would free the object, and the rows that accept state 2: they would
        // pass the check and run on zeros, among them the one that sets the version asked for
        // below.
        if (c.check == kNoState || c.check == kS2or17or18) continue;
        // State 2 satisfies none of the remaining checks, so loading, entry work and index-wide
        // questions are all refused in the same way.
        EXPECT_EQ(c.call(index), 17u) << c.name;
    }
    // Starts at 0 so that the 3 must have come from the call.
    uint16_t version = 0;
    // Asked after the loop, which also shows that the many refusals have not moved the object out
    // of state 2.
    EXPECT_EQ(qmf_AviApi_GetPropFileVersion(index, &version), 0u);
    // This is the number written into the file by hand, read back through the library, so it
    // confirms both the offset and the byte order used above.
    EXPECT_EQ(version, 3u);
    // Refusals from the loop may have been reported and must not stay in the log after the test.
    qmf_avi_TraceLog_Clear();
    // State 2 is final for every purpose but this one: the object can still be deleted, and has to
    // be, since it cannot be reused for another file.
    EXPECT_EQ(qmf_AviApi_DeleteAVIndex(index), 0u);
}
