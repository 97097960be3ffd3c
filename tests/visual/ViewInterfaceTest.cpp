// The remote-control encoding of a view: what each call sends (code and payload), and which codes
// a receiving view turns back into calls.
#include "visual/representation/ViewInterface.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace velk::visual::test {
namespace {

using representation::ViewInterface;
using representation::ViewType;
using Function = ViewInterface::Function;

// One recorded send: the code and a copy of its payload bytes.
struct Sent {
    Function function;
    std::vector<char> payload;
};

// Records what the default operations send instead of sending it anywhere.
class SendingView : public ViewInterface {
public:
    void Redraw() override {}
    void Resize(int, int) override {}
    // Copies the payload, so the record stays valid after the caller's buffer is gone.
    void SendFunctionCode(Function function, unsigned size, const char* data) override {
        sent.push_back({function, std::vector<char>(data, data + size)});
    }
    std::vector<Sent> sent;
};

// Records the calls that ReceiveFunctionCode makes, one line each.
class ReceivingView : public ViewInterface {
public:
    void Redraw() override {}
    void Resize(int, int) override {}
    // A receiving view that sends anything shows up as "sent" among its calls.
    void SendFunctionCode(Function, unsigned, const char*) override { calls.push_back("sent"); }
    void LoadWorld(std::string name) override { calls.push_back("LoadWorld " + name); }
    void SetViewType(ViewType type) override { calls.push_back("SetViewType " + std::to_string(int(type))); }
    void DriveCar(int car) override { calls.push_back("DriveCar " + std::to_string(car)); }
    // Records the last float of the car matrix and of the fourth wheel matrix, so the line shows
    // whether both were found at the right places in the payload.
    void SetCarMatrix(int car, const float* matrix, const float** wheels) override {
        calls.push_back("SetCarMatrix " + std::to_string(car) + " " + std::to_string(matrix[15]) + " " +
                        std::to_string(wheels[3][15]));
    }
    void AddCar(std::string name) override { calls.push_back("AddCar " + name); }
    void SetTimeStamp(unsigned stamp) override { calls.push_back("SetTimeStamp " + std::to_string(stamp)); }
    std::vector<std::string> calls;
};

// The values' native bytes in order, e.g. {0.5f, -0.25f} gives 2 × sizeof(float) bytes.
std::vector<char> Bytes(std::initializer_list<float> values) {
    std::vector<char> bytes(values.size() * sizeof(float));
    std::memcpy(bytes.data(), std::data(values), bytes.size());
    return bytes;
}

// sizeof(T) bytes holding the native representation of the value, the form the integer payloads
// are expected in.
template <class T> std::vector<char> BytesOf(T value) {
    std::vector<char> bytes(sizeof(T));
    std::memcpy(bytes.data(), &value, sizeof(T));
    return bytes;
}

TEST(ViewInterface, EachRemoteControlCallSendsItsCodeAndPayload) {
    float matrix[16] = {};
    matrix[15] = 1.0f;
    float wheelMatrices[4][16] = {};
    wheelMatrices[3][15] = 2.0f;
    const float* wheels[4] = {wheelMatrices[0], wheelMatrices[1], wheelMatrices[2], wheelMatrices[3]};
    const float position[3] = {1.0f, 2.0f, 3.0f};

    struct Case {
        std::function<void(ViewInterface&)> call;
        Function function;
        std::vector<char> payload;
    };
    // Strings are sent with their terminating NUL, calls without arguments send an empty payload,
    // and a view type is sent as a single byte.
    const std::vector<Case> cases = {
        {[](ViewInterface& v) { v.LoadSky("dawn"); }, Function::LoadSky, {'d', 'a', 'w', 'n', '\0'}},
        {[](ViewInterface& v) { v.LoadWorld("space"); }, Function::LoadWorld, {'s', 'p', 'a', 'c', 'e', '\0'}},
        {[](ViewInterface& v) { v.CreateLightspaceGeometry(); }, Function::CreateLightspaceGeometry, {}},
        {[](ViewInterface& v) { v.ClearLightspaceGeometry(); }, Function::ClearLightspaceGeometry, {}},
        {[](ViewInterface& v) { v.SetSunDirection(0.5f, -0.25f); }, Function::SetSunDirection, Bytes({0.5f, -0.25f})},
        {[](ViewInterface& v) { v.SetViewType(ViewType{7}); }, Function::SetViewType, {7}},
        {[](ViewInterface& v) { v.Zoom(1.5f); }, Function::Zoom, Bytes({1.5f})},
        {[&](ViewInterface& v) { v.SetViewPos(position); }, Function::SetViewPos, Bytes({1.0f, 2.0f, 3.0f})},
        {[](ViewInterface& v) { v.SetDisableLayer(5u); }, Function::SetDisableLayer, BytesOf(5u)},
        {[](ViewInterface& v) { v.DriveCar(-2); }, Function::DriveCar, BytesOf(-2)},
        {[](ViewInterface& v) { v.SetSteeringWheelAngle(0.1f); }, Function::SetSteeringWheelAngle, Bytes({0.1f})},
        {[](ViewInterface& v) { v.AddCar("car"); }, Function::AddCar, {'c', 'a', 'r', '\0'}},
        {[](ViewInterface& v) { v.ReplaceCar(3u); }, Function::ReplaceCar, BytesOf(3u)},
        {[](ViewInterface& v) { v.RemoveCar(4); }, Function::RemoveCar, BytesOf(4)},
        {[](ViewInterface& v) { v.SetShadowFar(900.0f); }, Function::SetShadowFar, Bytes({900.0f})},
        {[](ViewInterface& v) { v.SetShadowNear(2.0f); }, Function::SetShadowNear, Bytes({2.0f})},
        {[](ViewInterface& v) { v.SetTimeStamp(77u); }, Function::SetTimeStamp, BytesOf(77u)},
    };
    // A fresh view per case makes sure each call sends exactly one message of its own.
    for (const Case& c : cases) {
        SendingView view;
        c.call(view);
        ASSERT_EQ(view.sent.size(), 1u) << int(c.function);
        EXPECT_EQ(view.sent[0].function, c.function);
        EXPECT_EQ(view.sent[0].payload, c.payload) << int(c.function);
    }

    SendingView view;
    // The payload is the car index followed by 16 floats of the car matrix and 4 × 16 floats of
    // the wheel matrices: 4 + 64 + 256 = 324 bytes, of which only the leading index is compared
    // here.
    view.SetCarMatrix(6, matrix, wheels);
    ASSERT_EQ(view.sent.size(), 1u);
    EXPECT_EQ(int(view.sent[0].function), 13);
    ASSERT_EQ(view.sent[0].payload.size(), 324u);
    EXPECT_EQ(std::memcmp(view.sent[0].payload.data(), BytesOf(6).data(), 4), 0);

    // Operations without a code send nothing.
    SendingView quiet;
    // These calls neither send nor write: out keeps its 9s after the two getters.
    quiet.SetAmbient(1, 1, 1);
    quiet.SetDiffuse(1, 1, 1);
    float out[3] = {9, 9, 9};
    quiet.GetStartPos(out);
    quiet.GetViewPosition(out);
    EXPECT_TRUE(quiet.sent.empty());
    EXPECT_EQ(out[0], 9.0f);
}

// Ten calls are sent and six are turned back into calls, in send order; LoadSky, SetSunDirection,
// Zoom and RemoveCar produce nothing on the receiving side.
TEST(ViewInterface, AReceivingViewDecodesSixCodesAndIgnoresTheRest) {
    SendingView sender;
    sender.LoadSky("dawn");
    sender.LoadWorld("space");
    sender.SetSunDirection(0.5f, 0.5f);
    sender.SetViewType(ViewType{3});
    sender.Zoom(2.0f);
    sender.DriveCar(5);
    float matrix[16] = {};
    matrix[15] = 1.0f;
    float wheelMatrices[4][16] = {};
    wheelMatrices[3][15] = 2.0f;
    const float* wheels[4] = {wheelMatrices[0], wheelMatrices[1], wheelMatrices[2], wheelMatrices[3]};
    sender.SetCarMatrix(6, matrix, wheels);
    sender.AddCar("car");
    sender.RemoveCar(1);
    sender.SetTimeStamp(77u);

    ReceivingView receiver;
    for (const Sent& sent : sender.sent)
        receiver.ReceiveFunctionCode(sent.function, unsigned(sent.payload.size()), sent.payload.data());
    // The floats appear as std::to_string formats them, with six decimals: 1.0f becomes
    // "1.000000".
    EXPECT_EQ(receiver.calls,
              (std::vector<std::string>{"LoadWorld space", "SetViewType 3", "DriveCar 5",
                                        "SetCarMatrix 6 1.000000 2.000000", "AddCar car", "SetTimeStamp 77"}));

    // A payload too short for its code is ignored rather than read past its end.
    ReceivingView careful;
    // Two bytes are fewer than the four an int needs for DriveCar and the 324 SetCarMatrix needs.
    const char shortPayload[2] = {1, 0};
    careful.ReceiveFunctionCode(Function::DriveCar, 2, shortPayload);
    careful.ReceiveFunctionCode(Function::SetCarMatrix, 2, shortPayload);
    EXPECT_TRUE(careful.calls.empty());
}

} // namespace
} // namespace velk::visual::test
