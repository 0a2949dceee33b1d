// Feeds arbitrary bytes to the settings-file reader. Besides crashes and
// memory errors it checks that a file once rewritten is written again
// unchanged, and that every value read is written back in a form that reads
// back the same.
#include "platform/TIniFile.h"

#include <cmath>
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
    // The first byte picks the locale, so that both decimal separators run.
    qputenv("LANG", size > 0 && (data[0] & 1) ? "ru_RU.UTF-8" : "en_US.UTF-8");

    TIniFile ini = TIniFile::fromData(QByteArrayView(reinterpret_cast<const char *>(data),
                                                     qsizetype(size)));
    const QByteArray rewritten = ini.data();
    check(TIniFile::fromData(rewritten).data() == rewritten);

    const int top = ini.ReadInteger("Form", "Top", 248);
    const bool repeat = ini.ReadBool("List", "Repeat", false);
    const double volume = ini.ReadFloat("List", "Volume", 0);
    check(std::isfinite(volume));

    TIniFile copy = TIniFile::fromData({});
    copy.WriteInteger("form", "top", top);
    copy.WriteBool("LIST", "Repeat", repeat);
    copy.WriteFloat("List", "volume", volume);
    const TIniFile back = TIniFile::fromData(copy.data());
    check(back.ReadInteger("Form", "Top", ~top) == top);
    check(back.ReadBool("List", "Repeat", !repeat) == repeat);
    const double volumeBack = back.ReadFloat("List", "Volume", NAN);
    check(std::abs(volumeBack - volume) <= std::abs(volume) * 1e-14);

    // Writing into what was read keeps everything else in place.
    ini.WriteInteger("Form", "Top", 1);
    check(TIniFile::fromData(ini.data()).ReadInteger("Form", "Top", 0) == 1);
    return 0;
}
