#pragma once

#include "visual/representation/RedrawInterface.h"

#include <string>

namespace velk::visual::representation {

// The camera mode a remote controller may select; the protocol carries it as one byte and the
// program defines no modes of its own.
enum class ViewType : unsigned char {};

// A 3D view that can be remote-controlled: every remote-control operation is encoded as a function
// code and a byte payload and handed to SendFunctionCode, and ReceiveFunctionCode turns a received
// code back into a call. Nothing in this program sends or receives codes, so by default a call
// only produces its encoding. The operations are listed in their fixed slot order.
class ViewInterface : public RedrawInterface {
public:
    // Function codes; the payload of each is described beside it. Numbers are fixed by the
    // protocol, gaps included. Multi-byte values are in the machine's own byte order.
    enum class Function : unsigned {
        LoadSky = 0,                  // the string with its terminating zero
        LoadWorld = 1,                // the string with its terminating zero
        CreateLightspaceGeometry = 2, // none
        ClearLightspaceGeometry = 3,  // none
        SetSunDirection = 4,          // two floats
        SetViewType = 6,              // one byte
        Zoom = 7,                     // one float
        SetViewPos = 8,               // three floats
        SetDisableLayer = 10,         // one unsigned int
        DriveCar = 11,                // one int
        SetCarMatrix = 13,            // car index, 16-float matrix, four 16-float matrices: 324 bytes
        SetSteeringWheelAngle = 14,   // one float
        AddCar = 15,                  // the string with its terminating zero
        ReplaceCar = 16,              // one unsigned int
        RemoveCar = 17,               // one int
        SetShadowFar = 20,            // one float
        SetShadowNear = 21,           // one float
        SetTimeStamp = 25,            // one unsigned int
    };

    ~ViewInterface() override = default;

    virtual void SendFunctionCode(Function function, unsigned size, const char* data);
    // Decodes LoadWorld, SetViewType, DriveCar, SetCarMatrix, AddCar and SetTimeStamp into the
    // matching call; every other code, and a payload too short for its code, is ignored.
    virtual void ReceiveFunctionCode(Function function, unsigned size, const char* data);
    virtual void LoadSky(std::string name);
    virtual void LoadWorld(std::string name);
    virtual void CreateLightspaceGeometry();
    virtual void ClearLightspaceGeometry();
    virtual void SetSunDirection(float azimuth, float elevation);
    virtual void SetViewType(ViewType type);
    virtual void Zoom(float factor);
    virtual void SetViewPos(const float* position);
    virtual void GetViewPosition(float* position) const;
    virtual void SetDisableLayer(unsigned layers);
    virtual void DriveCar(int car);
    // wheels: four 16-float matrices.
    virtual void SetCarMatrix(int car, const float* matrix, const float** wheels);
    virtual void SetSteeringWheelAngle(float angle);
    virtual void AddCar(std::string name);
    virtual void ReplaceCar(unsigned car);
    virtual void RemoveCar(int car);
    virtual float GetShadowFar() const;
    virtual float GetShadowNear() const;
    virtual void SetShadowFar(float distance);
    virtual void SetShadowNear(float distance);
    virtual void SetAmbient(float red, float green, float blue);
    virtual void SetDiffuse(float red, float green, float blue);
    virtual void SetTimeStamp(unsigned stamp);
    virtual void GetStartPos(float* position) const;
};

} // namespace velk::visual::representation
