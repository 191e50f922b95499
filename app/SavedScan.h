#pragma once
// Numbering of saved scans: each scan is saved as an image and a text file named after the base name of
// the settings' image path with a running number appended ("beleg7.png", "beleg7.txt"). Plain
// functions over the folder's file names, so the rule can be checked on its own.
#include <QString>
#include <QStringList>

namespace savedscan {

// The number a file name carries behind the base name and before ".suffix"; 0 when it carries none
// (another name, no digits, or a number too large for an int).
int numberOf(const QString& fileName, const QString& baseName, const QString& suffix);

// The number that comes next among the given file names: one above every number in use by an image
// (`extension`) or a text file of the base name, so no earlier scan is ever overwritten. At least 1.
int nextNumber(const QStringList& fileNames, const QString& baseName, const QString& extension);

// The same for the files of a folder.
int nextScanNumber(const QString& folder, const QString& baseName, const QString& extension);

} // namespace savedscan
