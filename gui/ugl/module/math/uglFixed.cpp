#include "gui/ugl/module/math/uglFixed.h"

#include <cmath>
#include <cstdio>

namespace {

// sin(2 pi i / 512) in 16.16, rounded to nearest; built once (entry 128 = 1.0).
struct SineTable {
    int32_t entry[512];
    SineTable() {
        for (int i = 0; i < 512; ++i) entry[i] = static_cast<int32_t>(std::lround(std::sin(2.0 * M_PI * i / 512.0) * 65536.0));
    }
};
const SineTable s_sine;

// CORDIC angles in 16.16 degrees; the first is deliberately 2948025, not 45.0.
constexpr int32_t kAtanAngles[12] = {2948025, 1740967, 919879, 466945, 234378, 117303,
                                     58666,   29334,   14667,  7333,   3666,   1833};

// Sums and differences as the 32-bit machine forms them: wrapping, never undefined.
int32_t wrap_add(int32_t a, int32_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b)); }
int32_t wrap_sub(int32_t a, int32_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b)); }

}  // namespace

int32_t mulx(int32_t a, int32_t b) { return static_cast<int32_t>((static_cast<int64_t>(a) * b) >> 16); }

int32_t divx(int32_t a, int32_t b) {
    if (b == 0) {
        std::printf("y != 0\n");
        return a > 0 ? 0x7FFFFFFF : a < 0 ? static_cast<int32_t>(0x80000000u) : 0;
    }
    uint32_t A = a < 0 ? 0u - static_cast<uint32_t>(a) : static_cast<uint32_t>(a);
    uint32_t B = b < 0 ? 0u - static_cast<uint32_t>(b) : static_cast<uint32_t>(b);
    uint32_t q;
    if (A <= 0xFFFF) {
        q = (A << 16) / B;
    } else {
        q = (A / B) << 16;
        uint32_t e = A % B;
        if (e <= 0xFFFF) {
            q += (e << 16) / B;
        } else {
            int n = __builtin_clz(e);
            uint32_t divisor = n >= 16 ? B << (n - 16) : B >> (16 - n);
            if (divisor != 0) q += (e << n) / divisor;
        }
    }
    bool negative = (a < 0) != (b < 0);
    return static_cast<int32_t>(negative ? 0u - q : q);
}

int32_t sqrtx(int32_t a) {
    uint64_t v = static_cast<uint64_t>(static_cast<uint32_t>(a)) << 16;
    uint64_t r = static_cast<uint64_t>(std::sqrt(static_cast<double>(v)));
    while (r * r > v) --r;
    while ((r + 1) * (r + 1) <= v) ++r;
    return static_cast<int32_t>(r);
}

int32_t sinx(int32_t a) {
    // Negative angles mirror the positive ones, so that sin(-a) = -sin(a) exactly.
    int64_t magnitude = a < 0 ? -static_cast<int64_t>(a) : a;
    int64_t k = (magnitude * 93206) >> 16;  // 512 / 360 in 16.16
    int32_t value = s_sine.entry[((k + 0x8000) >> 16) & 511];
    return a < 0 ? -value : value;
}

int32_t cosx(int32_t a) { return sinx(static_cast<int32_t>(static_cast<uint32_t>(a) + UGL_DEG90)); }

int32_t tanx(int32_t a) {
    int32_t s = sinx(a);
    int32_t c = cosx(a);
    if (c == 0) return s >= 0 ? 0x7FFFFFFF : static_cast<int32_t>(0x80000001u);
    return divx(s, c);
}

int32_t atanx(int32_t t) {
    // Tangents near the ends of the range wrap the first vector as the target's registers do.
    int32_t x, y, angle;
    if (t > 0) {
        x = wrap_add(t, UGL_ONE);
        y = wrap_sub(t, UGL_ONE);
        angle = kAtanAngles[0];
    } else {
        x = wrap_sub(UGL_ONE, t);
        y = wrap_add(t, UGL_ONE);
        angle = -kAtanAngles[0];
    }
    for (int i = 1; i <= 10; ++i) {
        int32_t nx, ny;
        if (y > 0) {
            nx = wrap_add(x, y >> i);
            ny = wrap_sub(y, x >> i);
            angle += kAtanAngles[i];
        } else {
            nx = wrap_sub(x, y >> i);
            ny = wrap_add(y, x >> i);
            angle -= kAtanAngles[i];
        }
        x = nx;
        y = ny;
    }
    return y > 0 ? angle + kAtanAngles[11] : angle - kAtanAngles[11];
}

int32_t atan2x(int32_t y, int32_t x) {
    if (x == 0) return y > 0 ? UGL_DEG90 : y < 0 ? -UGL_DEG90 : 0;
    int32_t angle = atanx(divx(y, x));
    if (x < 0) angle += y >= 0 ? UGL_DEG180 : -UGL_DEG180;
    return angle;
}

int32_t asinx(int32_t a) {
    int32_t s = sqrtx(wrap_sub(UGL_ONE, mulx(a, a)));
    if (s <= 0) return a >= 0 ? UGL_DEG90 : -UGL_DEG90;
    return atanx(divx(a, s));
}

int32_t acosx(int32_t a) { return UGL_DEG90 - asinx(a); }
