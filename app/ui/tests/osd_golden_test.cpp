// The generated screens on the panel with what the drawing layer puts on them: values in
// their digit cells, texts and the histogram, compared with golden pictures.
#include <gtest/gtest.h>

#include <string>

#include "app/ui/draw_osd.h"
#include "app/ui/tests/osd_fixture.h"
#include "gui/engine/tests/golden.h"

namespace {

class OsdGolden : public osdtest::OsdScene {
protected:
    // A screen shows its display scenes by sending its root to the second frame.
    void show_displays(const char* scenario) {
        ASSERT_EQ(QvEngineObjectEntity_gotoFrame(root(scenario), 2), 0);
        frames(2);
    }
    static uint16_t panel(int32_t x, int32_t y) { return MEM_OnScrAddr()[y * 640 + x]; }
    // Pixels of a colour in a rectangle.
    static int32_t count(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint16_t colour) {
        int32_t n = 0;
        for (int32_t y = y0; y < y1; ++y)
            for (int32_t x = x0; x < x1; ++x) n += panel(x, y) == colour ? 1 : 0;
        return n;
    }
};

TEST_F(OsdGolden, TheRecordingScreenShowsItsValuesTimeRemainingShotsAndHistogram) {
    start_settings();
    QvEngineObject* rec = root("rec");
    ASSERT_NE(rec, nullptr);
    show_displays("rec");
    const std::string tv = "_qvroot.reclvn.SA_info.Text1.tv.Normal.figure";
    const std::string av = "_qvroot.reclvn.SA_info.Text2.av.Normal.figure";
    ASSERT_NE(QvEngineMovie_findObject(rec, (tv + "6").c_str())->entity, nullptr);
    // Shutter 1/250 from its second cell, aperture f5.6 (in tenths), the recording time.
    EXPECT_EQ(DRAW_OSD_DrawShutterCells(rec, id_of(tv + "5"), 250, 0, 0), 0);
    EXPECT_EQ(DRAW_OSD_DrawApertureCells(rec, id_of(av + "4"), 56, 0, 0), 0);
    std::vector<uint32_t> time;
    for (int n = 1; n <= 8; ++n) time.push_back(id_of("_qvroot.reclvn.RecTime.figure" + std::to_string(n)));
    EXPECT_EQ(DRAW_OSD_DrawTimeCells(rec, 3723, 0, time.data(), 8), 0);  // 1:02:03
    // The remaining shots as a text, and the live view's histogram (green, a ramp).
    static const uint16_t kRemain[] = {'[', '1', '2', '3', '4', ']', 0};
    DrawOsdTextReq remain{};
    remain.root = rec;
    remain.object_id = id_of("_qvroot.recinfon.Remain");
    ASSERT_NE(remain.object_id, 0u);
    remain.text = kRemain;
    remain.colour = 1;
    remain.horizontal = 2;
    EXPECT_EQ(DRAW_OSD_SetText(&remain), 0);
    uint16_t bins[128] = {};
    for (uint32_t i = 0; i < 128; ++i) bins[i] = static_cast<uint16_t>(i < 64 ? i * 4 : (127 - i) * 4);
    DrawOsdHistReq histogram{rec, 17429, 0x0F0F, bins, 0x80, 0, 0};
    EXPECT_EQ(DRAW_OSD_DrawHistogram(&histogram), 0);
    frames(3);
    // Glyphs in the shutter, aperture and time cells; the histogram's peak column is full.
    EXPECT_EQ(count(24, 428, 24 + 18, 456, 0xFFFF), 0);  // the first shutter cell is not used
    EXPECT_GT(count(24 + 18, 428, 24 + 108, 456, 0xFFFF), 60);
    EXPECT_GT(count(150, 428, 150 + 72, 456, 0xFFFF), 30);
    EXPECT_GT(count(468, 428, 468 + 144, 456, 0xFFFF), 60);
    EXPECT_GT(count(24, 20, 224, 52, 0xFFFF), 60);
    EXPECT_EQ(panel(488 + 63, 240 + 89), 0x0F0F);
    EXPECT_EQ(panel(488 + 63, 240 + 1), 0x0F0F);
    EXPECT_NE(panel(488 + 1, 240 + 1), 0x0F0F);
    enginetest::expect_golden("rec_values");
}

// The bulb's "B" and the plus-minus sign of a zero exposure step are glyphs of the cells too.
TEST_F(OsdGolden, TheRecordingCellsShowTheBulbAndTheZeroStepSign) {
    start_settings();
    QvEngineObject* rec = root("rec");
    ASSERT_NE(rec, nullptr);
    show_displays("rec");
    const std::string tv = "_qvroot.reclvn.SA_info.Text1.tv.Normal.figure";
    const std::string ev = "_qvroot.reclvn.SA_info.Text3.ON.Normal.figure";
    EXPECT_EQ(DRAW_OSD_DrawShutterCells(rec, id_of(tv + "6"), 0, 0, 0), 0);
    EXPECT_EQ(DRAW_OSD_DrawExposureCells(rec, id_of(ev + "4"), 2259, 0), 0);  // "p0.0"
    frames(3);
    EXPECT_GT(count(24, 428, 24 + 18, 456, 0xFFFF), 20);    // B
    EXPECT_GT(count(240, 428, 240 + 18, 456, 0xFFFF), 20);  // the plus-minus sign
    EXPECT_GT(count(240 + 18, 428, 240 + 72, 456, 0xFFFF), 40);  // 0.0
}

}  // namespace

