/*
 * Fills both members of DesktopLayers with X11 implementations, each owned through a unique_ptr.
 */
#include "DesktopLayers.h"

#include "focus/X11FocusLayer.h"
#include "keyboard/X11KeyboardLayer.h"

DesktopLayers makeDesktopLayers()
{
    DesktopLayers layers;
    layers.keyboard = std::make_unique<X11KeyboardLayer>();
    layers.focus = std::make_unique<X11FocusLayer>();
    return layers;
}
