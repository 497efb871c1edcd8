// EFSrv, the wireless-card status server: the card's 4-byte status record, which the
// playback and menu screens read, the start and stop of the card layer (fs/eyefi) when such
// a card becomes the current medium or stops being it, the upload setting (id 220, 16 = on)
// followed on the card, and every change of the card's state told to the application task
// (mailbox 4, event 0x704D) and the event manager (mailbox 5, event 0x7052 with the APO
// flag). It runs in the tasks that call it and in the card-status worker thread; the status
// record is guarded by semaphore 21.
#pragma once

#include <cstdint>

struct StgNotifyView;

struct EFSrvStatus {
    uint8_t mode;           // 1 error, 2 upload off, 3 upload on (card state 0 or 4), 4 state 2,
                            // 5 state 3, 6 state 1
    uint8_t cardState;      // the worker's last report 0-7; 153 none since the mode changed
    uint8_t uploadCapable;  // 1 when the card can switch its upload
    uint8_t life;           // 0 not initialised, 1 initialised, 2 card error, 3 open failed
};
static_assert(sizeof(EFSrvStatus) == 4, "status record layout");

constexpr uint8_t EFSRV_MODE_ERROR = 1;
constexpr uint8_t EFSRV_MODE_UPLOAD_OFF = 2;
constexpr uint8_t EFSRV_MODE_UPLOAD_ON = 3;
constexpr uint8_t EFSRV_STATE_NONE = 153;
constexpr uint8_t EFSRV_LIFE_NONE = 0;
constexpr uint8_t EFSRV_LIFE_READY = 1;
constexpr uint8_t EFSRV_LIFE_CARD_ERROR = 2;
constexpr uint8_t EFSRV_LIFE_FAILED = 3;

constexpr int32_t EFSRV_UPLOAD_SETTING = 220;
constexpr uint8_t EFSRV_UPLOAD_ON_VALUE = 16;
constexpr uint16_t EFSRV_SOURCE = 0x0F01;
constexpr uint16_t EFSRV_EVENT_STATUS = 0x704D;
constexpr uint16_t EFSRV_EVENT_APO = 0x7052;
constexpr uint32_t EFSRV_ACTIVE_ITEM = 0x1103000;

// 1 when the media state's flag byte is 2 (a wireless card) and the backup-store item
// 0x1103000 is not 0.
int32_t EFSrv_IsCardActive();
int32_t EFSrv_GetStatus(EFSrvStatus* out);
int32_t EFSrv_SetStatus(const EFSrvStatus* in);
// Starts the card layer on the drive path ("B:"): 0; 1 the card could not be opened; 3
// initialised already.
int32_t EF_Initialize(const char* drive_path);
// 0; 1 the close failed; 2 not initialised.
int32_t EF_Finalize();
// Switches the card's upload (when the card is active, initialised and can switch): 0, or 1
// when the card layer refused.
int32_t EFSrv_SetUpload(int32_t on);
// The card-status worker's callback (its thread).
void EFSrv_EventCallback(int32_t state, void* user);
// The settings store's listener: setting 220 switches the upload (value 16 on).
int32_t EFSrv_SettingChanged(const StgNotifyView* change);
int32_t EFSrv_PostAppEvent(const EFSrvStatus* status);
int32_t EFSrv_NotifyApo(uint8_t flag);
// A record whose third byte is a battery level: 15 or more while not initialised starts the
// card layer, 10 or less while initialised stops it (its answer); otherwise 0.
int32_t EFSrv_BatteryCheck(const uint8_t* record);
// The drive path of the SD/MMC slot as it is mounted ("B:" when it is not).
const char* EFSrv_CardDrivePath();
// Enters the settings listener; once at start.
void EFSrv_Init();

// The test console "efsrv" (the test FIFO's menu).
int32_t EFSrv_DbgMenu(int32_t argc, const char* const* argv);
