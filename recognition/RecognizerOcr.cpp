// The OCR reads of Recognizer: a text engine on the language data "eng" and a code-line engine on
// "codeline", both Tesseract, both fed from the "tessdata" folder next to the program's folder.
#include "Recognizer.h"
#include "RecognizerImp.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QString>

#include <leptonica/allheaders.h>
#include <string>
#include <tesseract/baseapi.h>
#include <tesseract/resultiterator.h>
#include <vector>

using tesseract::PageIteratorLevel;
using tesseract::PageSegMode;
using tesseract::TessBaseAPI;

namespace {

// Single block suits a cut-out line or glyph; automatic segmentation is left for whole regions
// with several lines.
constexpr PageSegMode kBlock = tesseract::PSM_SINGLE_BLOCK;
constexpr PageSegMode kAuto = tesseract::PSM_AUTO;

// Tesseract parameter names, set on an engine with SetVariable.
const char* const kWhitelist = "tessedit_char_whitelist";
const char* const kMinXHeight = "textord_min_xheight";

// The whitelists handed to the text engine; the blank in the alphanumeric sets lets words stay
// separate.
const char* const kCodelineCharacters = "1234567890+>";
const char* const kAlNumCharacters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ 1234567890";
const char* const kAlNumLineCharacters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ: 1234567890";
const char* const kDigitCharacters = "1234567890";
const char* const kAlphaCharacters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
// Code-line digits are large: smaller specks are no characters.
const char* const kCodelineMinXHeight = "25";

// oneOf accepts a character only above this confidence.
constexpr float kOneOfMinConfidence = 50;

// The text engine reads without dictionaries: code lines, amounts and names are no English words.
const char* const kNoDictionaries[] = {"load_punc_dawg",       "load_bigram_dawg",
                                       "tessedit_enable_bigram_correction", "load_freq_dawg",
                                       "load_unambig_dawg",    "load_fixed_length_dawgs",
                                       "load_system_dawg",     "tessedit_enable_dict_correction"};

// The engine's text as bytes up to the first NUL; a failed recognition gives no text at all.
QByteArray engineText(TessBaseAPI* engine)
{
    // GetUTF8Text hands over an array allocated with new[], which the caller must free with
    // delete[]; the QByteArray holds its own copy first.
    char* text = engine->GetUTF8Text();
    if (!text)
        return QByteArray();
    const QByteArray result(text);
    delete[] text;
    return result;
}

QByteArray iteratorText(const tesseract::ResultIterator& it, PageIteratorLevel level)
{
    char* text = it.GetUTF8Text(level);
    if (!text)
        return QByteArray();
    const QByteArray result(text);
    delete[] text;
    return result;
}

QByteArray maybeSimplified(const QByteArray& text, bool simplify)
{
    return simplify ? text.simplified() : text;
}

} // namespace

// End lets the engine release its language data before the object itself goes.
void OcrEngineDeleter::operator()(TessBaseAPI* engine) const
{
    engine->End();
    delete engine;
}

// With a data path of "/opt/app" the engines look in "/opt/app/tessdata".
QByteArray RecognizerImp::tessdataFolder() const
{
    return d_dataPath + "/tessdata";
}

void RecognizerImp::initOcr(const QByteArray& dataFolder)
{
    // Only the bytes before a NUL count as the folder's name.
    const int nul = dataFolder.indexOf('\0');
    const QString folder = QString::fromUtf8(nul < 0 ? dataFolder : dataFolder.left(nul));
    // A relative folder is resolved against the current directory; the data path is then its
    // parent, so "/opt/app/bin" gives "/opt/app".
    QDir dir(folder.isEmpty() ? QCoreApplication::applicationDirPath() : folder);
    d_dataPath = QDir::cleanPath(dir.absoluteFilePath(QStringLiteral(".."))).toUtf8();

    // Both engines exist before either is initialised, so setOcrLang can call End on the text
    // engine and an engine that fails to initialise still has an object.
    d_textEngine.reset(new TessBaseAPI);
    d_codelineEngine.reset(new TessBaseAPI);

    // The text engine starts on "eng", keeping its number dictionary because d_useNumberDawg is
    // still true here.
    if (!setOcrLang("eng"))
        qCritical() << "%%% Could not open eng.tessdata";

    // The code-line engine gets textord_heavy_nr set to 0 at initialisation, passed as parallel
    // name and value lists; Init returns 0 on success.
    const std::vector<std::string> names{"textord_heavy_nr"};
    const std::vector<std::string> values{"0"};
    d_codelineReady = d_codelineEngine->Init(tessdataFolder().constData(), "codeline", tesseract::OEM_DEFAULT, nullptr,
                                             0, &names, &values, false) == 0;
    if (!d_codelineReady)
        qCritical() << "%%% Cannot initialize tesseract for codelines";
}

