// The sun image a started view shows is written as "suntex.jpg" in the current directory, where
// the environment pane's preview finds it.
#include "../base/TemporaryDirectory.h"

#include "base/SmartPtr.h"
#include "visual/ogreimplementation/OgreViewNode.h"

#include <OgreImage.h>
#include <gtest/gtest.h>

#include <filesystem>

namespace velk::visual::test {
namespace {

namespace fs = std::filesystem;

// A 32 × 16 image, red on the left half and blue on the right: a preview that loses or mirrors the
// image shows.
void WriteTwoColourImage(const fs::path& path) {
    Ogre::Image image(Ogre::PF_BYTE_RGB, 32, 16);
    for (unsigned y = 0; y < 16; ++y)
        for (unsigned x = 0; x < 32; ++x)
            image.setColourAt(x < 16 ? Ogre::ColourValue::Red : Ogre::ColourValue::Blue, x, y, 0);
    image.save(path.string());
}

TEST(SunPreview, TheShownSunImageIsWrittenForThePreview) {
    base::tests::WorkingDirectoryRestorer restorer;
    base::tests::TemporaryDirectory directory;
    fs::current_path(directory.Path());
    base::SmartPtr<ogreimplementation::OgreViewNode> view(new ogreimplementation::OgreViewNode(0, 0, 160, 120, 0, 0));
    const fs::path source = directory.Path() / "two colours.png";
    WriteTwoColourImage(source);

    view->SetSunTexture(source.string());
    ASSERT_TRUE(fs::exists(ogreimplementation::OgreViewNode::SunPreviewFile));
    Ogre::Image preview;
    preview.load(Ogre::DataStreamPtr(new Ogre::FileStreamDataStream(
                     new std::ifstream((directory.Path() / "suntex.jpg").string(), std::ios::binary))),
                 "jpg");
    ASSERT_EQ(preview.getWidth(), 32u);
    ASSERT_EQ(preview.getHeight(), 16u);
    const Ogre::ColourValue left = preview.getColourAt(4, 8, 0);
    const Ogre::ColourValue right = preview.getColourAt(27, 8, 0);
    EXPECT_GT(left.r, 0.8f);
    EXPECT_LT(left.b, 0.2f);
    EXPECT_GT(right.b, 0.8f);
    EXPECT_LT(right.r, 0.2f);

    // An image that cannot be read leaves the preview of the sun that is still shown.
    const auto written = fs::last_write_time("suntex.jpg");
    view->SetSunTexture((directory.Path() / "missing.png").string());
    EXPECT_EQ(fs::last_write_time("suntex.jpg"), written);
}

} // namespace
} // namespace velk::visual::test
