// Loads a mutated SWF movie into a player, starts it, steps and renders a few frames (texts
// composed, clip layers applied), jumps to its frames and a label, turns and rescales the
// screen and collects the dirty areas; mirrors, tints and smooths objects and picks clips by
// their match number: nothing may crash, hang or read past the data.
#include <cstdint>
#include <vector>

#include "drivers/corehub2/corehub2.h"
#include "gui/engine/qv.h"
#include "gui/play2d/flash.h"
#include "gui/play2d/play2d.h"
#include "platform/klib/host.h"
#include "sim/testkit/fuzz_seeds.h"
#include "sim/testkit/testkit.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool started = [] {
        fuzzkit::own_root("swf-fuzz");
        testkit::fresh_machine("swf-fuzz");
        klib::insmod(KLIB_MODULE(corehub2_drv), "debug_flag=0");
        qvHeap_setSize(32u << 20);
        bool ok = QvEngine_startup(640, 480) == 0;
        QvEngine_startPlayer();  // after the engine: its message registry takes the text-image slot
        return ok;
    }();
    if (!started || size > (1u << 18)) return 0;
    std::vector<uint8_t> movie(data, data + size);
    Play2DPlayer* player = nullptr;
    if (Play2D_Create(&player) != 0) return 0;
    if (Play2D_Load(player, movie.data(), static_cast<uint32_t>(movie.size()), 0x10000, 0x10000) == 0) {
        Play2D_StartRootMovie(player, 0x10000, 0x10000);
        int32_t w = 0, h = 0;
        Play2D_GetStageSize(player, &w, &h);
        std::vector<uint16_t> target(64 * 64);
        for (int i = 0; i < 4; ++i) {
            Play2D_Step(player);
            Play2D_RenderAt(player, target.data(), 64 * 2, 64, 0, 0);
        }
        // The last input byte chooses the object settings.
        uint8_t pick = size > 0 ? data[size - 1] : 0;
        Play2D_PushTargetNth(player, (pick & 1) != 0 ? "*.spr" : "spr", pick >> 6);
        Play2D_StopCurrent(player);
        Play2D_PushTargetNth(player, "", 0);
        FlashMovie* root = Play2D_GetRootMovie(player);
        Play2D_ObjSetMirror(root, (pick & 0x0C) * 4, (pick >> 1) & 1);
        FlashDisplayListObj* spr = Play2D_FindObject(player, "spr");
        Play2D_ObjSetMirror(spr, 40 - (pick & 0x30), pick & 1);
        for (const char* path : {"fill", "tri", "spr.fill", "spr.tri"}) {
            Play2D_SetTintByPath(player, path, pick * 0x10101u);
            Play2DBitmapProperties smooth{};
            smooth.flags = PLAY2D_BITMAP_SMOOTHING;
            smooth.smoothing = 1;
            Play2D_SetBitmapPropertiesByPath(player, path, &smooth);
        }
        Play2D_Step(player);
        Play2D_RenderAt(player, target.data(), 64 * 2, 64, 0, 0);
        Play2D_ObjIsAtEnd(root);
        Play2D_ObjIsStopReported(root);
        Play2D_ObjClearMirror(Play2D_FindObject(player, "spr"));  // the step may have removed the old one
        Play2D_GotoFrameCurrent(player, 1);
        Play2D_GotoLabelCurrent(player, "a");
        Play2D_RenderAt(player, target.data(), 64 * 2, 64, -3, -2);
        int32_t origin[2] = {0, 0}, changed = 0;
        Play2D_RotateScreen(player, 1, 64, 64, origin, &changed);
        Play2D_SetLoadScale(player, 0x18000, 0x8000, 0);
        Play2D_SetUpdateRect(player, 8, 8, 40, 40);
        Play2D_RenderAt(player, target.data(), 64 * 2, 64, 0, 0);
        Play2D_CollectDirtyRegion(player, nullptr, 1);
        Play2D_Unload(player);
    }
    Play2D_Destroy(player);
    return 0;
}