bool RecognizerImp::setOcrLang(const QByteArray& language)
{
    // End first, so that initialising again for another language starts from an ended engine.
    d_textEngine->End();
    // Eight dictionary switches, nine when the number dictionary is dropped as well; every one is
    // set to "0".
    std::vector<std::string> names(std::begin(kNoDictionaries), std::end(kNoDictionaries));
    if (!d_useNumberDawg)
        names.emplace_back("load_number_dawg");
    const std::vector<std::string> values(names.size(), "0");
    d_textReady = d_textEngine->Init(tessdataFolder().constData(), language.constData(), tesseract::OEM_DEFAULT,
                                     nullptr, 0, &names, &values, false) == 0;
    if (!d_textReady)
        qCritical() << "%%% Cannot initialize tesseract for text";
    return d_textReady;
}

void RecognizerImp::setImage(const ByteImage& image, TessBaseAPI* engine, bool border)
{
    const int width = image.width();
    const int height = image.height();
    const auto* pixels = reinterpret_cast<const unsigned char*>(image.bytes().constData());
    if (!border) {
        // Without a frame the bytes go straight in: one byte a pixel and width bytes a row, so the
        // rows must lie packed.
        engine->SetImage(pixels, width, height, 1, width);
        return;
    }
    // A frame of 3 white pixels around the image, so that glyphs touching its edge stand apart. A black
    // frame would itself be read: the code-line engine takes it for a '0', the text engine for a line.
    constexpr int frame = 3;
    // An 8-bit pix three pixels larger on every side: a 100 × 40 image becomes 106 × 46, its pixel
    // (0,0) landing at (3,3).
    Pix* pix = pixCreate(width + 2 * frame, height + 2 * frame, 8);
    if (!pix)
        return;
    // pixSetAll fills with the maximum value, which is white in an 8-bit grey pix.
    pixSetAll(pix);
    l_uint32* data = pixGetData(pix);
    const int wpl = pixGetWpl(pix);
    for (int y = 0; y < height; ++y) {
        // Leptonica packs four pixels into each 32-bit word, so rows are addressed by words per
        // line and pixels set with SET_DATA_BYTE, which takes care of the byte order inside each
        // word.
        l_uint32* line = data + (y + frame) * wpl;
        const unsigned char* row = pixels + y * width;
        for (int x = 0; x < width; ++x)
            SET_DATA_BYTE(line, x + frame, row[x]);
    }
    engine->SetImage(pix);
    // Drops this function's reference to the pix once the engine has been given it.
    pixDestroy(&pix);
}

TessBaseAPI* RecognizerImp::prepare(OcrEngineKind kind, const char* whitelist, int pageSegMode,
                                    const ByteImage& image, bool border)
{
    // An engine whose initialisation failed is never chosen, so every read on it gives nothing.
    TessBaseAPI* engine = nullptr;
    if (kind == OcrEngineKind::Text && d_textReady)
        engine = d_textEngine.get();
    else if (kind == OcrEngineKind::Codeline && d_codelineReady)
        engine = d_codelineEngine.get();
    // An empty image has nothing to read; the engine would only complain.
    if (!engine || image.isEmpty())
        return nullptr;
    // A null whitelist leaves the engine's whitelist as it stands; the code-line reads always pass
    // null, and readText passes "" to clear the text engine's.
    if (whitelist)
        engine->SetVariable(kWhitelist, whitelist);
    // The page segmentation mode is set on every call, since reads on one engine use different
    // modes.
    engine->SetPageSegMode(PageSegMode(pageSegMode));
    setImage(image, engine, border);
    return engine;
}

