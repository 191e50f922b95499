<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="it_IT">
<context>
    <name>TestCenterDlg</name>
    <message>
        <source>Dorvex Erste Schritte (1/3)</source>
        <translation>Dorvex Primi passi</translation>
    </message>
    <message>
        <source>Test Center</source>
        <translation>Centro di test</translation>
    </message>
    <message>
        <source>Fertigstellen</source>
        <translation>Completa</translation>
    </message>
    <message>
        <source>Wiederholen</source>
        <translation>Ripeti</translation>
    </message>
    <message>
        <source>Ihr Dorvex II übermittelt die eingelesene Codierzeile im gewünschten Datenformat an Ihre
Finanzsoftware (z.B. Sumvance) oder an Ihre E-Banking-Applikation.</source>
        <translation>Il vostro Dorvex trasmette il codice letto nel formato desiderato al vostro
software finanziario o alla vostra applicazione di e-banking.</translation>
    </message>
    <message>
        <source>Dazu müssen Sie lediglich die von Ihnen eingesetzte Software auswählen:</source>
        <translation>Basta scegliere il software che utilizzate:</translation>
    </message>
    <message>
        <source>Hinweis: Die Ausgabe der eingelesenen Codierzeile erfolgt immer dort, wo der Cursor aktuell steht.
Bei einigen Applikationen muss der Cursor von Ihnen im entsprechenden Datenfeld gesetzt werden.</source>
        <translation>Nota: il codice letto viene sempre inserito dove si trova il cursore.
In alcune applicazioni dovete posizionare voi il cursore nel campo giusto.</translation>
    </message>
    <message>
        <source>Beispiel: Manuelle Platzierung des Cursors im Datenfeld neben dem roten Pfeil</source>
        <translation>Esempio: posizionamento manuale del cursore nel campo accanto alla freccia rossa</translation>
    </message>
    <message>
        <source>&lt;b&gt;Willkommen im Test Center&lt;/b&gt;</source>
        <translation>&lt;b&gt;Benvenuti nel centro di test&lt;/b&gt;</translation>
    </message>
    <message>
        <source>So einfach erfassen Sie eine Codierzeile (ESR) oder einen Swiss QR Code (QR-Rechnung)</source>
        <translation>Ecco come acquisire facilmente uno Swiss QR Code (QR-fattura)</translation>
    </message>
    <message>
        <source>1.	Positionieren Sie den Cursor am Beginn von diesem Einlesefeld:</source>
        <translation>1.	Posizionate il cursore all'inizio di questo campo di immissione:</translation>
    </message>
    <message>
        <source>2.	Legen Sie den Beleg ins Eingabefach vom DorVex
3. 	Einzug des Belegs erfolgt automatisch
4.	Prüfen Sie, ob die Daten in das aktive Lesefeld übertragen wurden
5. 	Test ok? Ihr Gerät ist betriebsbereit.
   	Test nicht ok? Verbindung überprüfen und Test wiederholen</source>
        <translation>2.	Inserite la polizza nel caricatore del Dorvex
