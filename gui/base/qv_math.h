// The engine's 16.16 vector, quaternion and 4x4 matrix operations (column-major, element
// (row r, column c) at 4c + r). Results go through the first argument, which is also
// returned; null marks a failure.
#pragma once

#include <cstdint>

#include "gui/ugl/module/math/uglFixed.h"

struct QvVec3 {
    int32_t x, y, z;
};
struct QvQuat {
    int32_t x, y, z, w;
};
struct QvMat4 {
    int32_t m[16];
};

extern int32_t g_fEpsilon;
int32_t qvSetEpsilon(int32_t e);
int32_t qvGetEpsilon();
void qvMathInit();
void qvMathTerm();
// qvSafeAtan2: atan2x with x taken as 0 when |x| <= |y| >> 14 (both non-zero).
int32_t qvSafeAtan2(int32_t y, int32_t x);

QvVec3* qvVec3Add(QvVec3* out, const QvVec3* a, const QvVec3* b);
QvVec3* qvVec3Sub(QvVec3* out, const QvVec3* a, const QvVec3* b);
QvVec3* qvVec3Normalize(QvVec3* out, const QvVec3* v);
QvVec3* qvVec3Transform(QvVec3* out, const QvMat4* m, const QvVec3* v);
int32_t qvQuatLength(const QvQuat* q);
QvQuat* qvQuatNormalize(QvQuat* out, const QvQuat* q);
QvQuat* qvQuatMultiply(QvQuat* out, const QvQuat* a, const QvQuat* b);
QvQuat* qvQuatFromEuler(QvQuat* out, int32_t a, int32_t b, int32_t c);
QvQuat* qvQuatFromAxisAngle(QvQuat* out, const QvVec3* axis, int32_t angle);
QvQuat* qvQuatSlerp(QvQuat* out, const QvQuat* q0, const QvQuat* q1, int32_t t);
QvMat4* qvMat4FromQuat(QvMat4* out, const QvQuat* q);
QvMat4* qvMat4FromEuler(QvMat4* out, int32_t a, int32_t b, int32_t c);
QvMat4* qvMat4Identity(QvMat4* out);
QvMat4* qvMat4Translation(QvMat4* out, int32_t x, int32_t y, int32_t z);
QvMat4* qvMat4Multiply(QvMat4* out, const QvMat4* a, const QvMat4* b);
QvMat4* qvMat4Translate(QvMat4* out, const QvMat4* m, int32_t x, int32_t y, int32_t z);
QvMat4* qvMat4Scale(QvMat4* out, const QvMat4* m, int32_t x, int32_t y, int32_t z);
QvMat4* qvMat4Inverse(QvMat4* out, const QvMat4* m, int32_t* det);
QvMat4* qvMat4LookAt(QvMat4* out, const QvVec3* eye, const QvVec3* center, const QvVec3* up);
QvMat4* qvMat4Frustum(QvMat4* out, int32_t l, int32_t r, int32_t b, int32_t t, int32_t n, int32_t f);
QvMat4* qvMat4Perspective(QvMat4* out, int32_t fovy, int32_t aspect, int32_t n, int32_t f);
QvMat4* qvMat4Ortho(QvMat4* out, int32_t l, int32_t r, int32_t b, int32_t t, int32_t n, int32_t f);
bool qvIsPowerOfTwo(uint32_t a);
uint32_t qvNextPowerOfTwo(uint32_t a);
