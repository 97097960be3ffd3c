/*
 * Builds a sample CellularCloudNode and turns a node into three forms that tests can compare with
 * ==: a float list of its 32 property values, the text its property and state streams write, and
 * the text SaveGrid writes. A test can build a cloud with MakeCloud, send it through an operation
 * such as a copy or a save and load, and compare the forms taken before and after. Each helper
 * writes into its own local stream or vector, so the helpers share no state and can be called in
 * any order.
 */
#pragma once

#include "base/SmartPtr.h"
#include "clouds/CellularCloudNode.h"

#include <sstream>
#include <string>
#include <vector>

// Sample clouds and the forms in which tests compare them.
namespace velk::clouds::tests {

// A small cloud with every property away from its default, in range and stable under its hooks.
inline base::SmartPtr<CellularCloudNode> MakeCloud() {
    base::SmartPtr<CellularCloudNode> cloud(new CellularCloudNode);
    // Width, length and height are all different (64, 16, 8), so a getter that returns the wrong
    // axis changes the list PropertiesOf builds.
    cloud->SetGridWidth(64);
    cloud->SetGridLength(16);
    cloud->SetGridHeight(8);
    cloud->SetMarchSteps(12);
    cloud->SetRandomSeed(7);
    cloud->SetHumidity(0.55f);
    cloud->SetActivation(0.02f);
    cloud->SetNoiseScale(16);
    cloud->SetWrap(false);
    cloud->SetRealtime(false);
    cloud->SetNoiseResolution(8);
    cloud->SetNoiseOctaves(3);
    cloud->SetCentreX(1500.0f);
    cloud->SetCentreY(-2500.0f);
    cloud->SetCloudBaseZ(900.0f);
    cloud->SetCloudWidth(30000.0f);
    cloud->SetCloudLength(40000.0f);
    cloud->SetCloudHeight(2000.0f);
    cloud->SetQuicklight(false);
    cloud->SetExtinction(0.004f);
    cloud->SetScatteringStep(4);
    cloud->SetScatteringSamples(10);
    cloud->SetLightResponseMultiplier(1.5f);
    cloud->SetAnisotropicLightMultiplier(0.5f);
    cloud->SetAmbientLightMultiplier(2.0f);
    cloud->SetSecondaryLightMultiplier(0.25f);
    cloud->SetSeparateSecondaryLight(true);
    cloud->SetDensity(0.003f);
    cloud->SetFractalOffsetScale(800.0f);
    cloud->SetFractalRepeatLength(10000.0f);
    cloud->SetAlphaSharpnessMultiplier(0.3f);
    cloud->SetNoisePeriod(16);
    return cloud;
}

// All 32 property values, as one comparable list.
inline std::vector<float> PropertiesOf(const CellularCloudNode& c) {
    // The list is compared by position, not by name, so a new property needs its getter added at
    // one fixed index and a matching setter in MakeCloud. Bools become 0 or 1 and integers become
    // floats.
    return {float(c.GetGridLength()),
            float(c.GetGridWidth()),
            float(c.GetGridHeight()),
            float(c.GetMarchSteps()),
            float(c.GetRandomSeed()),
            c.GetHumidity(),
            c.GetActivation(),
            float(c.GetNoiseScale()),
            float(c.GetWrap()),
            float(c.GetRealtime()),
            float(c.GetNoiseResolution()),
            float(c.GetNoiseOctaves()),
            c.GetCentreX(),
            c.GetCentreY(),
            c.GetCloudBaseZ(),
            c.GetCloudWidth(),
            c.GetCloudLength(),
            c.GetCloudHeight(),
            float(c.GetQuicklight()),
            c.GetExtinction(),
            float(c.GetScatteringStep()),
            float(c.GetScatteringSamples()),
            c.GetLightResponseMultiplier(),
            c.GetAnisotropicLightMultiplier(),
            c.GetAmbientLightMultiplier(),
            c.GetSecondaryLightMultiplier(),
            float(c.GetSeparateSecondaryLight()),
            c.GetDensity(),
            c.GetFractalOffsetScale(),
            c.GetFractalRepeatLength(),
            c.GetAlphaSharpnessMultiplier(),
            float(c.GetNoisePeriod())};
}

// Writes the property stream first and then the state stream into one buffer, so a single string
// comparison covers both and also fails if either part moves into the other.
inline std::string StreamOf(const CellularCloudNode& cloud) {
    std::ostringstream stream;
    cloud.RecursiveStreamOut(stream, false);
    cloud.RecursiveStateStreamOut(stream, false);
    return stream.str();
}

// Captures the grid exactly as SaveGrid writes it, so two clouds can be compared by their grid
// bytes.
inline std::string GridFileOf(const CellularCloudNode& cloud) {
    std::ostringstream stream;
    cloud.SaveGrid(stream);
    return stream.str();
}

} // namespace velk::clouds::tests
