#pragma once
// The layers of the desktop the program runs on, made in one place: start-up builds them here and
// hands them to the controller, which never names a windowing system.
#include "focus/FocusLayer.h"
#include "keyboard/KeyboardLayer.h"

#include <memory>

struct DesktopLayers
{
    std::unique_ptr<KeyboardLayer> keyboard;
    std::unique_ptr<FocusLayer> focus;
};

// The layers of the running desktop (X11).
DesktopLayers makeDesktopLayers();
