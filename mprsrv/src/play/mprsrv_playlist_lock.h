// The play-list cache's own lock: the server task's chart commands and the screens' queries
// both rebuild the cache, so every operation on it holds this lock for its whole run. A task
// that holds it may take it again (the operations call one another).
#pragma once

class MprsrvPlayListLock {
public:
    MprsrvPlayListLock();
    ~MprsrvPlayListLock();
    MprsrvPlayListLock(const MprsrvPlayListLock&) = delete;
    MprsrvPlayListLock& operator=(const MprsrvPlayListLock&) = delete;
};
