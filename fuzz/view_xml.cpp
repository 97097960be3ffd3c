// Fuzz target: the view settings file "view.xml", read through the XML property interface into a
// view node as the program reads it, before the view's window exists (the engine is not started:
// what the file can do is set the node's properties).

#include "SettingsInput.h"

#include "base/SmartPtr.h"
#include "visual/ogreimplementation/OgreViewNode.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = nephora::fuzz::WriteInputFile("view.xml", data, size);
    velk::base::SmartPtr<velk::visual::ogreimplementation::OgreViewNode> view(
        new velk::visual::ogreimplementation::OgreViewNode);
    nephora::fuzz::LoadSettingsInto(*view, path);
    return 0;
}
