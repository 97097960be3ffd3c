#pragma once

#include "graph/meta/Group.h"
#include "graph/meta/PropertyDeclaration.h"
#include "math/Vector3.h"

#include <stdexcept>
#include <string>

// Node classes for the property-panel and XML tests: a grid-like base part with two categories
// and a node deriving from it (behind the node base) with an action, a vector, a text, a value
// without setter and a setter that throws; and a dial with an integer range of 1 ... 1000.
namespace velk::testing::panels {

// clang-format off
#define VELK_PANELS_FIELD_PROPERTIES(CATEGORY, RANGED, PLAIN)                                                \
    CATEGORY(Detail, 296, 316)                                                                              \
    RANGED(unsigned int, GridLength, 301, Definition, 64, 8, 512, NoHook, , "Y (North-South) grid size")    \
    RANGED(unsigned int, GridWidth, 306, Definition, 64, 8, 512, NoHook, , "X (East-West) grid size")       \
    RANGED(unsigned int, GridHeight, 311, Definition, 16, 4, 32, NoHook, , "Z (Up-Down) grid size")         \
    CATEGORY(Generation, 321, 371)                                                                          \
    RANGED(unsigned int, MarchSteps, 326, Definition, 10, 0, 100, NoHook, , "Number of steps to march")     \
    RANGED(float, Humidity, 336, Definition, 0.4f, 0.0f, 1.0f, NoHook, , "Humidity coefficient")           \
    PLAIN(bool, Wrap, 351, Definition, true, NoHook, , "Wrap the cloud data horizontally")

#define VELK_PANELS_CLOUD_PROPERTIES(CATEGORY, RANGED, PLAIN)                                                \
    CATEGORY(Position, 378, 398)                                                                            \
    PLAIN(velk::math::Vector3, Centre, 383, Definition, velk::math::Vector3(0, 0, 0), NoHook, , "Centre")   \
    RANGED(int, Offset, 388, Definition, 0, -50, 50, NoHook, , "Signed offset")                             \
    PLAIN(std::string, Title, 393, Definition, "cumulus", NoHook, , "Name of the cloud")                    \
    PLAIN(float, Fragile, 403, Definition, 0.0f, CheckFragile, , "Setting a negative value throws")

#define VELK_PANELS_DIAL_PROPERTIES(CATEGORY, RANGED, PLAIN)                                                 \
    RANGED(int, Resolution, 610, Definition, 100, 1, 1000, NoHook, , "Steps per turn")
// clang-format on

class Field {
public:
    virtual ~Field() = default;
    VELK_DECLARE_PROPERTIES(VELK_PANELS_FIELD_PROPERTIES)
};

class Cloud : public Field, public graph::meta::Node {
public:
    static graph::meta::Node* Creator() { return new Cloud; }
    VELK_DECLARE_PROPERTIES(VELK_PANELS_CLOUD_PROPERTIES)

    unsigned int GetMemoryUsage() const { return 1234; } // a value without setter: read-only
    void DoActionMarchOneStep() { SetMarchSteps(GetMarchSteps() + 1); }

private:
    void CheckFragile() {
        if (m_Fragile < 0)
            throw std::runtime_error("negative fragility");
    }
};

// A node with a wide integer range, for the sliders of the node edit panel.
class Dial : public graph::meta::Node {
public:
    static graph::meta::Node* Creator() { return new Dial; }
    VELK_DECLARE_PROPERTIES(VELK_PANELS_DIAL_PROPERTIES)
};

} // namespace velk::testing::panels
