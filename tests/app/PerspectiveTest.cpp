// "perspective.txt": the check before the docking library reads a layout, and the frame at start-up.
#include "settings/Perspective.h"

#include "RunningFrame.h"

#include <wx/aui/framemanager.h>

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace nephora::settings {
namespace {

// A layout as the docking library writes it: two panes and a dock size.
const std::string Pane = "name=Export;caption=Export;state=2099198;dir=3;layer=2;row=0;pos=1;prop=100000;bestw=400;"
                         "besth=300;minw=-1;minh=-1;maxw=-1;maxh=-1;floatx=-1;floaty=-1;floatw=-1;floath=-1";
// The valid base layout. Each case below changes one token of it.
const std::string Layout = "layout2|" + Pane + "|name=PaneView;caption=;state=768;dir=5;layer=0;row=0;pos=0;" +
                           "prop=100000;bestw=20;besth=20;minw=256;minh=256;maxw=-1;maxh=-1;floatx=-1;floaty=-1;" +
                           "floatw=-1;floath=-1|dock_size(5,0,0)=22|dock_size(3,2,0)=302|";

// Only the first match is replaced. If `from` is missing, find returns npos and
// std::string::replace throws std::out_of_range, so each case must name text that is in the
// layout.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    return text.replace(text.find(from), from.size(), to);
}

// These pass: the bare header with no panes, a caption with escaped "|" and ";", float positions
// far off any screen, and a space before a field name. On failure the message prints the reason.
TEST(Perspective, TheLibrarysOwnLayoutsPass) {
    for (const std::string& layout :
         {Layout, std::string("layout2|"), Replaced(Layout, "caption=Export", "caption=A \\| B \\; C"),
          Replaced(Layout, "floatx=-1;floaty=-1", "floatx=-3000;floaty=2000"), Replaced(Layout, ";state", "; state")})
        EXPECT_TRUE(CheckPerspective(layout)) << layout << ": " << CheckPerspective(layout).GetReason();
}

// Each reason is matched as a part of the message, not the whole of it. Near misses are refused:
// -2 where -1 passes, float notation, a number too large for its field, a dock_size with only two
// numbers, and one with no value.
TEST(Perspective, WhatTheLibraryWouldStopAtOrHandOnIsRefused) {
    const struct {
        std::string layout;
        std::string reason;
    } cases[] = {
        {"", "layout2"},
        {Replaced(Layout, "layout2", "layout3"), "layout2"},
        {Replaced(Layout, "pos=1", "position=1"), "unknown field \"position\""},
        {Replaced(Layout, "pos=1", "pos"), "no value"},
        {Replaced(Layout, "dir=3", "dir=9"), "\"dir\""},
        {Replaced(Layout, "bestw=400", "bestw=100000000"), "\"bestw\""},
        {Replaced(Layout, "besth=300", "besth=3e2"), "\"besth\""},
        {Replaced(Layout, "floath=-1", "floath=-2"), "\"floath\""},
        {Replaced(Layout, "state=768", "state=-1"), "\"state\""},
        {Replaced(Layout, "prop=100000", "prop=99999999999999999999"), "\"prop\""},
        {Replaced(Layout, "dock_size(5,0,0)", "dock_size(6,0,0)"), "side, layer and row"},
        {Replaced(Layout, "dock_size(5,0,0)", "dock_size(5,0)"), "side, layer and row"},
        {Replaced(Layout, "dock_size(3,2,0)=302", "dock_size(3,2,0)=40000"), "dock size"},
        {Replaced(Layout, "dock_size(3,2,0)=302", "dock_size(3,2,0)"), "dock_size(side,layer,row)=size"},
    };
    for (const auto& refused : cases) {
        const velk::base::Result checked = CheckPerspective(refused.layout);
        EXPECT_FALSE(checked) << refused.layout;
        EXPECT_NE(checked.GetReason().find(refused.reason), std::string::npos) << checked.GetReason();
    }
}

// A missing file is not an error; the layout comes back empty, and "left over" is cleared. Each
// temporary stream is closed at the end of its statement, so the file is complete before it is
// read.
TEST(Perspective, AFileIsReadWhenItPassesAndNotWhenTooLong) {
    const std::string path = testing::TempDir() + "perspective-test.txt";
    std::string layout = "left over";
    EXPECT_TRUE(ReadPerspective(path + ".missing", layout));
    EXPECT_EQ(layout, "");

    std::ofstream(path, std::ios::binary) << Layout;
    EXPECT_TRUE(ReadPerspective(path, layout));
    EXPECT_EQ(layout, Layout);

    // 100 KiB of spaces appended to a layout that passes makes it too long. The failure names the
    // file, and the layout is cleared then too.
    std::ofstream(path, std::ios::binary) << Layout << std::string(100 * 1024, ' ');
    const velk::base::Result tooLong = ReadPerspective(path, layout);
    EXPECT_FALSE(tooLong);
    EXPECT_EQ(tooLong.GetFile(), path);
    EXPECT_EQ(layout, "");
}

// The frame at start-up: the Export pane is shown by default and the layout above hides it (state
// bit 1). The same layout with one number beyond any screen is not read at all.
TEST(Perspective, TheFrameReadsALayoutThatPassesAndKeepsItsDefaultsForOneThatDoesNot) {
    // A whole program is started and destroyed for each layout, so the pane state has to be read
    // before the lambda returns. With no frame, the expectation fails and the lambda returns
    // false.
    const auto exportShownAfterStartingWith = [](const std::string& layout) {
        nephora::tests::RunningFrame program("nephora-perspective", [&](NephoraOptions&) {
            std::ofstream("perspective.txt", std::ios::binary) << layout;
        });
        EXPECT_TRUE(program.frame);
        return program.frame && program.frame->GetDockingManager().GetPane("Export").IsShown();
    };
    EXPECT_FALSE(exportShownAfterStartingWith(Layout));
    EXPECT_TRUE(exportShownAfterStartingWith(Replaced(Layout, "floatw=-1", "floatw=1000000")));
}

} // namespace
} // namespace nephora::settings
