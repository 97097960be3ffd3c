/*
 * Exercises the light grids of CellularCloudNode: how CalcLightParameters sizes and orients the
 * direct and ambient grids, the transmittance bytes that ReLight writes, the quicklight march
 * against a plain reference march, full lighting with scattering samples, progress phases and
 * cancellation, and the point lookups and optical path length. LitCloud lifts the node's protected
 * grids, frames and dimensions into reach and copies grid bytes out for comparison. Two builders
 * make the clouds under test: MakeGrownCloud grows one with Generate, while MakeLayeredCloud fills
 * whole horizontal layers by hand and flags a relight. Most tests light the cloud first, through
 * ReLight or a run of ReLightPartial calls, and only then read bytes or call lookups.
 */
#include "clouds/CellularCloudNode.h"

#include "base/SmartPtr.h"
#include "clouds/ReferenceQuicklight.h"
#include "graph/meta/Resource.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace velk::clouds {
namespace {

using base::SmartPtr;
using math::Vector3;

// The node with its light grids, frames and dimensions in reach of the tests.
struct LitCloud : CellularCloudNode {
    using CellularCloudNode::CalcLightParameters;
    using CellularCloudNode::FillLightGrid;
    using CellularCloudNode::m_AmbientLightDims;
    using CellularCloudNode::m_AmbientLightFrame;
    using CellularCloudNode::m_AmbientLightScale;
    using CellularCloudNode::m_BoxMaximum;
    using CellularCloudNode::m_BoxMinimum;
    using CellularCloudNode::m_DirectLightDims;
    using CellularCloudNode::m_DirectLightFrame;