QByteArray RecognizerImp::read(OcrEngineKind kind, const char* whitelist, int pageSegMode, const ByteImage& image,
                               bool border)
{
    TessBaseAPI* engine = prepare(kind, whitelist, pageSegMode, image, border);
    return engine ? engineText(engine) : QByteArray();
}

RecognizerImp::FirstWord RecognizerImp::firstWord(const char* whitelist, const ByteImage& image)
{
    // recognized is set once Recognize succeeds, even when no word with text follows; checkString
    // and oneOf need it together with the text.
    FirstWord word;
    TessBaseAPI* engine = prepare(OcrEngineKind::Text, whitelist, kBlock, image, true);
    if (!engine || engine->Recognize(nullptr) != 0)
        return word;
    word.recognized = true;
    // The caller owns the iterator GetIterator returns; the unique_ptr deletes it on every return
    // path.
    std::unique_ptr<tesseract::ResultIterator> it(engine->GetIterator());
    if (!it)
        return word;
    do {
        // Words whose text is empty after trimming are passed over; the first one with text gives
        // both the text and its confidence (0 to 100) and ends the walk.
        const QByteArray text = iteratorText(*it, tesseract::RIL_WORD).trimmed();
        if (!text.isEmpty()) {
            word.text = text;
            word.confidence = it->Confidence(tesseract::RIL_WORD);
            break;
        }
    } while (it->Next(tesseract::RIL_WORD));
    return word;
}

QByteArray Recognizer::readCodeLine(const ByteImage& image, bool simplify, bool withTextEngine)
{
    if (d_imp->d_codelineReady)
        d_imp->d_codelineEngine->SetPageSegMode(kBlock);
    if (!withTextEngine)
        return maybeSimplified(d_imp->read(OcrEngineKind::Codeline, nullptr, kBlock, image, false), simplify);

    // The minimum x-height is for this read only: the value the engine had before comes back.
    TessBaseAPI* engine = d_imp->d_textReady ? d_imp->d_textEngine.get() : nullptr;
    std::string previous;
    // The old minimum x-height is kept only when the engine can report it, and it is put back
    // after the read.
    const bool hadPrevious = engine && engine->GetVariableAsString(kMinXHeight, &previous);
    if (engine)
        engine->SetVariable(kMinXHeight, kCodelineMinXHeight);
    const QByteArray text = d_imp->read(OcrEngineKind::Text, kCodelineCharacters, kBlock, image, true);
    if (hadPrevious)
        engine->SetVariable(kMinXHeight, previous.c_str());
    return maybeSimplified(text, simplify);
}

QByteArray Recognizer::readCodeLineSegmented(const ByteImage& image)
{
    return d_imp->read(OcrEngineKind::Codeline, nullptr, kAuto, image, false);
}

char Recognizer::readOcrGlyph(const ByteImage& image, int minConfidence)
{
    TessBaseAPI* engine = d_imp->prepare(OcrEngineKind::Codeline, nullptr, kBlock, image, true);
    if (!engine)
        return '?';
    // More than one glyph is logged but not refused: "7 1" gives '7' when the confidence is high
    // enough.
    const QByteArray s = engineText(engine).simplified();
    if (s.size() > 1)
        qCritical().noquote() << "%%% readOcrGlyph: not one glyph:" << s;
    // MeanTextConf runs from 0 to 100: a "7" at 80 against a minimum of 60 gives '7', at 50 it
    // gives '?'.
    if (s.isEmpty() || engine->MeanTextConf() < minConfidence)
        return '?';
    return s.at(0);
}

QByteArray Recognizer::readOneOrMoreOcrBGlyphs(const ByteImage& image)
{
    const QByteArray s = d_imp->read(OcrEngineKind::Codeline, nullptr, kBlock, image, true).simplified();
    // The code-line engine with a frame; "?" stands for no glyph at all, as in readOcrGlyph.
    return s.isEmpty() ? QByteArrayLiteral("?") : s;
}

QByteArray Recognizer::readAlNum(const ByteImage& image, bool simplify)
{
    // Only this read and readCodeLine leave the choice to simplify to the caller; readDigits and
    // readAlpha always simplify.
    return maybeSimplified(d_imp->read(OcrEngineKind::Text, kAlNumCharacters, kBlock, image, true), simplify);
}

