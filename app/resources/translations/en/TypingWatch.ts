<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>TypingWatch</name>
    <message>
        <source>Ein anderes Fenster kam in den Vordergrund.</source>
        <translation>Another window came to the front.</translation>
    </message>
    <message>
        <source>Dorvex hat das Eintippen angehalten: %1</source>
        <translation>Dorvex stopped typing: %1</translation>
    </message>
    <message>
        <source>Die Felder des Belegs sind eingetippt, die Tasten danach (etwa Tabulator oder Eingabe) nicht mehr.</source>
        <translation>The slip's fields are typed, the keys after them (such as Tab or Enter) are not.</translation>
    </message>
    <message>
        <source>… und %1 weitere</source>
        <translation>… and %1 more</translation>
    </message>
    <message>
        <source>Nicht oder nur zum Teil eingetippt wurden:</source>
        <translation>Not typed, or typed only in part:</translation>
    </message>
    <message>
        <source>Prüfen Sie, was in Ihrer Zahlungssoftware steht, und lesen Sie den Beleg noch einmal ein.</source>
        <translation>Check what your payment software holds and read the slip again.</translation>
    </message>
</context>
</TS>
