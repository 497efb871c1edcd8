// Engine diagnostics: the debug print and the engine's printf-style debug log, the
// build-option check, the engine clock, the message registry through which deferred work
// reaches its handlers at each update, and the catalogue of diagnostic messages.
#pragma once

#include <cstdint>

void qvDebugPrint(const char* text);
// printf-style, with the engine's own conversion %r for a 16.16 value; output longer than
// the 2,047-byte working buffer is not formatted: the log then prints
// "qvDebugLog out of memory -> " and the start of the format instead.
void qvDebugLog(const char* format, ...);
// Replaces the first occurrence of `from` in text (a 2,048-byte buffer) by `to`; text, or
// null when `from` does not occur or the result would not fit.
char* qvStrChange(char* text, const char* from, const char* to, int32_t percentCount);

constexpr int32_t QV_DEBUG = 0;
constexpr int32_t QV_CB_FORMAT = 256;
constexpr int32_t QV_TARGET = 129;
// Kind 0 QV_DEBUG, 1 QV_CB_FORMAT, 2 QV_TARGET must match the engine's build; other kinds
// pass. A mismatch prints "<name> miss match." and "Check compile option." and halts the
// calling task: it does not return.
int32_t qvCheckBuildOption(int32_t kind, int32_t value);

// ---- clock (milliseconds of the platform's monotonic clock, virtual time in tests) -----------

int32_t QvClock_start();
int32_t QvClock_stop();
void QvClock_setRealTime(int32_t flag);
int32_t QvClock_isRealTime();
void QvClock_setAnimationTime(uint32_t ms);
uint32_t QvClock_elapsed();
uint32_t QvClock_now();
void QvClock_freeze();
void QvClock_unfreeze();
uint32_t qvMonotonicMs();
uint64_t qvMonotonicUs();

// ---- message registry -----------------------------------------------------------------------------

struct QvMessage {
    QvMessage* next;
    uint32_t target;  // slot; 0xEEEEEEEE with type 0 or 1: the current slot
    uint32_t type;    // 0, 1 or 2
    uintptr_t param[3];
};
constexpr uint32_t QV_MESSAGE_CURRENT = 0xEEEEEEEEu;
constexpr int32_t QV_MESSAGE_SLOTS = 100;
using QvMessageFn = int32_t (*)(int32_t slot, QvMessage* message);

int32_t QvMessage_start();
int32_t QvMessage_stop();
int32_t QvMessage_register(uintptr_t userValue, uint32_t dataSize);
void QvMessage_unregister(int32_t slot);
QvMessageFn QvMessage_setCallback(int32_t slot, uint32_t type, QvMessageFn fn);
void* QvMessage_getData(int32_t slot);
uint32_t QvMessage_getDataSize(int32_t slot);
int32_t QvMessage_post(int32_t slot, const QvMessage* message);
int32_t QvMessage_setCurrent(int32_t slot);
int32_t QvMessage_dispatchOne();
int32_t QvMessage_dispatchAll();

// ---- diagnostic messages ----------------------------------------------------------------------------

struct QvDiagRecord {
    uint32_t reserved;
    uint32_t id;
    uintptr_t param[5];  // numbers, or pointers to text for the "%s" fields
};
// The message text in a 512-byte buffer owned by the engine (overwritten by the next call).
const char* qvFormatMessage(const QvDiagRecord* record);
void qvPrintMessage(const QvDiagRecord* record);

// ---- interpolators ---------------------------------------------------------------------------------

struct QvTimer {
    uint32_t duration;  // ms, 0 taken as 1
    uint32_t step;      // 0x10000 / duration
    int32_t loop;
    int32_t finished;
    uint32_t last;      // engine clock
    int32_t progress;   // 16.16, 0..1.0
};
void QvTimer_start(QvTimer* timer, uint32_t duration, int32_t loop);
int32_t QvTimer_progress(QvTimer* timer);
int32_t QvTimer_isFinished(const QvTimer* timer);
int32_t qvLerp(int32_t a, int32_t b, int32_t t, int32_t* out);
int32_t qvLerpVec3(const int32_t a[3], const int32_t b[3], int32_t t, int32_t out[3]);  // per component
// Easing of a progress t (16.16, 0..1.0): a sine ease-in-out, and the cubic ease curve
// (2601 at 0, capped at 1.0).
int32_t qvEaseInOut(int32_t t);
int32_t qvEaseCurve(int32_t t);

// A tween: kind 0 linear, kind 1 stepped (segment and amplitude ratios, 16.16) from `from` to
// `to` over its timer's duration; the value follows the timer's progress (16.16). The scalar
// one moves one value, the vector one three.
struct QvVec3Tween {
    int32_t kind;
    int32_t from[3];
    int32_t to[3];
    int32_t segment;
    int32_t amplitude;
    QvTimer timer;
};
void QvVec3Tween_start(QvVec3Tween* tween, const int32_t from[3], const int32_t to[3], uint32_t duration, int32_t loop);
void QvVec3Tween_startStepped(QvVec3Tween* tween, const int32_t from[3], const int32_t to[3], uint32_t duration, int32_t loop,
                          int32_t segment, int32_t amplitude);
int32_t QvVec3Tween_value(QvVec3Tween* tween, int32_t out[3]);
int32_t QvVec3Tween_isFinished(const QvVec3Tween* tween);
struct QvScalarTween {
    int32_t kind;
    int32_t from;
    int32_t to;
    int32_t segment;
    int32_t amplitude;
    QvTimer timer;
};
void QvScalarTween_start(QvScalarTween* tween, int32_t from, int32_t to, uint32_t duration, int32_t loop);
void QvScalarTween_startStepped(QvScalarTween* tween, int32_t from, int32_t to, uint32_t duration, int32_t loop,
                                int32_t segment, int32_t amplitude);
int32_t QvScalarTween_value(QvScalarTween* tween, int32_t* out);  // 0, or 0x80000000
int32_t QvScalarTween_isFinished(const QvScalarTween* tween);
