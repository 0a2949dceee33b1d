/*
 * Parses settings text into sections of lines, held as views into the read text, with one hash
 * index for both section names and keys. The constructor or fromData decodes the bytes and calls
 * parse(), which fills sections_ and index_; reads go through find(), and writes go through
 * write(), which keeps new strings in written_ so that the views stay valid. data() encodes
 * sections_ in the file's form, and Save() writes it only when something changed and the file was
 * read.
 */
#include "platform/files/TIniFile.h"

#include <QLocale>

#include <cfloat>
#include <charconv>
#include <cmath>
#include <locale.h>
#include <stdlib.h>

namespace {

// Every code unit up to U+0020, control characters and space alike, counts as blank.
bool isBlank(QChar c) { return c.unicode() <= 32; }

QStringView trimmedLeft(QStringView s)
{
    qsizetype i = 0;
    while (i < s.size() && isBlank(s[i]))
        ++i;
    return s.sliced(i);
}

QStringView trimmedRight(QStringView s)
{
    qsizetype n = s.size();
    while (n > 0 && isBlank(s[n - 1]))
        --n;
    return s.first(n);
}

QStringView trimmed(QStringView s) { return trimmedLeft(trimmedRight(s)); }

bool isAsciiDigit(QChar c) { return c >= u'0' && c <= u'9'; }

int digitValue(QChar c, int base)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (base == 16 && u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (base == 16 && u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

// Decimal with an optional sign, or hexadecimal after "$", "0x" or "0X";
// only values of the signed 32-bit range count.
bool parseInteger(QStringView s, int *result)
{
    qsizetype i = 0;
    int base = 10;
    bool negative = false;
    if (s.startsWith(u'$')) {
        base = 16;
        i = 1;
    } else if (s.startsWith(u"0x") || s.startsWith(u"0X")) {
        base = 16;
        i = 2;
    } else if (s.startsWith(u'+') || s.startsWith(u'-')) {
        negative = s[0] == u'-';
        i = 1;
    }
    // A lone prefix or sign with no digits is no number: "$", "0x" and "-" all fail.
    if (i == s.size())
        return false;
    // A negative value may reach one past INT_MAX, so "-2147483648" parses and "2147483648" fails;
    // hexadecimal takes no sign, so "$FFFFFFFF" fails too.
    const qint64 limit = negative ? qint64(INT_MAX) + 1 : qint64(INT_MAX);
    qint64 value = 0;
    for (; i < s.size(); ++i) {
        const int digit = digitValue(s[i], base);
        if (digit < 0)
            return false;
        value = value * base + digit;
        if (value > limit)
            return false;
    }
    *result = int(negative ? -value : value);
    return true;
}

locale_t cLocale()
{
    // Created once; strtod_l with it reads "." as the decimal point whatever the process locale
    // is.
    static const locale_t c = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    return c;
}

// Optional sign, digits with at most one decimal separator (at least one
// digit in all), optional exponent "e" or "E" with optional sign and digits.
// Whatever writing produces reads back; a value beyond the range of double
// reads as the largest double of its sign.
bool parseFloat(QStringView s, QStringView separator, double *result)
{
    QByteArray ascii;
    ascii.reserve(s.size() + 1);
    const qsizetype n = s.size();
    qsizetype i = 0;
    auto takeSign = [&] {
        if (i < n && (s[i] == u'+' || s[i] == u'-'))
            ascii += char(s[i++].unicode());
    };
    auto takeDigits = [&] {
        const qsizetype start = i;
        while (i < n && isAsciiDigit(s[i]))
            ascii += char(s[i++].unicode());
        return i - start;
    };

    takeSign();
    qsizetype digits = takeDigits();
    // The separator is rewritten as "." for strtod_l: with separator ",", "1,5" becomes "1.5";
    // ",5" and "5," both pass, because digits on either side count.
    if (!separator.isEmpty() && s.sliced(i).startsWith(separator)) {
        ascii += '.';
        i += separator.size();
        digits += takeDigits();
    }
    if (digits == 0)
        return false;
    if (i < n && (s[i] == u'e' || s[i] == u'E')) {
        ascii += 'e';
        ++i;
        takeSign();
        if (takeDigits() == 0)
            return false;
    }
    if (i != n)
        return false;

    double value = strtod_l(ascii.constData(), nullptr, cLocale());
    // Only overflow gives infinity here, since the text can hold no "inf"; it is clamped, so
    // "1e999" reads as DBL_MAX.
    if (std::isinf(value))
        value = std::copysign(DBL_MAX, value);
    *result = value;
    return true;
}

QString formatFloat(double value, const QString &separator)
{
    char buffer[64];
    // General format with 15 significant digits, so 0.1 gives "0.1" and 1e20 gives "1e+20", both
    // of which parseFloat accepts.
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value,
                                   std::chars_format::general, 15).ptr;
    QString text = QString::fromLatin1(buffer, end - buffer);
    // std::to_chars always writes "." whatever the locale, so swapping it gives the LANG locale's
    // form: 2.5 becomes "2,5" with separator ",".
    text.replace(u'.', separator);
    return text;
}

// Case folding by code point, the same for hashing and comparing.
class FoldedChars {
public:
    explicit FoldedChars(QStringView text) : text_(text) {}
    bool atEnd() const { return i_ == text_.size(); }
    char32_t next()
    {
        char32_t c = text_[i_++].unicode();
        // A surrogate pair is joined first, so characters outside the BMP fold as whole code
        // points.
        if (QChar::isHighSurrogate(c) && i_ < text_.size() && text_[i_].isLowSurrogate())
            c = QChar::surrogateToUcs4(char16_t(c), text_[i_++].unicode());
        return QChar::toCaseFolded(c);
    }

private:
    QStringView text_;
    qsizetype i_ = 0;
};

} // namespace

bool operator==(const IniName &a, const IniName &b) noexcept
{
    // Section indexes must match exactly, so a key never equals a section name or a key of another
    // section.
    if (a.section != b.section)
        return false;
    FoldedChars x(a.text), y(b.text);
    while (!x.atEnd() && !y.atEnd())
        if (x.next() != y.next())
            return false;
    return x.atEnd() && y.atEnd();
}

size_t qHash(const IniName &name, size_t seed) noexcept
{
    size_t hash = seed ^ (size_t(name.section) * 0x9E3779B97F4A7C15ULL);
    // Hashing the same folded code points that operator== compares gives names that are equal
    // under folding the same hash, which QHash needs.
    for (FoldedChars chars(name.text); !chars.atEnd();)
        hash = (hash ^ chars.next()) * 0x100000001B3ULL;
    // The table picks buckets by the low bits, which the products above
    // leave poorly mixed.
    hash ^= hash >> 33;
    hash *= 0xFF51AFD7ED558CCDULL;
    hash ^= hash >> 33;
    return hash;
}

TIniFile::TIniFile(const QString &fileName)
    : fileName_(fileName)
{
    QByteArray bytes;
    if (ReadWholeFile(fileName, &bytes, &readError_)) {
        text_ = DecodeText(bytes, &format_);
        parse();
    }
}

TIniFile TIniFile::fromData(QByteArrayView data)
{
    TIniFile ini;
    ini.text_ = DecodeText(data, &ini.format_);
    ini.parse();
    return ini;
}

void TIniFile::parse()
{
    qsizetype current = -1;    // -1 before the first header and in a repeat
    ForEachLine(text_, [&](QStringView raw) {
        // Trimming both ends here means a key needs only right trimming and a value only left: "
        // Volume = 80 " gives key "Volume" and value "80".
        const QStringView line = trimmed(raw);
        if (line.isEmpty() || line.front() == u';')
            return;
        if (line.size() >= 2 && line.front() == u'[' && line.back() == u']') {
            const QStringView name = trimmed(line.sliced(1, line.size() - 2));
            // The section is indexed at the position it is about to take; a name met before, in
            // any letter case, makes current -1.
            current = addName(IniName{-1, name}, sections_.size()) ? sections_.size() : -1;
            if (current >= 0)
                sections_.append(Section{name, {}});
            return;
        }
        if (current < 0)
            return;
        QList<Line> &lines = sections_[current].lines;
        const qsizetype equals = line.indexOf(u'=');
        if (equals < 0) {
            // A line without "=" is kept whole as its key and is not indexed, so find() never
            // returns it, yet data() writes it back.
            lines.append(Line{line, {}, false});
            return;
        }
        const QStringView key = trimmedRight(line.first(equals));
        // A repeated key is still kept as a line, but only its first occurrence is indexed, so
        // reads see the first.
        addName(IniName{current, key}, lines.size());
        lines.append(Line{key, trimmedLeft(line.sliced(equals + 1)), true});
    });
}

bool TIniFile::addName(const IniName &name, qsizetype position)
{
    const qsizetype before = index_.size();
    // operator[] inserts a default entry for a new name; a grown table is how a new name is told
    // from a known one with a single lookup.
    qsizetype &slot = index_[name];
    if (index_.size() == before)
        return false;
    slot = position;
    return true;
}

const TIniFile::Line *TIniFile::find(const QString &section, const QString &key) const
{
    const auto s = index_.constFind(IniName{-1, section});
    if (s == index_.cend())
        return nullptr;
    const auto k = index_.constFind(IniName{*s, key});
    if (k == index_.cend())
        return nullptr;
    return &sections_[*s].lines[*k];
}

QStringView TIniFile::keep(const QString &text)
{
    // The copy lives as long as the object, so views into it stay usable whatever becomes of the
    // caller's string.
    written_.append(text);
    return written_.constLast();
}

void TIniFile::write(const QString &section, const QString &key, const QString &value)
{
    qsizetype s = index_.value(IniName{-1, section}, -1);
    if (s < 0) {
        s = sections_.size();
        sections_.append(Section{keep(section), {}});
        index_.insert(IniName{-1, sections_[s].name}, s);
    }
    QList<Line> &lines = sections_[s].lines;
    const qsizetype k = index_.value(IniName{s, key}, -1);
    if (k >= 0) {
        // Only the value is replaced; the key keeps the spelling it was read or first written
        // with.
        lines[k].value = keep(value);
    } else {
        lines.append(Line{keep(key), keep(value), true});
        index_.insert(IniName{s, lines.constLast().key}, lines.size() - 1);
    }
    modified_ = true;
}

int TIniFile::ReadInteger(const QString &section, const QString &key, int defaultValue) const
{
    int result;
    const Line *line = find(section, key);
    return line && parseInteger(line->value, &result) ? result : defaultValue;
}

bool TIniFile::ReadBool(const QString &section, const QString &key, bool defaultValue) const
{
    // Any integer other than 0 is true, so "2" reads as true; text that is no integer, such as
    // "yes", gives the default.
    return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

double TIniFile::ReadFloat(const QString &section, const QString &key, double defaultValue) const
{
    double result;
    const Line *line = find(section, key);
    return line && parseFloat(line->value, decimalSeparator(), &result) ? result : defaultValue;
}

void TIniFile::WriteInteger(const QString &section, const QString &key, int value)
{
    write(section, key, QString::number(value));
}

void TIniFile::WriteBool(const QString &section, const QString &key, bool value)
{
    write(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void TIniFile::WriteFloat(const QString &section, const QString &key, double value)
{
    write(section, key, formatFloat(value, decimalSeparator()));
}

QString TIniFile::decimalSeparator()
{
    QString name = qEnvironmentVariable("LANG");
    const qsizetype dot = name.indexOf(u'.');
    if (dot >= 0)
        name.truncate(dot);
    if (name.isEmpty())
        name = QStringLiteral("en_US");
    return QLocale(name).decimalPoint();
}

QByteArray TIniFile::data() const
{
    TextEncoder text(format_, text_.size());
    for (const Section &section : sections_) {
        text << u"[" << section.name << u"]\n";
        for (const Line &line : section.lines) {
            text << line.key;
            if (line.hasValue)
                text << u"=" << line.value;
            text << u"\n";
        }
        text << u"\n";
    }
    return text.take();
}

bool TIniFile::Save(QString *error)
{
    // An unmodified object never touches the file, even when it could not be read.
    if (!modified_)
        return true;
    if (!readError_.isEmpty()) {
        if (error)
            *error = readError_;
        return false;
    }
    if (!WriteWholeFile(fileName_, data(), error))
        return false;
    modified_ = false;
    return true;
}
