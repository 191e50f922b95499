#include "IniFileParser.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

const QList<QByteArray> IniFileParser::knownSections = {"VERSION", "FUNCTIONS",   "SERIAL_PORT", "KEYBOARD",
                                                        "SPRACHE", "EIGENEKREDI", "KREDITOR",    "KREDITOR_MAC"};

namespace {

// Empty but not null: a header's key and value, a key followed by '=' and nothing else.
QByteArray nonNull(const QByteArray& bytes)
{
    return bytes.isNull() ? QByteArray("") : bytes;
}

QByteArray cutAtNul(const QByteArray& bytes)
{
    const int nul = bytes.indexOf('\0');
    return nul < 0 ? bytes : bytes.left(nul);
}

unsigned char foldLatin1(unsigned char c)
{
    if ((c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7))
        return static_cast<unsigned char>(c + 0x20);
    return c;
}

bool lessFolded(const QByteArray& a, const QByteArray& b)
{
    const int n = std::min(a.size(), b.size());
    for (int i = 0; i < n; ++i) {
        const unsigned char ca = foldLatin1(static_cast<unsigned char>(a.at(i)));
        const unsigned char cb = foldLatin1(static_cast<unsigned char>(b.at(i)));
        if (ca != cb)
            return ca < cb;
    }
    return a.size() < b.size();
}

bool isHeader(const IniFileParser::Record& r)
{
    return r.d_value.isEmpty();
}

} // namespace

QString IniFileParser::localPath(const QByteArray& path)
{
    const QByteArray raw = cutAtNul(path);
    const QString decoded = QFile::decodeName(raw);
    if (QFileInfo::exists(decoded))
        return decoded;
    const QString latin1 = QString::fromLatin1(raw);
    return QFileInfo::exists(latin1) ? latin1 : decoded;
}

void IniFileParser::sortNames(QList<QByteArray>& names)
{
    std::sort(names.begin(), names.end(), lessFolded);
}

bool IniFileParser::Load(const QByteArray& path, QList<Record>& records)
{
    QFile file(localPath(path));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    records.clear();
    const QByteArray content = file.readAll();
    file.close();

    QByteArray pendingComment;
    QByteArray section; // null until the first header
    for (const QByteArray& rawLine : content.split('\n')) {
        const QByteArray line = rawLine.trimmed();
        if (line.isEmpty())
            continue;

        const char first = line.at(0);
        if (first == '#' || first == ';') {
            // A commented-out record vanishes without touching the comment meant for the next record.
            if (line.contains('[') || line.contains('='))
                continue;
            pendingComment += line + '\n';
            continue;
        }

        Record record;
        record.d_comment = pendingComment;
        pendingComment.clear();

        if (first == '[') {
            const int close = line.lastIndexOf(']');
            if (close < 0)
                return false;
            section = nonNull(line.mid(1, close - 1));
            record.d_section = section;
            record.d_key = QByteArray("");
            record.d_value = QByteArray("");
            records.append(record);
            continue;
        }

        record.d_section = section;
        const int eq = line.indexOf('=');
        // "keyword:=argument" is a script command, not a key: its argument may hold '=' itself.
        if (eq < 0 || (eq > 0 && line.at(eq - 1) == ':')) {
            record.d_key = QByteArray();
            record.d_value = line;
        } else {
            record.d_key = nonNull(line.left(eq).trimmed());
            record.d_value = nonNull(line.mid(eq + 1).trimmed());
        }
        records.append(record);
    }
    return true;
}

QList<IniFileParser::Record> IniFileParser::records(const QByteArray& path)
{
    QList<Record> list;
    if (!Load(path, list))
        return {};
    return list;
}

QList<IniFileParser::Record> IniFileParser::GetSection(const QByteArray& section, const QByteArray& path, bool* found)
{
    if (found)
        *found = false;
    const QByteArray name = cutAtNul(section);
    QList<Record> result;
    for (const Record& r : records(path)) {
        if (r.d_section != name)
            continue;
        if (isHeader(r)) {
            if (found)
                *found = true;
        } else {
            result.append(r);
        }
    }
    return result;
}

QList<IniFileParser::Record> IniFileParser::GetRecord(const QByteArray& key, const QByteArray& section,
                                                      const QByteArray& path)
{
    QList<Record> result;
    for (const Record& r : records(path)) {
        if (r.d_section == section && r.d_key == key)
            result.append(r);
    }
    return result;
}

QByteArray IniFileParser::GetValue(const QByteArray& key, const QByteArray& section, const QByteArray& path)
{
    const QList<Record> list = GetRecord(key, section, path);
    return list.isEmpty() ? QByteArray("") : nonNull(list.first().d_value);
}

IniFileParser::SectionHash IniFileParser::readAll(const QByteArray& path)
{
    SectionHash hash;
    for (const Record& r : records(path)) {
        if (!r.d_value.isEmpty())
            hash[r.d_section].append(Pair(r.d_key, r.d_value));
    }
    return hash;
}