namespace {

TEST_F(OsdGolden, ADialogShowsItsMessageAndItsCancelAndOkKeys) {
    start_settings();
    QvEngineObject* dlg = root("dlg");
    ASSERT_NE(dlg, nullptr);
    const uint16_t* ok = DRAW_OSD_GetString(1016, 1);
    const uint16_t* cancel = DRAW_OSD_GetString(712, 1);
    ASSERT_NE(ok, nullptr);
    ASSERT_NE(cancel, nullptr);
    static const uint16_t kMessage[] = {'E', 'r', 'a', 's', 'e', ' ', 't', 'h', 'i', 's', ' ', 'i', 'm', 'a', 'g', 'e', '?', 0};
    // The box with its left and right keys on the lit key background.
    DrawOsdDialog d{};
    d.type = 18;
    d.root = dlg;
    d.message = kMessage;
    d.message_colour = 18;
    d.style = 1;
    d.soft_left = cancel;
    d.soft_right = ok;
    DRAW_OSD_SetDialogId(0);
    ASSERT_EQ(DRAW_OSD_DrawDialog(&d), 0);
    frames(3);
    QvEngineObject* dialog = QvEngineMovie_findObject(dlg, "_qvroot.dialog");
    ASSERT_NE(dialog->entity, nullptr);
    EXPECT_EQ(label_of(dialog), "msgsk");
    EXPECT_EQ(label_of(QvEngineMovie_findObject(dlg, "_qvroot.dialog.MsgSk.SoftKey")), "skbackon");
    EXPECT_EQ(label_of(QvEngineMovie_findObject(dlg, "_qvroot.dialog.MsgSk.BackGround")), "on");
    EXPECT_EQ(panel(82, 142), 0x335F);                  // the box
    EXPECT_GT(count(120, 200, 520, 236, 0xFFFF), 100);  // the message
    EXPECT_GT(count(110, 316, 250, 348, 0xFFFF), 40);   // Cancel
    EXPECT_GT(count(390, 316, 530, 348, 0xFFFF), 20);   // OK
    EXPECT_EQ(count(250, 316, 390, 348, 0xFFFF), 0);    // no centre key
    enginetest::expect_golden("dialog");
}

// The progress box's gauge grows with the progress: 40 % fills 128 of its 320 pixels.
TEST_F(OsdGolden, TheProgressGaugeFillsToTheProgress) {
    start_settings();
    QvEngineObject* dlg = root("dlg");
    ASSERT_NE(dlg, nullptr);
    static const uint16_t kMessage[] = {'F', 'o', 'r', 'm', 'a', 't', 't', 'i', 'n', 'g', 0};
    DrawOsdDialog d{};
    d.type = 9;
    d.root = dlg;
    d.message = kMessage;
    d.message_colour = 18;
    DRAW_OSD_SetDialogId(0);
    ASSERT_EQ(DRAW_OSD_DrawDialog(&d), 0);
    constexpr uint16_t kGauge = 0x4D6F;
    struct Step {
        uint16_t done;
        int32_t filled;  // pixels of the 320-pixel gauge
    } steps[] = {{40, 128}, {100, 320}, {0, 0}};
    for (const Step& s : steps) {
        DrawOsdProgressReq bar{dlg, 56, 100, s.done};
        ASSERT_EQ(DRAW_OSD_DrawProgress(&bar), 0);
        frames(3);
        EXPECT_EQ(count(160, 272, 160 + s.filled, 288, kGauge), s.filled * 16) << s.done;
        EXPECT_EQ(count(160 + s.filled, 272, 480, 288, kGauge), 0) << s.done;
    }
}

}  // namespace
