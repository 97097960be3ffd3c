/*
 * Builds and tears down one view's on-screen display through the engine's overlay manager. The
 * constructor makes a full-screen panel for text and two panels with materials, and attaches all
 * three to the shared "DefaultOverlay" or, if there is none, to an overlay of its own. Text lines
 * are made on demand as pixel-placed text areas under the full-screen panel, kept in a map by
 * number, and their captions are set printf-style. Element names are process-wide, so the two
 * file-level counters and the retry on a name clash keep displays apart. The destructor detaches
 * everything before destroying it.
 */
#include "visual/ogreimplementation/OgreOSDObject.h"

#include <OgreException.h>
#include <Overlay/OgreOverlay.h>
#include <Overlay/OgreOverlayContainer.h>
#include <Overlay/OgreOverlayManager.h>
#include <Overlay/OgreTextAreaOverlayElement.h>

#include <cstdarg>
#include <cstdio>
#include <string>

namespace velk::visual::ogreimplementation {

namespace {

// Displays made so far in this process; their number names their panel and overlay.
int s_DisplayCount = 0;
// The number of the last text line made; every new display starts again at 0.
int s_LineCounter = 0;

// One first try plus this many retries, each adding one more character to the name.
constexpr int MoreNameAttempts = 100;

// The two texture panels have fixed names, which only the first display that exists at a time can
// have: a later one while it lives gets its own letter appended (another view would otherwise fail
// to start).
std::string FreeElementName(const std::string& name, char suffix) {
    return Ogre::OverlayManager::getSingleton().hasOverlayElement(name) ? name + suffix : name;
}

Ogre::OverlayContainer* MakePanel(const std::string& name, float left, float top, float width, float height,
                                  const char* material) {
    auto* panel =
        static_cast<Ogre::OverlayContainer*>(Ogre::OverlayManager::getSingleton().createOverlayElement("Panel", name));
    // Relative metrics make position and size fractions of the screen, so (0, 0, 1, 1) covers all
    // of it.
    panel->setMetricsMode(Ogre::GMM_RELATIVE);
    panel->setPosition(left, top);
    panel->setDimensions(width, height);
    if (material)
        panel->setMaterialName(material);
    return panel;
}

} // namespace

OgreOSDObject::OgreOSDObject(int width, int height) : m_Width(width), m_Height(height) {
    Ogre::OverlayManager& overlays = Ogre::OverlayManager::getSingleton();
    // The counter is incremented before use, so each display gets the next character. That
    // character names its own panel, its overlay if one is made, and any texture panel whose plain
    // name is taken.
    const char suffix = static_cast<char>(97 + ++s_DisplayCount);
    m_Panel = MakePanel(std::string("Panel") + suffix, 0.0f, 0.0f, 1.0f, 1.0f, nullptr);
    m_SkylightPanel =
        MakePanel(FreeElementName("SkylightPanel", suffix), 0.3f, 0.9f, 0.4f, 0.04f, "Velk/SkylightMaterial");
    m_SecondaryLightPanel = MakePanel(FreeElementName("secondary_lightPanel", suffix), 0.3f, 0.8f, 0.5f, 0.05f,
                                      "Velk/SecondaryScatteringMaterial");
    // An existing "DefaultOverlay" is shared and left alive at destruction; only an overlay made
    // here is destroyed later.
    m_Overlay = overlays.getByName("DefaultOverlay");
    if (!m_Overlay) {
        m_Overlay = overlays.create(std::string("OverlayName") + suffix);
        m_OwnsOverlay = true;
    }
    m_Overlay->add2D(m_Panel);
    m_Overlay->add2D(m_SkylightPanel);
    m_Overlay->add2D(m_SecondaryLightPanel);
    m_Overlay->show();
    s_LineCounter = 0;
}

// The engine may already be gone at the end of the process; then it took the elements with it.
OgreOSDObject::~OgreOSDObject() {
    Ogre::OverlayManager* overlays = Ogre::OverlayManager::getSingletonPtr();
    if (!overlays)
        return;
    // Panels come off the overlay, and each text area off the main panel, before any element is
    // destroyed.
    for (Ogre::OverlayContainer* panel : {m_Panel, m_SkylightPanel, m_SecondaryLightPanel})
        m_Overlay->remove2D(panel);
    for (const auto& [line, text] : m_Lines) {
        m_Panel->removeChild(text->getName());
        overlays->destroyOverlayElement(text);
    }
    for (Ogre::OverlayContainer* panel : {m_Panel, m_SkylightPanel, m_SecondaryLightPanel})
        overlays->destroyOverlayElement(panel);
    if (m_OwnsOverlay)
        overlays->destroy(m_Overlay);
}

int OgreOSDObject::AddTextLine(float x, float y, float size, int alignment) {
    Ogre::OverlayManager& overlays = Ogre::OverlayManager::getSingleton();
    const char code = static_cast<char>(s_LineCounter);
    std::string name = std::string("TextArea ") + code;
    Ogre::TextAreaOverlayElement* text = nullptr;
    // A clash with an existing element throws; the name then grows by one character and is tried
    // again.
    for (int attempt = 0; !text && attempt <= MoreNameAttempts; ++attempt) {
        try {
            text = static_cast<Ogre::TextAreaOverlayElement*>(overlays.createOverlayElement("TextArea", name));
        } catch (const Ogre::Exception&) {
            name += code;
        }
    }
    // Reached only when all 101 names were taken; no line number is used up then.
    if (!text)
        return -1;
    text->setMetricsMode(Ogre::GMM_PIXELS);
    // Maps -1…1 to pixels with y flipped. For example, x = 0, y = 0.5 on an 800 × 600 display
    // gives left 400 and top (1 − 0.75) × 600 = 150.
    text->setPosition((x + 1.0f) / 2.0f * static_cast<float>(m_Width),
                      (1.0f - (y + 1.0f) / 2.0f) * static_cast<float>(m_Height));
    text->setDimensions(6.0f, 6.0f);
    text->setCharHeight(size / 2.0f);
    text->setFontName("StarWars");
    text->setCaption("");
    text->setColourTop(Ogre::ColourValue(1.0f, 1.0f, 0.4f, 1.0f));
    text->setColourBottom(Ogre::ColourValue(1.0f, 1.0f, 0.4f, 1.0f));
    text->setAlignment(alignment == Centred ? Ogre::TextAreaOverlayElement::Center
                       : alignment == Right ? Ogre::TextAreaOverlayElement::Right
                                            : Ogre::TextAreaOverlayElement::Left);
    m_Panel->addChild(text);
    // The counter is incremented before storing, so the first line after a display is made gets
    // number 1.
    m_Lines[++s_LineCounter] = text;
    return s_LineCounter;
}

void OgreOSDObject::SetTextLine(int line, const char* format, ...) {
    Ogre::TextAreaOverlayElement* text = GetTextLine(line);
    if (!format || !text)
        return;
    char buffer[256];
    va_list arguments;
    va_start(arguments, format);
    // Longer output is cut off at 255 characters, and the buffer stays terminated.
    std::vsnprintf(buffer, sizeof buffer, format, arguments);
    va_end(arguments);
    text->setCaption(buffer);
}

void OgreOSDObject::Show(bool show) {
    if (show)
        m_Overlay->show();
    else
        m_Overlay->hide();
}

bool OgreOSDObject::IsVisible() const { return m_Overlay->isVisible(); }

Ogre::TextAreaOverlayElement* OgreOSDObject::GetTextLine(int line) const {
    const auto found = m_Lines.find(line);
    return found == m_Lines.end() ? nullptr : found->second;
}

} // namespace velk::visual::ogreimplementation
