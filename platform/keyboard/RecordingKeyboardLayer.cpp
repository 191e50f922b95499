#include "RecordingKeyboardLayer.h"

RecordingKeyboardLayer::RecordingKeyboardLayer() : d_layoutId(newLayoutId()) {}

RecordingKeyboardLayer::RecordingKeyboardLayer(const Layout& layout) : d_layout(layout), d_layoutId(newLayoutId()) {}

void RecordingKeyboardLayer::setLayout(const Layout& layout, const DeadKeys& deadKeys)
{
    d_layout = layout;
    d_deadKeys = deadKeys;
    d_layoutId = newLayoutId();
}

void RecordingKeyboardLayer::setNamedKeyMissing(NamedKey key, bool missing)
{
    d_missing.removeAll(key);
    if (missing)
        d_missing.append(key);
}

KeyboardLayer::KeyCode RecordingKeyboardLayer::namedKeyCode(NamedKey key)
{
    return key == NamedKey::Absent ? NoKey : KeyCode(0x100 + int(key));
}

KeyboardLayer::LayoutId RecordingKeyboardLayer::currentLayout()
{
    return d_layoutId;
}

bool RecordingKeyboardLayer::translate(KeyCode code, Modifiers modifiers, QString* text)
{
    ++d_translations;
    const auto it = d_layout.constFind(qMakePair(code, modifiers));
    if (it == d_layout.constEnd() || it->isEmpty())
        return false;
    *text = *it;
    return true;
}

bool RecordingKeyboardLayer::translateDeadKey(KeyCode code, Modifiers modifiers, QChar* withSpace)
{
    const auto it = d_deadKeys.constFind(qMakePair(code, modifiers));
    if (it == d_deadKeys.constEnd())
        return false;
    *withSpace = *it;
    return true;
}

KeyboardLayer::KeyCode RecordingKeyboardLayer::keyCode(NamedKey key)
{
    return d_missing.contains(key) ? NoKey : namedKeyCode(key);
}

bool RecordingKeyboardLayer::post(KeyCode code, bool down, Modifiers flags)
{
    if (d_postFails)
        return false;
    d_events.append(Event::key(code, down, flags));
    return true;
}

void RecordingKeyboardLayer::pause(int ms)
{
    d_events.append(Event::pause(ms));
}
