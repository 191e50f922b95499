/*
 * Measures read rates. Every document of the fixture QR-bill corpus, plus the bench's two pages
 * without a code, becomes one copy per degradation kind, and each contender reads every page of
 * every copy. Per kind, a row gives found/total over the documents with a payload. One row across
 * all kinds counts the documents without a code in which a contender still found one. corpus and
 * pageFiles supply the files, Contender wraps each decoder behind one read function, and Tally
 * collects the counts that cell formats.
 */
#include "ReadRate.h"

#include "recognition/ByteImage.h"
#include "Degrade.h"
#include "Pages.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <cstdio>
#include <functional>

namespace readrate {

namespace {

// One document of the corpus: an image, or a PDF whose pages are rendered for the decoders.
struct Item
{
    QString file;
    QByteArray payload; // empty: a document without a code
    bool isPdf = false;
};

QList<Item> corpus()
{
    QList<Item> items;
    const QDir root(QStringLiteral(DORVEX_FIXTURES_DIR "/qrbills"));
    // Each subfolder of the corpus root is one set. Sets and files are walked in name order, so
    // item indices, and the copy names built from them, stay stable between runs.
    for (const QString& set : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        const QDir dir(root.filePath(set));
        for (const QFileInfo& fi : dir.entryInfoList({"*.png", "*.pdf"}, QDir::Files, QDir::Name)) {
            // "x.png" carries its payload in "x-png.payload.txt" or, failing that, "x.payload.txt".
            QString payload = dir.filePath(fi.completeBaseName() + "-" + fi.suffix() + ".payload.txt");
            if (!QFileInfo::exists(payload))
                payload = dir.filePath(fi.completeBaseName() + ".payload.txt");
            // A document whose payload file is missing or unreadable keeps an empty payload and is
            // counted as one without a code.
            Item item{fi.absoluteFilePath(), {}, fi.suffix().toLower() == QLatin1String("pdf")};
            QFile f(payload);
            if (f.open(QIODevice::ReadOnly))
                item.payload = f.readAll();
            items.append(item);
        }
    }
    return items;
}

// Pages of a PDF rendered in grey at dpi into files beginning with root (once per run); the paths in page
// order.
QStringList renderPdf(const QString& pdf, int dpi, const QString& root)
{
    const QString renderer = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
    if (renderer.isEmpty())
        return {};
    const QFileInfo rootInfo(root);
    // Page files already under this root are reused, so each PDF is rendered once per run and dpi.
    // Without pdftoppm the list is empty and the item has no pages.
    QStringList pagesFound = rootInfo.dir().entryList({rootInfo.fileName() + "-*.png"}, QDir::Files, QDir::Name);
    if (pagesFound.isEmpty()) {
        // pdftoppm appends a page number to the root, which the pattern root-*.png then finds;
        // name order gives page order.
        peers::run(renderer, {"-r", QString::number(dpi), "-gray", "-png", pdf, root});
        pagesFound = rootInfo.dir().entryList({rootInfo.fileName() + "-*.png"}, QDir::Files, QDir::Name);
    }
    QStringList paths;
    for (const QString& name : pagesFound)
        paths << rootInfo.dir().filePath(name);
    return paths;
}

// The page files of an item in one degradation.
QStringList pageFiles(const BenchContext& ctx, const Item& item, degrade::Kind kind, int index)
{
    // The copies live in readrate under the work folder, which is created on demand.
    const QString dir = ctx.path(QStringLiteral("readrate"));
    QDir().mkpath(dir);
    // The two-digit index keeps equal file names from different sets apart: item 3 named bill.png
    // becomes 03-bill.
    const QString stem = QStringLiteral("%1/%2-%3")
                             .arg(dir)
                             .arg(index, 2, 10, QLatin1Char('0'))
                             .arg(QFileInfo(item.file).completeBaseName());
    QStringList sources;
    if (item.isPdf) {
        // PDFs are rendered at 200 dpi, or at 150 for the 150-dpi kind. The original and 150-dpi
        // kinds use the rendered pages as they are; every other kind degrades the 200-dpi pages.
        const int dpi = kind == degrade::Kind::Dpi150 ? 150 : 200;
        sources = renderPdf(item.file, dpi, stem + QStringLiteral("-%1dpi").arg(dpi));
        if (kind == degrade::Kind::Original || kind == degrade::Kind::Dpi150)
            return sources;
    } else {
        if (kind == degrade::Kind::Original)
            return {item.file};
        sources = QStringList{item.file};
    }
    QStringList out;
    for (int page = 0; page < sources.size(); ++page) {
        // For example, the first page of 03-bill in the kind whose value is 2 is written from the
        // base 03-bill-p1-v2.
        const QString base = QStringLiteral("%1-p%2-v%3").arg(stem).arg(page + 1).arg(int(kind));
        QImage image(sources[page]);
        // An image is taken as 200 dpi: "150 dpi" scales it to three quarters.
        const QString written = image.isNull() ? QString() : degrade::write(image, kind, base);
        if (!written.isEmpty())
            out << written;
    }
    return out;
}

// One column of the table and how it reads a page file. pdfRoad marks the reader, which gets the
// PDF itself when the PDF is original.
struct Contender
{
    QString column;
    std::function<QByteArray(const QString&)> read; // payload found in one page file
    bool pdfRoad = false;                           // reads a PDF itself (the reader's PDF road)
};

// found and wrong count documents, not pages, out of total.
struct Tally
{
    int found = 0;
    int wrong = 0;
    int total = 0;
};

QString cell(const Tally& t)
{
    // 17 found out of 20, with one wrong, gives "17/20, 1 WRONG"; the wrong part is left out when
    // it is zero.
    QString s = QStringLiteral("%1/%2").arg(t.found).arg(t.total);
    if (t.wrong)
        s += QStringLiteral(", %1 WRONG").arg(t.wrong);
    return s;
}

// Loads the file as a grey image and hands it to one decoder. A file that cannot be loaded gives
// an empty answer, the same as no code.
QByteArray decodeFile(const QString& path, const std::function<QByteArray(const ByteImage&)>& decoder)
{
    ByteImage image;
    if (!image.loadFromFile(path.toUtf8().constData()))
        return {};
    return decoder(image);
}

} // namespace

void run(BenchContext& ctx)
{
    ResultTable& table = *ctx.table;
    Recognizer* r = ctx.recognizer;

    QList<Contender> contenders;
    // The reader is a contender only when it is built, and the peers only when installed, so their
    // cells stay empty otherwise.
    if (ctx.reader) {
        BenchReader* reader = ctx.reader;
        contenders.append({column::dorvex, [reader](const QString& f) { return reader->read(f); }, true});
    }
    contenders.append({column::chain, [r](const QString& f) {
                           return decodeFile(f, [r](const ByteImage& i) { return r->readQrCode(i, nullptr); });
                       }});
    contenders.append({column::quirc, [r](const QString& f) {
                           return decodeFile(f, [r](const ByteImage& i) { return r->readQrCodeQuirc(i, nullptr); });
                       }});
    contenders.append({column::zxing, [r](const QString& f) {
                           return decodeFile(f, [r](const ByteImage& i) { return r->readQrCodeZxing(i, nullptr); });
                       }});
    contenders.append({column::zbar, [r](const QString& f) {
                           return decodeFile(f, [r](const ByteImage& i) { return r->readQrCodeZbar(i, nullptr); });
                       }});
    for (const peers::Peer& peer : {ctx.zbarimg, ctx.zxingReader}) {
        if (peer.program.isEmpty())
            continue;
        contenders.append({peer.name == QLatin1String("zbarimg") ? column::zbarimg : column::zxingReader,
                           [peer](const QString& f) { return peers::read(peer, f); }});
    }

    // Copies of an earlier run may stem from other inputs: every run makes its own.
    QDir(ctx.path(QStringLiteral("readrate"))).removeRecursively();
    // An empty corpus still leaves the two bench pages, so the no-code row is measured anyway.
    // Those names match the files pagebench::prepare writes.
    QList<Item> items = corpus();
    if (items.isEmpty())
        table.addNote(
            QStringLiteral("Read rate: no QR-bill corpus in %1.").arg(QStringLiteral(DORVEX_FIXTURES_DIR "/qrbills")));
    // Pages without any code: the corpus's invoice without a bill and the bench's own page without a code.
    for (int dpi : {200, 300})
        items.append({ctx.path(QStringLiteral("page-%1dpi-none.png").arg(dpi)), {}, false});

    QList<degrade::Kind> kinds = degrade::all();
    // In quick mode only the first two kinds run.
    if (ctx.options.quick)
        kinds = kinds.mid(0, 2);

    // The row title counts only the documents with a payload, which are the ones the found/total
    // cells cover.
    int withCode = 0;
    for (const Item& item : items)
        withCode += item.payload.isEmpty() ? 0 : 1;

    // Kept across all kinds: with two kinds and three documents without a code, each contender's
    // total reaches 6.
    QHash<QString, Tally> falseFinds;
    const QString negativeRow =
        QStringLiteral("Read rate, documents without a code, all copies (a code found where there is none)");
    for (degrade::Kind kind : kinds) {
        const QString row =
            QStringLiteral("Read rate, corpus %1 (%2 documents)").arg(degrade::name(kind)).arg(withCode);
        std::fprintf(stderr, "  %s\n", qPrintable(row));
        QHash<QString, Tally> tallies;
        for (int index = 0; index < items.size(); ++index) {
            const Item& item = items[index];
            const QStringList files = pageFiles(ctx, item, kind, index);
            for (const Contender& c : contenders) {
                QList<QByteArray> answers;
                // Only original PDFs go whole to the reader. Everything else, including the reader
                // on degraded copies, reads the page files one by one.
                if (c.pdfRoad && item.isPdf && kind == degrade::Kind::Original)
                    answers << c.read(item.file);
                else
                    for (const QString& f : files)
                        answers << c.read(f);
                // A document without a code counts once as wrong, at the first non-empty answer
                // from any of its pages.
                if (item.payload.isEmpty()) {
                    Tally& t = falseFinds[c.column];
                    ++t.total;
                    for (const QByteArray& a : answers)
                        if (!a.isEmpty()) {
                            ++t.wrong;
                            std::fprintf(stderr, "    %s WRONG: a code in %s\n", qPrintable(c.column),
                                         qPrintable(QFileInfo(item.file).fileName()));
                            break;
                        }
                    continue;
                }
                Tally& t = tallies[c.column];
                ++t.total;
                bool found = false;
                bool wrong = false;
                // A document is found when any page gives the exact payload, and wrong when any
                // page gives other bytes, so one document can count as both.
                for (const QByteArray& a : answers) {
                    found |= a == item.payload;
                    wrong |= !a.isEmpty() && a != item.payload;
                }
                t.found += found ? 1 : 0;
                t.wrong += wrong ? 1 : 0;
                // What the user would have got wrong, and every wrong payload, by name.
                if (wrong || (!found && c.column == column::dorvex))
                    std::fprintf(stderr, "    %s %s: %s\n", qPrintable(c.column), wrong ? "WRONG" : "missed",
                                 qPrintable(QFileInfo(item.file).fileName()));
            }
        }
        // A contender with no tally for this row shows 0/0.
        for (const Contender& c : contenders)
            table.set(row, c.column, cell(tallies.value(c.column)));
        // Noisy and blurred scans: as many as ZXingReader reads, none of them wrong.
        if ((kind == degrade::Kind::Noise || kind == degrade::Kind::Blur) && ctx.reader) {
            // The goal applies only to noise and blur: no wrong payload and, when ZXingReader is
            // installed, at least as many found. For example, 18 found against its 17, with 0
            // WRONG, passes.
            const Tally ours = tallies.value(column::dorvex);
            const Tally peer = tallies.value(column::zxingReader);
            const bool havePeer = !ctx.zxingReader.program.isEmpty();
            const QString asked = havePeer ? QStringLiteral("Dorvex reads what ZXingReader reads (%1/%2), 0 WRONG")
                                                 .arg(peer.found)
                                                 .arg(peer.total)
                                           : QStringLiteral("Dorvex 0 WRONG");
            table.set(row, column::goal,
                      goalText(asked, cell(ours), ours.wrong == 0 && (!havePeer || ours.found >= peer.found)));
        }
        // Without the reader, its cell on every degradation row is marked not measured.
        if (!ctx.reader)
            table.notMeasured(row, column::dorvex, QStringLiteral("Dorvex: the document reader is not built yet."));
    }
    for (const Contender& c : contenders) {
        const Tally t = falseFinds.value(c.column);
        // For example, "1 of 6 WRONG", or "0 of 6" with no suffix.
        table.set(negativeRow, c.column,
                  QStringLiteral("%1 of %2%3").arg(t.wrong).arg(t.total).arg(t.wrong ? " WRONG" : ""));
    }
    // The no-code goal passes only when the reader has no false finds.
    if (ctx.reader) {
        const Tally ours = falseFinds.value(column::dorvex);
        table.set(negativeRow, column::goal,
                  goalText(QStringLiteral("Dorvex finds no code"), QStringLiteral("%1 of %2").arg(ours.wrong).arg(ours.total),
                           ours.wrong == 0));
    }
    table.addNote(QStringLiteral(
        "Read rate: found/total documents with the exact payload bytes; WRONG counts documents for which a "
        "contender gave a payload other than the code's (worse than none). PDFs: Dorvex takes the PDF road "
        "on the file as is; every other contender, and every degraded copy, uses the pages rendered at 200 dpi "
        "(150 dpi for that row). Decoders alone and the chain read the whole image as loaded; Dorvex reads it "
        "as an image file: its own resolution, the threshold, the payment part first, and the last attempt on the "
        "page as loaded when nothing was found."));
}

} // namespace readrate
