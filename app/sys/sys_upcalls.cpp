#include "app/sys/sys_upcalls.h"

#include <atomic>

namespace {

// Each member is read by the services' callers on any task while a start may install the set
// again: one atomic pointer a member.
std::atomic<int32_t (*)(ExtifSoundPlayReq*)> s_sound_play{nullptr};
std::atomic<int32_t (*)(ExtifReqHead*)> s_sound_set_volume{nullptr};
std::atomic<int32_t (*)(ExtifReqHead*)> s_sound_audio_volume{nullptr};
std::atomic<int32_t (*)(ExtifReqHead*)> s_sound_audio_insel{nullptr};
std::atomic<int32_t (*)(const uint8_t*, uint32_t)> s_set_time{nullptr};
std::atomic<int32_t (*)(uint8_t*)> s_haif_scan{nullptr};
std::atomic<void (*)(uint32_t, const uint8_t*)> s_inject{nullptr};
std::atomic<void (*)(bool)> s_trace{nullptr};
std::atomic<SysSettingSource> s_setting_source{nullptr};

constexpr int32_t kNoSetting = -1;

}  // namespace

void SYS_SetCompanionOps(const SysCompanionOps& ops) {
    s_sound_play.store(ops.sound_play);
    s_sound_set_volume.store(ops.sound_set_volume);
    s_sound_audio_volume.store(ops.sound_audio_volume);
    s_sound_audio_insel.store(ops.sound_audio_insel);
    s_set_time.store(ops.set_time);
    s_haif_scan.store(ops.haif_scan);
    s_inject.store(ops.inject);
    s_trace.store(ops.trace);
}

SysCompanionOps SYS_CompanionOps() {
    return SysCompanionOps{s_sound_play.load(),  s_sound_set_volume.load(), s_sound_audio_volume.load(),
                           s_sound_audio_insel.load(), s_set_time.load(), s_haif_scan.load(),
                           s_inject.load(),      s_trace.load()};
}

void SYS_SetSettingSource(SysSettingSource source) { s_setting_source.store(source); }

int32_t SYS_GetSetting(int32_t id, uint8_t* value) {
    SysSettingSource source = s_setting_source.load();
    return source != nullptr ? source(0, id, value) : kNoSetting;
}
