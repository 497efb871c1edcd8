// The file server's rig without a test framework (the tests' fixture and the benchmark use
// it): the companion's answers to the media detection, the file notification entry of the
// media server and the tasks the file server needs, each on a thread of its own.
#pragma once

#include <cstdint>

struct ExtifCmdDesc;

namespace filetest {

// The companion's side of the media detection (the card event goes to the file server as the
// media server's mount chart hands it on) and of the mount command, for rigs that start the
// tasks themselves.
int32_t companion_detect_media(void* data, uint32_t length, ExtifCmdDesc* desc);
int32_t companion_mount_media(void* data, uint32_t length, ExtifCmdDesc* desc);

// The companion's answers to the media detection and the mount, and the media server's
// file notifications handed to the file server, for rigs that start the tasks themselves.
void answer_media_detection();
// The file server is up and has no request in hand.
bool server_idle();

// On a fresh machine with the backup store running: the configuration areas, the media
// detection (watching the SD line too when `sd`), the detection answers and the tasks
// tsk_sys_rl, tsk_file_mgr, tsk_file_dfm, tsk_mprsrv and tsk_file. False when a thread
// cannot start.
bool start_file_server(bool sd);
// The detections the companion has answered so far.
int detections();

}  // namespace filetest
