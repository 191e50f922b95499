#pragma once
// A keyboard that records instead of typing, for tests: the layout is a table that a test sets (and
// switches), every posted key and every pause is appended to a list, and pauses do not sleep. A wait
// for the desktop is noted apart, with the number of events recorded by then.
#include "KeyboardLayer.h"

#include <QHash>
#include <QPair>
#include <QVector>

class RecordingKeyboardLayer : public KeyboardLayer
{
public:
    // What a (key code, modifiers) pair types on a test layout; pairs not listed type nothing.
    using Layout = QHash<QPair<KeyCode, Modifiers>, QString>;
    // The dead keys of a test layout: the character each types when a space follows it.
    using DeadKeys = QHash<QPair<KeyCode, Modifiers>, QChar>;

    struct Event
    {
        enum Type
        {
            Key,
            Pause
        };
        Type type = Key;
        KeyCode code = NoKey;
        bool down = false;
        Modifiers flags = NoModifier;
        int ms = 0;

        static Event key(KeyCode code, bool down, Modifiers flags) { return {Key, code, down, flags, 0}; }
        static Event pause(int ms) { return {Pause, NoKey, false, NoModifier, ms}; }
        bool operator==(const Event& o) const
        {
            return type == o.type && code == o.code && down == o.down && flags == o.flags && ms == o.ms;
        }
    };

    RecordingKeyboardLayer();
    explicit RecordingKeyboardLayer(const Layout& layout);

    // Switches to `layout` with `deadKeys`; the layer reports a new layout identity from now on.
    void setLayout(const Layout& layout, const DeadKeys& deadKeys = {});
    // Makes a named key missing (or present again), as on a keyboard without it.
    void setNamedKeyMissing(NamedKey key, bool missing);
    // Lets every post fail, as when the system cannot create an event.
    void setPostFails(bool fails) { d_postFails = fails; }
    // Makes the whole keyboard missing (or present again), as on a desktop without the means to post.
    void setAvailable(bool available) { d_available = available; }

    const QVector<Event>& events() const { return d_events; }
    void clearEvents()
    {
        d_events.clear();
        d_syncs.clear();
    }
    // For each wait for the desktop (sync) since the last clearEvents, the number of events recorded
    // before it.
    const QVector<int>& syncs() const { return d_syncs; }
    int translations() const { return d_translations; }

    // The fixed code of a named key here: 0x100 plus its position in NamedKey, clear of layout keys.
    static KeyCode namedKeyCode(NamedKey key);

    bool isAvailable() const override { return d_available; }
    LayoutId currentLayout() override;
    bool translate(KeyCode code, Modifiers modifiers, QString* text) override;
    bool translateDeadKey(KeyCode code, Modifiers modifiers, QChar* withSpace) override;
    KeyCode keyCode(NamedKey key) override;
    bool post(KeyCode code, bool down, Modifiers flags) override;
    void pause(int ms) override;
    void sync() override { d_syncs.append(d_events.size()); }

private:
    Layout d_layout;
    DeadKeys d_deadKeys;
    LayoutId d_layoutId = 0;
    QVector<NamedKey> d_missing;
    QVector<Event> d_events;
    QVector<int> d_syncs;
    int d_translations = 0;
    bool d_postFails = false;
    bool d_available = true;
};
