/*
 * Does 3D arithmetic in 16.16 integers on top of mulx, divx and the fixed-point trigonometry, with
 * angles in degrees. Matrices act on column vectors, so the right-hand factor of a product applies
 * first. Operations whose result has the type of an input finish it in a local or a temporary
 * before storing, so out may be that input; keep this when changing one. Failure shows in two
 * ways: a null return, or a zero quaternion from qvQuatNormalize. The tolerance g_fEpsilon is
 * shared, and qvMat4Inverse changes it for the length of a call.
 */
#include "gui/base/qv_math.h"

#include <climits>
#include <cmath>
#include <initializer_list>
#include <cstdlib>
#include <cstring>

// In raw units, so 1 stands for 1/65536. Read by qvQuatNormalize and qvMat4Inverse.
int32_t g_fEpsilon = 1;

namespace {

// Calls to qvMathInit not yet matched by qvMathTerm.
int32_t s_math_users = 0;

// 65536 / sin(i * 3.14 / 180) rounded, by whole degrees; entry 0 is 999.0.
struct ReciprocalSine {
    int32_t entry[360];
    ReciprocalSine() {
        // The sine of 0 is 0, so this entry cannot come from the division below.
        entry[0] = 999 * 65536;
        for (int i = 1; i < 360; ++i) {
            // With 3.14 for pi, the sine at 180 degrees is about 0.00159 and the entry about 41
            // million, which fits; a closer pi would bring the divisor near zero and the quotient
            // past int32_t.
            double s = std::sin(i * 3.14 / 180.0);
            entry[i] = static_cast<int32_t>(std::lround(65536.0 / s));
        }
    }
};
const ReciprocalSine s_rsin;

// |v|, with the most negative value taken as the largest positive one.
int32_t iabs(int32_t v) { return v == INT32_MIN ? INT32_MAX : v < 0 ? -v : v; }
// Exact for INT32_MIN too (0x80000000), where iabs gives one less.
uint32_t magnitude(int32_t v) { return v < 0 ? 0u - static_cast<uint32_t>(v) : static_cast<uint32_t>(v); }

// A sum formed wider, kept to 32 bits as the target's registers keep it (as qvMat4Multiply
// does): a translation past the range wraps instead of being undefined.
int32_t wrapped(int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v))); }

// The sum of the components' squares in 16.16, formed in 64 bits: a vector of 182 units or
// more has a squared length beyond the 32-bit range.
int64_t square_sum(std::initializer_list<int32_t> components) {
    int64_t sum = 0;
    // Each square is shifted before adding, so a component under 256 raw units adds nothing: 255 *
    // 255 >> 16 is 0, 256 * 256 >> 16 is 1.
    for (int32_t c : components) sum += (static_cast<int64_t>(c) * c) >> 16;
    return sum;
}

// floor(sqrt(sq * 65536)), the length of a squared length in 16.16; at most INT32_MAX.
int32_t root_of(int64_t sq) {
    // The extra 16 bits keep the root in 16.16: for (3, 4, 0), sq is 25 * 65536, v is 25 * 2^32
    // and the root 5 * 65536.
    uint64_t v = static_cast<uint64_t>(sq) << 16;
    // A double holds 53 bits, so for a large v this is an estimate; the two loops move it to the
    // exact floor.
    auto r = static_cast<uint64_t>(std::sqrt(static_cast<double>(v)));
    while (r * r > v) --r;
    while ((r + 1) * (r + 1) <= v) ++r;
    return r > static_cast<uint64_t>(INT32_MAX) ? INT32_MAX : static_cast<int32_t>(r);
}

}  // namespace

// Returns the old value so that a caller can put it back, as qvMat4Inverse does.
int32_t qvSetEpsilon(int32_t e) {
    int32_t previous = g_fEpsilon;
    g_fEpsilon = e;
    return previous;
}
int32_t qvGetEpsilon() { return g_fEpsilon; }

