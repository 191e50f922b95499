#include "KeyboardLayer.h"

#include <atomic>

KeyboardLayer::~KeyboardLayer() = default;

void KeyboardLayer::sync() {}

KeyboardLayer::LayoutId KeyboardLayer::newLayoutId()
{
    static std::atomic<LayoutId> last{0};
    return ++last;
}