3. 	La polizza viene acquisita automaticamente
4.	Verificate che i dati siano arrivati nel campo attivo
5. 	Test ok? Il vostro apparecchio è pronto.
   	Test non ok? Verificate il collegamento e ripetete il test</translation>
    </message>
    <message>
        <source>Hilfestellung:</source>
        <translation>Aiuto:</translation>
    </message>
    <message>
        <source>Handbuch</source>
        <translation>Centro di supporto Dorvex</translation>
    </message>
    <message>
        <source>Konto:</source>
        <translation>Conto:</translation>
    </message>
    <message>
        <source>Referenz-Nr:</source>
        <translation>N. di riferimento:</translation>
    </message>
    <message>
        <source>Betrag:</source>
        <translation>Importo:</translation>
    </message>
    <message>
        <source>&lt;b&gt;Ihr Gerät ist nun betriebsbereit&lt;/b&gt;</source>
        <translation>&lt;b&gt;Il vostro apparecchio è ora pronto&lt;/b&gt;</translation>
    </message>
    <message>
        <source>Kein Swiss QR Code.</source>
        <translation>Non è uno Swiss QR Code.</translation>
    </message>
    <message>
        <source>Unbekannte Swiss QR Code Version.</source>
        <translation>Versione di Swiss QR Code sconosciuta.</translation>
    </message>
    <message>
        <source>Sie müssen den Cursor zuerst in das Textfeld setzen!</source>
        <translation>Dovete prima posizionare il cursore nel campo di testo!</translation>
    </message>
    <message>
        <source>Gratulation! Sie haben erfolgreich einen Swiss QR Code eingelesen. Der Code beinhaltet folgende Daten:</source>
        <translation>Congratulazioni! Avete letto uno Swiss QR Code. Il codice contiene i seguenti dati:</translation>
    </message>
    <message>
        <source>Gratulation! Sie haben erfolgreich einen Einzahlungsschein eingelesen. Die Codierzeile beinhaltet folgende Daten:</source>
        <translation>Congratulazioni! Avete letto una polizza di versamento. La riga di codice contiene i seguenti dati:</translation>
    </message>
    <message>
        <source>Roter Einzahlungsschein hat keine ReferenzNr.</source>
        <translation>Una polizza rossa non ha numero di riferimento.</translation>
    </message>
    <message>
        <source>Code konnte nicht eingelesen werden. Falscher Code oder nicht lesbar. Nochmals versuchen</source>
        <translation>Il codice non ha potuto essere letto. Codice errato o illeggibile. Riprovate</translation>
    </message>
    <message>
        <source>Keine Zahlungserfassungs-Software ausgewählt</source>
        <translation>Nessun software di pagamento scelto</translation>
    </message>
    <message>
        <source>Sie haben noch keine Zahlungserfassungs-Software ausgewählt. Wählen Sie bitte Ihre Zahlungserfassungs-Software aus.</source>
        <translation>Non avete ancora scelto un software di pagamento. Scegliete il vostro software di pagamento.</translation>
    </message>
    <message>
        <source>Der Dorvex ist eingesteckt und wurde erkannt!</source>
        <translation>Il Dorvex è collegato ed è stato riconosciuto!</translation>
    </message>
    <message>
        <source>Der Dorvex wurde wieder ausgesteckt!</source>
        <translation>Il Dorvex è stato scollegato!</translation>
    </message>
    <message>
        <source>Dorvex Hilfe</source>
        <translation>Aiuto Dorvex</translation>
    </message>
    <message>
        <source>Die Hilfedatei '%1' konnte nicht geöffnet werden</source>
        <translation>Il file di aiuto '%1' non ha potuto essere aperto</translation>
    </message>
    <message>
        <source>Dorvex Erste Schritte (2/3)</source>
        <translation>Dorvex Primi passi (2/3)</translation>
    </message>
    <message>
        <source>Dorvex Erste Schritte (3/3)</source>
        <translation>Dorvex Primi passi (3/3)</translation>
    </message>
    <message>
        <source>Dorvex Erste Schritte</source>
        <translation>Dorvex Primi passi</translation>
    </message>
    <message>
        <source>Der Dorvex ist noch nicht angeschlossen! Dorvex bitte anschliessen.</source>
        <translation>Il Dorvex non è ancora collegato! Collegate il Dorvex.</translation>
    </message>
    <message>
        <source>Nichts eingelesen</source>
        <translation>Niente letto</translation>
    </message>
    <message>
        <source>Sie haben noch keinen Einzahlungsschein eingelesen. Lesen Sie bitte einen Einzahlungsschein ein.</source>
        <translation>Non avete ancora letto una polizza di versamento. Leggete una polizza di versamento.</translation>
    </message>
</context>
</TS>
