<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr_FR">
<context>
    <name>CodelineErrorDlg</name>
    <message>
        <source>Dorvex - Fehlerhafte Codierzeile</source>
        <translation>Dorvex - ligne de codage erronée</translation>
    </message>
    <message>
        <source>Codierzeile ist falsch oder unvollständig. Versuch %1 von %2</source>
        <translation>Ligne de codage est fausse ou incomplète. Essai %1 de %2</translation>
    </message>
    <message>
        <source>Codierzeile hier korrigieren:</source>
        <translation>Ligne de codage est fausse ou incomplète:</translation>
    </message>
</context>
</TS>
