#include "core/LocalAdapters.h"

#include <QChar>

namespace {

bool isNameServerSeparator(QChar c)
{
    return c == u',' || c.isSpace();
}

} // namespace

std::pair<QString, QString> splitNameServers(QStringView list)
{
    const qsizetype size = list.size();
    qsizetype firstEnd = 0;
    while (firstEnd < size && !isNameServerSeparator(list[firstEnd]))
        ++firstEnd;
    // A run of separators (", ") is one break, so it cannot leave the second server empty.
    qsizetype secondStart = firstEnd;
    while (secondStart < size && isNameServerSeparator(list[secondStart]))
        ++secondStart;
    qsizetype secondEnd = secondStart;
    while (secondEnd < size && !isNameServerSeparator(list[secondEnd]))
        ++secondEnd;
    return {list.first(firstEnd).toString(),
            list.sliced(secondStart, secondEnd - secondStart).toString()};
}
