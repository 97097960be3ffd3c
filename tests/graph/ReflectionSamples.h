#pragma once

#include "graph/meta/Node.h"
#include "graph/meta/PropertyDeclaration.h"

#include <string>
#include <vector>

// Node classes for the property-declaration and export-table tests. SampleGrid mirrors the first
// properties of the cloud grid (same ranges, hooks, ordinals and categories) and adds one property
// of each remaining stream kind and value type; SampleCloud derives from it behind a second base,
// so that the grid part does not start at the object's address. ExportTableTest.cpp publishes
// both classes.
namespace velk::testing {

// clang-format off
#define VELK_TESTING_SAMPLE_GRID_PROPERTIES(CATEGORY, RANGED, PLAIN)                                        \
    CATEGORY(Detail, 296, 316)                                                                            \
    RANGED(unsigned int, GridLength, 301, Definition, 64, 8, 512, ChangedGrid, virtual,                   \
           "Y (North-South) axis grid size of volumetric texture")                                       \
    RANGED(unsigned int, GridWidth, 306, Definition, 64, 8, 512, ChangedGrid, ,                           \
           "X (East-West) axis grid size of volumetric texture")                                         \
    RANGED(unsigned int, GridHeight, 311, Definition, 16, 4, 32, ChangedGrid, ,                           \
           "Z (vertical) axis grid size of volumetric texture")                                          \
    CATEGORY(Generation, 321, 371)                                                                        \
    RANGED(unsigned int, MarchSteps, 326, Definition, 10, 0, 100, NeedRecalculate, ,                      \
           "Number of automaton steps")                                                                  \
    RANGED(unsigned int, RandomSeed, 331, Definition, 1, 1, 1000, NeedRecalculate, ,                      \
           "Seed of the random number generator")                                                        \
    RANGED(float, Humidity, 336, Definition, 0.5f, 0.0f, 1.0f, NeedRecalculate, ,                         \
           "Humidity coefficient: more humid = more clouds")                                             \
    PLAIN(bool, Wrap, 351, Definition, true, NeedRecalculate, , "Wrap the cloud data")                    \
    PLAIN(std::string, Label, 381, Definition, "", NoHook, , "Name shown for the cloud")                  \
    RANGED(int, Step, 386, State, 0, -10, 10, NoHook, , "Automaton step reached")                         \
    PLAIN(bool, Preview, 391, NotStreamed, false, NoHook, , "Show a coarse preview while editing")

#define VELK_TESTING_SAMPLE_CLOUD_PROPERTIES(CATEGORY, RANGED, PLAIN)                                       \
    RANGED(float, Density, 401, Definition, 1.0f, 0.0f, 2.0f, NoHook, , "Density of the cloud")
// clang-format on

class SampleGrid : public graph::meta::Node {
public:
    // The hooked values at the moment a hook ran: the hooks must see the value before clamping.
    struct Values {
        unsigned gridLength, gridWidth, gridHeight, marchSteps, randomSeed;
        float humidity;
        bool wrap;
    };
    struct HookCall {
        std::string hook;
        Values seen;
    };

    static Node* Creator() { return new SampleGrid; }

    VELK_DECLARE_PROPERTIES(VELK_TESTING_SAMPLE_GRID_PROPERTIES)

    // A value without setter or ordinal: the export table shows it read-only.
    unsigned int GetCellCount() const { return m_GridLength * m_GridWidth * m_GridHeight; }
    void DoActionReseed() { SetRandomSeed(m_RandomSeed + 1); }

    Values Current() const {
        return {m_GridLength, m_GridWidth, m_GridHeight, m_MarchSteps, m_RandomSeed, m_Humidity, m_Wrap};
    }
    const std::vector<HookCall>& HookCalls() const { return m_HookCalls; }
    void ForgetHookCalls() { m_HookCalls.clear(); }

protected:
    virtual void ChangedGrid() { m_HookCalls.push_back({"ChangedGrid", Current()}); }
    void NeedRecalculate() { m_HookCalls.push_back({"NeedRecalculate", Current()}); }

private:
    std::vector<HookCall> m_HookCalls;
};

// Placed in front of the grid in SampleCloud, so the grid part has a non-zero offset.
class SampleExtra {
public:
    virtual ~SampleExtra() = default;
    virtual int Tag() const { return m_Tag; }

private:
    int m_Tag = 7;
};

class SampleCloud : public SampleExtra, public SampleGrid {
public:
    static Node* Creator() { return new SampleCloud; }

    VELK_DECLARE_PROPERTIES(VELK_TESTING_SAMPLE_CLOUD_PROPERTIES)

    // Distinguishable from the grid's own accessor: reflection must reach this override.
    unsigned int GetGridLength() const override { return 2 * m_GridLength; }

    int CloudChangedGridCalls() const { return m_CloudChangedGridCalls; }

protected:
    void ChangedGrid() override {
        ++m_CloudChangedGridCalls;
        SampleGrid::ChangedGrid();
    }

private:
    int m_CloudChangedGridCalls = 0;
};

} // namespace velk::testing
