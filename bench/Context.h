#pragma once
// What every group of measurements needs: the options, the table, the parts under measurement and the
// peers.
#include "BenchReader.h"
#include "Options.h"
#include "Peers.h"
#include "recognition/Recognizer.h"
#include "Results.h"

#include <QDir>

// Column titles of the table.
namespace column {
inline const QString floor = QStringLiteral("Floor");
inline const QString dorvex = QStringLiteral("Dorvex");
inline const QString chain = QStringLiteral("Chain quirc-zxing-zbar");
inline const QString quirc = QStringLiteral("quirc");
inline const QString zxing = QStringLiteral("zxing");
inline const QString zbar = QStringLiteral("zbar");
inline const QString zbarimg = QStringLiteral("zbarimg (process)");
inline const QString zxingReader = QStringLiteral("ZXingReader (process)");
inline const QString pdftocairo = QStringLiteral("pdftocairo (process)");
inline const QString goal = QStringLiteral("Goal");
} // namespace column

struct BenchContext
{
    BenchOptions options;
    ResultTable* table = nullptr;
    Recognizer* recognizer = nullptr;
    BenchReader* reader = nullptr; // null when the document reader is not built yet
    peers::Peer zbarimg;
    peers::Peer zxingReader;
    peers::Peer pdftocairo;

    QString path(const QString& name) const { return QDir(options.workDir).filePath(name); }
};
