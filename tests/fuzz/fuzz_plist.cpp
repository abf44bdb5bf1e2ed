// Any bytes handed to the property-list reader: it must return (a value or
// nothing) without a crash, a sanitizer report, a hang or a memory blow-up.

#include "platform/PlistReader.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    const auto dict = PlistReader::parseDictionary(bytes);
    if (dict) {
        // The lookups callers make on what was read.
        PlistReader::stringValue(*dict, QStringLiteral("Label"));
        PlistReader::stringListValue(*dict, QStringLiteral("ProgramArguments"));
        PlistReader::boolValue(*dict, QStringLiteral("RunAtLoad"));
        PlistReader::integerValue(*dict, QStringLiteral("StartInterval"));
        PlistReader::dictionaryValue(*dict, QStringLiteral("Sockets"));
        PlistReader::bundleIdentifierOf(*dict);
        PlistReader::bundleNameOf(*dict);
    }
    return 0;
}
