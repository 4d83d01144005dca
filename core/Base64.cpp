/*
 * Encodes with Qt's toBase64. base64Encode then cuts the flat text into 76-character lines joined
 * by CR LF, while basicCredential keeps its text on one line.
 */
#include "core/Base64.h"

#include <QByteArray>

#include <algorithm>

std::string base64Encode(std::string_view bytes)
{
    const QByteArray flat =
        QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size())).toBase64();
    std::string out;
    out.reserve(static_cast<std::size_t>(flat.size() + flat.size() / 76 * 2));
    // For example, 100 bytes give 136 characters: one line of 76, then CR LF, then 60.
    for (qsizetype i = 0; i < flat.size(); i += 76) {
        if (i > 0)
            out += "\r\n";
        out.append(flat.constData() + i, static_cast<std::size_t>(std::min<qsizetype>(76, flat.size() - i)));
    }
    return out;
}

std::string basicCredential(std::string_view user, std::string_view password)
{
    std::string joined;
    joined.reserve(user.size() + 1 + password.size());
    joined.append(user).append(":").append(password);
    return QByteArray::fromRawData(joined.data(), static_cast<qsizetype>(joined.size()))
        .toBase64()
        .toStdString();
}
