#include "clouds/CellularCloudNode.h"

#include "base/TypeNames.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <istream>
#include <ostream>
#include <sstream>
#include <streambuf>
#include <type_traits>
#include <vector>

namespace velk::clouds {

namespace {

// Passes the bytes of another stream through one at a time and keeps a copy of each, so that a
// node stream can be read once into scratch state and replayed later, byte for byte, into the node
// it was meant for. It reads nothing ahead: the other stream stands right after the last byte
// taken.
class RecordingBuffer : public std::streambuf {
public:
    explicit RecordingBuffer(std::streambuf* source) : m_Source(source) {}
    const std::string& Recorded() const { return m_Recorded; }

protected:
    int_type underflow() override { return m_Source->sgetc(); }
    int_type uflow() override {
        const int_type c = m_Source->sbumpc();
        if (!traits_type::eq_int_type(c, traits_type::eof()))
            m_Recorded.push_back(traits_type::to_char_type(c));
        return c;
    }

private:
    std::streambuf* m_Source;
    std::string m_Recorded;
};

} // namespace

CellularCloudNode::CellularCloudNode() {
    // The grid's noise settings belong to the node (the grid has no defaults of its own for them).
    m_NoiseResolution = 32;
    m_NoiseOctaves = 5;
}

CellularCloudNode::~CellularCloudNode() = default;

graph::meta::Node* CellularCloudNode::Creator() { return new CellularCloudNode; }

graph::standardnodes::ShowProgressInterface* CellularCloudNode::GetProgressService() {
    return graph::meta::ResourceUser<graph::standardnodes::ShowProgressInterface>::GetResourceInterface();
}

graph::meta::MemoryInterface* CellularCloudNode::GetMemoryService() {
    return graph::meta::ResourceUser<graph::meta::MemoryInterface>::GetResourceInterface();
}

// ---------------------------------------------------------------------------------------------
// Notifications and hooks

void CellularCloudNode::TellClients(void (CloudClientInterface::*message)()) {
    // A client may leave while it is being told: walk over a copy of the list.
    std::vector<CloudClientInterface*> clients;
    for (const auto& [client, count] : GetClients())
        clients.push_back(client);
    for (CloudClientInterface* client : clients)
        (client->*message)();
}

void CellularCloudNode::NeedRegen() {
    SetRecalculate(true);
    TellClients(&CloudClientInterface::Regenerate);
}

void CellularCloudNode::NeedRelight() {
    SetRelight(true);
    TellClients(&CloudClientInterface::Relight);
}

void CellularCloudNode::NeedRender() { TellClients(&CloudClientInterface::Rerender); }

void CellularCloudNode::Recalculate() { NeedRegen(); }

void CellularCloudNode::ChangedGrid() {
    m_GridLength = pow2floor(m_GridLength);
    m_GridWidth = pow2floor(m_GridWidth);
    m_GridHeight = pow2floor(m_GridHeight);
    Recalculate();
}

void CellularCloudNode::ChangedQuicklight() {
    if (!m_Quicklight) {
        m_SecondaryLight.Free();
        m_SecondaryLightSize = 0;
    }
    NeedRelight();
}

void CellularCloudNode::ChangedSecondaryLightMultiplier() {
    if (m_Quicklight)
        NeedRelight();
    NeedRender();
}

void CellularCloudNode::ChangedSeparateSecondaryLight() {
    if (m_SeparateSecondaryLight) {
        m_SecondaryLight.Allocate(m_DirectLightCount, GetMemoryService());
        m_SecondaryLightSize = m_DirectLightCount;
    } else {
        m_SecondaryLight.Free();
        m_SecondaryLightSize = 0;
    }
    ChangedGrid();
}

void CellularCloudNode::SetRecalculate(bool recalculate) {
    m_NeedsRecalculation = recalculate;
    m_MarchProgress = 0;
}

void CellularCloudNode::SetRelight(bool relight) {
    m_NeedsRelight = relight;
    m_RelightProgress = 0;
}

// ---------------------------------------------------------------------------------------------
// Generation

bool CellularCloudNode::Generate() {
    if (!m_NeedsRecalculation)
        return true;
    GetExtents(m_BoxMinimum, m_BoxMaximum);
    m_BoxSize = m_BoxMaximum - m_BoxMinimum;

    graph::standardnodes::ShowProgressInterface* progress = GetProgressService();
    if (progress)
        progress->StartProgress(this, "Initializing");
    m_CurrentNoise.SetNoiseFrequency(m_NoiseResolution, static_cast<int>(m_RandomSeed),
                                     static_cast<int>(m_NoiseOctaves));
    m_NextNoise.SetNoiseFrequency(m_NoiseResolution, static_cast<int>(m_RandomSeed) + 1,
                                  static_cast<int>(m_NoiseOctaves));
    Init(progress, GetMemoryService(), this, &m_CurrentNoise, m_GridLength, m_GridWidth, m_GridHeight);
    if (progress) {
        progress->EndProgress(this);
        progress->StartProgress(this, "Marching");
    }
    for (unsigned step = 0; step < m_MarchSteps; ++step) {
        if (progress) {
            if (progress->IsCancelled(this))
                break;
            progress->SetProgress(
                this, m_MarchSteps > 1 ? static_cast<float>(step) / static_cast<float>(m_MarchSteps - 1) : 0.0f);
        }
        March();
    }
    // Stored again through its setter, as after any generation: clients hear Regenerate once more.
    SetRealtime(m_Realtime);
    m_NeedsRecalculation = false;
    SetRelight(true);
    if (progress)
        progress->EndProgress(this);
    return true;
}

// A step cut into GridHeight adjacency slices (one per layer) and GridHeight·GridLength row
// slices, counted over the planes as they are.
bool CellularCloudNode::MarchPartial(float fraction) {
    if (!m_NeedsRecalculation)
        return false;
    const unsigned wordsPerRow = m_PaddedWidth / 32;
    const unsigned layers = HasPlanes() ? m_PlaneHeight : 0;
    const unsigned total = layers + layers * m_PlaneLength;
    // target = max(1, trunc(total·fraction + 1)), kept in range for any fraction (NaN included).
    const double wanted = static_cast<double>(total) * static_cast<double>(fraction) + 1.0;
    const unsigned target =
        wanted >= 1.0 ? static_cast<unsigned>(std::min(wanted, static_cast<double>(total) + 1.0)) : 1u;
    while (m_MarchProgress < target) {
        if (m_MarchProgress >= total) {
            MixNoiseFunction();
            m_NeedsRecalculation = false;
            SetRelight(true);
            return false;
        }
        const unsigned slice = m_MarchProgress;
        if (slice < layers) {
            unsigned word = slice * m_PlaneLength * wordsPerRow;
            PartialMarchAdjacentFunction(static_cast<int>(slice), word);
        } else {
            unsigned word = (slice - layers) * wordsPerRow;
            PartialMarch(static_cast<int>(slice - layers), word);
        }
        ++m_MarchProgress;
    }
    return true;
}

void CellularCloudNode::DoActionMarchOneStep() {
    MixNoiseFunction();
    March();
    NeedRelight();
}

void CellularCloudNode::MixNoiseFunction() {
    const int octaves = static_cast<int>(m_NoiseOctaves);
    if (m_CurrentNoise.GetNoiseFrequency() != m_NoiseResolution)
        m_CurrentNoise.SetNoiseFrequency(m_NoiseResolution, static_cast<int>(m_RandomSeed), octaves);
    if (m_NextNoise.GetNoiseFrequency() != m_NoiseResolution)
        m_NextNoise.SetNoiseFrequency(m_NoiseResolution, static_cast<int>(m_RandomSeed) + 1, octaves);

    float previous = m_NoisePhase;
    m_NoisePhase += 1.0f / static_cast<float>(m_NoisePeriod);
    if (m_NoisePhase >= 1.0f) {
        while (m_NoisePhase >= 1.0f)
            m_NoisePhase -= 1.0f;
        m_CurrentNoise.Mix(1.0f, m_NextNoise);
        ++m_RandomSeed; // directly: no hook, no clamp
        m_NextNoise.SetNoiseFrequency(m_NoiseResolution, static_cast<int>(m_RandomSeed) + 1, octaves);
        previous = 0.0f;
    }
    // From where the current noise stood at the last draw, the remaining way to the next noise is
    // 1 − previous; this step covers phase − previous of it.
    m_CurrentNoise.Mix((m_NoisePhase - previous) / (1.0f - previous), m_NextNoise);
}

bool CellularCloudNode::TimeStep(float) { return true; }

// ---------------------------------------------------------------------------------------------
// Geometry

void CellularCloudNode::GetExtents(math::Vector3& minimum, math::Vector3& maximum) const {
    minimum = math::Vector3(m_CentreX - m_CloudWidth / 2.0f, m_CentreY - m_CloudLength / 2.0f, m_CloudBaseZ);
    maximum =
        math::Vector3(m_CentreX + m_CloudWidth / 2.0f, m_CentreY + m_CloudLength / 2.0f, m_CloudBaseZ + m_CloudHeight);
}

void CellularCloudNode::GetGrid(unsigned& width, unsigned& length, unsigned& height) const {
    width = m_GridWidth;
    length = m_GridLength;
    height = m_GridHeight;
}

// The position in cells of the box recorded by the last generation, truncated toward zero: with
// Wrap, x and y wrap around the grid; without, a point beyond the box in x or y has no cloud.
// The range tests are made on the floats before truncation (trunc(g) >= 0 exactly when g > −1),
// so that no value outside the integers (a far point, a NaN from a box of zero height) is ever
// converted.
float CellularCloudNode::GetCloudDensity(const math::Vector3& position) const {
    if (!HasPlanes())
        return 0.0f;
    const float width = static_cast<float>(m_PlaneWidth);
    const float length = static_cast<float>(m_PlaneLength);
    const float height = static_cast<float>(m_PlaneHeight);
    float gx = (position.x - m_BoxMinimum.x) / m_BoxSize.x * width;
    float gy = (position.y - m_BoxMinimum.y) / m_BoxSize.y * length;
    const float gz = (position.z - m_BoxMinimum.z) / m_BoxSize.z * height;
    if (m_Wrap) {
        // fmod is exact and keeps the sign, so trunc(fmod(g, n)) ≡ trunc(g) modulo n.
        gx = std::fmod(gx, width);
        gy = std::fmod(gy, length);
        if (!(gx > -width && gy > -length)) // NaN
            return 0.0f;
    } else if (!(gx > -1.0f && gx < width && gy > -1.0f && gy < length)) {
        return 0.0f;
    }
    if (!(gz > -1.0f && gz < height))
        return 0.0f;
    return static_cast<float>(GetCloud(static_cast<int>(gx), static_cast<int>(gy), static_cast<int>(gz)));
}

void CellularCloudNode::GetGridValues(float& cloud, float& light, float& ambient, unsigned x, unsigned y,
                                      unsigned z) const {
    cloud = static_cast<float>(GetCloud(x, y, z));
    const std::size_t index = x + std::size_t{m_GridWidth} * (y + std::size_t{m_GridLength} * z);
    light = index < m_DirectLight.Bytes() ? static_cast<float>(m_DirectLight.As<unsigned char>()[index]) : 0.0f;
    ambient = index < m_AmbientLight.Bytes() ? static_cast<float>(m_AmbientLight.As<unsigned char>()[index]) : 0.0f;
}

const math::Vector3& CellularCloudNode::GetLightDir() {
    m_LightDirectionCopy = m_LightDirection;
    return m_LightDirectionCopy;
}

// Edges of the box: four along y and four along z at x0 and x1 (rows 0–3, 4–7), and four along x.
void CellularCloudNode::GetLine(unsigned index, float* start, float* end) {
    math::Vector3 minimum, maximum;
    GetExtents(minimum, maximum);
    const float x0 = minimum.x, y0 = minimum.y, z0 = minimum.z;
    const float x1 = maximum.x, y1 = maximum.y, z1 = maximum.z;
    const float x = index >= 4 && index < 8 ? x1 : x0;
    const float lines[12][6] = {
        {x, y1, z0, x, y0, z0},   {x, y1, z1, x, y1, z0},   {x, y1, z1, x, y0, z1},   {x, y0, z0, x, y0, z1},
        {x, y1, z0, x, y0, z0},   {x, y1, z1, x, y1, z0},   {x, y1, z1, x, y0, z1},   {x, y0, z0, x, y0, z1},
        {x0, y1, z1, x1, y1, z1}, {x0, y0, z1, x1, y0, z1}, {x0, y1, z0, x1, y1, z0}, {x0, y0, z0, x1, y0, z0},
    };
    if (index >= 12)
        return;
    std::memcpy(start, lines[index], 3 * sizeof(float));
    std::memcpy(end, lines[index] + 3, 3 * sizeof(float));
}

// ---------------------------------------------------------------------------------------------
// Memory

unsigned CellularCloudNode::GetMemoryUsage() const {
    return CellularCloudGrid::GetMemoryUsage() + m_DirectLightCount * (m_SeparateSecondaryLight ? 2u : 1u) +
           m_AmbientLightCount + 700u;
}

void CellularCloudNode::PrepareToDestroy() {
    m_AmbientLight.Free();
    m_DirectLight.Free();
    m_SecondaryLight.Free();
    DeallocateMemory(GetMemoryService());
}

// ---------------------------------------------------------------------------------------------
// Streams

std::ostream& CellularCloudNode::StreamOut(std::ostream& stream) const {
    CellularCloudGrid::StreamOutAutoPropertiesDefinition(stream);
    return StreamOutAutoPropertiesDefinition(stream);
}

std::istream& CellularCloudNode::StreamIn(std::istream& stream) {
    CellularCloudGrid::StreamInAutoPropertiesDefinition(stream);
    return StreamInAutoPropertiesDefinition(stream);
}

std::ostream& CellularCloudNode::RecursiveStreamOut(std::ostream& stream, bool recursive) const {
    Node::RecursiveStreamOut(stream, recursive);
    StreamOutAutoPropertiesDefinition(stream);
    return StreamOut(stream);
}

std::istream& CellularCloudNode::RecursiveStreamIn(std::istream& stream, bool recursive) {
    Node::RecursiveStreamIn(stream, recursive);
    StreamInAutoPropertiesDefinition(stream);
    return StreamIn(stream);
}

std::ostream& CellularCloudNode::RecursiveStateStreamOut(std::ostream& stream, bool) const {
    return StateStreamOut(stream);
}

std::istream& CellularCloudNode::RecursiveStateStreamIn(std::istream& stream, bool) { return StateStreamIn(stream); }

CellularCloudNode& CellularCloudNode::operator=(const CellularCloudNode& other) {
    std::stringstream copy;
    other.RecursiveStreamOut(copy, false);
    RecursiveStreamIn(copy, false);
    return *this;
}

graph::meta::Node& CellularCloudNode::operator=(const Node& other) {
    if (const auto* cloud = dynamic_cast<const CellularCloudNode*>(&other))
        *this = *cloud;
    return *this;
}

graph::meta::Node* CellularCloudNode::Clone() const {
    auto* clone = new CellularCloudNode;
    *clone = *this;
    return clone;
}

void CellularCloudNode::SaveGrid(std::ostream& stream) const {
    RecursiveStreamOut(stream, false);
    RecursiveStateStreamOut(stream, false);
    CellularCloudGrid::SaveGrid(stream);
}

// Step 1 of both loads: the node stream and the state stream into a scratch node, through a
// recording of the bytes taken, which the real reading replays once everything was found whole.
bool CellularCloudNode::ReadCheckedStream(std::istream& stream, std::string& recorded, std::string* reason) const {
    RecordingBuffer recording(stream.rdbuf());
    std::istream recordedStream(&recording);
    const char* notANumber = nullptr;
    {
        CellularCloudNode scratch;
        scratch.RecursiveStreamIn(recordedStream, false);
        scratch.RecursiveStateStreamIn(recordedStream, false);
        notANumber = scratch.FirstNaNProperty();
    }
    recorded = recording.Recorded();
    std::stringstream header;
    Node::RecursiveStreamOut(header, false);
    if (recorded.compare(0, header.str().size(), header.str()) != 0) {
        if (reason)
            *reason = "it does not start with the node header of " + base::GetQualifiedTypeName(typeid(*this));
        return false;
    }
    if (!recordedStream) {
        if (reason)
            *reason = "the file ends inside the cloud properties";
        return false;
    }
    if (notANumber) {
        if (reason)
            *reason = std::string(notANumber) + " is not a number";
        return false;
    }
    return true;
}

// The setters keep a NaN (it passes both range tests), and nothing downstream can use one: a cloud
// box or a density of NaN.
#define VELK_CLOUDS_NAN_PROPERTY(Type, Name, ...)                                                                      \
    if constexpr (std::is_floating_point_v<Type>)                                                                      \
        if (std::isnan(m_##Name))                                                                                      \
            return #Name;

const char* CellularCloudNode::FirstNaNProperty() const {
    VELK_CLOUDS_CELLULAR_CLOUD_GRID_PROPERTIES(VELK_PD_SKIP, VELK_CLOUDS_NAN_PROPERTY, VELK_CLOUDS_NAN_PROPERTY)
    VELK_CLOUDS_CELLULAR_CLOUD_NODE_PROPERTIES(VELK_PD_SKIP, VELK_CLOUDS_NAN_PROPERTY, VELK_CLOUDS_NAN_PROPERTY)
    return nullptr;
}

#undef VELK_CLOUDS_NAN_PROPERTY

void CellularCloudNode::ReplayStream(const std::string& recorded) {
    std::istringstream replay(recorded);
    RecursiveStreamIn(replay, false);
    RecursiveStateStreamIn(replay, false);
}

bool CellularCloudNode::LoadStream(std::istream& stream, std::string* reason) {
    std::string recorded;
    if (!ReadCheckedStream(stream, recorded, reason))
        return false;
    ReplayStream(recorded);
    return true;
}

bool CellularCloudNode::LoadGrid(std::istream& stream, std::string* reason) {
    // 1. The node stream, into a scratch node, keeping the bytes for the real reading.
    std::string recorded;
    if (!ReadCheckedStream(stream, recorded, reason))
        return false;

    // 2. The grid part, into scratch planes.
    GridPart part;
    if (!ReadGridPart(stream, part, GetMemoryService(), reason))
        return false;

    // 3. Everything was there: apply the properties exactly as a stream read would, then the cells.
    ReplayStream(recorded);
    InstallGridPart(part);
    // The cells were built for this box; lookups must find them there until the next generation.
    GetExtents(m_BoxMinimum, m_BoxMaximum);
    m_BoxSize = m_BoxMaximum - m_BoxMinimum;
    NeedRelight();
    return true;
}

} // namespace velk::clouds

#include "graph/exporttable/Publication.h"

// The interface publishes no action of its own: the node's action row stands in the node's part,
// where panels and files expect it.
VELK_PUBLISH_CLASS(velk::clouds::CloudInterface) { publish.Destructor(); }

VELK_PUBLISH_CLASS(velk::clouds::CellularCloudNode) {
    using velk::clouds::CellularCloudNode;
    publish.Base<velk::clouds::CellularCloudGrid>();
    publish.Base<velk::graph::meta::Node>();
    publish.Base<velk::clouds::CloudInterface>();
    publish.Base<velk::graph::standardnodes::VisualDebugInterface>();
    publish.Base<velk::graph::meta::ResourceUser<velk::graph::standardnodes::ShowProgressInterface>>();
    publish.Base<velk::graph::meta::ClientUser<velk::clouds::CloudClientInterface>>();
    publish.Base<velk::graph::meta::ResourceUser<velk::graph::meta::MemoryInterface>>();
    publish.Destructor();
    publish.Function("Creator", &CellularCloudNode::Creator);
    publish.Function("DoActionMarchOneStep", &CellularCloudNode::DoActionMarchOneStep);
    VELK_PUBLISH_PROPERTIES(velk::clouds::CellularCloudNode, VELK_CLOUDS_CELLULAR_CLOUD_NODE_PROPERTIES)
    // Getters of values without setter: read-only rows. GetMemoryUsage and GetNoiseScale are left
    // to the grid part, whose rows of those names come first: its memory usage row reaches this
    // class's override, and NoiseScale there is the grid's property.
    publish.Function("GetLightDir", &CellularCloudNode::GetLightDir);
    publish.Function("GetOpticalDensity", &CellularCloudNode::GetOpticalDensity);
    publish.Function("GetLightExtinction", &CellularCloudNode::GetLightExtinction);
    publish.Function("GetFractalScale", &CellularCloudNode::GetFractalScale);
    publish.Function("GetLightResponse", &CellularCloudNode::GetLightResponse);
    publish.Function("GetSecondaryResponse", &CellularCloudNode::GetSecondaryResponse);
    publish.Function("GetAnisotropicLight", &CellularCloudNode::GetAnisotropicLight);
    publish.Function("GetAmbientLight", &CellularCloudNode::GetAmbientLight);
    publish.Function("GetAlphaSharpness", &CellularCloudNode::GetAlphaSharpness);
    publish.Function("GetNumLines", &CellularCloudNode::GetNumLines);
    publish.Function("GetNoisePhase", &CellularCloudNode::GetNoisePhase);
    publish.Function("GetMarchProgress", &CellularCloudNode::GetMarchProgress);
}
