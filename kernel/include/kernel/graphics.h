// The geometry and colour kernel: vectors, colours, the scene table and the
// ray-quadric intersection.
//
// Rounding contract (docs/numeric-model.md has the long form): arguments are
// 32-bit floats, arithmetic is carried in double, and a value is rounded to
// float32 (nearest, ties to even) only where it is stored: each component of a
// returned record, each returned scalar, and the reciprocal inside Normalize.
// Three-term sums are grouped (x-term + y-term) + z-term.
//
// A routine that meets an overflow, a division by zero, an invalid operation
// or a bad table index throws a Fault before it returns anything; it never
// writes through a reference. Nothing here allocates, and the table Objects is
// the only state.
#pragma once

#include <cstdint>
#include <exception>

namespace Graphics {

struct Vector {
    float x;
    float y;
    float z;
    float w;
};

struct Color {
    float r;
    float g;
    float b;
    float w;
};

struct SceneObject {
    Vector center;
    Vector scale;
    Vector spare1;
    Vector spare2;
    Color color;
    float radius;
    std::int32_t spare3[3];
};

struct Ray {
    Vector origin;
    Vector direction;
};

struct HitPair {
    float t1;
    float t2;
};

static_assert(sizeof(Vector) == 16 && sizeof(Color) == 16);
static_assert(sizeof(SceneObject) == 96);

enum class FaultKind { Overflow, DivisionByZero, InvalidOperation, Subscript };

// Thrown by every routine of the kernel that leaves its limits.
class Fault : public std::exception
{
public:
    explicit Fault(FaultKind kind) noexcept : faultKind(kind) {}
    FaultKind kind() const noexcept { return faultKind; }
    const char *what() const noexcept override;

private:
    FaultKind faultKind;
};

// The scene: seven entries, all zero at start. Only entry 0 is ever filled.
constexpr int ObjectCount = 7;
extern SceneObject Objects[ObjectCount];

// Copies the arguments bit for bit; w = 0.
Vector MakeVector(float x, float y, float z) noexcept;
Color MakeColor(float r, float g, float b) noexcept;

// v times the float32-rounded reciprocal of its double-precision length.
Vector Normalize(const Vector &v);

// (a.x*b.x + a.y*b.y) + a.z*b.z in double, rounded once.
float Dot(const Vector &a, const Vector &b);

// Colour long 0x00BBGGRR (bits 24-31 ignored) to channels byte / 255.
Color ColorFromLong(std::int32_t c) noexcept;

// Channels to bytes, rounded to nearest with ties to even. Never faults:
// a channel of 1 or more (infinity included) gives 255, a negative one or a
// NaN gives 0.
std::int32_t ColorToLong(const Color &c) noexcept;

// atan(x / sqrt(-x*x + 1)) in double; faults unless -1 < x < 1.
double ArcSin(double x);

// The two ray parameters where the ray crosses entry `index` of Objects,
// t1 >= t2 when A > 0, or (-1, -1) for a miss.
HitPair Intersect(std::int32_t index, const Ray &ray);

// origin + t * direction, each component rounded once.
Vector PointOnRay(const Ray &ray, float t);

// point - object.center, each component rounded; not normalized.
Vector NormalAt(const Vector &point, const SceneObject &object);

} // namespace Graphics
