// Feeds arbitrary bytes to the list-file reader. Besides crashes and memory
// errors it checks that no entry holds a line break and that the entries
// read are written and read again unchanged, in the encoding found.
#include "platform/ListFile.h"

#include <cstdint>
#include <cstdlib>

namespace {

void check(bool condition)
{
    if (!condition)
        abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    TextEncoding encoding;
    const QStringList entries = ListFile::decode(
        QByteArrayView(reinterpret_cast<const char *>(data), qsizetype(size)), &encoding);
    for (const QString &entry : entries)
        check(!entry.contains(u'\n') && !entry.contains(u'\r'));

    const QByteArray written = ListFile::encode(entries, encoding);
    TextEncoding encodingBack;
    const QStringList back = ListFile::decode(written, &encodingBack);
    check(encodingBack == encoding);
    check(back == entries);
    check(ListFile::encode(back, encodingBack) == written);
    return 0;
}
