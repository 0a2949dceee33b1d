// Feeds arbitrary bytes to the list file's reading and writing, through the
// real files in a folder of the target's own. The file that the player saves
// after loading must hold every byte it read: it changes only as the list
// format says every save changes it (the encoding's byte-order mark, each
// line break written as LF, a line break after the last entry). Besides, no
// entry holds a line break, and a saved file loads and saves unchanged.
#include "fuzzfiles.h"

#include "platform/files/ListFile.h"

#include <cstdint>

namespace {

// The text with every CR, LF and CR LF as LF, ending in LF unless empty.
template <typename Text>
Text withLfBreaks(const Text &text)
{
    Text out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            continue;
        out += text[i] == '\r' ? typename Text::value_type('\n') : text[i];
    }
    if (!out.empty() && out.back() != '\n')
        out += '\n';
    return out;
}

QByteArray expectedSave(const QByteArray &file)
{
    const FileUnits split(file);
    return split.utf16 ? split.fileWith(withLfBreaks(split.units)) : split.fileWith(withLfBreaks(split.bytes));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray file(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString path = fuzzPath(QStringLiteral("tolvu.listbox.ini"));
    putFile(path, file);

    TextFormat format;
    QString error;
    const QStringList entries = ListFile::load(path, &format, &error);
    check(error.isEmpty());
    for (const QString &entry : entries)
        check(ListFile::canHold(entry));
    check(ListFile::save(path, entries, format, &error));
    const QByteArray saved = fileBytes(path);
    check(saved == expectedSave(file));

    TextFormat again;
    check(ListFile::load(path, &again, &error) == entries);
    check(again.encoding == format.encoding && again.oddByte == format.oddByte);
    check(ListFile::save(path, entries, again, &error));
    check(fileBytes(path) == saved);
    return 0;
}
