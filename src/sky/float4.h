#pragma once

#include <type_traits>

namespace velk::sky {

// Four single-precision floats: the sky model's colours (red, green, blue in x, y, z), positions
// and directions in its local frame (kilometres, x and y horizontal, z up), and per-channel
// coefficients. Every operation works component-wise on all four components.
//
// Layout (16 bytes, streamed as this image):
//
//   offset  0   4   8   12
//          +---+---+---+---+
//          | x | y | z | w |
//          +---+---+---+---+
class float4 {
public:
    // Leaves the components unset: most values are filled right after they are declared.
    float4() = default;
    float4(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
    explicit float4(const float* values) : x(values[0]), y(values[1]), z(values[2]), w(values[3]) {}

    // The four contiguous floats x, y, z, w.
    operator float*() { return &x; }
    operator const float*() const { return &x; }

    void Set(float x_, float y_, float z_, float w_) {
        x = x_;
        y = y_;
        z = z_;
        w = w_;
    }

    float4 operator-() const { return {-x, -y, -z, -w}; }

    float4& operator+=(const float4& v) {
        x += v.x;
        y += v.y;
        z += v.z;
        w += v.w;
        return *this;
    }
    float4& operator-=(const float4& v) {
        x -= v.x;
        y -= v.y;
        z -= v.z;
        w -= v.w;
        return *this;
    }
    float4& operator*=(const float4& v) {
        x *= v.x;
        y *= v.y;
        z *= v.z;
        w *= v.w;
        return *this;
    }
    float4& operator/=(const float4& v) {
        x /= v.x;
        y /= v.y;
        z /= v.z;
        w /= v.w;
        return *this;
    }
    float4& operator*=(float f) {
        x *= f;
        y *= f;
        z *= f;
        w *= f;
        return *this;
    }
    float4& operator/=(float f) {
        x /= f;
        y /= f;
        z /= f;
        w /= f;
        return *this;
    }

    float x, y, z, w;
};

inline float4 operator+(const float4& a, const float4& b) { return {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w}; }
inline float4 operator-(const float4& a, const float4& b) { return {a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w}; }

static_assert(sizeof(float4) == 16);
static_assert(std::is_trivially_copyable_v<float4> && std::is_standard_layout_v<float4>);

} // namespace velk::sky
