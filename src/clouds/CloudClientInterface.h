#pragma once

namespace velk::clouds {

// What a cloud's client (the 3D view node) hears when the cloud changes. Clients register with
// the cloud's ClientUser<CloudClientInterface>::AddClient and leave with RemoveClient.
class CloudClientInterface {
public:
    virtual ~CloudClientInterface() = default;
    // The cells must be generated again.
    virtual void Regenerate() {}
    // The light grids must be filled again.
    virtual void Relight() {}
    // Only the way the cloud is drawn changed.
    virtual void Rerender() {}
};

} // namespace velk::clouds
