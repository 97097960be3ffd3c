/*
 * Registers the three sample node classes with the graph's export tables. Each class gets a
 * destructor and a property list expanded from the header's property macros. Cloud and Dial also
 * publish a static Creator, and Cloud publishes its read-only memory value and its march action.
 * Cloud names Field as a base before the node base.
 */
#include "PanelSamples.h"

#include "graph/exporttable/Publication.h"

using namespace velk::testing::panels;

VELK_PUBLISH_CLASS(velk::testing::panels::Field) {
    publish.Destructor();
    VELK_PUBLISH_PROPERTIES(Field, VELK_PANELS_FIELD_PROPERTIES)
}

VELK_PUBLISH_CLASS(velk::testing::panels::Cloud) {
    publish.Base<Field>();
    publish.Base<velk::graph::meta::Node>();
    publish.Destructor();
    publish.Function("Creator", &Cloud::Creator);
    publish.Function("GetMemoryUsage", &Cloud::GetMemoryUsage);
    publish.Function("DoActionMarchOneStep", &Cloud::DoActionMarchOneStep);
    VELK_PUBLISH_PROPERTIES(Cloud, VELK_PANELS_CLOUD_PROPERTIES)
}

VELK_PUBLISH_CLASS(velk::testing::panels::Dial) {
    publish.Base<velk::graph::meta::Node>();
    publish.Destructor();
    publish.Function("Creator", &Dial::Creator);
    VELK_PUBLISH_PROPERTIES(Dial, VELK_PANELS_DIAL_PROPERTIES)
}
