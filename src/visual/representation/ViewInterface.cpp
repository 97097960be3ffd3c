/*
 * Encodes each remote-control operation as a function code and a byte payload, and decodes a
 * received code back into the matching virtual call. Each sending method builds a temporary
 * Payload by appending its arguments' bytes in call order, then hands the buffer to
 * SendFunctionCode, which discards it by default. ReceiveFunctionCode goes the other way for six
 * codes: it checks the payload is long enough, copies the values out and calls the method of the
 * same name.
 */
#include "visual/representation/ViewInterface.h"

#include <cstring>
#include <vector>

namespace velk::visual::representation {

namespace {

// The payload of a remote-control call: values copied byte by byte, in the order of the call's
// arguments.
class Payload {
public:
    // Appends the raw object bytes of value, sizeof(T) of them, so only plain values such as int,
    // unsigned, float or the one-byte ViewType fit here.
    template <class T> Payload& Add(const T& value) {
        const auto* bytes = reinterpret_cast<const char*>(&value);
        m_Bytes.insert(m_Bytes.end(), bytes, bytes + sizeof(T));
        return *this;
    }
    // Appends count consecutive floats; SetViewPos passes 3, which adds 12 bytes with 4-byte
    // floats.
    Payload& Add(const float* values, unsigned count) {
        const auto* bytes = reinterpret_cast<const char*>(values);
        m_Bytes.insert(m_Bytes.end(), bytes, bytes + count * sizeof(float));
        return *this;
    }
    // The size()+1 end keeps the terminating zero, so "sky" adds four bytes.
    Payload& AddString(const std::string& text) {
        m_Bytes.insert(m_Bytes.end(), text.c_str(), text.c_str() + text.size() + 1);
        return *this;
    }
    // The pointer handed on points into this Payload's vector, so a receiver that keeps the bytes
    // must copy them before the temporary Payload ends.
    void SendTo(ViewInterface& view, ViewInterface::Function function) {
        view.SendFunctionCode(function, static_cast<unsigned>(m_Bytes.size()), m_Bytes.data());
    }

private:
    std::vector<char> m_Bytes;
};

// memcpy instead of a pointer cast, so a value at any offset inside the payload is read without
// alignment assumptions.
template <class T> T Read(const char* data) {
    T value;
    std::memcpy(&value, data, sizeof(T));
    return value;
}

// A string payload ends at its terminating zero, or at the end of the payload when a sender left
// the zero out.
std::string ReadString(unsigned size, const char* data) { return std::string(data, strnlen(data, size)); }

constexpr unsigned MatrixFloats = 16;
constexpr unsigned WheelCount = 4;
// With 4-byte int and float this is 4 + 5 * 16 * 4 = 324; the static_assert stops the build on a
// platform where the sizes differ.
constexpr unsigned CarMatrixPayloadSize = sizeof(int) + (1 + WheelCount) * MatrixFloats * sizeof(float);
static_assert(CarMatrixPayloadSize == 324);

} // namespace

// By default the encoding is dropped here; a derived view overrides this to transmit it.
void ViewInterface::SendFunctionCode(Function, unsigned, const char*) {}

void ViewInterface::ReceiveFunctionCode(Function function, unsigned size, const char* data) {
    switch (function) {
    case Function::LoadWorld:
        LoadWorld(ReadString(size, data));
        break;
    case Function::SetViewType:
        // Each fixed-size case checks the size first, so a short payload is ignored rather than
        // read past its end.
        if (size >= 1)
            SetViewType(static_cast<ViewType>(Read<unsigned char>(data)));
        break;
    case Function::DriveCar:
        if (size >= sizeof(int))
            DriveCar(Read<int>(data));
        break;
    case Function::SetCarMatrix:
        // The payload holds the car index, then the body matrix, then four wheel matrices; copying
        // into a local array gives aligned floats for the pointers passed on.
        if (size >= CarMatrixPayloadSize) {
            float matrices[1 + WheelCount][MatrixFloats];
            std::memcpy(matrices, data + sizeof(int), sizeof(matrices));
            const float* wheels[WheelCount];
            for (unsigned wheel = 0; wheel < WheelCount; ++wheel)
                wheels[wheel] = matrices[1 + wheel];
            // Row 0 is the body matrix; rows 1 to 4 are the wheels.
            SetCarMatrix(Read<int>(data), matrices[0], wheels);
        }
        break;
    case Function::AddCar:
        AddCar(ReadString(size, data));
        break;
    case Function::SetTimeStamp:
        if (size >= sizeof(unsigned))
            SetTimeStamp(Read<unsigned>(data));
        break;
    default:
        break;
    }
}

void ViewInterface::LoadSky(std::string name) { Payload().AddString(name).SendTo(*this, Function::LoadSky); }

void ViewInterface::LoadWorld(std::string name) { Payload().AddString(name).SendTo(*this, Function::LoadWorld); }

void ViewInterface::CreateLightspaceGeometry() { Payload().SendTo(*this, Function::CreateLightspaceGeometry); }

void ViewInterface::ClearLightspaceGeometry() { Payload().SendTo(*this, Function::ClearLightspaceGeometry); }

void ViewInterface::SetSunDirection(float azimuth, float elevation) {
    Payload().Add(azimuth).Add(elevation).SendTo(*this, Function::SetSunDirection);
}

void ViewInterface::SetViewType(ViewType type) { Payload().Add(type).SendTo(*this, Function::SetViewType); }

void ViewInterface::Zoom(float factor) { Payload().Add(factor).SendTo(*this, Function::Zoom); }

void ViewInterface::SetViewPos(const float* position) {
    Payload().Add(position, 3).SendTo(*this, Function::SetViewPos);
}

// The base view writes nothing into position.
void ViewInterface::GetViewPosition(float*) const {}

void ViewInterface::SetDisableLayer(unsigned layers) { Payload().Add(layers).SendTo(*this, Function::SetDisableLayer); }

void ViewInterface::DriveCar(int car) { Payload().Add(car).SendTo(*this, Function::DriveCar); }

// wheels must point to four arrays of 16 floats; the order here matches the layout
// ReceiveFunctionCode reads.
void ViewInterface::SetCarMatrix(int car, const float* matrix, const float** wheels) {
    Payload payload;
    payload.Add(car).Add(matrix, MatrixFloats);
    for (unsigned wheel = 0; wheel < WheelCount; ++wheel)
        payload.Add(wheels[wheel], MatrixFloats);
    payload.SendTo(*this, Function::SetCarMatrix);
}

void ViewInterface::SetSteeringWheelAngle(float angle) {
    Payload().Add(angle).SendTo(*this, Function::SetSteeringWheelAngle);
}

void ViewInterface::AddCar(std::string name) { Payload().AddString(name).SendTo(*this, Function::AddCar); }

void ViewInterface::ReplaceCar(unsigned car) { Payload().Add(car).SendTo(*this, Function::ReplaceCar); }

void ViewInterface::RemoveCar(int car) { Payload().Add(car).SendTo(*this, Function::RemoveCar); }

// Returns zero; the base view records nothing from SetShadowFar or SetShadowNear.
float ViewInterface::GetShadowFar() const { return 0.0f; }

float ViewInterface::GetShadowNear() const { return 0.0f; }

void ViewInterface::SetShadowFar(float distance) { Payload().Add(distance).SendTo(*this, Function::SetShadowFar); }

void ViewInterface::SetShadowNear(float distance) { Payload().Add(distance).SendTo(*this, Function::SetShadowNear); }

// Neither colour setter has a function code, so both send nothing.
void ViewInterface::SetAmbient(float, float, float) {}

void ViewInterface::SetDiffuse(float, float, float) {}

void ViewInterface::SetTimeStamp(unsigned stamp) { Payload().Add(stamp).SendTo(*this, Function::SetTimeStamp); }

void ViewInterface::GetStartPos(float*) const {}

} // namespace velk::visual::representation
