// The scene table and the geometry on it: ray-quadric intersection, points
// along a ray and the unnormalized normal.
#include "kernel/graphics.h"
#include "rounding.h"

#include <cmath>

namespace Graphics {

using Detail::checkedDivide;
using Detail::raise;
using Detail::storeFloat;

SceneObject Objects[ObjectCount] = {};

// Double throughout; A, B, C, D, q, t1 and t2 each rounded to float32.
HitPair Intersect(std::int32_t index, const Ray &ray)
{
    // Reject any index outside the table, negative ones included
    if (static_cast<std::uint32_t>(index) >= static_cast<std::uint32_t>(ObjectCount))
        raise(FaultKind::Subscript);
    const SceneObject &object = Objects[index];

    const double ox = ray.origin.x, oy = ray.origin.y, oz = ray.origin.z;
    const double dx = ray.direction.x, dy = ray.direction.y, dz = ray.direction.z;
    const double cx = object.center.x, cy = object.center.y, cz = object.center.z;
    const double sx = object.scale.x, sy = object.scale.y, sz = object.scale.z;
    const double r = object.radius;

    // Compute the quadratic's coefficients from the expanded sums, origin and
    // centre entering separately so that the rounding is fixed
    const float a = storeFloat((dx * dx * sx + dy * dy * sy) + dz * dz * sz);

    const double s = (ox * dx * sx + oy * dy * sy) + oz * dz * sz;
    const double t = (cx * dx * sx + cy * dy * sy) + cz * dz * sz;
    const float b = storeFloat(2.0 * s - 2.0 * t);

    const double p = (ox * ox * sx + oy * oy * sy) + oz * oz * sz;
    const double q = (cx * ox * sx + cy * oy * sy) + cz * oz * sz;
    double cSum = p - 2.0 * q;
    cSum = cSum + cx * cx * sx;
    cSum = cSum + cy * cy * sy;
    cSum = cSum + cz * cz * sz;
    cSum = cSum - r * r;
    const float c = storeFloat(cSum);

    // Discriminant from the rounded coefficients
    const float discriminant = storeFloat(double(b) * double(b) - 4.0 * double(a) * double(c));
    if (discriminant < 0.0f)
        return HitPair{-1.0f, -1.0f};

    // Both roots, the farther first when A > 0
    const float root = storeFloat(std::pow(double(discriminant), 0.5));
    const double twoA = 2.0 * double(a);
    const float t1 = storeFloat(checkedDivide(double(root) - double(b), twoA));
    const float t2 = storeFloat(checkedDivide(-double(b) - double(root), twoA));
    return HitPair{t1, t2};
}

// d * t + o per component in double, rounded once to float32.
Vector PointOnRay(const Ray &ray, float t)
{
    const double tt = t;
    const float x = storeFloat(double(ray.direction.x) * tt + double(ray.origin.x));
    const float y = storeFloat(double(ray.direction.y) * tt + double(ray.origin.y));
    const float z = storeFloat(double(ray.direction.z) * tt + double(ray.origin.z));
    return Vector{x, y, z, 0.0f};
}

// point - center per component, rounded to float32.
Vector NormalAt(const Vector &point, const SceneObject &object)
{
    const float x = storeFloat(double(point.x) - double(object.center.x));
    const float y = storeFloat(double(point.y) - double(object.center.y));
    const float z = storeFloat(double(point.z) - double(object.center.z));
    return Vector{x, y, z, 0.0f};
}

} // namespace Graphics
