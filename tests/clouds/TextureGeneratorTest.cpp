/*
 * Checks the texture generator's texel packing, cloud textures and noise textures against plain
 * references built here. The packing and fill calls take no layout, so each test first declares
 * one through tg::SetBits (Layout::Declare) and then compares the generator's bytes with
 * ReferenceTexel and AppendTexel. The cloud tests grow a small cloud with MakeCloud and build the
 * expected texture from the node's own density and light queries (ExpectedCloudTexture). They then
 * compare whole, resampled, widened and piecewise fills, and check progress reports and the
 * clipping at the texture's end. The noise tests rebuild each texel's direction from three noise
 * generators and also check that the textures tile without a seam.
 */
#include "clouds/TextureGenerator.h"

#include "base/SmartPtr.h"
#include "clouds/CellularCloudNode.h"
#include "clouds/Noise2D.h"
#include "clouds/Noise3D.h"
#include "graph/standardnodes/ShowProgressInterface.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace velk::clouds {
namespace {

using base::SmartPtr;
using math::Vector3;
namespace tg = TextureGenerator;

// ---------------------------------------------------------------------------------------------
// A plain reference of the texel layout: each channel's value is placed bit by bit into its mask,
// and the texel is written byte by byte.

struct Layout {
    // Set bits of each mask receive the channel's level from the lowest bit upward; the masks need
    // not be contiguous, and a mask of 0 gives the channel no bits at all.
    unsigned masks[4]; // red, green, blue, alpha
    // Bytes each texel takes in the written texture, least significant byte first (see
    // AppendTexel); bits above 8·bytes are dropped.
    unsigned bytes;
    // Must run before PackTexel, PackDirection or any fill, since those calls are given no layout
    // of their own.
    void Declare() const { tg::SetBits(masks[0], masks[1], masks[2], masks[3], bytes); }
};

// Red in bits 8–11, green 0–3, blue 4–7, alpha 12–15: a dense, lit, ambient texel (1, 1, 0, 1)
// packs as 0x0F00 | 0x000F | 0xF000 = 0xFF0F.
constexpr Layout kA4R4G4B4{{0x0F00, 0x000F, 0x00F0, 0xF000}, 2}; // the renderer's cloud textures
// Red in byte 2, green in byte 1, blue in byte 0, alpha in byte 3; ChannelsAt and the density
// checks read byte 2 for red for this reason.
constexpr Layout kA8R8G8B8{{0xFF0000, 0xFF00, 0xFF, 0xFF000000}, 4};
// No alpha bits, so alpha always packs as 0 in this layout, and the whole texel fits in one byte.
constexpr Layout kR3G3B2{{0xE0, 0x1C, 0x03, 0}, 1};

// The largest level a mask can hold, 2^(set bits) − 1, with the bit positions ignored: 0x0F00
// gives 15, 0xE0 gives 7, 0 gives 0, and 0xFFFFFFFF gives 0xFFFFFFFF without overflow.
unsigned MaximumOf(unsigned mask) {
    unsigned maximum = 0;
    for (unsigned bit = 0; bit < 32; ++bit)
        if (mask & (1u << bit))
            maximum = maximum * 2 + 1;
    return maximum;
}

// Deposits the value's low bits into the mask's set bits, lowest first; value bits beyond the
// mask's bit count are lost. Example: 3 into 0x1C sets bits 2 and 3, giving 0x0C.
unsigned PlaceInMask(unsigned value, unsigned mask) {
    unsigned texel = 0;
    for (unsigned bit = 0; bit < 32; ++bit)
        if (mask & (1u << bit)) {
            texel |= (value & 1u) << bit;
            value >>= 1;
        }
    return texel;
}

// trunc(fraction·maximum), the fraction held to [0, 1].
unsigned Level(double fraction, unsigned mask) {
    // A NaN fails fraction > 0.0 and so becomes 0, as the "held to the channel" case expects of
    // the blue channel.
    const double held = fraction > 0.0 ? (fraction < 1.0 ? fraction : 1.0) : 0.0;
    // Truncation: 0.5 in 8 bits gives 127 (127.5), 0.25 gives 63 (63.75), and 0.999 gives 254
    // (254.745).
    return static_cast<unsigned>(held * MaximumOf(mask));
}

// The masks of every layout used here are disjoint, so OR-ing the four placed levels never mixes
// channels.
unsigned ReferenceTexel(const Layout& layout, const double (&fractions)[4]) {
    unsigned texel = 0;
    for (int c = 0; c < 4; ++c)
        texel |= PlaceInMask(Level(fractions[c], layout.masks[c]), layout.masks[c]);
    return texel;
}

// Writes only layout.bytes bytes, low byte first: 0xFF0F in two bytes becomes 0x0F, 0xFF, which
// the dense-texel test reads back.
void AppendTexel(std::vector<unsigned char>& out, const Layout& layout, unsigned texel) {
    for (unsigned k = 0; k < layout.bytes; ++k)
        out.push_back(static_cast<unsigned char>((texel >> (8 * k)) & 0xFF));
}

// ---------------------------------------------------------------------------------------------
// Clouds

// A grown and lit 16×16×8 cloud from altitude 1000 m to 2200 m. Without extinction the direct and
// ambient light are 1 throughout the light grids, and quicklight keeps no secondary light.
SmartPtr<CellularCloudNode> MakeCloud(float extinction, bool generate = true) {
    // The plane spans 16·16·8 = 2048 cells, the texel count of the node's own texture in the tests
    // below.
    SmartPtr<CellularCloudNode> cloud(new CellularCloudNode);
    cloud->SetGridWidth(16);
    cloud->SetGridLength(16);
    cloud->SetGridHeight(8);
    cloud->SetCloudWidth(16000.0f);
    cloud->SetCloudLength(8000.0f);
    cloud->SetCloudBaseZ(1000.0f);
    cloud->SetCloudHeight(1200.0f);
    cloud->SetNoiseResolution(8);
    cloud->SetNoiseScale(4);
    cloud->SetHumidity(0.45f);
    cloud->SetActivation(0.02f);
    cloud->SetMarchSteps(6);
    cloud->SetWrap(false);
    cloud->SetExtinction(extinction);
    // Left ungrown when generate is false, which the recalculation test needs so that every fill
    // is refused.
    if (generate) {
        // EXPECT rather than ASSERT: gtest's fatal assertions return from the function and so only
        // compile in functions returning void.
        EXPECT_TRUE(cloud->Generate());
        // The light direction has length 1 (0.36 + 0.64); the light channels of the reference are
        // read from the cloud only after this call.
        cloud->ReLight(Vector3(0.0f, 0.6f, 0.8f));
    }
    return cloud;
}

// A cloud texture's shape: texels along x, y, z over a box, its order and whether it is flat.
struct Shape {
    // Texel counts along x, y and z; the box below is what these counts divide.
    unsigned width, length, height;
    Vector3 minimum, maximum;
    // swapYZ puts layers along y and rows along z; flat samples one layer at 5% of the box height
    // and keeps its density.
    bool swapYZ, flat;
};

// The texture the node makes of itself: texel counts from its grid and the box from its extents,
// with flat forcing a single layer.
Shape OwnShape(CellularCloudNode& cloud, bool swapYZ, bool flat) {
    Shape shape{0, 0, 0, {}, {}, swapYZ, flat};
    cloud.GetGrid(shape.width, shape.length, shape.height);
    cloud.GetExtents(shape.minimum, shape.maximum);
    if (flat)
        shape.height = 1;
    return shape;
}

// The texel at (x, y, z) straight from the design of the texture: the low corner of the cell,
// density left out in the bottom and top layer of a volume.
unsigned ExpectedCloudTexel(CellularCloudNode& cloud, const Shape& s, const Layout& layout, unsigned x, unsigned y,
                            unsigned z) {
    // Each texel samples the low corner of its slab: over a box from 1000 m to 2200 m with 8
    // layers, layer 3 samples 1000 + 3/8 · 1200 = 1450 m.
    const Vector3 size = s.maximum - s.minimum;
    const float pz = s.flat ? s.minimum.z + 0.05f * size.z
                            : s.minimum.z + static_cast<float>(z) / static_cast<float>(s.height) * size.z;
    const Vector3 p(s.minimum.x + static_cast<float>(x) / static_cast<float>(s.width) * size.x,
                    s.minimum.y + static_cast<float>(y) / static_cast<float>(s.length) * size.y, pz);
    // Only a volume closes; a flat texture keeps density in its one layer, and layers in between
    // always keep it.
    const bool closing = !s.flat && (z == 0 || z + 1 == s.height);
    // Channel order follows the masks: red density, green direct light, blue secondary light,
    // alpha ambient.
    const double fractions[4] = {closing ? 0.0 : cloud.GetCloudDensity(p), cloud.GetLight(p),
                                 cloud.GetSecondaryLight(p), cloud.GetAmbient(p)};
    return ReferenceTexel(layout, fractions);
}

// The whole texture in its order: layers along z (along y with swapYZ), then rows, then x.
std::vector<unsigned char> ExpectedCloudTexture(CellularCloudNode& cloud, const Shape& s, const Layout& layout) {
    std::vector<unsigned char> bytes;
    // With swapYZ the outer loop runs over y and the rows over z, so texel (x, y, z) lands at x +
    // width·(z + height·y) instead of x + width·(y + length·z).
    const unsigned layers = s.swapYZ ? s.length : s.height;
    const unsigned rows = s.swapYZ ? s.height : s.length;
    for (unsigned layer = 0; layer < layers; ++layer)
        for (unsigned row = 0; row < rows; ++row)
            for (unsigned x = 0; x < s.width; ++x) {
                const unsigned y = s.swapYZ ? layer : row;
                const unsigned z = s.swapYZ ? row : layer;
                AppendTexel(bytes, layout, ExpectedCloudTexel(cloud, s, layout, x, y, z));
            }
    return bytes;
}

// Multiplies in size_t so that large textures cannot overflow unsigned.
std::size_t TexelCount(const Shape& s) { return std::size_t{s.width} * s.length * s.height; }

// Records every callback so the tests can check the title, the owner, each fraction and the number
// of ends; it never reports a cancellation.
struct RecordingProgress : graph::standardnodes::ShowProgressInterface {
    void StartProgress(graph::meta::Node* owner, const char* text) override {
        owners.push_back(owner);
        texts.push_back(text);
    }
    void SetProgress(graph::meta::Node*, float fraction) override { fractions.push_back(fraction); }
    void EndProgress(graph::meta::Node*) override { ++ended; }
    bool IsCancelled(graph::meta::Node*) override { return false; }
    std::vector<graph::meta::Node*> owners;
    std::vector<std::string> texts;
    std::vector<float> fractions;
    int ended = 0;
};

// ---------------------------------------------------------------------------------------------
// Packing

TEST(TextureGeneratorPacking, ChannelsLandInTheirMasks) {
    // A NaN channel must pack as 0, like a negative one.
    const float nan = std::nanf("");
    const struct {
        const char* what;
        Layout layout;
        float red, green, blue, alpha;
        unsigned texel;
    } cases[] = {
        {"dense, lit, ambient", kA4R4G4B4, 1.0f, 1.0f, 0.0f, 1.0f, 0xFF0F},
        {"clear, lit, ambient", kA4R4G4B4, 0.0f, 1.0f, 0.0f, 1.0f, 0xF00F},
        {"secondary light only", kA4R4G4B4, 0.0f, 0.0f, 1.0f, 0.0f, 0x00F0},
        {"truncated, not rounded", kA8R8G8B8, 0.5f, 0.25f, 0.999f, 0.0f, 0x007F3FFE},
        {"held to the channel", kA4R4G4B4, 1.5f, -0.5f, nan, 2.0f, 0xFF00},
        {"one byte", kR3G3B2, 1.0f, 0.5f, 1.0f, 1.0f, 0xE0 | (3 << 2) | 3},
        {"a channel without bits", {{0xFF, 0, 0, 0}, 1}, 1.0f, 1.0f, 1.0f, 1.0f, 0xFF},
        {"a channel of 32 bits", {{0xFFFFFFFF, 0, 0, 0}, 4}, 1.0f, 0.0f, 0.0f, 0.0f, 0xFFFFFFFF},
    };
    // Layouts differ between cases, so each case declares its own before packing.
    for (const auto& c : cases) {
        c.layout.Declare();
        EXPECT_EQ(tg::PackTexel(c.red, c.green, c.blue, c.alpha), c.texel) << c.what;
    }
}

TEST(TextureGeneratorPacking, DirectionsMapFromMinusOneOneToTheChannelRange) {
    const struct {
        Vector3 direction;
        unsigned red, green, blue;
    } cases[] = {
        {{0.0f, 0.0f, 1.0f}, 127, 127, 255},
        {{-1.0f, 1.0f, 0.0f}, 0, 255, 127},
        {{0.5f, -0.5f, -1.0f}, 191, 63, 0},
    };
    kA8R8G8B8.Declare();
    for (const auto& c : cases) {
        const unsigned texel = tg::PackDirection(c.direction);
        EXPECT_EQ((texel >> 16) & 0xFF, c.red);
        EXPECT_EQ((texel >> 8) & 0xFF, c.green);
        EXPECT_EQ(texel & 0xFF, c.blue);
        // A direction leaves alpha at 0.
        EXPECT_EQ(texel >> 24, 0u) << "alpha";
    }
}

// ---------------------------------------------------------------------------------------------
// Cloud textures

TEST(TextureGeneratorCloud, ADenseLitTexelIsWrittenLeastSignificantByteFirst) {
    // Without extinction, light and ambient are 1 and secondary light is 0, so a texel can only be
    // 0xFF0F (cloud) or 0xF00F (none) where density is full or absent.
    SmartPtr<CellularCloudNode> cloud = MakeCloud(0.0f);
    kA4R4G4B4.Declare();
    const Shape shape = OwnShape(*cloud, false, false);
    // Two bytes per A4R4G4B4 texel.
    std::vector<unsigned char> texels(TexelCount(shape) * 2);
    ASSERT_TRUE(
        tg::PartialCloudTextureFill(cloud.get(), 0, static_cast<unsigned>(TexelCount(shape)), texels.data(), false));
    // A texel of an inner layer well inside the box, one with cloud and one without.
    bool sawDense = false, sawClear = false;
    // Two texels in from each edge, which also skips the closing layers: for height 8, z runs from
    // 2 to 5.
    for (unsigned z = 2; z + 2 < shape.height; ++z)
        for (unsigned y = 2; y + 2 < shape.length; ++y)
            for (unsigned x = 2; x + 2 < shape.width; ++x) {
                // Index in the unswapped order, matching the false passed to the fill.
                const std::size_t t = x + shape.width * (y + std::size_t{shape.length} * z);
                const std::string at = "texel " + std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(z);
                // 0xFF0F is written 0x0F then 0xFF; 0xF00F is written 0x0F then 0xF0.
                if (ExpectedCloudTexel(*cloud, shape, kA4R4G4B4, x, y, z) == 0xFF0F) {
                    sawDense = true;
                    EXPECT_EQ(texels[2 * t], 0x0F) << at;
                    EXPECT_EQ(texels[2 * t + 1], 0xFF) << at;
                } else if (ExpectedCloudTexel(*cloud, shape, kA4R4G4B4, x, y, z) == 0xF00F) {
                    sawClear = true;
                    EXPECT_EQ(texels[2 * t], 0x0F) << at;
                    EXPECT_EQ(texels[2 * t + 1], 0xF0) << at;
                }
            }
    // Both kinds must have turned up, or the byte checks above tested nothing.
    EXPECT_TRUE(sawDense);
    EXPECT_TRUE(sawClear);
}

// Both whole-texture forms and a fill in uneven pieces, in both orders and three layouts, against
// the texel-by-texel reference.
TEST(TextureGeneratorCloud, EveryFillMatchesTheReferenceInBothOrders) {
    // Non-zero extinction, unlike the tests that rely on the light channels all being 1.
    SmartPtr<CellularCloudNode> cloud = MakeCloud(0.004f);
    for (const Layout& layout : {kA4R4G4B4, kA8R8G8B8, kR3G3B2})
        for (const bool swapYZ : {false, true}) {
            const std::string what =
                std::string("swapYZ ") + (swapYZ ? "on" : "off") + ", " + std::to_string(layout.bytes) + " bytes";
            layout.Declare();
            const Shape own = OwnShape(*cloud, swapYZ, false);
            const std::vector<unsigned char> expected = ExpectedCloudTexture(*cloud, own, layout);

            // Filled with 0xAB so that any texel left unwritten shows up as a mismatch.
            std::vector<unsigned char> whole(expected.size(), 0xAB);
            EXPECT_TRUE(tg::Make3DCloudTexture(cloud.get(), whole.data(), nullptr, nullptr, swapYZ));
            EXPECT_EQ(whole, expected) << what;

            std::vector<unsigned char> pieces(expected.size(), 0xAB);
            const auto total = static_cast<unsigned>(TexelCount(own));
            // Pieces of 1, 5, 17, 53, 161, 485 and 1457 texels start at 0, 1, 6, 23, 76, 237 and
            // 722; for 2048 texels the last piece runs past the end and must be clipped.
            for (unsigned first = 0, count = 1; first < total; first += count, count = count * 3 + 2)
                EXPECT_TRUE(tg::PartialCloudTextureFill(cloud.get(), first, count, pieces.data(), swapYZ));
            EXPECT_EQ(pieces, expected) << what;

            // Another resolution over another box: half the cells over the upper part of the cloud.
            const Shape other{8, 4, 5, own.minimum + Vector3(2000.0f, 1000.0f, 300.0f), own.maximum, swapYZ, false};
            // The explicit-shape call must resample the cloud at these corners, not copy its
            // cells.
            const std::vector<unsigned char> expectedOther = ExpectedCloudTexture(*cloud, other, layout);
            std::vector<unsigned char> resampled(expectedOther.size(), 0xAB);
            EXPECT_TRUE(tg::Make3DCloudTexture(cloud.get(), other.width, other.length, other.height, other.minimum,
                                               other.maximum, resampled.data(), nullptr, nullptr, swapYZ));
            EXPECT_EQ(resampled, expectedOther) << what;
        }
}

// The volume closes at its bottom and top: no density there, however dense the cloud. The texture
// spans cell layers 2 … 5 of the cloud, so that both its closing layers lie in cloud.
TEST(TextureGeneratorCloud, TheFirstAndLastZLayersHaveNoDensity) {
    SmartPtr<CellularCloudNode> cloud = MakeCloud(0.0f);
    kA8R8G8B8.Declare();
    Vector3 minimum, maximum;
    cloud->GetExtents(minimum, maximum);
    // The height of one cell layer, box height over the 8 grid layers: 150 m for a 1200 m cloud.
    const float cell = (maximum.z - minimum.z) / 8.0f;
    for (const bool swapYZ : {false, true}) {
        // Keeps the node's 16×16 texels across and trims two cell layers from the bottom and the
        // top of the box.
        const Shape s{
            16,     16,   4, minimum + Vector3(0.0f, 0.0f, 2.0f * cell), maximum - Vector3(0.0f, 0.0f, 2.0f * cell),
            swapYZ, false};
        std::vector<unsigned char> texels(TexelCount(s) * 4);
        ASSERT_TRUE(tg::Make3DCloudTexture(cloud.get(), s.width, s.length, s.height, s.minimum, s.maximum,
                                           texels.data(), nullptr, nullptr, swapYZ));
        const Vector3 size = s.maximum - s.minimum;
        for (unsigned z = 0; z < s.height; ++z) {
            const bool closing = z == 0 || z + 1 == s.height;
            int dense = 0;
            for (unsigned y = 0; y < s.length; ++y)
                for (unsigned x = 0; x < s.width; ++x) {
                    // The index follows the order selected by swapYZ, as in ExpectedCloudTexture.
                    const std::size_t t = swapYZ ? x + s.width * (z + std::size_t{s.height} * y)
                                                 : x + s.width * (y + std::size_t{s.length} * z);
                    const Vector3 p = s.minimum + Vector3(static_cast<float>(x) / s.width * size.x,
                                                          static_cast<float>(y) / s.length * size.y,
                                                          static_cast<float>(z) / s.height * size.z);
                    const bool cloudy = cloud->GetCloudDensity(p) > 0.0f;
                    dense += cloudy;
                    // Byte 2 is red, the density: 255 only for a cloudy texel of an inner layer,
                    // and 0 otherwise.
                    EXPECT_EQ(texels[4 * t + 2], closing || !cloudy ? 0 : 255)
                        << "red of " << x << "," << y << "," << z << (swapYZ ? ", swapYZ" : "");
                }
            // A layer without cloud would pass the closing check trivially, so each layer must
            // hold some.
            EXPECT_GT(dense, 0) << "layer " << z << " has no cloud to show or leave out";
        }
    }
}

// A texture widened by one layer below and above keeps every cell layer, the lowest and the
// highest included: texel layer z + 1 samples cell layer z, and only the added layers close the
// volume. Whole and in pieces alike.
TEST(TextureGeneratorCloud, AWidenedTextureKeepsEveryCellLayer) {
    SmartPtr<CellularCloudNode> cloud = MakeCloud(0.0f);
    kA8R8G8B8.Declare();
    const Shape own = OwnShape(*cloud, false, false);
    Shape widened = own;
    // The height must be raised by hand to match the two layers added to the box.
    tg::WidenByOneLayer(widened.minimum, widened.maximum, own.height);
    widened.height = own.height + 2;
    std::vector<unsigned char> whole(TexelCount(widened) * 4, 0xAB);
    ASSERT_TRUE(tg::Make3DCloudTexture(cloud.get(), widened.width, widened.length, widened.height, widened.minimum,
                                       widened.maximum, whole.data(), nullptr, nullptr, false));
    EXPECT_EQ(whole, ExpectedCloudTexture(*cloud, widened, kA8R8G8B8));

    std::vector<unsigned char> pieces(whole.size(), 0xAB);
    const auto total = static_cast<unsigned>(TexelCount(widened));
    // The same uneven pieces as above, through the explicit-shape partial fill, in unswapped order
    // only.
    for (unsigned first = 0, count = 1; first < total; first += count, count = count * 3 + 2)
        EXPECT_TRUE(tg::PartialCloudTextureFill(cloud.get(), widened.width, widened.length, widened.height,
                                                widened.minimum, widened.maximum, first, count, pieces.data()));
    EXPECT_EQ(pieces, whole);

    const Vector3 size = own.maximum - own.minimum;
    // Texels per layer, used to skip the added bottom layer when reading cell layer z.
    const std::size_t perLayer = std::size_t{own.width} * own.length;
    for (unsigned z = 0; z < own.height; ++z) {
        int mismatches = 0;
        for (unsigned y = 0; y < own.length; ++y)
            for (unsigned x = 0; x < own.width; ++x) {
                const Vector3 cell = own.minimum + Vector3(static_cast<float>(x) / own.width * size.x,
                                                           static_cast<float>(y) / own.length * size.y,
                                                           static_cast<float>(z) / own.height * size.z);
                const bool cloudy = cloud->GetCloudDensity(cell) > 0.0f;
                // Texel layer z + 1 must be 255 in red exactly where cell layer z holds cloud.
                mismatches += (whole[4 * ((z + 1) * perLayer + y * own.width + x) + 2] == 255) != cloudy;
            }
        EXPECT_EQ(mismatches, 0) << "cell layer " << z;
    }
}

TEST(TextureGeneratorCloud, NothingIsWrittenWhileTheCloudNeedsRecalculation) {
    // Left ungrown, so every call below must refuse to work.
    SmartPtr<CellularCloudNode> cloud = MakeCloud(0.004f, false);
    ASSERT_TRUE(cloud->NeedsRecalculation());
    kA4R4G4B4.Declare();
    RecordingProgress progress;
    std::vector<unsigned char> texels(16 * 16 * 8 * 2, 0xAB);
    const std::vector<unsigned char> before = texels;
    EXPECT_FALSE(tg::Make3DCloudTexture(cloud.get(), texels.data(), &progress, cloud.get(), false));
    // The box and order are arbitrary, since nothing may be written whatever the shape.
    EXPECT_FALSE(tg::Make3DCloudTexture(cloud.get(), 16, 16, 8, Vector3(0.0f, 0.0f, 0.0f), Vector3(1.0f, 1.0f, 1.0f),
                                        texels.data(), &progress, cloud.get(), true));
    // A refused call writes no byte, starts no progress and ends none.
    EXPECT_EQ(texels, before);
    EXPECT_TRUE(progress.texts.empty());
    EXPECT_EQ(progress.ended, 0);
}

TEST(TextureGeneratorCloud, WholeTexturesReportProgressLayerByLayer) {
    SmartPtr<CellularCloudNode> cloud = MakeCloud(0.004f);
    kA4R4G4B4.Declare();
    // Sized for the largest case, 2048 texels at 2 bytes; the 5·4·3 texture fits inside it.
    std::vector<unsigned char> texels(16 * 16 * 8 * 2);
    const struct {
        bool own;
        bool swapYZ;
        const char* text;
        unsigned layers;
    } cases[] = {
        {true, false, "Making Cloud 3D Texture", 8},
        {true, true, "Making Cloud 3D Texture", 16},
        {false, false, "Making 3D Cloud Texture", 3},
        {false, true, "Making 3D Cloud Texture", 4},
    };
    // Progress steps once per layer: 8 layers along z or 16 along y for the node's own shape, 3
    // along z or 4 along y for the 5×4×3 shape.
    for (const auto& c : cases) {
        RecordingProgress progress;
        const bool done = c.own ? tg::Make3DCloudTexture(cloud.get(), texels.data(), &progress, cloud.get(), c.swapYZ)
                                : tg::Make3DCloudTexture(cloud.get(), 5, 4, 3, Vector3(0.0f, 0.0f, 1000.0f),
                                                         Vector3(100.0f, 100.0f, 2000.0f), texels.data(), &progress,
                                                         cloud.get(), c.swapYZ);
        EXPECT_TRUE(done);
        ASSERT_EQ(progress.texts.size(), 1u);
        EXPECT_EQ(progress.texts[0], c.text);
        EXPECT_EQ(progress.owners[0], static_cast<graph::meta::Node*>(cloud.get()));
        ASSERT_EQ(progress.fractions.size(), c.layers) << c.text;
        // Fraction k/layers is reported before layer k, so the first is 0 and none reaches 1.
        for (unsigned k = 0; k < c.layers; ++k)
            EXPECT_FLOAT_EQ(progress.fractions[k], static_cast<float>(k) / static_cast<float>(c.layers))
                << c.text << " layer " << k;
        EXPECT_EQ(progress.ended, 1);
    }
}

TEST(TextureGeneratorCloud, PartialFillsStopAtTheEndOfTheTexture) {
    SmartPtr<CellularCloudNode> cloud = MakeCloud(0.004f);
    kA4R4G4B4.Declare();
    const Shape s = OwnShape(*cloud, false, false);
    const auto total = static_cast<unsigned>(TexelCount(s));
    const std::vector<unsigned char> expected = ExpectedCloudTexture(*cloud, s, kA4R4G4B4);
    // Starts at or past the end write nothing, a tail is clipped (total − 5 with count 100 writes
    // 5), count 0 writes nothing, and every case still returns true.
    const struct {
        unsigned first, count;
        unsigned written; // texels from `first` on
    } cases[] = {
        {total, 10, 0}, {total + 7, 1, 0}, {total - 5, 100, 5},        {total - 5, 5, 5},
        {0, 0, 0},      {3, 4, 4},         {1, total + 50, total - 1},
    };
    // Eight texels beyond the end that must keep 0xAB, to catch writes past a clipped tail.
    constexpr unsigned kGuard = 8; // texels past the end that must stay untouched
    for (const auto& c : cases) {
        std::vector<unsigned char> texels((total + kGuard) * 2, 0xAB);
        EXPECT_TRUE(tg::PartialCloudTextureFill(cloud.get(), c.first, c.count, texels.data(), false));
        for (unsigned t = 0; t < total + kGuard; ++t) {
            // The texels from first on, up to the clipped count, must match the reference; all
            // others keep their fill.
            const bool written = t >= c.first && t < c.first + c.written;
            for (unsigned b = 0; b < 2; ++b)
                EXPECT_EQ(texels[2 * t + b], written ? expected[2 * t + b] : 0xAB)
                    << "first " << c.first << " count " << c.count << " texel " << t;
        }
    }
}

// The flat layer: one layer just above the base, density included.
TEST(TextureGeneratorCloud, TheFlatLayerSamplesFivePercentUpTheBox) {
    SmartPtr<CellularCloudNode> cloud = MakeCloud(0.0f);
    kA8R8G8B8.Declare();
    const Shape s = OwnShape(*cloud, false, true);
    const std::vector<unsigned char> expected = ExpectedCloudTexture(*cloud, s, kA8R8G8B8);
    // One layer of 16×16 texels at 4 bytes each.
    ASSERT_EQ(expected.size(), std::size_t{16} * 16 * 4);
    std::vector<unsigned char> texels(expected.size() + 16, 0xAB);
    // A count of 1000 exceeds the 256 texels, so the fill must stop at the layer's end and leave
    // the extra bytes alone.
    EXPECT_TRUE(tg::Partial2DCloudTextureFill(cloud.get(), 0, 1000, texels.data()));
    EXPECT_EQ(std::vector<unsigned char>(texels.begin(), texels.begin() + expected.size()), expected);
    EXPECT_EQ(texels.back(), 0xAB);
    int dense = 0;
    // Counts texels whose red (density) byte is full.
    for (std::size_t t = 0; t < expected.size() / 4; ++t)
        dense += texels[4 * t + 2] == 0xFF;
    EXPECT_GT(dense, 0) << "the flat layer keeps the density";
}

// ---------------------------------------------------------------------------------------------
// Noise textures

// The direction of one noise texel at tile coordinates p, summed over the octaves as designed.
template <typename Noise, std::size_t N>
Vector3 ReferenceNoiseDirection(const Noise& a, const Noise& b, const Noise& c, std::array<double, N> p,
                                unsigned octaves) {
    // Chooses the 3D or the 2D sample at compile time from the number of coordinates.
    auto sample = [](const Noise& noise, const std::array<double, N>& q) {
        if constexpr (N == 3)
            return noise.PerlinNoise3D(static_cast<float>(q[0]), static_cast<float>(q[1]), static_cast<float>(q[2]));
        else
            return noise.PerlinNoise2D(static_cast<float>(q[0]), static_cast<float>(q[1]));
    };
    // Amplitudes 0.5, 0.25, 0.125, … with the coordinates doubled each octave; dividing by their
    // total (0.875 for three octaves) keeps the result within length 1.
    double sum[3] = {0.0, 0.0, 0.0}, total = 0.0, amplitude = 0.5;
    for (unsigned o = 0; o < octaves; ++o) {
        // For samples in [0, 1]: magnitude 1 − a⁴, azimuth theta = 2π·b, and elevation phi =
        // asin(2c − 1) in [−π/2, π/2].
        const double m = 1.0 - std::pow(sample(a, p), 4.0);
        const double theta = 2.0 * 3.14159265358979 * sample(b, p);
        const double phi = std::asin(2.0 * sample(c, p) - 1.0);
        // A unit direction from the two angles, scaled by the magnitude and this octave's
        // amplitude.
        sum[0] += amplitude * m * std::cos(phi) * std::sin(theta);
        sum[1] += amplitude * m * std::cos(phi) * std::cos(theta);
        sum[2] += amplitude * m * std::sin(phi);
        total += amplitude;
        amplitude /= 2.0;
        for (double& q : p)
            q *= 2.0;
    }
    return Vector3(static_cast<float>(sum[0] / total), static_cast<float>(sum[1] / total),
                   static_cast<float>(sum[2] / total));
}

// The same mapping as PackDirection: [−1, 1] to [0, 255], truncated.
std::array<int, 3> ChannelsOf(const Vector3& direction) {
    return {static_cast<int>(Level((direction.x + 1.0) / 2.0, 0xFF)),
            static_cast<int>(Level((direction.y + 1.0) / 2.0, 0xFF)),
            static_cast<int>(Level((direction.z + 1.0) / 2.0, 0xFF))};
}

// Red, green, blue of a 32-bit A8R8G8B8 texel, as written.
std::array<int, 3> ChannelsAt(const std::vector<unsigned char>& texels, std::size_t t) {
    // Bytes 2, 1, 0 of an A8R8G8B8 texel are red, green, blue.
    return {texels[4 * t + 2], texels[4 * t + 1], texels[4 * t]};
}

// Equal within one level, which is all the float rounding of the summation may move.
void ExpectNear(const std::array<int, 3>& actual, const std::array<int, 3>& expected, const std::string& where) {
    for (int k = 0; k < 3; ++k)
        EXPECT_LE(std::abs(actual[k] - expected[k]), 1) << where << " channel " << k;
}

// The texel centre in tile units: index 0 of 32 gives 0.015625.
double Centre(unsigned index, unsigned size) { return (index + 0.5) / size; }

// Each texel against the reference, and the texture against the reference one width further along
// each axis: the texture tiles.
TEST(TextureGeneratorNoise, The2DNoiseTextureFollowsTheReferenceAndTiles) {
    constexpr unsigned size = 32, frequency = 4, octaves = 3;
    kA8R8G8B8.Declare();
    std::vector<unsigned char> texels(size * size * 4, 0xAB);
    tg::Make2DNoiseTexture(texels.data(), size, frequency, octaves);
    Noise2D a, b, c;
    // Three generators, one for the magnitude, one for the azimuth and one for the elevation, as
    // ReferenceNoiseDirection uses a, b and c.
    a.SetNoiseFrequency(frequency, 136, 1);
    b.SetNoiseFrequency(frequency, 12346, 1);
    c.SetNoiseFrequency(frequency, 12, 1);
    for (unsigned i = 0; i < size; ++i)
        for (unsigned j = 0; j < size; ++j) {
            // i picks the row and j the column within it.
            const std::size_t t = std::size_t{i} * size + j;
            const std::string at = std::to_string(i) + "," + std::to_string(j);
            // Alpha is left at 0.
            EXPECT_EQ(texels[4 * t + 3], 0) << "alpha " << at;
            const auto actual = ChannelsAt(texels, t);
            ExpectNear(
                actual,
                ChannelsOf(ReferenceNoiseDirection(a, b, c, std::array{Centre(i, size), Centre(j, size)}, octaves)),
                at);
            // Centre(i + size, size) is Centre(i, size) + 1, one whole tile further: a tiling
            // texture must match there too.
            ExpectNear(actual,
                       ChannelsOf(ReferenceNoiseDirection(a, b, c, std::array{Centre(i + size, size), Centre(j, size)},
                                                          octaves)),
                       at + " + width in i");
            ExpectNear(actual,
                       ChannelsOf(ReferenceNoiseDirection(a, b, c, std::array{Centre(i, size), Centre(j + size, size)},
                                                          octaves)),
                       at + " + width in j");
        }
}

TEST(TextureGeneratorNoise, The3DNoiseTextureFollowsTheReferenceAndTiles) {
    constexpr unsigned size = 8, octaves = 2;
    kA8R8G8B8.Declare();
    std::vector<unsigned char> texels(size * size * size * 4, 0xAB);
    tg::Make3DNoiseTexture(texels.data(), size, octaves);
    Noise3D a, b, c;
    // The 3D generators run at the texture's size itself, not at a separate frequency.
    a.SetNoiseFrequency(size, 136, 1);
    b.SetNoiseFrequency(size, 12346, 1);
    c.SetNoiseFrequency(size, 12, 1);
    for (unsigned i = 0; i < size; ++i)
        for (unsigned j = 0; j < size; ++j)
            for (unsigned k = 0; k < size; ++k) {
                const std::size_t t = (std::size_t{i} * size + j) * size + k;
                const std::string at = std::to_string(i) + "," + std::to_string(j) + "," + std::to_string(k);
                const auto actual = ChannelsAt(texels, t);
                const double pi = Centre(i, size), pj = Centre(j, size), pk = Centre(k, size);
                const double wrapped = 1.0; // one texture width in tile units
                ExpectNear(actual, ChannelsOf(ReferenceNoiseDirection(a, b, c, std::array{pi, pj, pk}, octaves)), at);
                ExpectNear(actual,
                           ChannelsOf(ReferenceNoiseDirection(a, b, c, std::array{pi + wrapped, pj, pk}, octaves)),
                           at + " + width in i");
                ExpectNear(actual,
                           ChannelsOf(ReferenceNoiseDirection(a, b, c, std::array{pi, pj + wrapped, pk}, octaves)),
                           at + " + width in j");
                ExpectNear(actual,
                           ChannelsOf(ReferenceNoiseDirection(a, b, c, std::array{pi, pj, pk + wrapped}, octaves)),
                           at + " + width in k");
            }
}

// Texels that wrap around an edge are as close as neighbours inside the texture: no seam.
TEST(TextureGeneratorNoise, NoSeamWhereTheTextureWraps) {
    constexpr unsigned size = 64;
    kA8R8G8B8.Declare();
    std::vector<unsigned char> texels(size * size * 4);
    tg::Make2DNoiseTexture(texels.data(), size, 4, 1);
    // Sum of the absolute channel differences of two texels.
    auto difference = [&](unsigned i0, unsigned j0, unsigned i1, unsigned j1) {
        const auto p = ChannelsAt(texels, std::size_t{i0} * size + j0);
        const auto q = ChannelsAt(texels, std::size_t{i1} * size + j1);
        return std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]);
    };
    int inside = 0, across = 0;
    for (unsigned a = 0; a < size; ++a) {
        for (unsigned b = 0; b + 1 < size; ++b)
            inside = std::max({inside, difference(a, b, a, b + 1), difference(b, a, b + 1, a)});
        // Steps across the wrap: last column to first and last row to first.
        across = std::max({across, difference(a, size - 1, a, 0), difference(size - 1, a, 0, a)});
    }
    // The seam may be no rougher than the roughest step inside the texture.
    EXPECT_LE(across, inside);
}

} // namespace
} // namespace velk::clouds