void qvMathInit() {
    // Only the first user resets the tolerance; a nested call leaves a value set since then alone.
    if (s_math_users++ == 0) g_fEpsilon = 1;
}
void qvMathTerm() {
    if (s_math_users > 0) --s_math_users;
}

int32_t qvSafeAtan2(int32_t y, int32_t x) {
    // For y = 1.0 the limit is 65536 >> 14 = 4 raw units. When |y| is under 16384 the limit is 0
    // and x is kept.
    if (x != 0 && y != 0 && magnitude(x) <= (magnitude(y) >> 14)) x = 0;
    return atan2x(y, x);
}

QvVec3* qvVec3Add(QvVec3* out, const QvVec3* a, const QvVec3* b) {
    *out = QvVec3{wrapped(int64_t{a->x} + b->x), wrapped(int64_t{a->y} + b->y), wrapped(int64_t{a->z} + b->z)};
    return out;
}
QvVec3* qvVec3Sub(QvVec3* out, const QvVec3* a, const QvVec3* b) {
    *out = QvVec3{wrapped(int64_t{a->x} - b->x), wrapped(int64_t{a->y} - b->y), wrapped(int64_t{a->z} - b->z)};
    return out;
}

QvVec3* qvVec3Normalize(QvVec3* out, const QvVec3* v) {
    int64_t sq = square_sum({v->x, v->y, v->z});
    // A vector that already measures 1 is copied, which spares it the rounding of the divisions.
    if (sq == UGL_ONE) {
        *out = *v;
        return out;
    }
    // Also reached by a non-zero vector whose components are all under 256 raw units, see
    // square_sum. out is left as it was.
    if (sq == 0) return nullptr;
    int32_t len = root_of(sq);
    if (len == 0) return nullptr;
    *out = QvVec3{divx(v->x, len), divx(v->y, len), divx(v->z, len)};
    return out;
}

// Treats v as a point with w = 1: the translation is added, and the bottom row of m is not read.
QvVec3* qvVec3Transform(QvVec3* out, const QvMat4* m, const QvVec3* v) {
    QvVec3 r;
    int32_t* c[3] = {&r.x, &r.y, &r.z};
    for (int i = 0; i < 3; ++i)
        *c[i] = wrapped(int64_t{mulx(m->m[i], v->x)} + mulx(m->m[4 + i], v->y) + mulx(m->m[8 + i], v->z) + m->m[12 + i]);
    *out = r;
    return out;
}

int32_t qvQuatLength(const QvQuat* q) {
    return root_of(square_sum({q->x, q->y, q->z, q->w}));
}

QvQuat* qvQuatNormalize(QvQuat* out, const QvQuat* q) {
    int32_t len = qvQuatLength(q);
    // The test for 0 is needed beside the tolerance, which a caller may have set to 0 or less; the
    // division below would then divide by zero.
    if (iabs(len) < g_fEpsilon || len == 0) {
        *out = QvQuat{0, 0, 0, 0};
        return out;
    }
    int32_t k = divx(UGL_ONE, len);
    *out = QvQuat{mulx(q->x, k), mulx(q->y, k), mulx(q->z, k), mulx(q->w, k)};
    return out;
}

// The Hamilton product: the rotation b followed by a, in step with qvMat4Multiply on their
// matrices.
QvQuat* qvQuatMultiply(QvQuat* out, const QvQuat* a, const QvQuat* b) {
    QvQuat r;
    r.w = mulx(a->w, b->w) - mulx(a->x, b->x) - mulx(a->y, b->y) - mulx(a->z, b->z);
    r.x = mulx(a->w, b->x) + mulx(a->x, b->w) + mulx(a->y, b->z) - mulx(a->z, b->y);
    r.y = mulx(a->w, b->y) + mulx(a->y, b->w) + mulx(a->z, b->x) - mulx(a->x, b->z);
    r.z = mulx(a->w, b->z) + mulx(a->z, b->w) + mulx(a->x, b->y) - mulx(a->y, b->x);
    *out = r;
    return out;
}

