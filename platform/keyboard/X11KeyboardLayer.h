#pragma once
// The keyboard of an X11 desktop: layouts through the X keyboard extension, posting through the
// XTest extension. It keeps a connection of its own to the X server, so it never interferes with the
// toolkit's connection. Xlib headers stay in the .cpp: their macros clash with Qt's.
#include "KeyboardLayer.h"

#include <memory>

class X11KeyboardLayer : public KeyboardLayer
{
public:
    // Connects to the display named by DISPLAY.
    X11KeyboardLayer();
    ~X11KeyboardLayer() override;
    X11KeyboardLayer(const X11KeyboardLayer&) = delete;
    X11KeyboardLayer& operator=(const X11KeyboardLayer&) = delete;

    // False without an X server or without the keyboard or XTest extension; the layer then types
    // nothing and translates nothing.
    bool isAvailable() const override;

    LayoutId currentLayout() override;
    bool translate(KeyCode code, Modifiers modifiers, QString* text) override;
    bool translateDeadKey(KeyCode code, Modifiers modifiers, QChar* withSpace) override;
    KeyCode keyCode(NamedKey key) override;
    bool post(KeyCode code, bool down, Modifiers flags) override;
    void pause(int ms) override;
    // A round trip on the layer's connection: the server has handled every posted key when it returns.
    void sync() override;

private:
    struct Private;
    std::unique_ptr<Private> d;
};
