// The card session of avidx's acsr and edit commands (avidx_card.h).
#include "tools/avidx/avidx_card.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "avindex/acsr/avi_acsr.h"
#include "avindex/lib/avi_host_port.h"
#include "fs/fsys/fsys.h"
#include "mpr/mmgr/mmgr_mcmd.h"
#include "mpr/mmgrcontrol/mmgr_ctrl.h"
#include "mpr/mmgrif/mmgr_if.h"
#include "mpr/mprif/mpr_file_if.h"
#include "mpr/utils/mpr_util_lock.h"
#include "tools/cardhost/card_host.h"
#include "tools/cli/tool_cli.h"

namespace {

constexpr uint32_t kCardDeviceType = 3, kFlashDeviceType = 5;
constexpr uint32_t kEditEntryCount = 64;

// Zero-padded to eight digits, so 0x1F gives "0x0000001F"; with the terminator that is 11
// characters, inside the 16 of the buffer.
std::string card_hex(uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", value);
    return text;
}

}  // namespace

// Completes the wait that Open and Close make after a mount or unmount request. The user pointer
// is the AvidxManagerDone given to SetCallbackFunc, so that object has to outlive the manager.
UInt32 AvidxManagerDone::Callback(unsigned long, unsigned long, void* msg, unsigned long msgLen, void* user) {
    auto* done = static_cast<AvidxManagerDone*>(user);
    // The result is stored before the event is set, so a woken waiter reads this completion's
    // code. A message shorter than four bytes leaves the earlier value.
    if (msgLen >= 4) std::memcpy(&done->result, msg, 4);
    done->event.Set(1);
    return 0;
}

// The media core's chatter of the card manager's start and end (its traces, the AVCHD
// database's look at a card without one) goes to /dev/null.
void AvidxCard::Quiet() {
    // Text already buffered must leave through the real stdout before the descriptor is switched,
    // or it would be lost with the chatter. Standard error is not redirected, so refusals still
    // show.
    std::fflush(stdout);
    m_savedStdout = dup(STDOUT_FILENO);
    const int null = open("/dev/null", O_WRONLY);
    if (null >= 0) {
        dup2(null, STDOUT_FILENO);
        close(null);
    }
}

void AvidxCard::Loud() {
    // Flushed while the descriptor still points at /dev/null; otherwise buffered chatter would
    // appear on the restored stdout.
    std::fflush(stdout);
    if (m_savedStdout >= 0) {
        dup2(m_savedStdout, STDOUT_FILENO);
        close(m_savedStdout);
        // Marks the saved descriptor as used up, so a second call without a Quiet between only
        // flushes.
        m_savedStdout = -1;
    }
}

// Builds the stack from the bottom up: machine, drive, card manager, file layer, accessor manager,
// accessor. After false, the acsr command goes straight to cardhost::finish without calling Close.
bool AvidxCard::Open(const std::string& imageArg, const std::string& image, bool flash, uint16_t owner) {
    Quiet();
    if (!cardhost::machine("avidx", image)) return false;
    if (Fsys_Mount(kAvidxCardDevice, 0, &m_drive[0], nullptr) != 0 || m_drive[0] == 0) {
        tool::refuse("avidx", imageArg, "the card does not mount (no FAT file system)");
        return false;
    }
    // The card's manager, without an AV index of its own: the accessor here is the one.
    MMgrCtrlState::Init();
    auto* done = new AvidxManagerDone;
    mp_done = done;
    // The manager is given the card's device type even with the flash option; that option changes
    // only the accessor's type further down.
    const MMgrIf::DscAviCreateParam create = {1, kCardDeviceType, kAvidxCardDevice, kAvidxCardPrefix, 1000, 0};
    if (MMgrIf::NewDscAviMMgr(&create, &mp_manager) != MPR::ER_OK || mp_manager == nullptr) {
        tool::refuse("avidx", imageArg, "the card's manager cannot be made");
        return false;
    }
    mp_manager->SetCallbackFunc(&AvidxManagerDone::Callback, 0, done);
    // An accepted request is not yet a mounted card: the outcome arrives through the callback,
    // whose stored code the refusal prints.
    if (mp_manager->Mount(m_drive) != MPR::ER_OK || !done->Wait()) {
        tool::refuse("avidx", imageArg, "the card's manager does not mount it (" + card_hex(done->result) + ")");
        return false;
    }
    const UInt32 handle = mp_manager->GetHandle();
    MprFileIf::Init(&handle, 1);
    MprFileIf::InstallAviFileLayer();

    qmf_avi_HostHeap_Attach();
    CS_AviLog::Open(nullptr);
    const CS_AviAcsrMgrInitParam figures{0, 0x16E000, 0x48000, 1, 1, 1};
    if (uint32_t r = CS_AviAcsrMgr::Init(&figures); r != 0) {
        tool::refuse("avidx", imageArg, "the accessor manager does not start (" + card_hex(r) + ")");
        return false;
    }
    mp_acsr = new CS_AviAcsr;
    CS_AviAcsrInitParam p{};
    std::snprintf(p.prefix, sizeof p.prefix, "%s", kAvidxCardPrefix);
    p.separator = '/';
    p.ownerId = owner;
    for (uint8_t& f : p.contSupport) f = 1;
    p.deviceType = flash ? kFlashDeviceType : kCardDeviceType;
    p.editEntryCount = kEditEntryCount;
    if (uint32_t r = mp_acsr->Init(&p); r != 0) {
        tool::refuse("avidx", imageArg, "the accessor does not start (" + card_hex(r) + ")");
        return false;
    }
    mp_acsr->SetReadOnlyFlag(0);
    CS_AviMon::m_DispFlg = 1;
    MMgr_Mcmd::m_bDbg = false;  // the manager's traces of each file call
    Loud();
    return true;
}

// Undoes a successful Open from the top down; the accessor is used unchecked, so Open must have
// returned true.
void AvidxCard::Close() {
    Quiet();
    mp_acsr->UnloadAVIndex();
    delete mp_acsr;
    mp_acsr = nullptr;
    CS_AviAcsrMgr::Fin();
    CS_AviLog::Close();
    qmf_avi_HostHeap_Detach();
    MprFileIf::Init(nullptr, 0);
    auto* done = static_cast<AvidxManagerDone*>(mp_done);
    // Wait only when the request was accepted, since the wait relies on the callback.
    if (mp_manager->Unmount() == MPR::ER_OK) done->Wait();
    MMgrIf::DeleteMMgr(mp_manager);
    // Freed only after the manager, which was given this pointer for its callback.
    delete done;
    Fsys_Unmount(m_drive[0], 0);
    Loud();
}

// Spaces, control characters and DEL separate words, so a trailing carriage return vanishes and
// runs give no empty words: "REG  3\r" yields "REG" and "3". Words beyond maxWords are dropped
// silently.
std::vector<std::string> avidx_words(const std::string& line, size_t maxWords) {
    std::vector<std::string> words;
    std::string word;
    for (char c : line) {
        // Unsigned, so bytes from 0x80 up stay in words instead of comparing as negative and
        // splitting them.
        const unsigned char u = static_cast<unsigned char>(c);
        if (u <= ' ' || u == 0x7F) {
            if (!word.empty() && words.size() < maxWords) words.push_back(word);
            word.clear();
        } else {
            word.push_back(c);
        }
    }
    if (!word.empty() && words.size() < maxWords) words.push_back(word);
    return words;
}
