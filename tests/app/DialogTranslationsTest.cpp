// The dialogs' texts in the four tables: every entry exists in every language, and what a user of each
// language sees is the text agreed for it.
#include "tests/support/TestSupport.h"

#include <QCoreApplication>
#include <QFile>
#include <QSet>
#include <QTranslator>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

namespace {

// The translation is ours to choose: only the entry must be there.
const char* const kOurs = "\x01";

// One row of the table: a text a dialog shows, and what each of the four languages must turn it
// into. The row is checked once per language, so its context and source must exist in all four
// language folders.
struct Entry
{
    // Used twice: as the name of the .ts file to search in, and as the context passed to the
    // translator. Both must match, or the row fails in both checks.
    const char* context;
    // Must match the source text in the .ts file exactly, including line breaks and trailing
    // spaces. An entry whose German translation differs still keeps the German source here, as the
    // "Dorvex - Einzahlungsscheine" rows show.
    const char* source;
    // Per language: the text shown, nullptr when the source is shown unchanged, kOurs when free.
    const char* de;
    // The fields run de, en, fr, it. The test rebuilds that order into an array indexed like its
    // language list, so the order of the fields and the order of that list must stay the same.
    const char* en;
    const char* fr;
    const char* it;
};

// Rows are grouped by the dialog's context. The same source may appear under two contexts with
// different expected texts, for example "Dorvex - Einzahlungsscheine" under CodelineSuccessDlg and
// under QrCodeSuccessDlg.
const Entry kEntries[] = {
    // Result dialogs
    {"CodelineErrorDlg", "Dorvex - Fehlerhafte Codierzeile", "Dorvex - Fehlerhafte Codierzeile",
     "Dorvex - incorrect codeline", "Dorvex - ligne de codage erronée", "Dorvex - riga di codice scorretta"},
    {"CodelineErrorDlg", "Codierzeile ist falsch oder unvollständig. Versuch %1 von %2", nullptr,
     "Codeline is wrong or not complete. Trial %1 von %2", "Ligne de codage est fausse ou incomplète. Essai %1 de %2",
     "La riga di codice è errata o non completa. Tentativo %1 da %2"},
    {"CodelineErrorDlg", "Codierzeile hier korrigieren:", nullptr, "Codeline is wrong or not complete:",
     "Ligne de codage est fausse ou incomplète:", "La riga di codice è errata o non completa:"},
    {"CodelineSuccessDlg", "Dorvex - Einzahlungsscheine", "Dorvex Einzahlungsschein", "Dorvex - Payment slip",
     "Dorvex - Bulletin", "Dorvex - Bolletino"},
    {"CodelineSuccessDlg", "Erkannte Codierzeile:", nullptr, "Codeline:", "Ligne de codage:", "Riga di codice:"},
    {"QrCodeSuccessDlg", "Dorvex - Einzahlungsscheine", "Dorvex QR Code", "Dorvex - QR Code", "Dorvex - QR Code",
     "Dorvex - QR Code"},
    {"QrCodeSuccessDlg", "Erkannte QR Code Datenfelder:", nullptr,
     "Recognized data:", "Données reconnues:", "Dati riconosciuti:"},

    // Settings dialog
    {"SettingsDlg", "Dorvex Einstellungen", "Dorvex Einstellungen", kOurs, kOurs, kOurs},
    {"SettingsDlg", "Sprache", nullptr, kOurs, kOurs, kOurs},
    {"SettingsDlg", "Wählen Sie die Sprache für Menüs,\nDialogfelder und Nachrichten",
     "Wählen Sie die Sprache für Menüs, Dialogfelder und Nachrichten", kOurs, kOurs, kOurs},
    {"SettingsDlg", "Banking", "Finanzsoftware", kOurs, kOurs, kOurs},
    {"SettingsDlg", "Wählen Sie Ihre Zahlungserfassungs-Software bzw. eBanking-Webseite Ihres \nFinanzinstitutes aus:",
     "Wählen Sie Ihre bevorzugte E-Banking-Applikation und/oder Finanzsoftware aus", kOurs, kOurs, kOurs},
    {"SettingsDlg", "Bild anzeigen", "Scan anzeigen", kOurs, kOurs, kOurs},
    {"SettingsDlg", "Bild in Datei Speichern", nullptr, kOurs, kOurs, kOurs},
    {"SettingsDlg", "Dateiname:", nullptr, kOurs, kOurs, kOurs},
    {"SettingsDlg", "Durchsuchen...", nullptr, kOurs, kOurs, kOurs},
    {"SettingsDlg", "Auflösung", "Qualität", kOurs, kOurs, kOurs},
    {"SettingsDlg", "16 Graustufen / 200 DPI", nullptr, kOurs, kOurs, kOurs},
    {"SettingsDlg", "256 Graustufen / 200 DPI", nullptr, kOurs, kOurs, kOurs},
    {"SettingsDlg", "16 Graustufen / 300 DPI", nullptr, kOurs, kOurs, kOurs},
    {"SettingsDlg", "256 Graustufen / 300 DPI", nullptr, kOurs, kOurs, kOurs},
    {"SettingsDlg", "Akustik-Ton", "Signale", kOurs, kOurs, kOurs},
    {"SettingsDlg", "Korrekte Codierzeile", "Korrekter QR-Code", kOurs, kOurs, kOurs},
    {"SettingsDlg", "Fehlerhafte Codierzeile", "Fehlerhafter QR-Code", kOurs, kOurs, kOurs},
    {"SettingsDlg", "Dorvex LED", nullptr, kOurs, kOurs, kOurs},
    {"SettingsDlg", "Dorvex Konfigurationsdatei", "Dorvex Konfigurationsdatei", kOurs, kOurs, kOurs},
    {"SettingsDlg",
     "Die Konfigurationsdatei enthält keine Kreditoren-Software zur Auswahl! Bitte installieren Sie eine aktuelle "
     "Konfigurationsdatei",
     nullptr, kOurs, kOurs, kOurs},
    {"SettingsDlg", "Dateinamen auswählen", nullptr, kOurs, kOurs, kOurs},
    {"SettingsDlg", "Bilddatei (*.jpg *.png *.bmp *.tif)", nullptr, kOurs, kOurs, kOurs},

    // Test center, with the texts of the three-step sequence
    {"TestCenterDlg", "Dorvex Erste Schritte (1/3)", "Dorvex Erste Schritte", kOurs, kOurs, kOurs},
    {"TestCenterDlg", "Dorvex Erste Schritte (2/3)", "Dorvex Erste Schritte (2/3)", kOurs, kOurs, kOurs},
    {"TestCenterDlg", "Dorvex Erste Schritte (3/3)", "Dorvex Erste Schritte (3/3)", kOurs, kOurs, kOurs},
    {"TestCenterDlg", "Dorvex Erste Schritte", nullptr, kOurs, kOurs, kOurs},
    {"TestCenterDlg", "Test Center", nullptr, kOurs, kOurs, kOurs},
    {"TestCenterDlg", "Fertigstellen", nullptr, kOurs, kOurs, kOurs},
    {"TestCenterDlg", "Wiederholen", nullptr, kOurs, kOurs, kOurs},
    {"TestCenterDlg",
     "Ihr Dorvex II übermittelt die eingelesene Codierzeile im gewünschten Datenformat an Ihre\nFinanzsoftware "
     "(z.B. Sumvance) oder an Ihre E-Banking-Applikation.",
     "Ihr Dorvex übermittelt die eingelesene Codierzeile im gewünschten Datenformat an Ihre\nFinanzsoftware (z.B. "
     "Sumvance) oder an Ihre E-Banking-Applikation.",
     kOurs, kOurs, kOurs},
    {"TestCenterDlg", "So einfach erfassen Sie eine Codierzeile (ESR) oder einen Swiss QR Code (QR-Rechnung)",
     "So einfach erfassen Sie einen Swiss QR Code (QR-Rechnung)", kOurs, kOurs, kOurs},
    {"TestCenterDlg", "Handbuch", "Support Center Dorvex", kOurs, kOurs, kOurs},
    {"TestCenterDlg", "Dorvex Hilfe", "Dorvex Hilfe", kOurs, kOurs, kOurs},
    {"TestCenterDlg", "Kein Swiss QR Code.", nullptr, kOurs, kOurs, kOurs},
    {"TestCenterDlg", "Unbekannte Swiss QR Code Version.", nullptr, kOurs, kOurs, kOurs},
    {"TestCenterDlg", "Sie müssen den Cursor zuerst in das Textfeld setzen!", nullptr, kOurs, kOurs, kOurs},
    {"TestCenterDlg", "Code konnte nicht eingelesen werden. Falscher Code oder nicht lesbar. Nochmals versuchen",
     nullptr, kOurs, kOurs, kOurs},
    {"TestCenterDlg", "Keine Zahlungserfassungs-Software ausgewählt", nullptr, kOurs, kOurs, kOurs},
    {"TestCenterDlg",
     "Sie haben noch keine Zahlungserfassungs-Software ausgewählt. Wählen Sie bitte Ihre "
     "Zahlungserfassungs-Software aus.",
     "Sie haben noch keine Zahlungserfassungs-Software ausgewählt. Wählen Sie bitte Ihre Zahlungserfassungs-Software "
     "aus",
     kOurs, kOurs, kOurs},
    {"TestCenterDlg", "Nichts eingelesen", nullptr, kOurs, kOurs, kOurs},
    {"TestCenterDlg",
     "Sie haben noch keinen Einzahlungsschein eingelesen. Lesen Sie bitte einen Einzahlungsschein ein.",
     "Sie haben noch keinen Einzahlungsschein eingelesen. Lesen Sie bitte einen Einzahlungsschein ein", kOurs, kOurs,
     kOurs},
    {"TestCenterDlg", "Der Dorvex ist eingesteckt und wurde erkannt!",
     "Der Dorvex ist angeschlossen und wurde erkannt!", kOurs, kOurs, kOurs},
    {"TestCenterDlg", "Der Dorvex wurde wieder ausgesteckt!", "Der Dorvex wurde wieder ausgesteckt!", kOurs, kOurs,
     kOurs},
    {"TestCenterDlg", "Der Dorvex ist noch nicht angeschlossen! Dorvex bitte anschliessen.",
     "Der Dorvex ist noch nicht angeschlossen! Den Dorvex bitte anschliessen", kOurs, kOurs, kOurs},

    // About box
    {"AboutDlg", "Info über Dorvex", "Info über Dorvex", kOurs, kOurs, kOurs},
    {"AboutDlg", "Dorvex Version: %1 | Cfg-File Version: %2 | Seriennummer: %3",
     "Dorvex Version: %1 | Cfg-File Version: %2 | Seriennummer: %3", kOurs, kOurs, kOurs},
    {"AboutDlg", "Dorvex II Update", "Dorvex Update", kOurs, kOurs, kOurs},
    {"AboutDlg", "Fernwartung", nullptr, kOurs, kOurs, kOurs},
    {"AboutDlg", "Suche nach Updates...", nullptr, kOurs, kOurs, kOurs},
    {"AboutDlg", "Bei der Suche nach Updates ist folgender Fehler aufgetreten:\n%1", nullptr, kOurs, kOurs, kOurs},

    // Output engine
    {"ParamEngine", "Der QR Code enthält keine vollständige QR-Rechnung. Es wurde nichts eingegeben.", nullptr,
     "The QR code does not hold a complete QR-bill. Nothing was typed.",
     "Le code QR ne contient pas de QR-facture complète. Rien n'a été saisi.",
     "Il codice QR non contiene una QR-fattura completa. Non è stato digitato nulla."},
    {"ParamEngine", "Der Ausdruck \"%1\" rechnete länger als eine Sekunde und wurde abgebrochen.", nullptr,
     "The expression \"%1\" ran longer than one second and was stopped.",
     "L'expression \"%1\" a calculé plus d'une seconde et a été interrompue.",
     "L'espressione \"%1\" ha calcolato più di un secondo ed è stata interrotta."},
    {"ParamEngine", "Der Ausdruck \"%1\" brauchte mehr als %2 MiB Speicher und wurde abgebrochen.", nullptr,
     "The expression \"%1\" needed more than %2 MiB of memory and was stopped.",
     "L'expression \"%1\" a demandé plus de %2 Mio de mémoire et a été interrompue.",
     "L'espressione \"%1\" ha richiesto più di %2 MiB di memoria ed è stata interrotta."},
    {"ParamEngine", "Das Ergebnis des Ausdrucks \"%1\" ist grösser als %2 Bytes.", nullptr,
     "The result of the expression \"%1\" is larger than %2 bytes.",
     "Le résultat de l'expression \"%1\" dépasse %2 octets.",
     "Il risultato dell'espressione \"%1\" supera %2 byte."},

    // Where a bill's keystrokes may go, the typing watch, the file named at start
    {"TypingRule", "Im Vordergrund steht ein Terminal, wo die Zeilen des Belegs als Befehle ausgeführt werden könnten.",
     nullptr, kOurs, kOurs, kOurs},
    {"TypingRule", "Im Vordergrund steht der Desktop, kein Programm.", nullptr, kOurs, kOurs, kOurs},
    {"TypingRule",
     "Der Beleg wurde nicht eingetippt: %1 Klicken Sie in das Eingabefeld Ihrer Zahlungssoftware und lesen Sie den "
     "Beleg noch einmal ein.",
     nullptr, kOurs, kOurs, kOurs},
    {"TypingWatch", "Dorvex hat das Eintippen angehalten: %1", nullptr, kOurs, kOurs, kOurs},
    {"TypingWatch", "Nicht oder nur zum Teil eingetippt wurden:", nullptr, kOurs, kOurs, kOurs},
    {"StartFile", "Die Datei „%1“ gibt es nicht. Es wird nichts eingetippt.", nullptr, kOurs, kOurs, kOurs},
    {"StartNotice", "Schliessen", nullptr, "Close", "Fermer", "Chiudi"},

    // Update checker
    {"UpdateChecker", "Dorvex Update", "Dorvex Update", kOurs, kOurs, kOurs},
    {"UpdateChecker", "Ein Update ist verfügbar. Möchten Sie den Dorvex aktualisieren?",
     "Ein Update ist verfügbar. Möchten Sie den Dorvex aktualisieren?", kOurs, kOurs, kOurs},
    {"UpdateChecker", "Sie sind auf dem neusten Stand!", nullptr, kOurs, kOurs, kOurs},
    {"UpdateChecker", "Keine Antwort vom Lizenzserver.", nullptr, kOurs, kOurs, kOurs},
    {"UpdateChecker", "Ungültige Antwort vom Lizenzserver.", nullptr, kOurs, kOurs, kOurs},
};

// The source texts of one context's file in one language folder.
QSet<QString> sourcesOf(const QString& lang, const QString& context)
{
    // For lang "fr" and context "AboutDlg" this opens translations/fr/AboutDlg.ts under the source
    // tree. The test reads these .ts files, not the compiled table, for its presence check.
    QFile file(testsupport::sourceDir() + "/app/resources/translations/" + lang + "/" + context + ".ts");
    // A set drops repeated sources, so a text listed twice in a file counts once.
    QSet<QString> sources;
    // A missing or unreadable file gives an empty set. Every row of that context then fails its
    // presence check instead of stopping the test.
    if (!file.open(QIODevice::ReadOnly))
        return sources;
    // The file is read as XML in a stream. Only element names matter here, not the file's
    // structure.
    QXmlStreamReader xml(&file);
    // atEnd is also true after a parse error, so a broken file ends the loop with whatever sources
    // came before the error.
    while (!xml.atEnd()) {
        // Only source elements are collected; translation elements and their state are ignored.
        // readElementText consumes up to the closing tag, so the loop resumes after it.
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("source"))
            sources.insert(xml.readElementText());
    }
    // A set of sources for this one file, returned by value.
    return sources;
}

