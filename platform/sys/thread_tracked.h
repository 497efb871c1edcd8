// Whether the calling thread is tracked (made by sys::thread_create or attached with
// sys::AttachThread), so that virtual time waits for what it does. For the kernel layer,
// which lets a tracked thread run the interrupt work it causes itself.
#pragma once

namespace sys {

bool thread_tracked();

}  // namespace sys