// The product of the half-angle quaternions about y (a), x (b) and z (c), multiplied out. This is
// the order of qvMat4FromEuler, so change both together.
QvQuat* qvQuatFromEuler(QvQuat* out, int32_t a, int32_t b, int32_t c) {
    int32_t sa = sinx(a / 2), ka = cosx(a / 2), sb = sinx(b / 2), kb = cosx(b / 2), sc = sinx(c / 2), kc = cosx(c / 2);
    out->w = mulx(mulx(ka, kb), kc) + mulx(mulx(sa, sb), sc);
    out->x = mulx(mulx(ka, sb), kc) + mulx(mulx(sa, kb), sc);
    out->y = mulx(mulx(sa, kb), kc) - mulx(mulx(ka, sb), sc);
    out->z = mulx(mulx(ka, kb), sc) - mulx(mulx(sa, sb), kc);
    return out;
}

// The axis must have unit length; it is not normalised here, and a longer one gives a quaternion
// that is no pure rotation.
QvQuat* qvQuatFromAxisAngle(QvQuat* out, const QvVec3* axis, int32_t angle) {
    int32_t s = sinx(angle / 2);
    *out = QvQuat{mulx(axis->x, s), mulx(axis->y, s), mulx(axis->z, s), cosx(angle / 2)};
    return out;
}

QvQuat* qvQuatSlerp(QvQuat* out, const QvQuat* q0, const QvQuat* q1in, int32_t t) {
    QvQuat q1 = *q1in;
    int32_t d = mulx(q0->x, q1.x) + mulx(q0->y, q1.y) + mulx(q0->z, q1.z) + mulx(q0->w, q1.w);
    // q and -q are the same rotation, so a negative dot product means the other sign of q1 lies
    // nearer; flipping it takes the shorter arc.
    if (d < 0) {
        q1 = QvQuat{-q1.x, -q1.y, -q1.z, -q1.w};
        d = -d;
    }
    // 64880 is about 0.99, an arc of some 8 degrees. Below that the reciprocal of the sine grows
    // large, so a straight blend is used; it is returned without normalising.
    if (d >= 64880) {
        *out = QvQuat{q0->x + mulx(t, q1.x - q0->x), q0->y + mulx(t, q1.y - q0->y), q0->z + mulx(t, q1.z - q0->z),
                      q0->w + mulx(t, q1.w - q0->w)};
        return out;
    }
    int32_t theta = acosx(d);
    int32_t s0 = sinx(mulx(theta, UGL_ONE - t));
    int32_t s1 = sinx(mulx(theta, t));
    // Dropping the fraction makes the reciprocal approximate (60.5 degrees uses the entry for 60),
    // but it scales all four components alike, so the final normalisation removes the error.
    int32_t index = theta >> 16;
    int32_t r = s_rsin.entry[index < 0 ? 0 : index % 360];
    *out = QvQuat{mulx(mulx(q0->x, s0) + mulx(q1.x, s1), r), mulx(mulx(q0->y, s0) + mulx(q1.y, s1), r),
                  mulx(mulx(q0->z, s0) + mulx(q1.z, s1), r), mulx(mulx(q0->w, s0) + mulx(q1.w, s1), r)};
    return qvQuatNormalize(out, out);
}

