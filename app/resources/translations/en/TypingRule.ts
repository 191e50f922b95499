<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>TypingRule</name>
    <message>
        <source>Im Vordergrund steht kein Fenster.</source>
        <translation>No window is in front.</translation>
    </message>
    <message>
        <source>Im Vordergrund steht der Desktop, kein Programm.</source>
        <translation>The desktop is in front, not a program.</translation>
    </message>
    <message>
        <source>Im Vordergrund steht ein Fenster von Dorvex.</source>
        <translation>A window of Dorvex is in front.</translation>
    </message>
    <message>
        <source>Im Vordergrund steht ein Terminal, wo die Zeilen des Belegs als Befehle ausgeführt werden könnten.</source>
        <translation>A terminal is in front, where the slip's lines could run as commands.</translation>
    </message>
    <message>
        <source>Im Vordergrund steht das Fenster, aus dem Dorvex gestartet wurde, wo die Zeilen des Belegs als Befehle ausgeführt werden könnten.</source>
        <translation>The window Dorvex was started from is in front, where the slip's lines could run as commands.</translation>
    </message>
    <message>
        <source>Dorvex kann nicht erkennen, zu welchem Programm das Fenster im Vordergrund gehört, und tippt darum nichts hinein.</source>
        <translation>Dorvex cannot tell which program the window in front belongs to, so it types nothing into it.</translation>
    </message>
    <message>
        <source>Der Beleg wurde nicht eingetippt: %1 Klicken Sie in das Eingabefeld Ihrer Zahlungssoftware und lesen Sie den Beleg noch einmal ein.</source>
        <translation>The slip was not typed: %1 Click into the input field of your payment software and read the slip again.</translation>
    </message>
</context>
</TS>
