// Every parser of bytes that come from the network, fed the same input, with the list-entry
// routine behind the decoders so that list bookkeeping is exercised too.
#include "core/CameraHttp.h"
#include "core/DeviceListModel.h"
#include "protocols/R3Codec.h"
#include "protocols/R6Codec.h"
#include "protocols/V3Codec.h"
#include "protocols/VCodec.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static DeviceListModel list;
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const std::string_view text(reinterpret_cast<const char *>(data), size);

    if (auto v = decodeVAnswer(bytes))
        list.addSighting(*v);
    if (auto v3 = decodeV3Answer(bytes))
        list.addSighting(*v3);
    if (auto r3 = decodeR3Answer(bytes, "0123"))
        list.addSighting(*r3);
    DeviceRecord r6;
    if (decodeR6Datagram(bytes, r6) == R6Answer::Discovery)
        list.addSighting(r6);
    (void)extractValue(text, "uid");
    (void)r3ItemValue(text, "MAC");
    // Raw answer lines: the real limit, and a tiny one so that inputs reach it often. What is
    // taken must fit the input, the lines asked for and the limit.
    constexpr std::size_t kLinesAsked = 31; // what the information query asks a camera for
    constexpr std::size_t kTinyLimit = 8;   // short enough for most inputs to cross it
    for (const std::size_t limit : {kRawLineLimit, kTinyLimit}) {
        const RawLines got = takeRawLines(text, kLinesAsked, limit);
        std::size_t taken = 0;
        for (const std::string &line : got.lines) {
            if (line.size() > limit)
                std::abort();
            taken += line.size() + 1;
        }
        if (got.lines.size() > kLinesAsked || got.consumed > size || taken > got.consumed)
            std::abort();
    }
    if (list.rowCount() > 5000)
        list.clear();
    list.age();
    return 0;
}