// Expects a unit quaternion. A quarter turn about z has z = w = 0.7071, so zz and wz are 0.5,
// giving m[0] = 0, m[1] = 1 and m[4] = -1.
QvMat4* qvMat4FromQuat(QvMat4* out, const QvQuat* q) {
    int32_t xx = mulx(q->x, q->x), yy = mulx(q->y, q->y), zz = mulx(q->z, q->z);
    int32_t xy = mulx(q->x, q->y), xz = mulx(q->x, q->z), yz = mulx(q->y, q->z);
    int32_t wx = mulx(q->w, q->x), wy = mulx(q->w, q->y), wz = mulx(q->w, q->z);
    int32_t* m = out->m;
    m[0] = UGL_ONE - 2 * (yy + zz);
    m[1] = 2 * (xy + wz);
    m[2] = 2 * (xz - wy);
    m[3] = 0;
    m[4] = 2 * (xy - wz);
    m[5] = UGL_ONE - 2 * (xx + zz);
    m[6] = 2 * (yz + wx);
    m[7] = 0;
    m[8] = 2 * (xz + wy);
    m[9] = 2 * (yz - wx);
    m[10] = UGL_ONE - 2 * (xx + yy);
    m[11] = 0;
    m[12] = m[13] = m[14] = 0;
    m[15] = UGL_ONE;
    return out;
}

QvMat4* qvMat4FromEuler(QvMat4* out, int32_t a, int32_t b, int32_t c) {
    // Y(a) * X(b) * Z(c)
    int32_t sa = sinx(a), ca = cosx(a), sb = sinx(b), cb = cosx(b), sc = sinx(c), cc = cosx(c);
    QvMat4 y, x, z, t;
    qvMat4Identity(&y);
    y.m[0] = ca;
    y.m[8] = sa;
    y.m[2] = -sa;
    y.m[10] = ca;
    qvMat4Identity(&x);
    x.m[5] = cb;
    x.m[9] = -sb;
    x.m[6] = sb;
    x.m[10] = cb;
    qvMat4Identity(&z);
    z.m[0] = cc;
    z.m[4] = -sc;
    z.m[1] = sc;
    z.m[5] = cc;
    qvMat4Multiply(&t, &y, &x);
    return qvMat4Multiply(out, &t, &z);
}

QvMat4* qvMat4Identity(QvMat4* out) {
    std::memset(out, 0, sizeof *out);
    out->m[0] = out->m[5] = out->m[10] = out->m[15] = UGL_ONE;
    return out;
}

QvMat4* qvMat4Translation(QvMat4* out, int32_t x, int32_t y, int32_t z) {
    qvMat4Identity(out);
    out->m[12] = x;
    out->m[13] = y;
    out->m[14] = z;
    return out;
}

QvMat4* qvMat4Multiply(QvMat4* out, const QvMat4* a, const QvMat4* b) {
    QvMat4 r;
    for (int c = 0; c < 4; ++c)
        for (int row = 0; row < 4; ++row) {
            int64_t sum = 0;
            for (int k = 0; k < 4; ++k) sum += mulx(a->m[4 * k + row], b->m[4 * c + k]);
            r.m[4 * c + row] = static_cast<int32_t>(sum);
        }
    *out = r;
    return out;
}

// m times a translation, so the offset is measured along the axes of m. Only the first three rows
// of the last column change.
QvMat4* qvMat4Translate(QvMat4* out, const QvMat4* m, int32_t x, int32_t y, int32_t z) {
    QvMat4 r = *m;
    for (int row = 0; row < 3; ++row)
        r.m[12 + row] = wrapped(int64_t{mulx(m->m[row], x)} + mulx(m->m[4 + row], y) + mulx(m->m[8 + row], z) + m->m[12 + row]);
    *out = r;
    return out;
}

QvMat4* qvMat4Scale(QvMat4* out, const QvMat4* m, int32_t x, int32_t y, int32_t z) {
    QvMat4 r = *m;
    int32_t s[3] = {x, y, z};
    for (int c = 0; c < 3; ++c)
        for (int row = 0; row < 4; ++row) r.m[4 * c + row] = mulx(m->m[4 * c + row], s[c]);
    *out = r;
    return out;
}