    // Copies exactly dims[0]·dims[1]·dims[2] bytes from the start of the block. The size_t on the
    // first factor makes the whole product size_t, so a 512×512×32 grid is measured without
    // unsigned arithmetic.
    std::vector<unsigned char> Bytes(const MemoryBlock& block, const unsigned* dims) const {
        const unsigned char* data = block.As<unsigned char>();
        return {data, data + std::size_t{dims[0]} * dims[1] * dims[2]};
    }
    std::vector<unsigned char> Direct() const { return Bytes(m_DirectLight, m_DirectLightDims); }
    std::vector<unsigned char> Ambient() const { return Bytes(m_AmbientLight, m_AmbientLightDims); }
    // The secondary light shares the direct grid's layout, so it is read with the direct
    // dimensions.
    std::vector<unsigned char> Secondary() const { return Bytes(m_SecondaryLight, m_DirectLightDims); }
    unsigned char DirectAt(unsigned i, unsigned j, unsigned k) const {
        const unsigned* d = m_DirectLightDims;
        // The third index runs fastest. With 8×8×8 dims, cell (2, 3, 1) is byte 1 + 8·(3 + 8·2) =
        // 153; the Secondary and Ambient indexing in the tests below repeats this formula by hand.
        return m_DirectLight.As<unsigned char>()[k + d[2] * (j + d[1] * i)];
    }
};

// Unit vector toward a sun at azimuth (from north toward east) and elevation, degrees.
Vector3 TowardSun(float azimuthDegrees, float elevationDegrees) {
    const float a = azimuthDegrees * 3.14159265f / 180.0f, e = elevationDegrees * 3.14159265f / 180.0f;
    // East is x, north is y and up is z. Azimuth 90 and elevation 0 give (1, 0, 0), and elevation
    // 90 gives (0, 0, 1) up to rounding.
    return Vector3(std::sin(a) * std::cos(e), std::cos(a) * std::cos(e), std::sin(e));
}

// A grown cloud, 32×16×8 cells over a box from altitude 800 m to 2000 m.
SmartPtr<LitCloud> MakeGrownCloud(bool wrap) {
    // Cells here are 16000/32 = 500 m by 8000/16 = 500 m by 1200/8 = 150 m. The top of the box is
    // 800 + 1200 = 2000 m.
    SmartPtr<LitCloud> cloud(new LitCloud);
    cloud->SetGridWidth(32);
    cloud->SetGridLength(16);
    cloud->SetGridHeight(8);
    cloud->SetCloudWidth(16000.0f);
    cloud->SetCloudLength(8000.0f);
    cloud->SetCloudBaseZ(800.0f);
    cloud->SetCloudHeight(1200.0f);
    cloud->SetNoiseResolution(8);
    cloud->SetNoiseScale(4);
    cloud->SetHumidity(0.6f);
    cloud->SetActivation(0.05f);
    cloud->SetMarchSteps(6);
    cloud->SetWrap(wrap);
    cloud->Generate();
    return cloud;
}

// An 8×8×8 cloud from altitude 0 to 1200 m (150 m a layer) whose only cloud is the whole of the
// given layers.
SmartPtr<LitCloud> MakeLayeredCloud(std::initializer_list<unsigned> layers) {
    // Cells are 1000 m × 1000 m × 150 m over a box centred on the origin, which the lookup tests
    // rely on. Zero humidity, activation, march steps and scattering samples leave the hand-set
    // layers as the only cloud and keep ReLight to transmittance alone.
    SmartPtr<LitCloud> cloud(new LitCloud);
    cloud->SetGridWidth(8);
    cloud->SetGridLength(8);
    cloud->SetGridHeight(8);
    cloud->SetCloudWidth(8000.0f);
    cloud->SetCloudLength(8000.0f);
    cloud->SetCloudBaseZ(0.0f);
    cloud->SetCloudHeight(1200.0f);
    cloud->SetHumidity(0.0f);
    cloud->SetActivation(0.0f);
    cloud->SetMarchSteps(0);
    cloud->SetScatteringSamples(0);
    cloud->Generate();
    for (unsigned z : layers)
        for (unsigned y = 0; y < 8; ++y)
            for (unsigned x = 0; x < 8; ++x)
                cloud->SetCloud(x, y, z);
    // The cells were set after Generate, so a relight is flagged for the next ReLight to pick up.
    cloud->SetRelight(true);
    return cloud;
}

// Copies the node's direct-light frame, dimensions, box and extinction into a reference setup;
// separate and mix are the caller's. The ambient comparison reuses it with the frame and
// dimensions swapped.
reference::QuicklightSetup DirectSetup(const LitCloud& cloud, bool separate, float mix) {
    reference::QuicklightSetup setup;
    setup.frame = cloud.m_DirectLightFrame;
    std::copy(cloud.m_DirectLightDims, cloud.m_DirectLightDims + 3, setup.dims);
    setup.boxMinimum = cloud.m_BoxMinimum;
    setup.boxMaximum = cloud.m_BoxMaximum;
    setup.extinction = cloud.GetExtinction();
    setup.wrap = cloud.GetWrap();
    setup.separate = separate;
    setup.mix = mix;
    return setup;
}

// A progress service that the node finds once it is added as a child of this group. It records
// each phase text, checks every reported fraction, and answers cancel on demand.
struct RecordingProgress : graph::meta::ResourceGroup<graph::standardnodes::ShowProgressInterface>,
                           graph::standardnodes::ShowProgressInterface {
    void StartProgress(graph::meta::Node*, const char* text) override { phases.push_back(text); }
    void SetProgress(graph::meta::Node*, float fraction) override {
        // The flag is sticky: after one fraction outside [0, 1] it stays false for the rest of the
        // run.
        fractionsInRange = fractionsInRange && fraction >= 0.0f && fraction <= 1.0f;
    }
    void EndProgress(graph::meta::Node*) override {}
    bool IsCancelled(graph::meta::Node*) override { return cancel; }
    std::vector<std::string> phases;
    bool fractionsInRange = true;
    bool cancel = false;
};

// ---------------------------------------------------------------------------------------------
// Frames and dimensions

TEST(CloudLightFrames, LightFromStraightAboveUsesTheCloudGridAndTheAmbientFrame) {
    SmartPtr<LitCloud> cloud = MakeGrownCloud(true);
    ASSERT_TRUE(cloud->ReLight(Vector3(0.0f, 0.0f, 1.0f)));
    EXPECT_EQ(std::vector<unsigned>(cloud->m_DirectLightDims, cloud->m_DirectLightDims + 3),
              (std::vector<unsigned>{32, 16, 8}));
    EXPECT_EQ(std::vector<unsigned>(cloud->m_AmbientLightDims, cloud->m_AmbientLightDims + 3),
              (std::vector<unsigned>{32, 16, 8}));
    // Both frames must match element by element, not just approximately.
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            EXPECT_EQ(cloud->m_DirectLightFrame.GetMatrix()(row, column),
                      cloud->m_AmbientLightFrame.GetMatrix()(row, column));
    // The light box reaches from altitude 0 to the cloud top: the frame's origin is on the ground.
    EXPECT_FLOAT_EQ(cloud->m_DirectLightFrame.GetPosition().z, 0.0f);
    // 2000 is the cloud top (base 800 plus height 1200), measured from the frame's origin on the
    // ground.
    EXPECT_FLOAT_EQ(cloud->m_DirectLightFrame.Tz().z, 2000.0f);
}

// Whatever the direction and allocation, a light grid fits its allocation, has no empty axis and
// no axis above 512 cells.
TEST(CloudLightFrames, DimensionsStayWithinTheAllocationAndTheLimit) {
    // No Generate is needed: CalcLightParameters works from the grid properties alone, here
    // 512×512×32.
    SmartPtr<LitCloud> cloud(new LitCloud);
    cloud->SetGridWidth(512);
    cloud->SetGridLength(512);
    cloud->SetGridHeight(32);
    const Vector3 directions[] = {TowardSun(45.0f, 5.0f), TowardSun(45.0f, 60.0f), TowardSun(90.0f, 0.0f),
                                  TowardSun(10.0f, 30.0f), Vector3(0.0f, 0.0f, 1.0f)};
    // The counts run from the full 8388608-cell grid down to 8 cells, which at best allows 2×2×2
    // and still needs at least one cell on every axis.
    const unsigned counts[] = {512u * 512u * 32u, 100000u, 4096u, 8u};
    for (const Vector3& direction : directions)
        for (unsigned count : counts) {
            geometry::VelkOrientation frame;
            Vector3 scale;
            unsigned dims[3] = {0, 0, 0};
            cloud->CalcLightParameters(direction, frame, scale, dims, count);
            SCOPED_TRACE(testing::Message() << "direction " << direction.x << "," << direction.y << "," << direction.z
                                            << " count " << count);
            EXPECT_LE(std::size_t{dims[0]} * dims[1] * dims[2], count);
            for (unsigned d : dims) {
                EXPECT_GE(d, 1u);
                EXPECT_LE(d, 512u);
            }
            // The scale stays unit for every direction and count.
            EXPECT_EQ(scale, Vector3(1.0f, 1.0f, 1.0f));
        }
}

TEST(CloudLightFrames, OnlyATurnOfMoreThanAboutADegreeStartsARelight) {
    SmartPtr<LitCloud> cloud = MakeGrownCloud(true);
    const Vector3 sun = TowardSun(30.0f, 40.0f);
    ASSERT_TRUE(cloud->ReLight(sun));
    // A relight clears the pending flag at once.
    ASSERT_FALSE(cloud->NeedsRelight());
    // A turn in azimuth at elevation e moves the sun by roughly Δ·cos e, so 0.5° and 3° become
    // about 0.4° and 2.3°, either side of the threshold.
    cloud->SetLightDirection(TowardSun(30.5f, 40.0f)); // dot ≈ 0.99997
    EXPECT_FALSE(cloud->NeedsRelight());
    cloud->SetLightDirection(TowardSun(33.0f, 40.0f)); // dot ≈ 0.9990
    EXPECT_TRUE(cloud->NeedsRelight());
}

// ---------------------------------------------------------------------------------------------
// Transmittance values

TEST(CloudLightValues, AnEmptyCloudIsFullyLitInEveryMethod) {
    for (bool quicklight : {true, false}) {
        // A fresh cloud is built for each method so that nothing lit by the first pass carries
        // over.
        SmartPtr<LitCloud> cloud = MakeLayeredCloud({});
        cloud->SetQuicklight(quicklight);
        // With eight samples the full method also scatters, yet every byte must still be 255 with
        // no cloud at all.
        cloud->SetScatteringSamples(8);
        ASSERT_TRUE(cloud->ReLight(TowardSun(20.0f, 50.0f)));
        for (const auto& grid : {cloud->Direct(), cloud->Ambient()})
            EXPECT_EQ(grid, std::vector<unsigned char>(grid.size(), 255)) << "quicklight " << quicklight;
    }
}

// Light from above through full layers 2 and 5 (150 m each): the sample of cell k lies on its top
// face, in layer k + 1, and the cell holds trunc(255·exp(−Extinction·n·150 m)) for the n cloudy
// samples down to its own.
TEST(CloudLightValues, ACellUnderNCloudySamplesHoldsItsTransmittance) {
    // Layers 2 and 5 are cloudy. Cell 0 samples layer 1 and has both layers above it, so n = 2;
    // cell 1 samples layer 2 itself plus layer 5, so n = 2; cells 2 to 4 sample layers 3 to 5 and
    // have only layer 5, so n = 1; cells 5 to 7 sample nothing cloudy.
    const unsigned cloudySamples[8] = {2, 2, 1, 1, 1, 0, 0, 0}; // by k, far side first
    auto expected = [](float extinction, unsigned n) {
        // The cast truncates. For n = 2, 255·exp(−0.005·300) = 255·0.2231 = 56.9, which gives 56;
        // for n = 1 the result is 120.
        return static_cast<unsigned char>(255.0f * std::exp(-extinction * static_cast<float>(n) * 150.0f));
    };
    struct Case {
        const char* name;
        bool quicklight, separate;
    };
    // Full lighting is checked without separate secondary light, and quicklight with it.
    for (const Case& c : {Case{"full", false, false}, Case{"quicklight separate", true, true}}) {
        SCOPED_TRACE(c.name);
        SmartPtr<LitCloud> cloud = MakeLayeredCloud({2, 5});
        cloud->SetQuicklight(c.quicklight);
        cloud->SetSeparateSecondaryLight(c.separate);
        ASSERT_TRUE(cloud->ReLight(Vector3(0.0f, 0.0f, 1.0f)));
        for (unsigned k = 0; k < 8; ++k)
            for (unsigned i : {0u, 5u}) {
                EXPECT_EQ(cloud->DirectAt(i, 3, k), expected(0.005f, cloudySamples[k])) << "k " << k;
                if (c.separate) {
                    // The secondary grid uses the extinction divided by 12.566371. For n = 2,
                    // 255·exp(−0.1194) = 226.3, which gives 226.
                    EXPECT_EQ(cloud->Secondary()[k + 8 * (3 + 8 * i)], expected(0.005f / 12.566371f, cloudySamples[k]))
                        << "k " << k;
                }
            }
    }
}

// The quicklight march against its plain reference, over directions, wrap and both grid layouts;
// the sliced relight must give the same bytes as the whole one.
TEST(CloudQuicklight, MatchesThePlainMarchWholeAndSliced) {
    struct Case {
        float azimuth, elevation;
        bool wrap, separate;
    };
    // The cases cover overhead and low suns, wrap on and off, and combined and separate secondary
    // light.
    const Case cases[] = {{0.0f, 90.0f, true, false},
                          {30.0f, 35.0f, true, false},
                          {200.0f, 12.0f, true, true},
                          {75.0f, 50.0f, false, false},
                          {300.0f, 8.0f, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "azimuth " << c.azimuth << " elevation " << c.elevation << " wrap " << c.wrap
                                        << " separate " << c.separate);
        SmartPtr<LitCloud> whole = MakeGrownCloud(c.wrap);
        whole->SetSeparateSecondaryLight(c.separate);
        whole->SetLightResponseMultiplier(1.5f);
        whole->SetSecondaryLightMultiplier(0.5f);
        whole->Generate();
        const Vector3 sun = TowardSun(c.azimuth, c.elevation);
        ASSERT_TRUE(whole->ReLight(sun));

        const std::vector<unsigned char> lit = whole->Direct();
        // An unshadowed grid would match any march trivially, so at least one byte must fall below
        // 255.
        ASSERT_LT(*std::min_element(lit.begin(), lit.end()), 255) << "the cloud casts no shadow to compare";
        std::vector<unsigned char> direct, second;
        // The direct grid is compared with mix 0.75, and below the ambient grid with mix 0.5. The
        // same output vectors are reused for both comparisons.
        reference::Quicklight(*whole, DirectSetup(*whole, c.separate, 0.75f), direct, second);
        EXPECT_EQ(whole->Direct(), direct);
        if (c.separate) {
            EXPECT_EQ(whole->Secondary(), second);
        }
        reference::QuicklightSetup ambient = DirectSetup(*whole, false, 0.5f);
        ambient.frame = whole->m_AmbientLightFrame;
        std::copy(whole->m_AmbientLightDims, whole->m_AmbientLightDims + 3, ambient.dims);
        reference::Quicklight(*whole, ambient, direct, second);
        EXPECT_EQ(whole->Ambient(), direct);

        // A second cloud is built with the same settings, so its sliced result can be compared
        // byte for byte.
        SmartPtr<LitCloud> sliced = MakeGrownCloud(c.wrap);
        sliced->SetSeparateSecondaryLight(c.separate);
        sliced->SetLightResponseMultiplier(1.5f);
        sliced->SetSecondaryLightMultiplier(0.5f);
        sliced->Generate();
        sliced->SetLightDirection(sun);
        bool more = true;
        // The fractions go up in eighths, which are exact in float, so the last one is exactly
        // 1.0. The loop stops as soon as ReLightPartial returns false, which means the relight is
        // finished.
        for (float fraction = 0.125f; more && fraction <= 1.0f; fraction += 0.125f)
            more = sliced->ReLightPartial(fraction);
        // If the work is still pending after the 1.0 slice, one more call at 1.0 must finish it.
        if (more) {
            EXPECT_FALSE(sliced->ReLightPartial(1.0f));
        }
        EXPECT_FALSE(sliced->NeedsRelight());
        EXPECT_EQ(sliced->Direct(), whole->Direct());
        EXPECT_EQ(sliced->Ambient(), whole->Ambient());
        if (c.separate) {
            EXPECT_EQ(sliced->Secondary(), whole->Secondary());
        }
    }
}

TEST(CloudQuicklight, SlicedRelightOfOneFinishesInOneCall) {
    SmartPtr<LitCloud> cloud = MakeGrownCloud(true);
    cloud->SetLightDirection(TowardSun(10.0f, 45.0f));
    ASSERT_TRUE(cloud->NeedsRelight());
    // A fraction of 1.0 completes the whole relight in one call and returns false.
    EXPECT_FALSE(cloud->ReLightPartial(1.0f));
    EXPECT_FALSE(cloud->NeedsRelight());
    EXPECT_FALSE(cloud->ReLightPartial(0.5f)); // nothing pending
}

// ---------------------------------------------------------------------------------------------
// Full lighting

TEST(CloudFullLighting, ScatteringAddsLightOnTopOfTheTransmittanceAndRepeatsFromTheSeed) {
    SmartPtr<LitCloud> none = MakeGrownCloud(true);
    none->SetQuicklight(false);
    none->SetScatteringSamples(0);
    const Vector3 sun = TowardSun(120.0f, 30.0f);
    ASSERT_TRUE(none->ReLight(sun));
    // Without samples the grids are the transmittance passes' own.
    std::vector<unsigned char> transmittance(none->Ambient().size());
    Vector3 scale;
    ASSERT_TRUE(none->FillLightGrid(transmittance.data(), Vector3(0.0f, 0.0f, 1.0f), none->m_AmbientLightFrame, scale,
                                    none->m_AmbientLightDims));
    EXPECT_EQ(none->Ambient(), transmittance);
    // Without samples there is no secondary light: every byte is zero.
    EXPECT_EQ(none->Secondary(), std::vector<unsigned char>(none->Secondary().size(), 0));

    // Two identical clouds with scattering show that the result repeats exactly from the same
    // seed.
    SmartPtr<LitCloud> a = MakeGrownCloud(true), b = MakeGrownCloud(true);
    for (LitCloud* cloud : {a.get(), b.get()}) {
        cloud->SetQuicklight(false);
        cloud->SetScatteringStep(2);
        cloud->SetScatteringSamples(6);
        ASSERT_TRUE(cloud->ReLight(sun));
    }
    EXPECT_EQ(a->Ambient(), b->Ambient());
    EXPECT_EQ(a->Secondary(), b->Secondary());
    // Scattering leaves the direct grid as the transmittance-only cloud has it.
    EXPECT_EQ(a->Direct(), none->Direct());
    const std::vector<unsigned char> scattered = a->Ambient();
    bool anyBrighter = false;
    // Scattering only adds light: every ambient byte is at least its transmittance, and at least
    // one byte is strictly brighter.
    for (std::size_t n = 0; n < scattered.size(); ++n) {
        ASSERT_GE(scattered[n], transmittance[n]);
        anyBrighter = anyBrighter || scattered[n] > transmittance[n];
    }
    EXPECT_TRUE(anyBrighter);
    EXPECT_GT(a->GetSecondaryLight(Vector3(0.0f, 0.0f, 1400.0f)) +
                  a->GetSecondaryLight(Vector3(3000.0f, 0.0f, 1000.0f)),
              0.0f);
}

TEST(CloudFullLighting, PhasesAreAnnouncedAndACancelLeavesTheRelightPending) {
    struct Case {
        bool quicklight;
        std::vector<std::string> phases;
    };
    // Quicklight announces two phases. Full lighting announces four, with a scattering phase after
    // each of the ambient and direct passes.
    const Case cases[] = {
        {true, {"Ambient Quicklight", "Direct Quicklight"}},
        {false, {"Ambient Lighting", "Secondary Scattering", "Direct Lighting", "Secondary Scattering"}},
    };
    for (const Case& c : cases) {
        SmartPtr<RecordingProgress> progress(new RecordingProgress);
        SmartPtr<LitCloud> cloud = MakeGrownCloud(true);
        progress->AddChild(cloud.get());
        cloud->SetQuicklight(c.quicklight);
        EXPECT_TRUE(cloud->ReLight(TowardSun(60.0f, 40.0f)));
        EXPECT_EQ(progress->phases, c.phases);
        EXPECT_TRUE(progress->fractionsInRange);

        // The earlier ReLight cleared the pending flag, so SetRelight(true) sets it again. The
        // argument-free ReLight then gives up on the cancel and leaves the relight pending.
        progress->cancel = true;
        cloud->SetRelight(true);
        EXPECT_FALSE(cloud->ReLight());
        EXPECT_TRUE(cloud->NeedsRelight());
        // The cloud is detached before this case's progress group goes out of scope.
        progress->RemoveChild(cloud.get());
    }
}

// ---------------------------------------------------------------------------------------------
// Lookups and path length

TEST(CloudLightLookups, GridValuesInsideAndNothingFarOutside) {
    SmartPtr<LitCloud> cloud = MakeLayeredCloud({2, 5});
    cloud->SetSeparateSecondaryLight(true);
    ASSERT_TRUE(cloud->ReLight(Vector3(0.0f, 0.0f, 1.0f)));
    // Cell (i, j, k) spans 1000 m × 1000 m × 150 m from (−4000, −4000, 0); at its low corner the
    // trilinear lookup reads exactly that cell.
    EXPECT_FLOAT_EQ(cloud->GetLight(Vector3(-4000.0f + 2000.0f, -4000.0f + 3000.0f, 150.0f)),
                    cloud->DirectAt(2, 3, 1) / 255.0f);
    // The point x = −1500, y = −500, z = 160 lies in cell i = 2, j = 3, k = 1, which is flat index
    // 1 + 8·(3 + 8·2).
    EXPECT_FLOAT_EQ(cloud->GetAmbient(Vector3(-4000.0f + 2500.0f, -4000.0f + 3500.0f, 160.0f)),
                    cloud->Ambient()[1 + 8 * (3 + 8 * 2)] / 255.0f);
    // With separate secondary light, a point at 300 m, inside cloudy layer 2, has some secondary
    // light.
    EXPECT_GT(cloud->GetSecondaryLight(Vector3(0.0f, 0.0f, 300.0f)), 0.0f);
    // Points far beyond each side, far above, and below the ground all get zero direct light.
    for (const Vector3& far : {Vector3(1e6f, 0.0f, 500.0f), Vector3(0.0f, -1e7f, 500.0f), Vector3(0.0f, 0.0f, 1e8f),
                               Vector3(0.0f, 0.0f, -5000.0f)})
        EXPECT_EQ(cloud->GetLight(far), 0.0f);
    EXPECT_EQ(cloud->GetAmbient(Vector3(1e6f, 0.0f, 500.0f)), 0.0f);
    // Above the grid the ambient lookup takes the top cell.
    EXPECT_FLOAT_EQ(cloud->GetAmbient(Vector3(100.0f, 100.0f, 1e5f)), cloud->Ambient()[7 + 8 * (4 + 8 * 4)] / 255.0f);
    // Combined quicklight keeps no secondary light.
    cloud->SetSeparateSecondaryLight(false);
    // Only the flag changes here; no relight is run before the lookup.
    EXPECT_EQ(cloud->GetSecondaryLight(Vector3(0.0f, 0.0f, 300.0f)), 0.0f);
}

TEST(CloudLightLookups, OpticalPathLengthCountsTheCloudAlongTheRay) {
    SmartPtr<LitCloud> cloud = MakeLayeredCloud({2, 5});
    struct Case {
        Vector3 start, direction;
        float metres;
    };
    // Layer 2 spans 300–450 m and layer 5 spans 750–900 m. From 75 m upward, or from 1125 m
    // downward, the ray crosses both layers, for 300 m of cloud; from 525 m upward it crosses only
    // layer 5; from 1125 m upward it leaves through the top.
    const Case cases[] = {
        {Vector3(100.0f, 100.0f, 75.0f), Vector3(0.0f, 0.0f, 1.0f), 300.0f},    // up through both layers
        {Vector3(100.0f, 100.0f, 1125.0f), Vector3(0.0f, 0.0f, -1.0f), 300.0f}, // down through both
        {Vector3(100.0f, 100.0f, 525.0f), Vector3(0.0f, 0.0f, 1.0f), 150.0f},   // only the upper one
        {Vector3(100.0f, 100.0f, 1125.0f), Vector3(0.0f, 0.0f, 1.0f), 0.0f},    // out through the top
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(cloud->GetOpticalPathLength(c.start, c.direction), c.metres)
            << c.start.z << " " << c.direction.z;
    // Sideways inside a layer with wrap the ray runs its 256 steps of 150 m, all in cloud.
    EXPECT_FLOAT_EQ(cloud->GetOpticalPathLength(Vector3(0.0f, 0.0f, 375.0f), Vector3(1.0f, 0.0f, 0.0f)),
                    256.0f * 150.0f);
    cloud->SetRecalculate(true);
    // Once a recalculation is pending, the lookup reports no cloud along the ray.
    EXPECT_EQ(cloud->GetOpticalPathLength(Vector3(100.0f, 100.0f, 75.0f), Vector3(0.0f, 0.0f, 1.0f)), 0.0f);
}

} // namespace
} // namespace velk::clouds