QByteArray Recognizer::readDigits(const ByteImage& image)
{
    return d_imp->read(OcrEngineKind::Text, kDigitCharacters, kBlock, image, true).simplified();
}

QByteArray Recognizer::readAlpha(const ByteImage& image)
{
    return d_imp->read(OcrEngineKind::Text, kAlphaCharacters, kBlock, image, true).simplified();
}

QByteArray Recognizer::readText(const ByteImage& image)
{
    // The empty whitelist clears one left by an earlier read; automatic segmentation and no
    // simplifying keep the text's line breaks.
    return d_imp->read(OcrEngineKind::Text, "", kAuto, image, true);
}

QList<Recognizer::Line> Recognizer::readAlNumLines(const ByteImage& image)
{
    QList<Line> lines;
    TessBaseAPI* engine = d_imp->prepare(OcrEngineKind::Text, kAlNumLineCharacters, kAuto, image, true);
    if (!engine || engine->Recognize(nullptr) != 0)
        return lines;
    std::unique_ptr<tesseract::ResultIterator> it(engine->GetIterator());
    // An iterator with no word would still run the loop once, so a page without words gives no
    // lines.
    if (!it || it->Empty(tesseract::RIL_WORD))
        return lines;
    Line line;
    do {
        // Tesseract's box ends one pixel past the word on the right and bottom, while QRect's
        // corners are inclusive, hence the minus one.
        int left = 0, top = 0, right = 0, bottom = 0;
        it->BoundingBox(tesseract::RIL_WORD, &left, &top, &right, &bottom);
        // The key is the word's offset before it is appended: words "TOTAL" and "12" give d_text
        // "TOTAL 12 " with keys 0 and 6.
        line.d_wordRects.insert(line.d_text.size(), QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)));
        line.d_text += iteratorText(*it, tesseract::RIL_WORD) + ' ';
        // The last word of a text line closes the Line and starts a fresh one.
        if (it->IsAtFinalElement(tesseract::RIL_TEXTLINE, tesseract::RIL_WORD)) {
            lines.append(line);
            line = Line();
        }
    } while (it->Next(tesseract::RIL_WORD));
    // A line whose last word was not marked final is still kept.
    if (!line.d_text.isEmpty())
        lines.append(line);
    return lines;
}

bool Recognizer::checkString(const QByteArray& expected, const ByteImage& image, float minConfidence)
{
    // The expected text is also the whitelist, so the engine can only read its characters.
    const RecognizerImp::FirstWord word = d_imp->firstWord(expected.constData(), image);
    // The confidence passes when it equals minConfidence.
    return word.recognized && word.text == expected && minConfidence <= word.confidence;
}

bool Recognizer::oneOf(const QByteArray& characters, const ByteImage& image)
{
    const RecognizerImp::FirstWord word = d_imp->firstWord(characters.constData(), image);
    // Decoding as UTF-8 makes a character such as "é" count as one; only characters up to U+00FF
    // are then compared byte by byte with the list.
    const QString text = QString::fromUtf8(word.text);
    if (!word.recognized || text.size() != 1 || text.at(0).unicode() > 255)
        return false;
    // The confidence must lie strictly above 50.
    return characters.contains(char(text.at(0).unicode())) && word.confidence > kOneOfMinConfidence;
}

void Recognizer::setOcrLang(const QByteArray& language, bool useNumberDawg)
{
    // The choice is stored even on a recogniser without OCR, where no engine is set up again.
    d_imp->d_useNumberDawg = useNumberDawg;
    if (d_imp->d_textEngine)
        d_imp->setOcrLang(language);
}

QRect Recognizer::Line::getRect(int from, int to) const
{
    if (from < 0)
        return QRect();
    // lowerBound gives the first word starting at or after from: with keys 0, 6 and 10 and from 3,
    // the word at 6.
    const auto start = d_wordRects.lowerBound(from);
    if (start == d_wordRects.end())
        return QRect();
    if (to < from)
        return start.value();
    // The last word that starts at or before to: the words asked for, and none beyond them.
    auto end = d_wordRects.upperBound(to);
    --end;
    // When no word starts between from and to (keys 0, 6, 10, from 3, to 5), the step back lands
    // on the word at 0, before start, and the start word alone is given.
    if (end.key() < start.key())
        return start.value();
    return start.value().united(end.value());
}
