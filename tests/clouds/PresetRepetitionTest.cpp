// The shipped cloud presets grow fields that do not repeat like wallpaper.
//
// The measure: the agreement A(dx, dy) of the cloud bits with themselves shifted horizontally by
// (dx, dy) cells, wrapping at the grid's edges, is the fraction of cells (x, y, z) whose bit equals
// that of (x + dx, y + dy, z). A field that repeats with a period p agrees far better at the shift
// p than at the shifts next to it; a field without repetition changes smoothly from one shift to
// the next. The peak of a shift is A(s) less the mean of A over its eight neighbours, and the
// field's repetition is the highest peak over every shift but the smallest (|dx|, |dy| ≤ 2), whose
// neighbours include the unshifted field itself.

#include "clouds/CellularCloudNode.h"

#include "base/SmartPtr.h"
#include "graph/xml/XMLNode.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <vector>

namespace velk::clouds {
namespace {

struct Repetition {
    double peak = 0.0; // highest A(s) − mean of its neighbours
    int dx = 0, dy = 0;
    double agreement = 0.0;  // A at that shift
    double neighbours = 0.0; // their mean
};

class FieldAgreement {
public:
    explicit FieldAgreement(const CellularCloudNode& cloud)
        : m_Width(cloud.GetPlaneWidth()), m_Length(cloud.GetPlaneLength()), m_Height(cloud.GetPlaneHeight()),
          m_Words((m_Width + 63) / 64) {
        // Every row (fixed y and z) in each of its m_Width rotations, as 64-bit words (bit x % 64
        // of word x / 64 holds cell x + dx), so that a shift is a lookup and a popcount.
        m_Rotated.assign(std::size_t{m_Length} * m_Height * m_Width * m_Words, 0);
        std::vector<char> row(m_Width);
        for (unsigned z = 0; z < m_Height; ++z)
            for (unsigned y = 0; y < m_Length; ++y) {
                for (unsigned x = 0; x < m_Width; ++x)
                    row[x] = static_cast<char>(cloud.GetCloud(x, y, z));
                for (unsigned dx = 0; dx < m_Width; ++dx) {
                    std::uint64_t* words = Rotated(y, z, dx);
                    for (unsigned x = 0; x < m_Width; ++x)
                        if (row[(x + dx) % m_Width])
                            words[x / 64] |= std::uint64_t{1} << (x % 64);
                }
            }
    }

    // A(dx, dy) for any integers: the shifts wrap.
    double Agreement(int dx, int dy) const {
        const unsigned sx = static_cast<unsigned>(((dx % int(m_Width)) + int(m_Width)) % int(m_Width));
        const unsigned sy = static_cast<unsigned>(((dy % int(m_Length)) + int(m_Length)) % int(m_Length));
        const std::uint64_t tail = m_Width % 64 ? (std::uint64_t{1} << (m_Width % 64)) - 1 : ~std::uint64_t{0};
        std::uint64_t differing = 0;
        for (unsigned z = 0; z < m_Height; ++z)
            for (unsigned y = 0; y < m_Length; ++y) {
                const std::uint64_t* a = Rotated(y, z, 0);
                const std::uint64_t* b = Rotated((y + sy) % m_Length, z, sx);
                for (unsigned w = 0; w < m_Words; ++w)
                    differing += std::popcount((a[w] ^ b[w]) & (w + 1 == m_Words ? tail : ~std::uint64_t{0}));
            }
        const double cells = double(m_Width) * m_Length * m_Height;
        return 1.0 - double(differing) / cells;
    }

