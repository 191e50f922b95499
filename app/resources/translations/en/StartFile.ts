<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>StartFile</name>
    <message>
        <source>Die Datei „%1“ gibt es nicht. Es wird nichts eingetippt.</source>
        <translation>There is no file “%1”. Nothing is typed.</translation>
    </message>
    <message>
        <source>Die Datei „%1“ kann nicht gelesen werden. Es wird nichts eingetippt.</source>
        <translation>The file “%1” cannot be read. Nothing is typed.</translation>
    </message>
    <message>
        <source>Dorvex</source>
        <translation>Dorvex</translation>
    </message>
    <message>
        <source>Dorvex tippt die Rechnung aus „%1“ erst ein, wenn Sie Ihre Zahlungssoftware in den Vordergrund holen: Klicken Sie in ihr Eingabefeld. In ein Terminal, auf den Desktop oder in ein Fenster, aus dem Dorvex gestartet wurde, tippt es nichts.</source>
        <translation>Dorvex types the bill from “%1” only once you bring your payment software to the front: click into its input field. It types nothing into a terminal, onto the desktop or into a window Dorvex was started from.</translation>
    </message>
</context>
</TS>
