/*
 * Out-of-line virtual destructor; implementations get deleted through FocusLayer pointers.
 */
#include "FocusLayer.h"

FocusLayer::~FocusLayer() = default;