    // The highest peak over the shifts 0 ≤ dx ≤ width/2, −length/2 < dy ≤ length/2 (the others
    // mirror these), leaving out |dx|, |dy| ≤ 2.
    Repetition Measure() const {
        const int halfWidth = int(m_Width) / 2, halfLength = int(m_Length) / 2;
        // A over the shifts with a margin of one for the neighbours.
        const int columns = halfWidth + 3, rows = 2 * halfLength + 3;
        std::vector<double> a(std::size_t(columns) * rows);
        const auto at = [&](int dx, int dy) -> double& { return a[(dx + 1) + columns * (dy + halfLength + 1)]; };
        for (int dy = -halfLength; dy <= halfLength + 1; ++dy)
            for (int dx = -1; dx <= halfWidth + 1; ++dx)
                at(dx, dy) = Agreement(dx, dy);
        Repetition best;
        best.peak = -1.0;
        for (int dy = -halfLength + 1; dy <= halfLength; ++dy)
            for (int dx = 0; dx <= halfWidth; ++dx) {
                if (std::abs(dx) <= 2 && std::abs(dy) <= 2)
                    continue;
                double sum = 0.0;
                for (int ny = -1; ny <= 1; ++ny)
                    for (int nx = -1; nx <= 1; ++nx)
                        if (nx || ny)
                            sum += at(dx + nx, dy + ny);
                const double peak = at(dx, dy) - sum / 8.0;
                if (peak > best.peak)
                    best = {peak, dx, dy, at(dx, dy), sum / 8.0};
            }
        return best;
    }

private:
    std::uint64_t* Rotated(unsigned y, unsigned z, unsigned dx) {
        return m_Rotated.data() + ((std::size_t{z} * m_Length + y) * m_Width + dx) * m_Words;
    }
    const std::uint64_t* Rotated(unsigned y, unsigned z, unsigned dx) const {
        return m_Rotated.data() + ((std::size_t{z} * m_Length + y) * m_Width + dx) * m_Words;
    }

    unsigned m_Width, m_Length, m_Height, m_Words;
    std::vector<std::uint64_t> m_Rotated;
};

// A field drawn as a plain wallpaper: the measure must see its period.
TEST(PresetRepetition, MeasureFindsThePeriodOfATiledField) {
    base::SmartPtr<CellularCloudNode> cloud(new CellularCloudNode);
    cloud->SetGridWidth(64);
    cloud->SetGridLength(64);
    cloud->SetGridHeight(4);
    cloud->SetNoiseScale(16); // the humidity noise repeats every 16 cells
    cloud->SetNoiseResolution(8);
    cloud->SetHumidity(0.5f);
    cloud->SetActivation(0.05f);
    cloud->SetMarchSteps(20);
    cloud->SetRecalculate(true);
    ASSERT_TRUE(cloud->Generate());
    const Repetition repetition = FieldAgreement(*cloud).Measure();
    EXPECT_GT(repetition.peak, 0.1);
    EXPECT_EQ(repetition.dx % 16, 0);
    EXPECT_EQ(repetition.dy % 16, 0);
}

// Every preset, grown as the application grows it, has no shift that agrees markedly more than
// its neighbours.
TEST(PresetRepetition, NoPresetRepeatsItself) {
    const std::filesystem::path folder = NEPHORA_PRESET_DIR;
    int presets = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (!name.ends_with(".cloud.xml"))
            continue;
        ++presets;
        base::SmartPtr<CellularCloudNode> cloud(new CellularCloudNode);
        base::SmartPtr<graph::xml::XMLNode> xml(new graph::xml::XMLNode);
        ASSERT_TRUE(xml->LoadNode(cloud.get(), entry.path().string(), false)) << name;
        cloud->SetRecalculate(true);
        ASSERT_TRUE(cloud->Generate()) << name;
        const Repetition r = FieldAgreement(*cloud).Measure();
        std::cout << name << ": highest peak " << r.peak << " at shift (" << r.dx << ", " << r.dy << "), agreement "
                  << r.agreement << " against " << r.neighbours << " around it\n";
        EXPECT_LT(r.peak, 0.02) << name << " repeats with the shift (" << r.dx << ", " << r.dy << ")";
    }
    EXPECT_GE(presets, 8);
}

} // namespace
} // namespace velk::clouds