// Per language, two checks per row. First, the source must be listed in that language's .ts file.
// Second, unless the row leaves the language free, the compiled table must answer with exactly the
// expected text.
TEST(DialogTranslations, EveryEntryInEveryLanguage)
{
    // The same order as the language fields of Entry: de, en, fr, it.
    const char* const langs[] = {"de", "en", "fr", "it"};
    // Four is the number of entries in langs.
    for (int l = 0; l < 4; ++l) {
        // A new translator for each language, so the texts loaded for one language cannot answer
        // for the next.
        QTranslator table;
        // Loads the compiled dorvex_<lang> table from the resources. If it is missing, the test
        // stops here, because the translate checks below would otherwise fail for every row.
        ASSERT_TRUE(table.load(QString("dorvex_%1").arg(langs[l]), ":/Dorvex/translations")) << langs[l];
        // Each row is checked in each language: the number of checks is rows × 4.
        for (const Entry& e : kEntries) {
            // Labels any failure with language, context and source, for example "it ParamEngine:
            // Der Ausdruck ...", so a failing row can be found in the table.
            SCOPED_TRACE(std::string(langs[l]) + " " + e.context + ": " + e.source);
            // The table's literals hold umlauts and other non-ASCII letters as UTF-8, so they are
            // converted as UTF-8 to compare with the texts read from the file.
            const QString source = QString::fromUtf8(e.source);
            // The file is opened and parsed again for every row and language. This check still
            // runs for rows left free (kOurs), so an entry must exist even when its text is not
            // checked.
            EXPECT_TRUE(sourcesOf(langs[l], e.context).contains(source));
            // Picks this language's expected value with the same index l as langs.
            const char* const expected[] = {e.de, e.en, e.fr, e.it};
            // Compared by address, not by content, so only the kOurs constant itself marks a free
            // entry. A string with the same characters would not.
            if (expected[l] == kOurs)
                continue;
            // An empty answer means "no translation": the source text is shown.
            EXPECT_EQ(table.translate(e.context, e.source),
                      expected[l] != nullptr ? QString::fromUtf8(expected[l]) : QString());
        }
    }
}

} // namespace
