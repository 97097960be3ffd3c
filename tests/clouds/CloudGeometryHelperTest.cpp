#include "clouds/CloudGeometryHelper.h"

#include "base/SmartPtr.h"
#include "clouds/CellularCloudNode.h"
#include "math/RandomNumberGenerator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace velk::clouds {
namespace {

using base::SmartPtr;
using math::Vector3;
using Slice = CloudGeometryHelper::RealtimeSlice;

constexpr double kPi = std::numbers::pi;
constexpr unsigned E = CloudGeometryHelper::ElevationSteps;
constexpr unsigned A = CloudGeometryHelper::AzimuthSteps;

// The view along azimuth a (from east toward north) and elevation e, degrees, with the camera's up
// in the vertical plane through it.
struct View {
    Vector3 forward, up;
};
View Looking(double azimuthDegrees, double elevationDegrees) {
    const double a = azimuthDegrees * kPi / 180.0, e = elevationDegrees * kPi / 180.0;
    return {Vector3(static_cast<float>(std::cos(e) * std::cos(a)), static_cast<float>(std::cos(e) * std::sin(a)),
                    static_cast<float>(std::sin(e))),
            Vector3(static_cast<float>(-std::sin(e) * std::cos(a)), static_cast<float>(-std::sin(e) * std::sin(a)),
                    static_cast<float>(std::cos(e)))};
}
const Vector3 kOrigin(0.0f, 0.0f, 0.0f);

// A cloud layer from 1000 m to 2200 m; the geometry reads only its box, grid and fractal settings.
SmartPtr<CellularCloudNode> MakeLayer(float baseZ = 1000.0f) {
    SmartPtr<CellularCloudNode> cloud(new CellularCloudNode);
    cloud->SetGridWidth(16);
    cloud->SetGridLength(8);
    cloud->SetGridHeight(6);
    cloud->SetCloudWidth(40000.0f);
    cloud->SetCloudLength(40000.0f);
    cloud->SetCloudBaseZ(baseZ);
    cloud->SetCloudHeight(1200.0f);
    cloud->SetFractalOffsetScale(0.0f);
    cloud->SetFractalRepeatLength(10000.0f);
    return cloud;
}

// One frame as the renderer runs it.
void Frame(CloudGeometryHelper& helper, const Vector3& camera, const View& view, double tanHalfX, double tanHalfY,
           const CloudInterface* cloud) {
    helper.Update(camera, kOrigin, view.forward, view.up);
    float minElevation, maxElevation, minAzimuth, maxAzimuth;
    helper.GetFrustumLimits(static_cast<float>(tanHalfX), static_cast<float>(tanHalfY), minElevation, maxElevation,
                            minAzimuth, maxAzimuth);
    helper.Update2DNoiseCoords();
    helper.Make3DGeometry(cloud);
}

// sqrt(R² − s²) − R: how far the earth falls below the horizontal at distance s.
double Drop(double radius, double s) { return std::sqrt(radius * radius - s * s) - radius; }

std::vector<std::vector<Slice>> BandsOf(const CloudGeometryHelper& helper) {
    std::vector<std::vector<Slice>> bands;
    for (unsigned b = 0; b < helper.GetBandCount(); ++b)
        bands.push_back(helper.GetBandSlices(b));
    return bands;
}

// ---------------------------------------------------------------------------------------------
// Bands

TEST(CloudGeometryHelperInitialize, BandsGrowDenserTowardTheCamera) {
    constexpr float D = 16000.0f;
    const struct {
        unsigned sliceCount;
        std::vector<unsigned> counts;
        std::vector<float> starts, steps;
    } cases[] = {
        {0, {}, {}, {}},
        {5, {2, 1, 1}, {D / 2, D / 4, D / 8}, {D / 2, D / 2, D / 4}},
        {6, {2, 1, 1, 1}, {D / 2, D / 4, D / 8, D / 16}, {D / 2, D / 2, D / 4, D / 8}},
        {36, {12, 6, 6, 6}, {D / 12, D / 24, D / 48, D / 96}, {D / 12, D / 12, D / 24, D / 48}},
        {60, {20, 10, 10, 10}, {D / 20, D / 40, D / 80, D / 160}, {D / 20, D / 20, D / 40, D / 80}},
    };
    for (const auto& c : cases) {
        CloudGeometryHelper helper;
        helper.Initialize(c.sliceCount, D);
        const std::string what = std::to_string(c.sliceCount) + " slices";
        // Up to E + 1 rings per slice, each up to a full circle and its closing vertex.
        EXPECT_EQ(helper.GetVertices().size(), std::size_t{c.sliceCount} * (E + 1) * (A + 1)) << what;
        EXPECT_EQ(helper.GetQuadStrips().size(), std::size_t{c.sliceCount} * (E + 1)) << what;
        ASSERT_EQ(helper.GetBandCount(), c.counts.size()) << what;
        // Every slice's noise offsets come from two draws of the seeded generator, r1 then r2,
        // band by band and slice by slice: u = radius·r2, v = radius·r1.
        math::RandomNumberGenerator random;
        random.Seed(13561);
        unsigned total = 0;
        for (unsigned b = 0; b < helper.GetBandCount(); ++b) {
            const std::vector<Slice>& slices = helper.GetBandSlices(b);
            ASSERT_EQ(slices.size(), c.counts[b]) << what << " band " << b;
            EXPECT_FLOAT_EQ(helper.GetBandStart(b), c.starts[b]) << what << " band " << b;
            EXPECT_FLOAT_EQ(helper.GetBandStep(b), c.steps[b]) << what << " band " << b;
            for (unsigned i = 0; i < slices.size(); ++i) {
                EXPECT_FLOAT_EQ(slices[i].distance, c.starts[b] + static_cast<float>(i) * c.steps[b]);
                const float r1 = random.FRand(0.0f, 1.0f);
                const float r2 = random.FRand(0.0f, 1.0f);
                EXPECT_EQ(slices[i].noiseU, slices[i].distance * r2) << what << " band " << b << " slice " << i;
                EXPECT_EQ(slices[i].noiseV, slices[i].distance * r1) << what << " band " << b << " slice " << i;
            }
            total += c.counts[b];
        }
        EXPECT_LT(total, std::max(c.sliceCount, 1u)) << what;

        // The renderer draws the slices far to near.
        helper.Update(kOrigin, kOrigin, Vector3(0.0f, 0.0f, 1.0f), Vector3(0.0f, 1.0f, 0.0f));
        const std::vector<Slice*>& sorted = helper.GetSlices();
        EXPECT_EQ(sorted.size(), total) << what;
        for (std::size_t k = 1; k < sorted.size(); ++k)
            EXPECT_GE(sorted[k - 1]->distance, sorted[k]->distance) << what << " position " << k;
    }
}

// ---------------------------------------------------------------------------------------------
// Scrolling

// Moving along the view by f scrolls every band by f. A band whose nearest slice passes behind the
// camera drops it and appends a slice with fresh offsets at its far end (moving back does the
// reverse); every other slice stays the same slice, f nearer, its offsets carried over. Looking
// straight up and moving straight up leaves the noise frame and the offsets untouched otherwise.
TEST(CloudGeometryHelperUpdate, MovingForwardRecyclesTheSlicesThatPassTheCamera) {
    constexpr float D = 20000.0f; // bands: start 1000, 500, 250, 125; steps 1000, 1000, 500, 250
    const struct {
        float forward;
        std::vector<int> replaced; // per band: > 0 nearest slices dropped, < 0 farthest slices dropped
    } cases[] = {
        {100.0f, {0, 0, 0, 0}},  // every nearest radius stays ≥ 0
        {1000.0f, {0, 1, 2, 4}}, // the first band's nearest slice reaches radius 0 and stays
        {1500.0f, {1, 1, 3, 6}}, // beyond the first band's nearest slice, within one step more
        {-600.0f, {-1, -1, -1, -2}},
    };
    const View up = Looking(0.0, 90.0);
    for (const auto& c : cases) {
        const std::string what = "forward " + std::to_string(c.forward);
        CloudGeometryHelper helper;
        helper.Initialize(60, D);
        helper.Update(kOrigin, kOrigin, up.forward, up.up);
        const std::vector<std::vector<Slice>> before = BandsOf(helper);
        std::vector<float> startsBefore;
        for (unsigned b = 0; b < helper.GetBandCount(); ++b)
            startsBefore.push_back(helper.GetBandStart(b));

        helper.Update(Vector3(0.0f, 0.0f, c.forward), kOrigin, up.forward, up.up);
        EXPECT_FLOAT_EQ(helper.GetOffset(), c.forward) << what;
        const std::vector<std::vector<Slice>> after = BandsOf(helper);
        ASSERT_EQ(after.size(), c.replaced.size());

        // The fresh offsets continue the generator's sequence after the 50 slices of Initialize.
        math::RandomNumberGenerator random;
        random.Seed(13561);
        for (int k = 0; k < 100; ++k)
            random.FRand(0.0f, 1.0f);

        const float finestStep = helper.GetBandStep(helper.GetBandCount() - 1);
        for (std::size_t b = 0; b < after.size(); ++b) {
            const std::string band = what + " band " + std::to_string(b);
            const int count = static_cast<int>(after[b].size());
            const int replaced = c.replaced[b];
            const float step = helper.GetBandStep(static_cast<unsigned>(b));
            const float start = helper.GetBandStart(static_cast<unsigned>(b));
            EXPECT_NEAR(start, startsBefore[b] - c.forward + static_cast<float>(replaced) * step, 1e-3f) << band;
            for (int i = 0; i < count; ++i) {
                const Slice& slice = after[b][static_cast<std::size_t>(i)];
                const int old = i + replaced;
                if (old >= 0 && old < count) {
                    const Slice& was = before[b][static_cast<std::size_t>(old)];
                    EXPECT_NEAR(slice.distance, was.distance - c.forward, 1e-3f) << band << " slice " << i;
                    EXPECT_EQ(slice.noiseU, was.noiseU) << band << " slice " << i;
                    EXPECT_EQ(slice.noiseV, was.noiseV) << band << " slice " << i;
                }
            }
            // Fresh slices, in the order they were made: appended ones from the front of the new
            // tail, prepended ones from the back of the new head.
            for (int k = 0; k < std::abs(replaced); ++k) {
                const int i = replaced > 0 ? count - replaced + k : -replaced - 1 - k;
                const Slice& slice = after[b][static_cast<std::size_t>(i)];
                const float r1 = random.FRand(0.0f, 1.0f);
                const float r2 = random.FRand(0.0f, 1.0f);
                EXPECT_NEAR(slice.noiseU, slice.distance * r2, 1e-3f) << band << " fresh slice " << i;
                EXPECT_NEAR(slice.noiseV, slice.distance * r1, 1e-3f) << band << " fresh slice " << i;
            }
            // The far slice fades in as its band moves in; slices within the finest spacing of the
            // camera fade out toward it.
            for (int i = 0; i < count; ++i) {
                const Slice& slice = after[b][static_cast<std::size_t>(i)];
                EXPECT_NEAR(slice.distance, start + static_cast<float>(i) * step, 1e-3f) << band << " slice " << i;
                float fade = i + 1 == count ? 1.0f - start / step : 1.0f;
                if (slice.distance < finestStep)
                    fade *= slice.distance / finestStep;
                EXPECT_NEAR(slice.fade, fade, 1e-5f) << band << " slice " << i;
                EXPECT_NEAR(slice.fadeStep, fade * step, 1e-2f) << band << " slice " << i;
            }
        }
    }
}

// The noise frame turns its z axis onto the view. The turn would drag the noise across the sky, so
// each slice's offsets take it up (radius × angle), and they take up sideways motion as well.
TEST(CloudGeometryHelperUpdate, TheNoiseStaysInTheWorldWhileTheFrameFollowsTheView) {
    CloudGeometryHelper helper;
    helper.Initialize(12, 8000.0f);
    const std::vector<std::vector<Slice>> initial = BandsOf(helper);
    const View east = Looking(0.0, 0.0);
    helper.Update(kOrigin, kOrigin, east.forward, east.up);
    const Vector3 z = helper.GetNoiseOrientation().Tz();
    EXPECT_NEAR(z.x, 1.0f, 1e-6f);
    EXPECT_NEAR(z.y, 0.0f, 1e-6f);
    EXPECT_NEAR(z.z, 0.0f, 1e-6f);
    EXPECT_FLOAT_EQ(helper.GetNoiseOffsetX(), static_cast<float>(kPi / 2));
    EXPECT_FLOAT_EQ(helper.GetNoiseOffsetY(), 0.0f);
    const std::vector<std::vector<Slice>> turned = BandsOf(helper);
    for (std::size_t b = 0; b < turned.size(); ++b)
        for (std::size_t i = 0; i < turned[b].size(); ++i) {
            const Slice& s = turned[b][i];
            EXPECT_NEAR(s.noiseU, initial[b][i].noiseU + s.distance * kPi / 2, 1e-2) << b << "," << i;
            EXPECT_NEAR(s.noiseV, initial[b][i].noiseV, 1e-2) << b << "," << i;
        }

    // Sideways (north) and up, nothing forward: the frame's x axis now points down, its y axis north.
    helper.Update(Vector3(0.0f, 30.0f, 0.0f), Vector3(0.0f, 0.0f, 5.0f), east.forward, east.up);
    EXPECT_FLOAT_EQ(helper.GetOffset(), 0.0f);
    const std::vector<std::vector<Slice>> moved = BandsOf(helper);
    for (std::size_t b = 0; b < moved.size(); ++b)
        for (std::size_t i = 0; i < moved[b].size(); ++i) {
            EXPECT_FLOAT_EQ(moved[b][i].distance, turned[b][i].distance);
            EXPECT_NEAR(moved[b][i].noiseU, turned[b][i].noiseU - 5.0f, 1e-2) << b << "," << i;
            EXPECT_NEAR(moved[b][i].noiseV, turned[b][i].noiseV + 30.0f, 1e-2) << b << "," << i;
        }
}

// ---------------------------------------------------------------------------------------------
// Frustum and noise coordinates

TEST(CloudGeometryHelperFrustum, LimitsOfTypicalViews) {
    const double t25 = std::tan(25.0 * kPi / 180.0), t20 = std::tan(20.0 * kPi / 180.0);
    const double highCorner = std::asin(1.0 / std::sqrt(1.5)); // corner of a ±0.5 view, from its axis
    const struct {
        const char* what;
        View view;
        double tanHalfX, tanHalfY;
        double minElevation, maxElevation, minAzimuth, maxAzimuth;
        int firstIndex, lastIndex;
    } cases[] = {
        {"straight up", Looking(0.0, 90.0), 0.5, 0.5, highCorner, kPi / 2, 0.0, 6.2830853, 0, 36},
        {"straight down", Looking(70.0, -90.0), 0.5, 0.5, -kPi / 2, -highCorner, 0.0, 6.2830853, 0, 36},
        {"east, level", Looking(0.0, 0.0), t25, t20, -std::asin(t20), std::asin(t20), (360.0 - 25.0) * kPi / 180.0,
         (360.0 + 25.0) * kPi / 180.0, 33, 39},
        {"north, level", Looking(90.0, 0.0), t25, t20, -std::asin(t20), std::asin(t20), 65.0 * kPi / 180.0,
         115.0 * kPi / 180.0, 6, 12},
    };
    for (const auto& c : cases) {
        CloudGeometryHelper helper;
        helper.Initialize(6, 1000.0f);
        helper.Update(kOrigin, kOrigin, c.view.forward, c.view.up);
        float minElevation, maxElevation, minAzimuth, maxAzimuth;
        helper.GetFrustumLimits(static_cast<float>(c.tanHalfX), static_cast<float>(c.tanHalfY), minElevation,
                                maxElevation, minAzimuth, maxAzimuth);
        EXPECT_NEAR(minElevation, c.minElevation, 1e-4) << c.what;
        EXPECT_NEAR(maxElevation, c.maxElevation, 1e-4) << c.what;
        EXPECT_NEAR(minAzimuth, c.minAzimuth, 1e-4) << c.what;
        EXPECT_NEAR(maxAzimuth, c.maxAzimuth, 1e-4) << c.what;
        EXPECT_EQ(helper.GetFirstAzimuthIndex(), c.firstIndex) << c.what;
        EXPECT_EQ(helper.GetLastAzimuthIndex(), c.lastIndex) << c.what;
        EXPECT_FLOAT_EQ(helper.GetMinElevation(), minElevation) << c.what;
        EXPECT_FLOAT_EQ(helper.GetMaxElevation(), maxElevation) << c.what;
    }
}

// Views in every direction: whatever the camera sees lies within the limits, and the geometry never
// outgrows the arrays sized by Initialize.
TEST(CloudGeometryHelperFrustum, EveryVisibleDirectionIsInsideTheLimits) {
    SmartPtr<CellularCloudNode> cloud = MakeLayer();
    CloudGeometryHelper helper;
    helper.Initialize(24, 8000.0f);
    math::RandomNumberGenerator random;
    random.Seed(3);
    for (int trial = 0; trial < 300; ++trial) {
        const View view = Looking(random.FRand(-180.0f, 180.0f), random.FRand(-89.0f, 89.0f));
        const double tx = random.FRand(0.05f, 2.0f), ty = random.FRand(0.05f, 2.0f);
        const Vector3 camera(0.0f, 0.0f, random.FRand(0.0f, 3000.0f));
        Frame(helper, camera, view, tx, ty, cloud.get());
        const std::string what = "trial " + std::to_string(trial);

        const Vector3 x = view.up ^ view.forward;
        const double minAzimuth = helper.GetFirstAzimuthIndex() * 2 * kPi / A;
        const double maxAzimuth = helper.GetLastAzimuthIndex() * 2 * kPi / A;
        for (double a = -1.0; a <= 1.0; a += 0.25)
            for (double b = -1.0; b <= 1.0; b += 0.25) {
                const Vector3 w = static_cast<float>(a * tx) * x + static_cast<float>(b * ty) * view.up + view.forward;
                const double elevation = std::asin(w.z / w.Magnitude());
                EXPECT_GE(elevation, helper.GetMinElevation() - 1e-4) << what;
                EXPECT_LE(elevation, helper.GetMaxElevation() + 1e-4) << what;
                double azimuth = std::atan2(w.y, w.x);
                while (azimuth < minAzimuth - 1e-4)
                    azimuth += 2 * kPi;
                EXPECT_LE(azimuth, maxAzimuth + 1e-4) << what << " direction " << a << "," << b;
            }

        ASSERT_LE(helper.GetLastAzimuthIndex() - helper.GetFirstAzimuthIndex(), static_cast<int>(A)) << what;
        ASSERT_LE(helper.GetVertexCount(), helper.GetVertices().size()) << what;
        ASSERT_LE(helper.GetQuadStripCount(), helper.GetQuadStrips().size()) << what;
        for (unsigned s = 0; s < helper.GetQuadStripCount(); ++s)
            for (unsigned index : helper.GetQuadStrips()[s].indices)
                ASSERT_LT(index, helper.GetVertexCount()) << what;
    }
}

// Noise coordinates are a direction's angles from the noise frame's z axis toward its x and y axes.
TEST(CloudGeometryHelperFrustum, NoiseCoordinatesAreAnglesFromTheView) {
    CloudGeometryHelper helper;
    helper.Initialize(6, 1000.0f);
    const View east = Looking(0.0, 0.0);
    const double t = std::tan(20.0 * kPi / 180.0);
    Frame(helper, kOrigin, east, t, t, nullptr);
    // The frame's x axis points down and its y axis north.
    const double step = 7.5 * kPi / 180.0;
    const struct {
        unsigned i, j;
        double u, v;
    } cases[] = {
        {12, 0, 0.0, 0.0},        // east on the horizon: the view itself
        {12, 1, 0.0, kPi / 18},   // 10° north of it
        {12, 35, 0.0, -kPi / 18}, // 10° south of it
        {13, 0, -step, 0.0},      // one ring up
        {10, 0, 2 * step, 0.0},   // two rings down
    };
    for (const auto& c : cases) {
        float u, v;
        helper.GetNoiseCoord(c.i, c.j, u, v);
        EXPECT_NEAR(u, c.u, 1e-5) << c.i << "," << c.j;
        EXPECT_NEAR(v, c.v, 1e-5) << c.i << "," << c.j;
    }
    // Outside the window the table is left alone.
    float u = 1.0f, v = 1.0f;
    helper.GetNoiseCoord(0, 18, u, v);
    EXPECT_EQ(u, 0.0f);
    EXPECT_EQ(v, 0.0f);
}

// ---------------------------------------------------------------------------------------------
// Geometry

// A shell that lies wholly below or above the layer gets no strips; one that crosses the layer
// where the camera looks does.
TEST(CloudGeometryHelperGeometry, OnlyShellsThatCrossTheLayerGetStrips) {
    SmartPtr<CellularCloudNode> cloud = MakeLayer(); // 1000 … 2200 m; inset one 1200/8 m cell
    constexpr float D = 8000.0f;
    const double radius = (double(D) * D - 1000.0 * 1000.0) / (2.0 * 1000.0);
    const struct {
        const char* what;
        float cameraZ;
        View view;
    } cases[] = {
        {"below the layer, looking up", 0.0f, Looking(0.0, 90.0)},
        {"above the layer, looking down", 5000.0f, Looking(0.0, -90.0)},
    };
    for (const auto& c : cases) {
        CloudGeometryHelper helper;
        helper.Initialize(24, D);
        Frame(helper, Vector3(0.0f, 0.0f, c.cameraZ), c.view, 0.5, 0.5, cloud.get());
        int empty = 0, drawn = 0;
        for (const Slice* slice : helper.GetSlices()) {
            const double s = slice->distance;
            const double base = 1000.0 - c.cameraZ + 150.0 + Drop(radius, s);
            const double top = 2200.0 - c.cameraZ - 150.0 + Drop(radius, s);
            const double nearer = std::min(std::fabs(base), std::fabs(top));
            const double farther = std::max(std::fabs(base), std::fabs(top));
            const std::string at = std::string(c.what) + ", slice at " + std::to_string(s);
            if (s < nearer - 1.0) {
                EXPECT_TRUE(slice->quadStrips.empty()) << at;
                ++empty;
            } else if (s > nearer * 1.1 && s < farther) {
                EXPECT_FALSE(slice->quadStrips.empty()) << at;
                ++drawn;
            }
        }
        EXPECT_GT(empty, 0) << c.what;
        EXPECT_GT(drawn, 0) << c.what;
    }
}

// Each slice's rings run from the ring at or below the lowest elevation where its shell is seen in
// the layer to the ring at or above the highest, stitched all the way: no band of the layer is left
// out at the top of a shell, and a shell that holds the zenith closes over it.
TEST(CloudGeometryHelperGeometry, StripsCoverTheWholeCutUpToTheZenith) {
    SmartPtr<CellularCloudNode> cloud = MakeLayer(); // 1000 … 2200 m; inset one 1200/8 m cell
    constexpr float D = 8000.0f;
    const double radius = (double(D) * D - 1000.0 * 1000.0) / (2.0 * 1000.0);
    const double step = kPi / E;
    const struct {
        const char* what;
        float cameraZ;
        View view;
        double tanHalf;
        bool seesZenith;
    } cases[] = {
        {"below the layer, looking straight up", 0.0f, Looking(0.0, 90.0), 0.5, true},
        {"inside the layer, looking straight up", 1600.0f, Looking(30.0, 90.0), 0.3, true},
        {"below the layer, the zenith at the view's edge", 0.0f, Looking(200.0, 60.0), 0.7, true},
        {"below the layer, looking up short of the zenith", 0.0f, Looking(45.0, 50.0), 0.35, false},
        {"inside the layer, looking along the horizon", 1600.0f, Looking(0.0, 10.0), 0.5, false},
    };
    for (const auto& c : cases) {
        CloudGeometryHelper helper;
        helper.Initialize(24, D);
        Frame(helper, Vector3(0.0f, 0.0f, c.cameraZ), c.view, c.tanHalf, c.tanHalf, cloud.get());
        int closed = 0, drawn = 0;
        for (const Slice* slice : helper.GetSlices()) {
            if (slice->quadStrips.empty())
                continue;
            ++drawn;
            const double s = slice->distance;
            const double base = 1000.0 - c.cameraZ + 150.0 + Drop(radius, s);
            const double top = 2200.0 - c.cameraZ - 150.0 + Drop(radius, s);
            double lower = helper.GetMinElevation(), upper = helper.GetMaxElevation();
            if (std::fabs(base) < s)
                lower = std::max(lower, std::asin(base / s));
            if (std::fabs(top) < s)
                upper = std::min(upper, std::asin(top / s));
            const std::string at = std::string(c.what) + ", slice at " + std::to_string(s);

            const double first = slice->quadStrips.front()->elevation;
            const double last = slice->quadStrips.back()->elevation;
            EXPECT_LE(first, lower + 1e-4) << at;
            EXPECT_GT(first, lower - step - 1e-4) << at;
            EXPECT_GE(last, upper - 1e-4) << at;
            EXPECT_LT(last, upper + step + 1e-4) << at;
            for (std::size_t r = 0; r + 1 < slice->quadStrips.size(); ++r)
                EXPECT_FALSE(slice->quadStrips[r]->indices.empty()) << at << " ring " << r;
            if (upper > kPi / 2 - 1e-4) {
                EXPECT_NEAR(last, kPi / 2, 1e-5) << at << ": the shell holds the zenith";
                ++closed;
            }
        }
        EXPECT_GT(drawn, 0) << c.what;
        EXPECT_EQ(closed > 0, c.seesZenith) << c.what;
    }
}

// Rings of vertices at the slice's radius on the elevation × azimuth grid, lowered by the earth's
// curvature, stitched ring to ring; the arrays keep their storage from frame to frame.
TEST(CloudGeometryHelperGeometry, RingsLieOnTheShellAndStripsStitchThem) {
    SmartPtr<CellularCloudNode> cloud = MakeLayer();
    constexpr float D = 8000.0f;
    const struct {
        const char* what;
        float effectiveRadius; // 0: derived from the cloud base
        double radius;
    } cases[] = {
        {"derived earth radius", 0.0f, (double(D) * D - 1000.0 * 1000.0) / 2000.0},
        {"given earth radius", 6.4e6f, 6.4e6},
    };
    for (const auto& c : cases) {
        CloudGeometryHelper helper;
        helper.Initialize(24, D);
        helper.SetEffectiveEarthRadius(c.effectiveRadius);
        const Vector3 camera(100.0f, -200.0f, 1600.0f); // inside the layer
        const View view = Looking(30.0, 10.0);
        const double t = std::tan(30.0 * kPi / 180.0);
        Frame(helper, camera, view, t, t, cloud.get());

        const int first = helper.GetFirstAzimuthIndex();
        const unsigned ringLength = static_cast<unsigned>(helper.GetLastAzimuthIndex() - first + 1);
        const std::vector<CloudGeometryHelper::Vertex>& vertices = helper.GetVertices();
        const CloudGeometryHelper::QuadStrip* firstStrip = helper.GetQuadStrips().data();
        unsigned vertex = 0, strips = 0;
        for (const Slice* slice : helper.GetSlices()) {
            const double s = slice->distance;
            for (std::size_t r = 0; r < slice->quadStrips.size(); ++r) {
                const CloudGeometryHelper::QuadStrip& strip = *slice->quadStrips[r];
                const std::string at =
                    std::string(c.what) + ", slice " + std::to_string(s) + " ring " + std::to_string(r);
                EXPECT_EQ(&strip, firstStrip + strips) << at;
                EXPECT_EQ(strip.radius, slice->distance) << at;
                EXPECT_EQ(strip.radius2, slice->distance) << at;
                EXPECT_NEAR(strip.elevation2 - strip.elevation, kPi / E, 1e-6) << at;
                if (r > 0) {
                    EXPECT_NEAR(strip.elevation - slice->quadStrips[r - 1]->elevation, kPi / E, 1e-6) << at;
                }
                const double ring = (strip.elevation + kPi / 2) / (kPi / E);
                ASSERT_NEAR(ring, std::round(ring), 1e-4) << at;
                for (unsigned k = 0; k < ringLength; ++k) {
                    const CloudGeometryHelper::Vertex& p = vertices[vertex + k];
                    const double dx = p.x - camera.x, dy = p.y - camera.y, dz = p.flatZ - camera.z;
                    EXPECT_NEAR(std::sqrt(dx * dx + dy * dy + dz * dz), s, 1e-3 * s) << at;
                    EXPECT_NEAR(std::asin(dz / s), strip.elevation, 1e-4) << at;
                    if (std::fabs(strip.elevation) < kPi / 2 - 1e-3) {
                        const double azimuth = std::atan2(dy, dx);
                        const double expected = (static_cast<int>(first + k) % A) * 2 * kPi / A;
                        EXPECT_NEAR(std::remainder(azimuth - expected, 2 * kPi), 0.0, 1e-4) << at << " vertex " << k;
                    }
                    EXPECT_NEAR(p.z - p.flatZ, Drop(c.radius, s), 1e-2) << at;
                    EXPECT_EQ(p.x2, p.x);
                    EXPECT_EQ(p.y2, p.y);
                    float u, v;
                    helper.GetNoiseCoord(static_cast<unsigned>(std::lround(ring)), first + k, u, v);
                    EXPECT_NEAR(p.u, (u * s + slice->noiseU) / 10000.0, 1e-5) << at;
                    EXPECT_NEAR(p.v, (v * s + slice->noiseV) / 10000.0, 1e-5) << at;
                }
                if (r + 1 == slice->quadStrips.size()) {
                    EXPECT_TRUE(strip.indices.empty()) << at;
                } else {
                    ASSERT_EQ(strip.indices.size(), 2 * ringLength) << at;
                    for (unsigned k = 0; k < ringLength; ++k) {
                        EXPECT_EQ(strip.indices[2 * k], vertex + k) << at;
                        EXPECT_EQ(strip.indices[2 * k + 1], vertex + ringLength + k) << at;
                    }
                }
                vertex += ringLength;
                ++strips;
            }
        }
        EXPECT_GT(strips, 0u) << c.what;
        EXPECT_EQ(helper.GetVertexCount(), vertex) << c.what;
        EXPECT_EQ(helper.GetQuadStripCount(), strips) << c.what;

        // The same frame again: same counts, and every strip refills its own storage.
        std::vector<const unsigned*> storage;
        for (unsigned k = 0; k < helper.GetQuadStripCount(); ++k)
            storage.push_back(helper.GetQuadStrips()[k].indices.data());
        helper.Make3DGeometry(cloud.get());
        EXPECT_EQ(helper.GetVertexCount(), vertex) << c.what;
        EXPECT_EQ(helper.GetQuadStripCount(), strips) << c.what;
        for (unsigned k = 0; k < helper.GetQuadStripCount(); ++k)
            EXPECT_EQ(helper.GetQuadStrips()[k].indices.data(), storage[k]) << c.what << " strip " << k;
    }
}

// Where the curvature formula has no answer the shells stay finite: a base at sea level (an
// infinite radius), a base beyond the maximum distance (a negative radius) and slices beyond a
// small given radius.
TEST(CloudGeometryHelperGeometry, DegenerateEarthRadiiGiveFiniteVertices) {
    const struct {
        const char* what;
        float baseZ;
        float effectiveRadius;
        double maxDrop; // largest fall of any vertex, metres
    } cases[] = {
        {"base at sea level", 0.0f, 0.0f, 0.0},
        {"base beyond the maximum distance", 9000.0f, 0.0f, 0.0},
        {"slices beyond the earth radius", 1000.0f, 1000.0f, 1000.0},
    };
    for (const auto& c : cases) {
        SmartPtr<CellularCloudNode> cloud = MakeLayer(c.baseZ);
        CloudGeometryHelper helper;
        helper.Initialize(24, 8000.0f);
        helper.SetEffectiveEarthRadius(c.effectiveRadius);
        Frame(helper, Vector3(0.0f, 0.0f, c.baseZ + 600.0f), Looking(0.0, 0.0), 1.0, 1.0, cloud.get());
        ASSERT_GT(helper.GetVertexCount(), 0u) << c.what;
        double deepest = 0.0;
        for (unsigned k = 0; k < helper.GetVertexCount(); ++k) {
            const CloudGeometryHelper::Vertex& p = helper.GetVertices()[k];
            ASSERT_TRUE(std::isfinite(p.z) && std::isfinite(p.u) && std::isfinite(p.v)) << c.what;
            deepest = std::max(deepest, double(p.flatZ) - p.z);
        }
        EXPECT_NEAR(deepest, c.maxDrop, 1e-2) << c.what;
    }
}

} // namespace
} // namespace velk::clouds
