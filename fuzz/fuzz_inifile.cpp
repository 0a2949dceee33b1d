// Feeds arbitrary bytes to the settings file's reading and writing, through
// the real files in a folder of the target's own. After the writes the close
// handler makes, the saved file must be what the settings format says, worked
// out here on the file's bytes (or UTF-16 units) by a model of its own: every
// section and line that the format keeps, byte for byte, trimmed and with
// blanks around the first "=" removed, each section followed by an empty
// line, the values written in place, new keys and sections after; comments,
// empty lines, lines before the first section and repeated sections dropped.
// Besides, every value read is written back in a form that reads back the
// same, and a saved file saves again unchanged.
#include "fuzzfiles.h"

#include "platform/files/TIniFile.h"

#include <cmath>
#include <cstdint>
#include <type_traits>
#include <vector>

namespace {

// A name as code points folded to one letter case, as names are compared.
std::u32string folded(const QString &name)
{
    std::u32string out;
    for (qsizetype i = 0; i < name.size(); ++i) {
        char32_t c = name[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < name.size() && name[i + 1].isLowSurrogate())
            c = QChar::surrogateToUcs4(char16_t(c), name[++i].unicode());
        out += QChar::toCaseFolded(c);
    }
    return out;
}

QString nameText(const std::string &bytes)
{
    // Behind a mark of its own, so that a mark at the name's start stays text.
    return DecodeText(QByteArray("\xEF\xBB\xBF") + QByteArray::fromStdString(bytes));
}

QString nameText(const std::u16string &units)
{
    return QString(reinterpret_cast<const QChar *>(units.data()), qsizetype(units.size()));
}

template <typename Text>
class IniModel {
public:
    explicit IniModel(const Text &text)
    {
        size_t start = 0;
        for (size_t i = 0; i <= text.size(); ++i) {
            if (i < text.size() && text[i] != '\r' && text[i] != '\n')
                continue;
            if (i < text.size() || start < i)
                takeLine(trimmed(text.substr(start, i - start)));
            if (i + 1 < text.size() && text[i] == '\r' && text[i + 1] == '\n')
                ++i;
            start = i + 1;
        }
    }

    void write(const char *section, const char *key, const QByteArray &value)
    {
        Section *s = find(ascii(section));
        if (!s) {
            sections_.push_back({ascii(section), {}});
            s = &sections_.back();
        }
        for (Line &line : s->lines) {
            if (line.hasValue && sameName(line.key, ascii(key))) {
                line.value = ascii(value);
                return;
            }
        }
        s->lines.push_back({ascii(key), ascii(value), true});
    }

    Text data() const
    {
        Text out;
        for (const Section &section : sections_) {
            out += ascii("[") + section.name + ascii("]\n");
            for (const Line &line : section.lines)
                out += line.key + (line.hasValue ? ascii("=") + line.value : Text()) + ascii("\n");
            out += ascii("\n");
        }
        return out;
    }

private:
    struct Line {
        Text key;
        Text value;
        bool hasValue;
    };
    struct Section {
        Text name;
        std::vector<Line> lines;
    };

    static bool blank(typename Text::value_type c) { return std::make_unsigned_t<decltype(c)>(c) <= 32; }
    static Text trimmedLeft(const Text &s)
    {
        size_t i = 0;
        while (i < s.size() && blank(s[i]))
            ++i;
        return s.substr(i);
    }
    static Text trimmedRight(const Text &s)
    {
        size_t n = s.size();
        while (n > 0 && blank(s[n - 1]))
            --n;
        return s.substr(0, n);
    }
    static Text trimmed(const Text &s) { return trimmedLeft(trimmedRight(s)); }
    static Text ascii(const char *s) { return Text(s, s + std::strlen(s)); }
    static Text ascii(const QByteArray &s) { return Text(s.begin(), s.end()); }
    static bool sameName(const Text &a, const Text &b) { return folded(nameText(a)) == folded(nameText(b)); }

    Section *find(const Text &name)
    {
        for (Section &section : sections_)
            if (sameName(section.name, name))
                return &section;
        return nullptr;
    }

    void takeLine(const Text &line)
    {
        if (line.empty() || line[0] == ';')
            return;
        if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
            const Text name = trimmed(line.substr(1, line.size() - 2));
            inSection_ = !find(name);
            if (inSection_)
                sections_.push_back({name, {}});
            return;
        }
        if (!inSection_)
            return;
        const size_t equals = line.find('=');
        if (equals == Text::npos)
            sections_.back().lines.push_back({line, {}, false});
        else
            sections_.back().lines.push_back(
                {trimmedRight(line.substr(0, equals)), trimmedLeft(line.substr(equals + 1)), true});
    }

    std::vector<Section> sections_;
    bool inSection_ = false;
};

// What the close handler writes, the floating-point volume aside, with the
// values as read.
struct Values {
    int top;
    bool repeat;
    int last;
};

void writeValues(TIniFile &ini, const Values &v)
{
    ini.WriteInteger("Form", "Top", v.top);
    ini.WriteBool("List", "Repeat", v.repeat);
    ini.WriteInteger("List", "Last", v.last);
}

template <typename Text>
Text modelSave(const Text &text, const Values &v)
{
    IniModel<Text> model(text);
    model.write("Form", "Top", QByteArray::number(v.top));
    model.write("List", "Repeat", v.repeat ? "1" : "0");
    model.write("List", "Last", QByteArray::number(v.last));
    return model.data();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The first byte picks the locale, so that both decimal separators run.
    qputenv("LANG", size > 0 && (data[0] & 1) ? "ru_RU.UTF-8" : "en_US.UTF-8");
    const QByteArray file(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString path = fuzzPath(QStringLiteral("tolvu.settings.ini"));
    putFile(path, file);

    TIniFile ini(path);
    check(ini.ReadError().isEmpty());
    const Values values{ini.ReadInteger("Form", "Top", 248), ini.ReadBool("List", "Repeat", false),
                        ini.ReadInteger("List", "Last", 0)};
    const double volume = ini.ReadFloat("List", "Volume", 0);
    check(std::isfinite(volume));

    writeValues(ini, values);
    QString error;
    check(ini.Save(&error));
    const QByteArray saved = fileBytes(path);
    const FileUnits split(file);
    check(saved == (split.utf16 ? split.fileWith(modelSave(split.units, values))
                                : split.fileWith(modelSave(split.bytes, values))));

    // Read again, the same values; written again, the same file.
    TIniFile again(path);
    check(again.ReadInteger("Form", "Top", ~values.top) == values.top);
    check(again.ReadBool("List", "Repeat", !values.repeat) == values.repeat);
    check(again.ReadInteger("List", "Last", ~values.last) == values.last);
    writeValues(again, values);
    check(again.Save(&error));
    check(fileBytes(path) == saved);

    // The floating-point value too reads back as written.
    TIniFile copy = TIniFile::fromData({});
    copy.WriteFloat("List", "volume", volume);
    const double volumeBack = TIniFile::fromData(copy.data()).ReadFloat("List", "Volume", NAN);
    check(std::abs(volumeBack - volume) <= std::abs(volume) * 1e-14);
    return 0;
}
