// The cloud node's lighting: light frames and grid dimensions, direct transmittance, quicklight
// (whole and sliced), Monte-Carlo secondary scattering, the light lookups and the optical path
// length.
//
// Each light grid lives in a frame whose Z axis points toward its light, so a grid column is one
// light ray: marching a column from the light side (k = nz − 1) to the far side (k = 0) and
// accumulating optical depth fills it. Bytes hold transmittance v/255.

#include "clouds/CellularCloudNode.h"

#include "math/Angles.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <vector>

namespace velk::clouds {

namespace {

using math::Vector3;

using math::FourPi;
// Cap on light cells along any one axis. CalcLightParameters doubles its divisor until all three
// dimensions are at or under this, so a 1000-cell axis becomes 500 at divisor 2.
constexpr unsigned kMaximumLightDimension = 512;

// The product is formed in size_t: the first factor is widened before the multiplications, so the
// count is computed in size_t rather than in unsigned.
std::size_t CellCount(const unsigned* dims) { return std::size_t{dims[0]} * dims[1] * dims[2]; }

// A progress fraction index/(count − 1) that stays finite for a single step.
float StepFraction(std::size_t index, std::size_t count) {
    // Example: index 4 of count 5 gives 1.0, so the last step reports completion. A count of 0 or
    // 1 gives 0 instead of dividing by zero.
    return count > 1 ? static_cast<float>(index) / static_cast<float>(count - 1) : 0.0f;
}

// The cell index trunc(g) of a float coordinate when it lies within [0, n) after truncation
// (g in (−1, n)); -1 otherwise. Tested on the float so that no out-of-range value is converted.
inline int TruncatedIndex(float g, unsigned n) {
    // Examples with n = 10: g = −0.5 gives 0, g = 9.99 gives 9, and g = −1 or g = 10 gives −1. A
    // NaN fails both comparisons and also gives −1.
    return g > -1.0f && g < static_cast<float>(n) ? static_cast<int>(g) : -1;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Light frames and dimensions

float CellularCloudNode::DefineLightFrame(const Vector3& direction, geometry::VelkOrientation& frame) const {
    // 1. Axes: Z toward the light, Y perpendicular to it and to east (or north when Z is near east).
    Vector3 z = direction;
    // The cross product with east is perpendicular to the light. It has the length of the sine of
    // the angle between them.
    Vector3 y = z ^ Vector3(1.0f, 0.0f, 0.0f);
    // A magnitude under 0.5 means the light lies within 30° of the east–west axis. There the cross
    // product is short or zero, so north is used instead.
    if (y.Magnitude() < 0.5f)
        y = z ^ Vector3(0.0f, 1.0f, 0.0f);
    y.Normalize();
    // With y normalized, x is perpendicular to both y and the light direction. This completes the
    // frame's three axes.
    const Vector3 x = y ^ z;

    // 2. The light box: the cloud box extended down to altitude 0, projected on the axes.
    Vector3 minimum, maximum;
    // The cloud box's world extents. Only its x and y bounds and its top are used here; the bottom
    // is replaced by altitude 0.
    GetExtents(minimum, maximum);
    // Sentinels far beyond any cloud box, so the first corner always replaces them.
    float least[3] = {1e27f, 1e27f, 1e27f};
    float greatest[3] = {-1e27f, -1e27f, -1e27f};
    for (int corner = 0; corner < 8; ++corner) {
        // Bits 0, 1 and 2 of `corner` pick the x, y and z bound, covering all eight corners. A
        // clear z bit takes altitude 0, not the cloud base, so light shadows down to the ground.
        const Vector3 p((corner & 1) ? maximum.x : minimum.x, (corner & 2) ? maximum.y : minimum.y,
                        (corner & 4) ? maximum.z : 0.0f);
        const float projections[3] = {p * x, p * y, p * z};
        for (int axis = 0; axis < 3; ++axis) {
            least[axis] = std::min(least[axis], projections[axis]);
            greatest[axis] = std::max(greatest[axis], projections[axis]);
        }
    }

    // 3. Origin at the least corner; axes scaled to the box's extents.
    const Vector3 origin = least[0] * x + least[1] * y + least[2] * z;
    frame.Define(x, y, z, origin);
    // After rescaling, frame-local 0…1 along each axis spans the light box. Light lookups rely on
    // this when they multiply local coordinates by the grid dimensions.
    frame.RescaleStatic(greatest[0] - least[0], greatest[1] - least[1], greatest[2] - least[2]);
    // For light from straight above, this is the box top above altitude 0. Example: base 1000 m
    // plus height 1200 m gives 2200 m.
    return greatest[2] - least[2];
}

void CellularCloudNode::CalcLightParameters(const Vector3& direction, geometry::VelkOrientation& frame, Vector3& scale,
                                            unsigned* dims, unsigned cellCount) {
    // Only the frame is taken from DefineLightFrame. The cell counts below need the unit axes,
    // which it does not return.
    DefineLightFrame(direction, frame);
    scale = Vector3(1.0f, 1.0f, 1.0f);

    // The unit axes again, as DefineLightFrame chose them.
    const Vector3 z = direction;
    // This must repeat DefineLightFrame's choice exactly. Otherwise the dimensions would be
    // measured along axes other than those of the frame.
    Vector3 y = z ^ Vector3(1.0f, 0.0f, 0.0f);
    if (y.Magnitude() < 0.5f)
        y = z ^ Vector3(0.0f, 1.0f, 0.0f);
    y.Normalize();
    const Vector3 x = y ^ z;

    // Clamped to at least 1, so an empty cloud grid still yields one light cell per axis.
    const float width = static_cast<float>(std::max(m_GridWidth, 1u));
    const float length = static_cast<float>(std::max(m_GridLength, 1u));
    const float height = static_cast<float>(std::max(m_GridHeight, 1u));
    // Cloud cells spanned along frame axis a, as the sum of the axis's absolute components
    // weighted by the grid's cell counts, then divided. Example: light straight up on a 200×200×20
    // grid gives 200, 200 and 20 at divisor 1.
    auto cellsAlong = [&](int a, unsigned divisor) {
        return static_cast<unsigned>(std::fabs(x[a]) * width + std::fabs(y[a]) * length + std::fabs(z[a]) * height) /
               divisor;
    };
    // Shrinks all dimensions above 1 together until the grid fits its allocation. A dimension never
    // drops to 0, which would leave the light unusable.
    auto fitAllocation = [&] {
        // Example: dims 10×10×10 (1000 cells) with an allocation of 900 drop together to 9×9×9
        // (729). The second test stops the loop once every dimension is 1.
        while (CellCount(dims) > cellCount && (dims[0] > 1 || dims[1] > 1 || dims[2] > 1))
            for (int a = 0; a < 3; ++a)
                if (dims[a] > 1)
                    --dims[a];
    };

    // Starts at full resolution. The loop below halves it until every axis fits
    // kMaximumLightDimension.
    unsigned divisor = 1;
    for (int a = 0; a < 3; ++a)
        dims[a] = std::max(cellsAlong(a, divisor), 1u);
    fitAllocation();
    while (dims[0] > kMaximumLightDimension || dims[1] > kMaximumLightDimension || dims[2] > kMaximumLightDimension) {
        divisor *= 2;
        for (int a = 0; a < 3; ++a)
            dims[a] = std::max(cellsAlong(a, divisor), 1u);
        // A coarser grid computed afresh may again exceed the allocation.
        fitAllocation();
    }
    // Recorded as the number of cloud cells per light cell along an axis.
    m_LightGridDivisor = divisor;
}

// Also called by ReLight before every relight. The light frames and dimensions are therefore
// always recomputed from the current grid size before the light grids are filled.
void CellularCloudNode::SetLightDirection(const Vector3& direction) {
    // Any sliced march or sliced relight restarts from its first slice whenever a direction is
    // given, even an unchanged one.
    m_MarchProgress = 0;
    m_RelightProgress = 0;
    // The frames need a unit vector; a direction without one (zero, not finite) is ignored.
    Vector3 unit = direction;
    // Normalize's result is tested, so a zero vector leaves the current direction and frames
    // untouched.
    if (!(std::isfinite(unit.x) && std::isfinite(unit.y) && std::isfinite(unit.z)) || !unit.Normalize())
        return;
    // A dot product below 0.9999 means the direction turned by more than about 0.8°. Smaller turns
    // keep the existing light.
    if (unit * m_LightDirection < 0.9999f)
        SetRelight(true);
    // Without a pending relight nothing below runs. The stored direction, buffers and frames stay
    // as they were.
    if (!m_NeedsRelight)
        return;
    m_LightDirection = unit;

    // The light buffers are sized in cloud cells. The light dimensions computed below are then
    // fitted into that many bytes.
    const unsigned cells = m_GridLength * m_GridWidth * m_GridHeight;
    // Reallocates only when the cloud grid's size changed. The secondary buffer is freed with the
    // others and is only reallocated here if it is kept separate.
    if (cells != m_DirectLightCount || cells != m_AmbientLightCount) {
        m_AmbientLight.Free();
        m_DirectLight.Free();
        m_SecondaryLight.Free();
        m_SecondaryLightSize = 0;
        m_DirectLightCount = cells;
        m_AmbientLightCount = cells;
        // With an empty grid all light buffers stay freed. The lookups then return 0 through their
        // size checks.
        if (cells != 0) {
            m_AmbientLight.Allocate(cells, GetMemoryService());
            m_DirectLight.Allocate(cells, GetMemoryService());
            if (m_SeparateSecondaryLight) {
                m_SecondaryLight.Allocate(cells, GetMemoryService());
                m_SecondaryLightSize = cells;
            }
        }
    }
    // The ambient grid always lights from straight above, so its frame is rebuilt with the
    // vertical direction.
    CalcLightParameters(Vector3(0.0f, 0.0f, 1.0f), m_AmbientLightFrame, m_AmbientLightScale, m_AmbientLightDims,
                        m_AmbientLightCount);
    CalcLightParameters(m_LightDirection, m_DirectLightFrame, m_DirectLightScale, m_DirectLightDims,
                        m_DirectLightCount);
}

// ---------------------------------------------------------------------------------------------
// Direct transmittance by ray marching

bool CellularCloudNode::FillLightGrid(unsigned char* grid, const Vector3& direction, geometry::VelkOrientation& frame,
                                      Vector3& scale, const unsigned* dims) {
    const unsigned nx = dims[0], ny = dims[1], nz = dims[2];
    // Fails on an empty grid or missing buffer. In that case no progress is reported and the grid
    // is not touched.
    if (nx == 0 || ny == 0 || nz == 0 || !grid)
        return false;
    graph::standardnodes::ShowProgressInterface* progress = GetProgressService();

    // The frame is redefined here so that its Z extent gives the march's cell length. Example:
    // 2200 m over 110 cells gives 20 m per step.
    const float depth = DefineLightFrame(direction, frame);
    const float step = depth / static_cast<float>(nz); // metres per cell along the light
    Vector3 unitZ = frame.Tz();
    unitZ.Normalize();
    // Subtracting this moves one cell toward the light; adding it moves one cell away.
    const Vector3 offset = -step * unitZ; // one cell away from the light
    const Vector3 origin = frame.GetPosition();
    const Vector3 tx = frame.Tx(), ty = frame.Ty(), tz = frame.Tz();
    Vector3 minimum, maximum;
    GetExtents(minimum, maximum);

    bool cancelled = false;
    for (unsigned i = 0; i < nx && !cancelled; ++i) {
        if (progress) {
            progress->SetProgress(this, StepFraction(i, nx));
            if (progress->IsCancelled(this)) {
                cancelled = true;
                break;
            }
        }
        for (unsigned j = 0; j < ny; ++j) {
            // Column (i, j) starts on the box face nearest the light. That is frame-local z = 1,
            // reached by adding the whole of tz.
            Vector3 m = origin + (static_cast<float>(i) / static_cast<float>(nx)) * tx +
                        (static_cast<float>(j) / static_cast<float>(ny)) * ty + tz;
            int depthIndex = 0;
            float opticalDepth = 0.0f;
            // Light entering the box from the side has crossed the wrapped neighbouring clouds:
            // start the march that much nearer the light, above the cloud top.
            if (m_Wrap)
                for (unsigned n = 0; n < nz && m.z < maximum.z; ++n) {
                    m -= offset;
                    --depthIndex;
                }
            // Columns are contiguous: cell k of column (i, j) is at k + nz·(j + ny·i).
            unsigned char* column = grid + std::size_t{nz} * (j + std::size_t{ny} * i);
            for (; depthIndex < static_cast<int>(nz); ++depthIndex) {
                // Density is added before the cell is written, so each stored value already
                // includes its own cell. Example: optical depth 100 with Extinction 0.005 gives
                // exp(−0.5) ≈ 0.607, stored as 154.
                opticalDepth += GetCloudDensity(m) * step;
                if (depthIndex >= 0)
                    column[nz - 1 - depthIndex] =
                        static_cast<unsigned char>(255.0f * std::exp(-m_Extinction * opticalDepth));
                m += offset;
            }
        }
    }
    // Only reachable with a progress service, since cancellation is only asked of one. The partly
    // filled grid is left as it is.
    if (cancelled) {
        progress->EndProgress(this);
        return false;
    }
    scale = Vector3(1.0f, 1.0f, 1.0f);
    if (progress)
        progress->EndProgress(this);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Quicklight

float CellularCloudNode::QuicklightMix() const {
    // Example: LightResponseMultiplier 1.5 and SecondaryLightMultiplier 0.5 give a mix of 0.75 for
    // the direct transmittance and 0.25 for the thinned one.
    const float total = m_LightResponseMultiplier + m_SecondaryLightMultiplier;
    // Both responses at 0 leave nothing to weigh: take the two parts equally.
    return total > 0.0f ? m_LightResponseMultiplier / total : 0.5f;
}

void CellularCloudNode::DoQuicklightStep(unsigned i, unsigned j, unsigned char* grid, unsigned char* second,
                                         bool separate, const geometry::VelkOrientation& frame, const unsigned* dims,
                                         float mix) {
    const unsigned nx = dims[0], ny = dims[1], nz = dims[2];
    const std::size_t cells = CellCount(dims);
    // Bad column indices, an empty grid or a missing buffer make the step do nothing. Sliced and
    // whole quicklight share this guard.
    if (cells == 0 || !grid || i >= nx || j >= ny)
        return;
    // A separate secondary grid must be allocated and large enough for the direct dimensions;
    // otherwise the column is skipped.
    if (separate && (cells > m_SecondaryLightSize || !second))
        return;

    const Vector3 tx = frame.Tx(), ty = frame.Ty(), tz = frame.Tz();
    // One light cell along Z toward the far side. Its length is the box's Z extent divided by nz.
    const Vector3 offset = -tz / static_cast<float>(nz);
    const float step = offset.Magnitude();
    Vector3 m = frame.GetPosition() + (static_cast<float>(i) / static_cast<float>(nx)) * tx +
                (static_cast<float>(j) / static_cast<float>(ny)) * ty + tz;
    int depthIndex = 0;
    // The same reach toward the light over the cloud top as FillLightGrid takes for a wrapped
    // cloud. Here the top comes from the box recorded at generation.
    if (m_Wrap)
        for (unsigned n = 0; n < nz && m.z < m_BoxMaximum.z; ++n) {
            m -= offset;
            --depthIndex;
        }
    // Box-relative metres from here on, so cloudAt can scale by the box size to reach cell
    // coordinates.
    m -= m_BoxMinimum;

    // The automaton's cloud plane read directly; the same cells GetCloud(int, int, int) gives.
    const std::uint32_t* cloudWords = HasPlanes() ? GetPlaneWords(Plane::Cloud).data() : nullptr;
    const unsigned width = m_PlaneWidth, length = m_PlaneLength, height = m_PlaneHeight;
    const float cellsX = static_cast<float>(width), cellsY = static_cast<float>(length);
    const float cellsZ = static_cast<float>(height);
    const std::size_t padded = m_PaddedWidth;
    const bool wrap = m_Wrap;
    auto cloudAt = [&](const Vector3& point) -> bool {
        if (!cloudWords)
            return false;
        // Cell coordinates along x and y. Only z is always range-tested; x and y are either
        // wrapped or tested, depending on m_Wrap.
        const float gx = point.x / m_BoxSize.x * cellsX;
        const float gy = point.y / m_BoxSize.y * cellsY;
        const int z = TruncatedIndex(point.z / m_BoxSize.z * cellsZ, height);
        if (z < 0)
            return false;
        int x, y;
        if (wrap) {
            // Far enough out to overflow an int there is nothing to wrap onto.
            constexpr float kLimit = 1e9f;
            if (!(std::fabs(gx) < kLimit && std::fabs(gy) < kLimit))
                return false;
            // Truncation then a modulo whose negative results are shifted up. Example with width
            // 100: gx = −1.5 truncates to −1, and −1 % 100 gives −1, shifted to 99.
            x = static_cast<int>(gx) % static_cast<int>(width);
            y = static_cast<int>(gy) % static_cast<int>(length);
            x += x < 0 ? static_cast<int>(width) : 0;
            y += y < 0 ? static_cast<int>(length) : 0;
        } else {
            x = TruncatedIndex(gx, width);
            y = TruncatedIndex(gy, length);
            if (x < 0 || y < 0)
                return false;
        }
        // Rows are padded to m_PaddedWidth bits, and bits are packed 32 to a word. Example: x 3,
        // padded 64, y 2, length 100, z 1 gives bit 6531, which is word 204, bit 3.
        const std::size_t bit = static_cast<std::size_t>(x) + padded * (y + std::size_t{length} * z);
        return (cloudWords[bit >> 5] >> (bit & 31)) & 1u;
    };

    const float extinction = m_Extinction;
    // The thinned transmittance uses the extinction divided by 4π. It falls far more slowly than
    // the direct one through the same depth.
    const float thinExtinction = m_Extinction / FourPi;
    float opticalDepth = 0.0f;
    // Transmittance only changes where the column meets cloud: an exponential of an unchanged
    // depth is the same value, so it is computed again only after a cloudy cell.
    float direct = 1.0f, thinned = 1.0f;
    const std::size_t columnStart = std::size_t{nz} * (j + std::size_t{ny} * i);
    unsigned char* column = grid + columnStart;
    unsigned char* secondColumn = separate ? second + columnStart : nullptr;
    for (; depthIndex < static_cast<int>(nz); ++depthIndex) {
        if (cloudAt(m)) {
            // Quicklight counts only whether a cell is cloud. Each cloudy cell adds one full step
            // of depth, whatever its density.
            opticalDepth += step;
            direct = std::exp(-extinction * opticalDepth);
            thinned = std::exp(-thinExtinction * opticalDepth);
        }
        if (depthIndex >= 0) {
            const unsigned k = nz - 1 - static_cast<unsigned>(depthIndex);
            if (separate) {
                column[k] = static_cast<unsigned char>(255.0f * direct);
                secondColumn[k] = static_cast<unsigned char>(255.0f * thinned);
            } else {
                // A combined grid stores the mixed transmittance, capped at 1 before conversion to
                // a byte.
                column[k] = static_cast<unsigned char>(255.0f * std::min(mix * direct + (1.0f - mix) * thinned, 1.0f));
            }
        }
        m += offset;
    }
}

bool CellularCloudNode::DoQuicklight(unsigned char* grid, unsigned char* second, bool separate,
                                     const geometry::VelkOrientation& frame, const unsigned* dims, float mix) {
    if (!HasPlanes() || m_WordCount == 0)
        return false;
    graph::standardnodes::ShowProgressInterface* progress = GetProgressService();
    // Columns are numbered c = j + ny·i. ReLightPartial uses the same numbering for its direct
    // slices.
    const std::size_t columns = std::size_t{dims[0]} * dims[1];
    bool cancelled = false;
    for (std::size_t c = 0; c < columns; ++c) {
        if (progress) {
            progress->SetProgress(this, StepFraction(c, columns));
            if (progress->IsCancelled(this)) {
                cancelled = true;
                break;
            }
        }
        // No StartProgress here; ReLight names each phase before calling. EndProgress is called
        // whether or not the work was cancelled.
        DoQuicklightStep(static_cast<unsigned>(c / dims[1]), static_cast<unsigned>(c % dims[1]), grid, second, separate,
                         frame, dims, mix);
    }
    if (progress)
        progress->EndProgress(this);
    return !cancelled;
}

// ---------------------------------------------------------------------------------------------
// Monte-Carlo secondary scattering

Vector3 CellularCloudNode::ProjectToEdge(const Vector3& point, const Vector3& direction, const Vector3& minimum,
                                         const Vector3& maximum) {
    // Each axis the direction moves along gives the distance to the face it heads for. The least
    // of these is where the ray leaves the box. Axes with a component of 0.0001 or less are
    // skipped.
    float t = 1e27f;
    for (int a = 0; a < 3; ++a)
        if (std::fabs(direction[a]) > 0.0001f) {
            const float bound = direction[a] > 0.0f ? maximum[a] : minimum[a];
            t = std::min(t, (bound - point[a]) / direction[a]);
        }
    return point + t * direction;
}

bool CellularCloudNode::SecondaryScattering(unsigned char* out, const unsigned char* in,
                                            const geometry::VelkOrientation& frame, const Vector3& scale,
                                            const unsigned* dims) {
    // Both quicklight and full lighting require the automaton's planes. Without them no lighting
    // is computed and the relight stays pending.
    if (!HasPlanes() || m_WordCount == 0)
        return false;
    const unsigned nx = dims[0], ny = dims[1], nz = dims[2];
    if (nx == 0 || ny == 0 || nz == 0 || !out || !in)
        return false;
    graph::standardnodes::ShowProgressInterface* progress = GetProgressService();
    if (progress)
        progress->StartProgress(this, "Secondary Scattering");
    auto cancelled = [&] { return progress && progress->IsCancelled(this); };
    auto stop = [&] {
        if (progress)
            progress->EndProgress(this);
        return false;
    };

    // 1. The coarse grid, q fine cells to a coarse one along each axis.
    const unsigned q = std::max(m_ScatteringStep, 1u);
    const unsigned c0 = std::max(nx / q, 1u), c1 = std::max(ny / q, 1u), c2 = std::max(nz / q, 1u);
    const std::size_t coarseCells = std::size_t{c0} * c1 * c2;
    auto coarseIndex = [&](unsigned a, unsigned b, unsigned c) { return c + c2 * (b + std::size_t{c1} * a); };
    std::vector<float> density(coarseCells, 0.0f), light(coarseCells, 0.0f), result(coarseCells, 0.0f);
    const Vector3 tx = frame.Tx(), ty = frame.Ty(), tz = frame.Tz();
    const Vector3 origin = frame.GetPosition();
    const Vector3 extent(tx.Magnitude(), ty.Magnitude(), tz.Magnitude()); // metres

    // 2. Gathering: mean density and mean light of each coarse cell.
    const float weight = 1.0f / static_cast<float>(q * q * q);
    for (unsigned i = 0; i < nx; ++i) {
        if (progress) {
            progress->SetProgress(this, 0.33f * (static_cast<float>(i) / static_cast<float>(nx)));
            if (cancelled())
                return stop();
        }
        if (i / q >= c0)
            continue;
        for (unsigned j = 0; j < ny; ++j) {
            if (j / q >= c1)
                continue;
            for (unsigned k = 0; k < nz; ++k) {
                if (k / q >= c2)
                    continue;
                const Vector3 p = origin + ((static_cast<float>(i) + 0.5f) / static_cast<float>(nx)) * tx +
                                  ((static_cast<float>(j) + 0.5f) / static_cast<float>(ny)) * ty +
                                  ((static_cast<float>(k) + 0.5f) / static_cast<float>(nz)) * tz;
                const std::size_t cell = coarseIndex(i / q, j / q, k / q);
                density[cell] += GetCloudDensity(p) * weight;
                // The input grid is read through the same trilinear lookup as the lights. When
                // `in` and `out` are one buffer, all reading ends here before any writing.
                light[cell] += GetLightFromGrid(p, frame, scale, in, dims) * weight;
            }
        }
    }

    const unsigned samples = m_ScatteringSamples;
    // A sample count of 0, or one over 64, adds no scattered light. It still reports success, so
    // the relight can complete.
    if (samples < 1 || samples > 64) {
        if (progress)
            progress->EndProgress(this);
        return true;
    }

    // 3. Light arriving at each coarse cell centre along random directions, each ray walked from
    // the box edge inward, absorbing and picking up the light scattered by the cells it crosses.
    const float cellsAcross = static_cast<float>(std::max({c0, c1, c2}));
    const float extentLength = extent.Magnitude();
    const Vector3 zero(0.0f, 0.0f, 0.0f);
    for (unsigned a = 0; a < c0; ++a) {
        if (progress) {
            progress->SetProgress(this, 0.33f * (1.0f + static_cast<float>(a) / static_cast<float>(c0)));
            if (cancelled())
                return stop();
        }
        for (unsigned b = 0; b < c1; ++b)
            for (unsigned c = 0; c < c2; ++c) {
                // Coarse-cell centres in frame-local metres, from 0 to the extent along each axis.
                // ProjectToEdge is therefore given the box from zero to extent.
                const Vector3 centre((static_cast<float>(a) + 0.5f) * extent.x / static_cast<float>(c0),
                                     (static_cast<float>(b) + 0.5f) * extent.y / static_cast<float>(c1),
                                     (static_cast<float>(c) + 0.5f) * extent.z / static_cast<float>(c2));
                float sum = 0.0f;
                for (unsigned sample = 0; sample < samples; ++sample) {
                    Vector3 direction(0.0f, 0.0f, 0.0f);
                    m_ScatteringRandom.RandomDirection(direction.x, direction.y, direction.z);
                    // The exit point in the random direction becomes the ray's start. Walking back
                    // to the centre brings light arriving from that side.
                    const Vector3 start = ProjectToEdge(centre, direction, zero, extent);
                    const Vector3 path = centre - start;
                    // The path in coarse cells, scaled by the widest coarse count over the box
                    // diagonal. Example: a 300 m path with 16 cells across a 1000 m diagonal gives
                    // 4.8, walked as 4 steps of 75 m.
                    const float steps = path.Magnitude() * cellsAcross / extentLength;
                    if (!(steps >= 1.0f && steps < 1e6f))
                        continue; // a centre on the edge: no cloud to cross
                    const unsigned stepCount = static_cast<unsigned>(steps);
                    const Vector3 stride = path / static_cast<float>(stepCount);
                    const float stepLength = stride.Magnitude();
                    float radiance = 0.0f;
                    Vector3 point = start;
                    for (unsigned n = 0; n < stepCount; ++n) {
                        const int ca = TruncatedIndex(point.x / extent.x * static_cast<float>(c0), c0);
                        const int cb = TruncatedIndex(point.y / extent.y * static_cast<float>(c1), c1);
                        const int cc = TruncatedIndex(point.z / extent.z * static_cast<float>(c2), c2);
                        if (ca >= 0 && cb >= 0 && cc >= 0) {
                            const std::size_t cell = coarseIndex(ca, cb, cc);
                            const float transmittance = std::exp(-stepLength * m_Extinction * density[cell]);
                            // Each crossed cell dims what came before and adds its own gathered
                            // light in proportion to what it absorbs.
                            radiance = radiance * transmittance + (1.0f - transmittance) * light[cell];
                        }
                        point += stride;
                    }
                    sum += radiance;
                }
                // The mean radiance over the samples, weighted by 4π for the whole sphere of
                // directions.
                result[coarseIndex(a, b, c)] = (FourPi / static_cast<float>(samples)) * sum;
            }
    }
    if (cancelled())
        return stop();

    // 4. Upsampling: trilinear interpolation of the coarse result, added to what `out` holds.
    auto axisSpan = [q](unsigned fine, unsigned coarse, unsigned& lower, unsigned& upper, float& t) {
        // Example with q = 6 and 16 coarse cells: fine 14 gives lower 2, upper 3 and t = 1/3. Fine
        // 99 gives t = 1.5, but lower and upper are both 15, so the value is that cell's.
        lower = std::min(fine / q, coarse - 1);
        upper = std::min(lower + 1, coarse - 1);
        t = static_cast<float>(fine - lower * q) / static_cast<float>(q);
    };
    auto lerp = [](float a, float b, float t) { return a + (b - a) * t; };
    for (unsigned i = 0; i < nx; ++i) {
        if (progress) {
            progress->SetProgress(this, 0.33f * (2.0f + static_cast<float>(i) / static_cast<float>(nx)));
            if (cancelled())
                return stop();
        }
        unsigned i0, i1;
        float ti;
        axisSpan(i, c0, i0, i1, ti);
        for (unsigned j = 0; j < ny; ++j) {
            unsigned j0, j1;
            float tj;
            axisSpan(j, c1, j0, j1, tj);
            for (unsigned k = 0; k < nz; ++k) {
                unsigned k0, k1;
                float tk;
                axisSpan(k, c2, k0, k1, tk);
                auto r = [&](unsigned a, unsigned b, unsigned c) { return result[coarseIndex(a, b, c)]; };
                const float v00 = lerp(r(i0, j0, k0), r(i1, j0, k0), ti);
                const float v10 = lerp(r(i0, j1, k0), r(i1, j1, k0), ti);
                const float v01 = lerp(r(i0, j0, k1), r(i1, j0, k1), ti);
                const float v11 = lerp(r(i0, j1, k1), r(i1, j1, k1), ti);
                const float value = lerp(lerp(v00, v10, tj), lerp(v01, v11, tj), tk);
                unsigned char& cell = out[k + nz * (j + std::size_t{ny} * i)];
                // The scattered light is added to what the cell already holds, capped at 1. The
                // caller must have filled or cleared `out` beforehand.
                cell = static_cast<unsigned char>(255.0f * std::min(value + static_cast<float>(cell) / 255.0f, 1.0f));
            }
        }
    }
    if (progress)
        progress->EndProgress(this);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Relighting

bool CellularCloudNode::ReLight(const Vector3& direction) {
    // Recomputes the frames and dimensions, and reallocates the buffers when the grid size
    // changed, before any filling.
    SetLightDirection(direction);
    if (!m_NeedsRelight)
        return true;
    graph::standardnodes::ShowProgressInterface* progress = GetProgressService();
    auto start = [&](const char* phase) {
        if (progress)
            progress->StartProgress(this, phase);
    };
    unsigned char* ambient = m_AmbientLight.As<unsigned char>();
    unsigned char* direct = m_DirectLight.As<unsigned char>();

    if (m_Quicklight) {
        start("Ambient Quicklight");
        // Ambient quicklight stores a fixed even mix into the ambient grid itself; the second
        // buffer is not used.
        if (!DoQuicklight(ambient, ambient, false, m_AmbientLightFrame, m_AmbientLightDims, 0.5f))
            return false;
        start("Direct Quicklight");
        if (!DoQuicklight(direct, m_SecondaryLight.As<unsigned char>(), m_SeparateSecondaryLight, m_DirectLightFrame,
                          m_DirectLightDims, QuicklightMix()))
            return false;
    } else {
        start("Ambient Lighting");
        if (!FillLightGrid(ambient, Vector3(0.0f, 0.0f, 1.0f), m_AmbientLightFrame, m_AmbientLightScale,
                           m_AmbientLightDims))
            return false;
        // Reseeded from the grid's seed on every full relight, so the same cloud and light give
        // the same Monte-Carlo directions.
        m_ScatteringRandom.Seed(static_cast<int>(m_RandomSeed));
        // The ambient grid is both input and output: its scattered light is added on top of its
        // own transmittance.
        if (!SecondaryScattering(ambient, ambient, m_AmbientLightFrame, m_AmbientLightScale, m_AmbientLightDims))
            return false;
        start("Direct Lighting");
        if (!FillLightGrid(direct, m_LightDirection, m_DirectLightFrame, m_DirectLightScale, m_DirectLightDims))
            return false;
        const auto secondaryCells = static_cast<unsigned>(CellCount(m_DirectLightDims));
        // The secondary buffer is sized to the direct light grid and cleared, so scattering adds
        // onto zero.
        m_SecondaryLight.Allocate(secondaryCells, GetMemoryService());
        m_SecondaryLightSize = secondaryCells;
        if (secondaryCells != 0)
            std::memset(m_SecondaryLight.As<unsigned char>(), 0, secondaryCells);
        if (!SecondaryScattering(m_SecondaryLight.As<unsigned char>(), direct, m_DirectLightFrame, m_DirectLightScale,
                                 m_DirectLightDims))
            return false;
    }
    if (progress)
        progress->EndProgress(this);
    // Left set on any failure or cancellation, so a later relight starts over.
    m_NeedsRelight = false;
    return true;
}

bool CellularCloudNode::ReLight() { return ReLight(m_LightDirection); }

// Sliced quicklight, whatever the Quicklight property says. Ambient columns come first, then
// direct columns. Returns true while work remains and false once it is done or when no relight is
// pending.
bool CellularCloudNode::ReLightPartial(float fraction) {
    if (!m_NeedsRelight)
        return false;
    const std::size_t ambientColumns = std::size_t{m_AmbientLightDims[0]} * m_AmbientLightDims[1];
    const std::size_t directColumns = std::size_t{m_DirectLightDims[0]} * m_DirectLightDims[1];
    const std::size_t total = ambientColumns + directColumns;
    // target = max(1, trunc(total·fraction + 1)), kept in range for any fraction (NaN included).
    const double wanted = static_cast<double>(total) * static_cast<double>(fraction) + 1.0;
    // Example: 1000 columns at fraction 0.25 give target 251, so columns up to 250 are done. A
    // fraction of 1 or more reaches total + 1, which completes the relight.
    const std::size_t target =
        wanted >= 1.0 ? static_cast<std::size_t>(std::min(wanted, static_cast<double>(total) + 1.0)) : 1u;
    while (m_RelightProgress < target) {
        const std::size_t slice = m_RelightProgress;
        // Only reached after every column has been lit. Progress resets for the next relight.
        if (slice >= total) {
            m_NeedsRelight = false;
            m_RelightProgress = 0;
            return false;
        }
        if (slice < ambientColumns) {
            DoQuicklightStep(static_cast<unsigned>(slice / m_AmbientLightDims[1]),
                             static_cast<unsigned>(slice % m_AmbientLightDims[1]), m_AmbientLight.As<unsigned char>(),
                             nullptr, false, m_AmbientLightFrame, m_AmbientLightDims, 0.5f);
        } else {
            const std::size_t c = slice - ambientColumns;
            DoQuicklightStep(static_cast<unsigned>(c / m_DirectLightDims[1]),
                             static_cast<unsigned>(c % m_DirectLightDims[1]), m_DirectLight.As<unsigned char>(),
                             m_SecondaryLight.As<unsigned char>(), m_SeparateSecondaryLight, m_DirectLightFrame,
                             m_DirectLightDims, QuicklightMix());
        }
        ++m_RelightProgress;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Lookups

float CellularCloudNode::GetLightFromGrid(const Vector3& position, const geometry::VelkOrientation& frame,
                                          const Vector3& scale, const unsigned char* grid, const unsigned* dims) const {
    const std::size_t cells = CellCount(dims);
    if (!grid || cells == 0)
        return 0.0f;
    Vector3 u;
    // Frame-local coordinates from 0 to 1 span the light box; multiplied by the dimensions they
    // become cell coordinates.
    frame.GlobalToLocalPosition(u, position);
    u = u / scale;
    u.x *= static_cast<float>(dims[0]);
    u.y *= static_cast<float>(dims[1]);
    u.z *= static_cast<float>(dims[2]);
    // Far outside (or not a number) there is no light grid at all.
    constexpr float kLimit = 1e9f;
    if (!(std::fabs(u.x) < kLimit && std::fabs(u.y) < kLimit && std::fabs(u.z) < kLimit))
        return 0.0f;
    // The lower corner is the floor, so that within the first cell below 0 the value fades from the
    // grid's edge toward the outside (0) instead of being extrapolated.
    const float fx = std::floor(u.x), fy = std::floor(u.y), fz = std::floor(u.z);
    const long x0 = static_cast<long>(fx), y0 = static_cast<long>(fy), z0 = static_cast<long>(fz);
    const float tx = u.x - fx, ty = u.y - fy, tz = u.z - fz;
    auto corner = [&](long x, long y, long z) {
        // Corners outside the grid count as 0, which fades the light to 0 over the cell just
        // beyond each edge.
        if (x < 0 || y < 0 || z < 0 || x >= long{dims[0]} || y >= long{dims[1]} || z >= long{dims[2]})
            return 0.0f;
        const std::size_t index = static_cast<std::size_t>(z) +
                                  dims[2] * (static_cast<std::size_t>(y) + dims[1] * static_cast<std::size_t>(x));
        return static_cast<float>(grid[index]) / 255.0f;
    };
    auto lerp = [](float a, float b, float t) { return a + (b - a) * t; };
    const float v00 = lerp(corner(x0, y0, z0), corner(x0 + 1, y0, z0), tx);
    const float v10 = lerp(corner(x0, y0 + 1, z0), corner(x0 + 1, y0 + 1, z0), tx);
    const float v01 = lerp(corner(x0, y0, z0 + 1), corner(x0 + 1, y0, z0 + 1), tx);
    const float v11 = lerp(corner(x0, y0 + 1, z0 + 1), corner(x0 + 1, y0 + 1, z0 + 1), tx);
    return lerp(lerp(v00, v10, ty), lerp(v01, v11, ty), tz);
}

float CellularCloudNode::GetLight(const Vector3& position) const {
    // Reading nothing beyond the buffer: a buffer smaller than the current dimensions gives 0.
    if (m_DirectLight.Bytes() < CellCount(m_DirectLightDims))
        return 0.0f;
    return GetLightFromGrid(position, m_DirectLightFrame, m_DirectLightScale, m_DirectLight.As<unsigned char>(),
                            m_DirectLightDims);
}

float CellularCloudNode::GetSecondaryLight(const Vector3& position) const {
    // A combined quicklight grid has already folded the secondary light into the direct one, so
    // there is nothing separate to return.
    if (m_Quicklight && !m_SeparateSecondaryLight)
        return 0.0f;
    if (m_SecondaryLightSize < CellCount(m_DirectLightDims) || m_SecondaryLight.Bytes() < m_SecondaryLightSize)
        return 0.0f;
    return GetLightFromGrid(position, m_DirectLightFrame, m_DirectLightScale, m_SecondaryLight.As<unsigned char>(),
                            m_DirectLightDims);
}

float CellularCloudNode::GetAmbient(const Vector3& position) {
    const unsigned* dims = m_AmbientLightDims;
    const std::size_t cells = CellCount(dims);
    if (cells == 0 || m_AmbientLight.Bytes() < cells)
        return 0.0f;
    Vector3 u;
    m_AmbientLightFrame.GlobalToLocalPosition(u, position);
    u = u / m_AmbientLightScale;
    // Nearest cell, not interpolated. Outside the grid horizontally there is no ambient light.
    const int x = TruncatedIndex(u.x * static_cast<float>(dims[0]), dims[0]);
    const int y = TruncatedIndex(u.y * static_cast<float>(dims[1]), dims[1]);
    if (x < 0 || y < 0)
        return 0.0f;
    int z = TruncatedIndex(u.z * static_cast<float>(dims[2]), dims[2]);
    // Any height outside the grid, above or below it, reads the column's cell nearest the light.
    if (z < 0)
        z = static_cast<int>(dims[2]) - 1;
    const std::size_t index =
        static_cast<std::size_t>(z) + dims[2] * (static_cast<std::size_t>(y) + dims[1] * static_cast<std::size_t>(x));
    return static_cast<float>(m_AmbientLight.As<unsigned char>()[index]) / 255.0f;
}

// ---------------------------------------------------------------------------------------------
// Optical path length

float CellularCloudNode::GetOpticalPathLength(const Vector3& start, const Vector3& direction) {
    return InternalCalcOpticalPathLength(start, direction);
}

float CellularCloudNode::InternalCalcOpticalPathLength(const Vector3& start, const Vector3& direction) const {
    // While a recalculation is pending the cells are not to be trusted, so the path counts as
    // clear.
    if (m_NeedsRecalculation)
        return 0.0f;
    Vector3 minimum, maximum;
    GetExtents(minimum, maximum);
    // One cloud cell's height in metres. Example: a 1200 m box with 60 cells steps 20 m, reaching
    // at most 5120 m in 256 steps.
    const float step = (maximum.z - minimum.z) / static_cast<float>(m_GridHeight); // metres
    Vector3 p = start;
    float opticalDepth = 0.0f;
    if (step != 0.0f)
        for (int n = 0; n < 256; ++n) {
            // Density is sampled before each step, so the start point itself is counted.
            opticalDepth += GetCloudDensity(p) * step;
            p += step * direction;
            auto leaving = [&](int a) {
                return (direction[a] > 0.0f && p[a] > maximum[a]) || (direction[a] < 0.0f && p[a] < minimum[a]);
            };
            // Leaving through the top or bottom always ends the march. The sides end it only when
            // the cloud does not wrap.
            if (leaving(2) || (!m_Wrap && (leaving(0) || leaving(1))))
                break;
        }
    return std::max(opticalDepth, 0.0f);
}

} // namespace velk::clouds
