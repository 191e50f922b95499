<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr_FR">
<context>
    <name>UpdateChecker</name>
    <message>
        <source>Dorvex Update</source>
        <translation>Mise à jour Dorvex</translation>
    </message>
    <message>
        <source>Sie sind auf dem neusten Stand!</source>
        <translation>Vous êtes à jour!</translation>
    </message>
    <message>
        <source>Ein Update ist verfügbar. Möchten Sie den Dorvex aktualisieren?</source>
        <translation>Une mise à jour est disponible. Voulez-vous mettre à jour le Dorvex?</translation>
    </message>
    <message>
        <source>Keine Antwort vom Lizenzserver.</source>
        <translation>Pas de réponse du serveur de licences.</translation>
    </message>
    <message>
        <source>Ungültige Antwort vom Lizenzserver.</source>
        <translation>Réponse invalide du serveur de licences.</translation>
    </message>
</context>
</TS>
