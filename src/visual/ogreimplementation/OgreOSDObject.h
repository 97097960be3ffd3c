#pragma once

#include <map>

namespace Ogre {
class Overlay;
class OverlayContainer;
class TextAreaOverlayElement;
} // namespace Ogre

namespace velk::visual::ogreimplementation {

// The on-screen display of one view: text lines in the font "StarWars" and two panels that show
// the sky textures "skylight" and "secondary_light", on one overlay. Text positions run from -1 to
// 1 across the display, y upwards, and are turned into pixels of the size the display was made for.
//
// Overlay elements are named process-wide; the line numbers restart at 0 with every display, so a
// second view's names collide with the first's and are made unique by repeating the last character.
class OgreOSDObject {
public:
    enum Alignment { Centred = 0, Right = 1, Left = 2 };

    // Needs a started engine (the overlay manager). Shows the overlay.
    OgreOSDObject(int width, int height);
    ~OgreOSDObject();
    OgreOSDObject(const OgreOSDObject&) = delete;
    OgreOSDObject& operator=(const OgreOSDObject&) = delete;

    // A new line at (x, y) with characters size / 2 pixels high; alignment 0 centred, 1 right,
    // anything else left. Returns its number (1, 2, …), or -1 when no element could be made.
    int AddTextLine(float x, float y, float size, int alignment);
    // printf rules, at most 255 characters. A null format, or a line that was never made, leaves
    // the display unchanged.
    void SetTextLine(int line, const char* format, ...) __attribute__((format(printf, 3, 4)));
    void Show(bool show);

    bool IsVisible() const;
    int GetWidth() const { return m_Width; }
    int GetHeight() const { return m_Height; }
    Ogre::Overlay* GetOverlay() const { return m_Overlay; }
    Ogre::OverlayContainer* GetSkylightPanel() const { return m_SkylightPanel; }
    Ogre::OverlayContainer* GetSecondaryLightPanel() const { return m_SecondaryLightPanel; }
    // Null for a line that was never made.
    Ogre::TextAreaOverlayElement* GetTextLine(int line) const;

private:
    int m_Width;
    int m_Height;
    Ogre::Overlay* m_Overlay = nullptr;
    bool m_OwnsOverlay = false;
    Ogre::OverlayContainer* m_Panel = nullptr;
    Ogre::OverlayContainer* m_SkylightPanel = nullptr;
    Ogre::OverlayContainer* m_SecondaryLightPanel = nullptr;
    std::map<int, Ogre::TextAreaOverlayElement*> m_Lines;
};

} // namespace velk::visual::ogreimplementation