// LU decomposition with scaled row pivoting, then one solve per column of the identity. det may be
// null; it receives the signed product of the pivots, or 0 when elimination stops early.
QvMat4* qvMat4Inverse(QvMat4* out, const QvMat4* m, int32_t* det) {
    // Every path must reach the restoring call at the end, which is why failures set a flag
    // instead of returning.
    int32_t saved = qvSetEpsilon(6);
    int32_t a[4][4];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) a[r][c] = m->m[4 * r + c];  // the transpose of m, row-major
    int32_t scale[4];
    int perm[4] = {0, 1, 2, 3};
    int32_t d = UGL_ONE;
    bool singular = false;
    for (int r = 0; r < 4 && !singular; ++r) {
        int32_t largest = 0;
        for (int c = 0; c < 4; ++c) largest = iabs(a[r][c]) > largest ? iabs(a[r][c]) : largest;
        if (largest < g_fEpsilon) singular = true;
        else scale[r] = divx(UGL_ONE, largest);
    }
    for (int col = 0; col < 4 && !singular; ++col) {
        int pivot = col;
        int32_t best = -1;
        for (int r = col; r < 4; ++r) {
            // Pivots are compared relative to their row's largest element: 2 in a row reaching 100
            // scores 0.02 and loses to 1 in a row reaching 1.
            int32_t v = mulx(iabs(a[r][col]), scale[r]);
            if (v > best) {
                best = v;
                pivot = r;
            }
        }
        if (pivot != col) {
            // Whole rows move, including the multipliers stored left of col, so that they stay
            // with their row. Each swap flips the determinant's sign.
            for (int c = 0; c < 4; ++c) std::swap(a[pivot][c], a[col][c]);
            std::swap(scale[pivot], scale[col]);
            std::swap(perm[pivot], perm[col]);
            d = -d;
        }
        d = mulx(d, a[col][col]);
        if (iabs(a[col][col]) < g_fEpsilon) {
            singular = true;
            break;
        }
        for (int r = col + 1; r < 4; ++r) {
            int32_t f = divx(a[r][col], a[col][col]);
            // The multiplier takes the place of the element it eliminates; the forward
            // substitution reads it there.
            a[r][col] = f;
            for (int c = col + 1; c < 4; ++c) a[r][c] -= mulx(f, a[col][c]);
        }
    }
    if (singular) d = 0;
    QvMat4* result = nullptr;
    // A small determinant is refused even when each pivot passed: a scale of 0.02 on three axes
    // gives 0.000008, less than one raw unit.
    if (!singular && iabs(d) >= g_fEpsilon) {
        int32_t inv[4][4];
        for (int k = 0; k < 4; ++k) {
            int32_t x[4];
            for (int r = 0; r < 4; ++r) {
                // perm names the original row now at r, so this is column k of the identity with
                // the same swaps applied.
                int32_t sum = perm[r] == k ? UGL_ONE : 0;
                for (int c = 0; c < r; ++c) sum -= mulx(a[r][c], x[c]);
                x[r] = sum;
            }
            for (int r = 3; r >= 0; --r) {
                int32_t sum = x[r];
                for (int c = r + 1; c < 4; ++c) sum -= mulx(a[r][c], x[c]);
                x[r] = divx(sum, a[r][r]);
            }
            for (int r = 0; r < 4; ++r) inv[r][k] = x[r];
        }
        // inv is the inverse of the transpose (row-major); its transpose in column-major
        // storage is the inverse of m.
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c) out->m[4 * r + c] = inv[r][c];
        result = out;
    } else {
        std::memset(out, 0, sizeof *out);
    }
    if (det != nullptr) *det = d;
    qvSetEpsilon(saved);
    return result;
}