QByteArray IniFileParser::getValueOfSection(const QByteArray& key, const QByteArray& section, const QByteArray& path)
{
    const SectionHash hash = readAll(path);
    auto it = hash.constFind(section);
    if (it == hash.constEnd())
        it = hash.constFind("[" + section + "]");
    if (it == hash.constEnd())
        return QByteArray();
    for (const Pair& pair : it.value()) {
        if (pair.first == key)
            return pair.second;
    }
    return QByteArray();
}

QList<QByteArray> IniFileParser::getKrediList(const QByteArray& listName, const QByteArray& path)
{
    const SectionHash hash = readAll(path);
    QList<QByteArray> names;
    const auto it = hash.constFind(listName);
    if (it != hash.constEnd()) {
        for (const Pair& pair : it.value()) {
            if (pair.first.startsWith("Kred")) {
                if (pair.second != "<nicht definiert>")
                    names.append(pair.second);
            } else if (pair.first.isEmpty()) {
                names.append(pair.second);
            }
        }
    } else {
        // No list: every payment-program section is offered.
        for (auto s = hash.constBegin(); s != hash.constEnd(); ++s) {
            if (!s.key().startsWith('[') && !knownSections.contains(s.key()))
                names.append(nonNull(s.key()));
        }
    }
    sortNames(names);
    return names;
}

QList<QByteArray> IniFileParser::getKrediList(const QByteArray& path)
{
    return getKrediList(QByteArray("KREDITOR_MAC"), path);
}

QList<QByteArray> IniFileParser::getKrediList(KrediList list, const QByteArray& path)
{
    switch (list) {
    case Kreditor:
        return getKrediList(QByteArray("KREDITOR"), path);
    case KreditorMac:
        return getKrediList(QByteArray("KREDITOR_MAC"), path);
    }
    qWarning("IniFileParser::getKrediList: unknown list type");
    return {};
}

QList<IniFileParser::Pair> IniFileParser::GetAllValues(const QByteArray& path)
{
    QList<Pair> pairs;
    for (const Record& r : records(path)) {
        if (!r.d_key.isEmpty() && !r.d_value.isEmpty())
            pairs.append(Pair(r.d_key, r.d_value));
    }
    return pairs;
}

QList<QByteArray> IniFileParser::GetSectionNames(const QByteArray& path)
{
    QList<QByteArray> names;
    for (const Record& r : records(path)) {
        if (isHeader(r))
            names.append(r.d_section);
    }
    return names;
}

bool IniFileParser::RecordExists(const QByteArray& key, const QByteArray& section, const QByteArray& path)
{
    return !GetRecord(key, section, path).isEmpty();
}

bool IniFileParser::SectionExists(const QByteArray& section, const QByteArray& path)
{
    for (const Record& r : records(path)) {
        if (r.d_section == section)
            return true;
    }
    return false;
}

QList<IniFileParser::Record> IniFileParser::GetSections(const QByteArray& path)
{
    QList<Record> result;
    for (const Record& r : records(path)) {
        if (!r.d_value.isEmpty())
            result.append(r);
    }
    return result;
}

QByteArray IniFileParser::Content(const QByteArray& path)
{
    QList<Record> list;
    if (!Load(path, list))
        return QByteArray("");
    QByteArray text("");
    for (int i = 0; i < list.size(); ++i) {
        const Record& r = list.at(i);
        if (i > 0)
            text += '\n';
        if (!r.d_comment.isEmpty())
            text += r.d_comment;
        if (r.d_marker != ' ')
            text += r.d_marker;
        if (isHeader(r))
            text += "[" + r.d_section + "]";
        else
            text += r.d_key + "=" + r.d_value;
    }
    return text;
}

bool IniFileParser::convertToCci2(const QByteArray& source, const QByteArray& target)
{
    const SectionHash hash = readAll(source);
    QFile out(localPath(target));
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;

    QByteArray text;
    const QByteArray version = getValueOfSection("AktCfgVersion", "VERSION", source);
    if (!version.isEmpty())
        text += "[VERSION]\nAktCfgVersion=" + version + "\n\n";
    for (const QByteArray& listName : {QByteArray("KREDITOR"), QByteArray("KREDITOR_MAC")}) {
        const QList<QByteArray> names = getKrediList(listName, source);
        if (names.isEmpty())
            continue;
        text += "[" + listName + "]\n";
        for (const QByteArray& name : names)
            text += name + "\n";
        text += "\n";
    }

    QList<QByteArray> sections;
    for (auto s = hash.constBegin(); s != hash.constEnd(); ++s) {
        if (!knownSections.contains(s.key()))
            sections.append(s.key());
    }
    sortNames(sections);
    for (const QByteArray& name : sections) {
        text += "[" + name + "]\n";
        for (const Pair& pair : hash.value(name)) {
            const QByteArray& key = pair.first;
            const QByteArray& value = pair.second;
            if (key.startsWith("Line")) {
                if (value.startsWith("Prog:")) {
                    if (value.mid(5).trimmed() != name)
                        qDebug() << "#unequal" << name << value;
                } else {
                    text += value + "\n";
                }
            } else if (key.isEmpty()) {
                text += value + "\n";
            } else {
                qDebug() << "#skipped" << key << value;
            }
        }
        text += "\n";
    }
    const bool written = out.write(text) == text.size();
    out.close();
    return written;
}
