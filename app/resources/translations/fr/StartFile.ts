<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr_FR">
<context>
    <name>StartFile</name>
    <message>
        <source>Die Datei „%1“ gibt es nicht. Es wird nichts eingetippt.</source>
        <translation>Le fichier « %1 » n'existe pas. Rien n'est saisi.</translation>
    </message>
    <message>
        <source>Die Datei „%1“ kann nicht gelesen werden. Es wird nichts eingetippt.</source>
        <translation>Le fichier « %1 » ne peut pas être lu. Rien n'est saisi.</translation>
    </message>
    <message>
        <source>Dorvex</source>
        <translation>Dorvex</translation>
    </message>
    <message>
        <source>Dorvex tippt die Rechnung aus „%1“ erst ein, wenn Sie Ihre Zahlungssoftware in den Vordergrund holen: Klicken Sie in ihr Eingabefeld. In ein Terminal, auf den Desktop oder in ein Fenster, aus dem Dorvex gestartet wurde, tippt es nichts.</source>
        <translation>Dorvex ne saisit la facture de « %1 » que lorsque vous amenez votre logiciel de paiement au premier plan : cliquez dans son champ de saisie. Il ne saisit rien dans un terminal, sur le bureau ni dans une fenêtre depuis laquelle Dorvex a été lancé.</translation>
    </message>
</context>
</TS>
