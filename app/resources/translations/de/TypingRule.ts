<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>TypingRule</name>
    <message>
        <source>Im Vordergrund steht kein Fenster.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Im Vordergrund steht der Desktop, kein Programm.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Im Vordergrund steht ein Fenster von Dorvex.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Im Vordergrund steht ein Terminal, wo die Zeilen des Belegs als Befehle ausgeführt werden könnten.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Im Vordergrund steht das Fenster, aus dem Dorvex gestartet wurde, wo die Zeilen des Belegs als Befehle ausgeführt werden könnten.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Dorvex kann nicht erkennen, zu welchem Programm das Fenster im Vordergrund gehört, und tippt darum nichts hinein.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Der Beleg wurde nicht eingetippt: %1 Klicken Sie in das Eingabefeld Ihrer Zahlungssoftware und lesen Sie den Beleg noch einmal ein.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>
