/*
 * Holds a width×height grid of float4 texels, row by row, and samples it bilinearly at normalised
 * coordinates. Three edge modes are offered: wrap, clamp to the edge texels, or fall back to a
 * border value outside the grid. Setup fixes the size and modes and hands back the storage for the
 * caller to fill; copies duplicate the texels.
 */
#include "sky/Texture2D4.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace velk::sky {

namespace {

std::size_t TexelCount(int width, int height) {
    // Non-positive sizes count as empty, so no buffer is allocated for them.
    return width > 0 && height > 0 ? static_cast<std::size_t>(width) * static_cast<std::size_t>(height) : 0;
}

// Far-away sample coordinates are limited so that the conversion to int stays defined; they land
// outside the grid (or, wrapped, somewhere in it) either way.
float LimitCoordinate(float x) { return std::clamp(x, -1.0e9f, 1.0e9f); }

// The index of the texel at or below a sample coordinate: trunc(x) for positive x, else
// trunc(x − 1).
int LowerIndex(float x) { return x > 0.0f ? static_cast<int>(x) : static_cast<int>(x - 1.0f); }

int Modulo(int i, int n) {
    const int r = i % n;
    // % truncates towards zero, so −1 % 4 is −1; adding n gives 3.
    return r < 0 ? r + n : r;
}

// Inlined: the sky model samples its lookup table several times per colour.
[[gnu::always_inline]] inline float4 Lerp(const float4& a, const float4& b, float t) {
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t};
}

} // namespace

Texture2D4::Texture2D4(const Texture2D4& other)
    : m_Width(other.m_Width), m_Height(other.m_Height), m_Wrap(other.m_Wrap), m_Clamp(other.m_Clamp),
      m_Border(other.m_Border) {
    const std::size_t count = TexelCount(m_Width, m_Height);
    if (other.m_Texels && count > 0) {
        m_Texels.reset(new float4[count]);
        std::copy(other.m_Texels.get(), other.m_Texels.get() + count, m_Texels.get());
    }
}

Texture2D4& Texture2D4::operator=(const Texture2D4& other) {
    if (this != &other) {
        // The source is duplicated first, so if its allocation throws, this texture is left as it
        // was.
        Texture2D4 copy(other);
        *this = std::move(copy);
    }
    return *this;
}

float4* Texture2D4::Setup(int width, int height, bool wrap, bool clamp, const float4& border) {
    m_Wrap = wrap;
    m_Clamp = clamp;
    m_Border = border;
    const std::size_t count = TexelCount(width, height);
    // The buffer is kept when only the shape changes, e.g. 4×8 after 8×4, and its old contents
    // stay until the caller overwrites them.
    if (count != TexelCount(m_Width, m_Height) || !m_Texels)
        m_Texels.reset(count > 0 ? new float4[count] : nullptr);
    m_Width = width;
    m_Height = height;
    return m_Texels.get();
}

const float4& Texture2D4::Texel(int i, int j) const {
    if (i < 0 || j < 0 || i >= m_Width || j >= m_Height || !m_Texels)
        return m_Border;
    return m_Texels[static_cast<std::size_t>(j) * static_cast<std::size_t>(m_Width) + static_cast<std::size_t>(i)];
}

float4 Texture2D4::Get(float u, float v) const {
    if (std::isnan(u) || std::isnan(v) || m_Width <= 0 || m_Height <= 0)
        return m_Border;
    // There is no half-texel offset: with width 4, u = 0.6 gives x = 2.4, blending texels 2 and 3
    // with weight 0.4 on texel 3.
    const float x = LimitCoordinate(static_cast<float>(m_Width) * u);
    const float y = LimitCoordinate(static_cast<float>(m_Height) * v);
    int i0 = LowerIndex(x);
    int j0 = LowerIndex(y);
    const float fx = x - static_cast<float>(i0);
    const float fy = y - static_cast<float>(j0);
    int i1 = i0 + 1;
    int j1 = j0 + 1;
    // With width 4 and x = 3.6, wrap blends texels 3 and 0, and clamp gives texel 3 alone. With
    // neither mode, out-of-grid indices read m_Border in Texel, so samples past the last texel
    // fade towards the border.
    if (m_Wrap) {
        i0 = Modulo(i0, m_Width);
        i1 = Modulo(i1, m_Width);
        j0 = Modulo(j0, m_Height);
        j1 = Modulo(j1, m_Height);
    } else if (m_Clamp) {
        i0 = std::clamp(i0, 0, m_Width - 1);
        i1 = std::clamp(i1, 0, m_Width - 1);
        j0 = std::clamp(j0, 0, m_Height - 1);
        j1 = std::clamp(j1, 0, m_Height - 1);
    }
    return Lerp(Lerp(Texel(i0, j0), Texel(i1, j0), fx), Lerp(Texel(i0, j1), Texel(i1, j1), fx), fy);
}

} // namespace velk::sky