QvMat4* qvMat4LookAt(QvMat4* out, const QvVec3* eye, const QvVec3* center, const QvVec3* up) {
    QvVec3 f, u, s, u2, diff;
    qvVec3Sub(&diff, center, eye);
    // Fails when eye and center coincide or up is zero, before out is touched.
    if (qvVec3Normalize(&f, &diff) == nullptr || qvVec3Normalize(&u, up) == nullptr) return nullptr;
    s = QvVec3{mulx(f.y, u.z) - mulx(f.z, u.y), mulx(f.z, u.x) - mulx(f.x, u.z), mulx(f.x, u.y) - mulx(f.y, u.x)};
    u2 = QvVec3{mulx(s.y, f.z) - mulx(s.z, f.y), mulx(s.z, f.x) - mulx(s.x, f.z), mulx(s.x, f.y) - mulx(s.y, f.x)};
    int32_t* m = out->m;
    m[0] = s.x, m[4] = s.y, m[8] = s.z;
    m[1] = u2.x, m[5] = u2.y, m[9] = u2.z;
    // The view looks along -z, so the third row is -f. With eye (0, 0, 500) and center at the
    // origin, f is (0, 0, -1), m[10] is 1 and m[14] is -500.
    m[2] = -f.x, m[6] = -f.y, m[10] = -f.z;
    m[3] = m[7] = m[11] = 0;
    m[12] = -(mulx(s.x, eye->x) + mulx(s.y, eye->y) + mulx(s.z, eye->z));
    m[13] = -(mulx(u2.x, eye->x) + mulx(u2.y, eye->y) + mulx(u2.z, eye->z));
    m[14] = mulx(f.x, eye->x) + mulx(f.y, eye->y) + mulx(f.z, eye->z);
    m[15] = UGL_ONE;
    return out;
}

QvMat4* qvMat4Frustum(QvMat4* out, int32_t l, int32_t r, int32_t b, int32_t t, int32_t n, int32_t f) {
    if (l == r || b == t || n == f || n < 0 || f < 0) return nullptr;
    std::memset(out, 0, sizeof *out);
    out->m[0] = divx(2 * n, r - l);
    out->m[8] = divx(r + l, r - l);
    out->m[5] = divx(2 * n, t - b);
    out->m[9] = divx(t + b, t - b);
    out->m[10] = -divx(f + n, f - n);
    out->m[14] = -divx(mulx(2 * f, n), f - n);
    // This makes w equal to -z. For n = 1, f = 3, m[10] is -2 and m[14] is -3, so z = -1 maps to
    // -1 and z = -3 to 3 / 3 = 1.
    out->m[11] = -UGL_ONE;
    return out;
}

// fovy is the full vertical angle and aspect is width over height. A zero n or aspect collapses a
// pair of planes, which qvMat4Frustum refuses.
QvMat4* qvMat4Perspective(QvMat4* out, int32_t fovy, int32_t aspect, int32_t n, int32_t f) {
    int32_t top = mulx(tanx(fovy / 2), n);
    int32_t right = mulx(top, aspect);
    return qvMat4Frustum(out, -right, right, -top, top, n, f);
}

// w stays 1, so depth is linear, and unlike in qvMat4Frustum n and f may be negative.
QvMat4* qvMat4Ortho(QvMat4* out, int32_t l, int32_t r, int32_t b, int32_t t, int32_t n, int32_t f) {
    if (l == r || b == t || n == f) return nullptr;
    std::memset(out, 0, sizeof *out);
    out->m[0] = divx(2 * UGL_ONE, r - l);
    out->m[12] = -divx(r + l, r - l);
    out->m[5] = divx(2 * UGL_ONE, t - b);
    out->m[13] = -divx(t + b, t - b);
    out->m[10] = -divx(2 * UGL_ONE, f - n);
    out->m[14] = -divx(f + n, f - n);
    out->m[15] = UGL_ONE;
    return out;
}

// Zero counts as a power of two.
bool qvIsPowerOfTwo(uint32_t a) { return (a & (a - 1)) == 0; }

// Strictly greater than a: the shifts fill the bits under the highest one, and adding 1 carries
// past them. 5 gives 8, 64 gives 128, 0 gives 1.
uint32_t qvNextPowerOfTwo(uint32_t a) {
    a |= a >> 1;
    a |= a >> 2;
    a |= a >> 4;
    a |= a >> 8;
    a += 1;
    // Inputs from 0x8000 to 0xFFFF reach 0x10000, which is cleared here, so they give 0.
    return a & ~0x10000u;
}
