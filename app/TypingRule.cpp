/*
 * Decides from a window's kind and owner, as the focus layer reports them, whether keystrokes may
 * be typed into it, and turns each refusing verdict into a sentence for the user. verdictOn needs
 * a rule object; reasonOf and refusalText are static.
 */
#include "TypingRule.h"

TypingRule::Verdict TypingRule::verdictOn(FocusLayer::ProcessSerial window) const
{
    using Kind = FocusLayer::Kind;
    using Owner = FocusLayer::Owner;
    if (window == FocusLayer::NoProcess)
        return Verdict::NoWindow;
    // The tests run from the surest refusal to the least sure one. A window known to be a terminal
    // gets Terminal even when its owner is unknown or is the starter. CannotTell is left only for
    // windows that no earlier test refused.
    const Kind kind = d_focus.kindOf(window);
    if (kind == Kind::Desktop)
        return Verdict::Desktop;
    const Owner owner = d_focus.ownerOf(window);
    if (owner == Owner::ThisProgram)
        return Verdict::ThisProgram;
    if (kind == Kind::Terminal)
        return Verdict::Terminal;
    if (owner == Owner::Starter)
        return Verdict::Starter;
    if (kind == Kind::Unknown || owner == Owner::Unknown)
        return Verdict::CannotTell;
    return Verdict::Takes;
}

QString TypingRule::reasonOf(Verdict verdict)
{
    // Takes has no reason and falls through to the empty string below. The switch has no default,
    // so every other verdict is handled inside it.
    switch (verdict) {
    case Verdict::Takes:
        break;
    case Verdict::NoWindow:
        return tr("Im Vordergrund steht kein Fenster.");
    case Verdict::Desktop:
        return tr("Im Vordergrund steht der Desktop, kein Programm.");
    case Verdict::ThisProgram:
        return tr("Im Vordergrund steht ein Fenster von Dorvex.");
    case Verdict::Terminal:
        return tr("Im Vordergrund steht ein Terminal, wo die Zeilen des Belegs als Befehle ausgeführt werden "
                  "könnten.");
    case Verdict::Starter:
        return tr("Im Vordergrund steht das Fenster, aus dem Dorvex gestartet wurde, wo die Zeilen des Belegs als "
                  "Befehle ausgeführt werden könnten.");
    case Verdict::CannotTell:
        return tr("Dorvex kann nicht erkennen, zu welchem Programm das Fenster im Vordergrund gehört, und tippt "
                  "darum nichts hinein.");
    }
    return QString();
}

QString TypingRule::refusalText(Verdict verdict)
{
    return tr("Der Beleg wurde nicht eingetippt: %1 Klicken Sie in das Eingabefeld Ihrer Zahlungssoftware und lesen "
              "Sie den Beleg noch einmal ein.")
        .arg(reasonOf(verdict));
}
