<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>TestCenterDlg</name>
    <message>
        <source>Dorvex Erste Schritte (1/3)</source>
        <translation>Dorvex Erste Schritte</translation>
    </message>
    <message>
        <source>Test Center</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Fertigstellen</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Wiederholen</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ihr Dorvex II übermittelt die eingelesene Codierzeile im gewünschten Datenformat an Ihre
Finanzsoftware (z.B. Sumvance) oder an Ihre E-Banking-Applikation.</source>
        <translation>Ihr Dorvex übermittelt die eingelesene Codierzeile im gewünschten Datenformat an Ihre
Finanzsoftware (z.B. Sumvance) oder an Ihre E-Banking-Applikation.</translation>
    </message>
    <message>
        <source>Dazu müssen Sie lediglich die von Ihnen eingesetzte Software auswählen:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Hinweis: Die Ausgabe der eingelesenen Codierzeile erfolgt immer dort, wo der Cursor aktuell steht.
Bei einigen Applikationen muss der Cursor von Ihnen im entsprechenden Datenfeld gesetzt werden.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Beispiel: Manuelle Platzierung des Cursors im Datenfeld neben dem roten Pfeil</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&lt;b&gt;Willkommen im Test Center&lt;/b&gt;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>So einfach erfassen Sie eine Codierzeile (ESR) oder einen Swiss QR Code (QR-Rechnung)</source>
        <translation>So einfach erfassen Sie einen Swiss QR Code (QR-Rechnung)</translation>
    </message>
    <message>
        <source>1.	Positionieren Sie den Cursor am Beginn von diesem Einlesefeld:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>2.	Legen Sie den Beleg ins Eingabefach vom DorVex
3. 	Einzug des Belegs erfolgt automatisch
4.	Prüfen Sie, ob die Daten in das aktive Lesefeld übertragen wurden
5. 	Test ok? Ihr Gerät ist betriebsbereit.
   	Test nicht ok? Verbindung überprüfen und Test wiederholen</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Hilfestellung:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Handbuch</source>
        <translation>Support Center Dorvex</translation>
    </message>
    <message>
        <source>Konto:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Referenz-Nr:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Betrag:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&lt;b&gt;Ihr Gerät ist nun betriebsbereit&lt;/b&gt;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Kein Swiss QR Code.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unbekannte Swiss QR Code Version.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sie müssen den Cursor zuerst in das Textfeld setzen!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Gratulation! Sie haben erfolgreich einen Swiss QR Code eingelesen. Der Code beinhaltet folgende Daten:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Gratulation! Sie haben erfolgreich einen Einzahlungsschein eingelesen. Die Codierzeile beinhaltet folgende Daten:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Roter Einzahlungsschein hat keine ReferenzNr.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Code konnte nicht eingelesen werden. Falscher Code oder nicht lesbar. Nochmals versuchen</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Keine Zahlungserfassungs-Software ausgewählt</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sie haben noch keine Zahlungserfassungs-Software ausgewählt. Wählen Sie bitte Ihre Zahlungserfassungs-Software aus.</source>
        <translation>Sie haben noch keine Zahlungserfassungs-Software ausgewählt. Wählen Sie bitte Ihre Zahlungserfassungs-Software aus</translation>
    </message>
    <message>
        <source>Der Dorvex ist eingesteckt und wurde erkannt!</source>
        <translation>Der Dorvex ist angeschlossen und wurde erkannt!</translation>
    </message>
    <message>
        <source>Der Dorvex wurde wieder ausgesteckt!</source>
        <translation>Der Dorvex wurde wieder ausgesteckt!</translation>
    </message>
    <message>
        <source>Dorvex Hilfe</source>
        <translation>Dorvex Hilfe</translation>
    </message>
    <message>
        <source>Die Hilfedatei '%1' konnte nicht geöffnet werden</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Dorvex Erste Schritte (2/3)</source>
        <translation>Dorvex Erste Schritte (2/3)</translation>
    </message>
    <message>
        <source>Dorvex Erste Schritte (3/3)</source>
        <translation>Dorvex Erste Schritte (3/3)</translation>
    </message>
    <message>
        <source>Dorvex Erste Schritte</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Der Dorvex ist noch nicht angeschlossen! Dorvex bitte anschliessen.</source>
        <translation>Der Dorvex ist noch nicht angeschlossen! Den Dorvex bitte anschliessen</translation>
    </message>
    <message>
        <source>Nichts eingelesen</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sie haben noch keinen Einzahlungsschein eingelesen. Lesen Sie bitte einen Einzahlungsschein ein.</source>
        <translation>Sie haben noch keinen Einzahlungsschein eingelesen. Lesen Sie bitte einen Einzahlungsschein ein</translation>
    </message>
</context>
</TS>
