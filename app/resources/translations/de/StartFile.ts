<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>StartFile</name>
    <message>
        <source>Die Datei „%1“ gibt es nicht. Es wird nichts eingetippt.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Die Datei „%1“ kann nicht gelesen werden. Es wird nichts eingetippt.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Dorvex</source>
        <translation>Dorvex</translation>
    </message>
    <message>
        <source>Dorvex tippt die Rechnung aus „%1“ erst ein, wenn Sie Ihre Zahlungssoftware in den Vordergrund holen: Klicken Sie in ihr Eingabefeld. In ein Terminal, auf den Desktop oder in ein Fenster, aus dem Dorvex gestartet wurde, tippt es nichts.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>
