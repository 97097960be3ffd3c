#pragma once

#include <string>

// The view side of a property panel.
class PropertyInterfaceClient {
public:
    virtual ~PropertyInterfaceClient() = default;
    // The rows have changed and must be rebuilt.
    virtual void RebuildProperties() = 0;
    // Show help on a topic such as "NodeHelp." followed by a class name.
    virtual void ShowHelp(const std::string& topic) = 0;
};
