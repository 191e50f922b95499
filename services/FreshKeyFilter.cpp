#include "FreshKeyFilter.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QWidget>

namespace {

// The same physical key in its press and its release: the keyboard's scan code where the window system
// gives one (a key's Qt code may change with the modifiers between press and release), else Qt's code.
quint64 keyIdentity(const QKeyEvent& event)
{
    if (event.nativeScanCode() != 0)
        return (quint64(1) << 32) | event.nativeScanCode();
    return quint32(event.key());
}

} // namespace

FreshKeyFilter::FreshKeyFilter(QWidget* window) : QObject(window), d_window(window), d_handingOn(false)
{
    window->installEventFilter(this);
    for (QWidget* child : window->findChildren<QWidget*>())
        child->installEventFilter(this);
}

bool FreshKeyFilter::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (watched == d_window && (type == QEvent::Show || type == QEvent::WindowDeactivate)) {
        // A key pressed before the window was shown, or while another window had the focus, is not the
        // user's answer to it.
        d_down.clear();
        d_released.clear();
        return false;
    }
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::ShortcutOverride)
        return false;
    // A key event goes first to the focused widget, then, unanswered, to the widgets round it: each key is
    // judged once, where it arrives.
    QWidget* first = d_window->focusWidget() != nullptr ? d_window->focusWidget() : d_window;
    if (d_handingOn || watched != first)
        return false;

    auto* key = static_cast<QKeyEvent*>(event);
    if (type == QEvent::ShortcutOverride) {
        // A shortcut (a button's mnemonic) would act on the press: it waits for the release like every key.
        key->accept();
        return true;
    }
    if (type == QEvent::KeyPress) {
        pressed(*key);
        return true;
    }
    // A fresh press's release goes on to the widget after its press; any other release goes nowhere.
    return !released(watched, *key);
}

void FreshKeyFilter::pressed(const QKeyEvent& event)
{
    const quint64 id = keyIdentity(event);
    auto down = d_down.find(id);
    if (down != d_down.end()) {
        // Pressed again without a release: the key repeats. Marked as such, it is the repeat of the press
        // seen; unmarked, the window system repeats without saying so, and the key may have been down before
        // the window saw its first press.
        if (!event.isAutoRepeat())
            down->fresh = false;
        return;
    }
    const auto lastRelease = d_released.constFind(id);
    const bool repeatPair = event.timestamp() != 0 && lastRelease != d_released.constEnd() &&
                            lastRelease.value() == event.timestamp();
    d_down.insert(id, Press{event.key(), event.modifiers(), event.nativeScanCode(), event.nativeVirtualKey(),
                            event.nativeModifiers(), event.text(), static_cast<ushort>(event.count()), event.timestamp(),
                            !event.isAutoRepeat() && !repeatPair});
}

bool FreshKeyFilter::released(QObject* receiver, const QKeyEvent& event)
{
    const quint64 id = keyIdentity(event);
    d_released.insert(id, event.timestamp());
    if (event.isAutoRepeat())
        return false;
    const auto down = d_down.constFind(id);
    if (down == d_down.constEnd())
        return false; // pressed before the window was shown or had the focus
    const Press press = down.value();
    d_down.erase(down);
    if (!press.fresh)
        return false;
    handOn(receiver, press);
    return true;
}

void FreshKeyFilter::handOn(QObject* receiver, const Press& press)
{
    // A button's mnemonic ("&Yes" answers Alt+Y) is a shortcut, which the toolkit answers before the key
    // press reaches any widget: held back here, it is answered as the toolkit would.
    const QKeySequence pressedKeys(int(press.modifiers & ~Qt::KeypadModifier) | press.key);
    for (QAbstractButton* button : d_window->findChildren<QAbstractButton*>()) {
        if (button->isVisible() && button->isEnabled() && QKeySequence::mnemonic(button->text()) == pressedKeys) {
            button->setFocus(Qt::ShortcutFocusReason);
            button->click();
            return;
        }
    }
    QKeyEvent replay(QEvent::KeyPress, press.key, press.modifiers, press.scanCode, press.virtualKey,
                     press.nativeModifiers, press.text, false, press.count);
    replay.setTimestamp(press.timestamp);
    d_handingOn = true;
    QCoreApplication::sendEvent(receiver, &replay);
    d_handingOn = false;
}
