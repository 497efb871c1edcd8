// The draw-server test task on the test FIFO.
#pragma once

void drawsrv();
