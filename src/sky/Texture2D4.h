#pragma once

#include "sky/float4.h"

#include <memory>

namespace velk::sky {

// A width × height grid of float4 texels, row-major (row j, column i at j·width + i), sampled
// bilinearly with texel (i, j) at x = i, y = j of the sample position (x, y) = (width·u, height·v).
// Outside the grid a sample wraps (modulo the size), or clamps to the edge, or reads the border.
// The sky model keeps its optical-depth lookup table in one; copies own their own texels.
class Texture2D4 {
public:
    Texture2D4() = default;
    Texture2D4(const Texture2D4& other);
    Texture2D4& operator=(const Texture2D4& other);
    Texture2D4(Texture2D4&&) noexcept = default;
    Texture2D4& operator=(Texture2D4&&) noexcept = default;
    ~Texture2D4() = default;

    // Stores the addressing mode and border and makes room for width × height texels, keeping the
    // present array when the texel count does not change (its contents are then the old texels,
    // otherwise undefined). Returns the texel array.
    float4* Setup(int width, int height, bool wrap, bool clamp, const float4& border);

    // The bilinear sample at (u, v), all four components. Wrap reduces indices modulo the size;
    // otherwise clamp pulls them into the grid; a texel still outside reads as the border. A NaN
    // coordinate reads as the border.
    float4 Get(float u, float v) const;

    float4* GetTexels() { return m_Texels.get(); }
    const float4* GetTexels() const { return m_Texels.get(); }
    int GetWidth() const { return m_Width; }
    int GetHeight() const { return m_Height; }
    bool GetWrap() const { return m_Wrap; }
    bool GetClamp() const { return m_Clamp; }
    const float4& GetBorder() const { return m_Border; }

private:
    const float4& Texel(int i, int j) const;

    std::unique_ptr<float4[]> m_Texels;
    int m_Width = 0;
    int m_Height = 0;
    bool m_Wrap = false;
    bool m_Clamp = false;
    float4 m_Border{0.0f, 0.0f, 0.0f, 0.0f};
};

} // namespace velk::sky
