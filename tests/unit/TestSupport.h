#pragma once

#include "core/DeviceRecord.h"
#include "protocols/SettingCommands.h"
#include "search/Language.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QRegularExpression>
#include <QString>

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

// Names every differing field of two records, empty when they are equal, so a failed decode
// says which field is wrong instead of dumping raw bytes.
// A camera of kind with a sound address, mask, gateway and DNS servers, as engines and
// comparisons need one.
inline DeviceRecord sampleCamera(std::int32_t kind)
{
    DeviceRecord d;
    d.nDevType = kind;
    d.szMac = "00:11:22:33:44:55";
    d.szSN = "01020304050607";
    d.szMultiIP = "DEV1";
    d.szName = "cam";
    d.szIP = "192.168.1.10";
    d.szSubMask = "255.255.255.0";
    d.szGateway = "192.168.1.1";
    d.szDnsServer = "192.168.1.53";
    d.szDnsServer2 = "8.8.8.8";
    d.Port = 80;
    return d;
}

inline std::string recordDiff(const DeviceRecord &actual, const DeviceRecord &expected)
{
    std::vector<std::string> got;
    forEachField(actual, [&](const char *, const auto &a) { got.push_back(testing::PrintToString(a)); });
    std::string out;
    std::size_t i = 0;
    forEachField(expected, [&](const char *name, const auto &w) {
        const std::string want = testing::PrintToString(w);
        if (got[i] != want)
            out += std::string(name) + ": got " + got[i] + " want " + want + "\n";
        ++i;
    });
    return out;
}

// Hand-made datagrams: bytes from a list of values, and text or bytes laid over a buffer.
inline QByteArray bytesOf(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out.append(static_cast<char>(v));
    return out;
}

inline void put(QByteArray &buf, qsizetype offset, std::string_view text)
{
    buf.replace(offset, static_cast<qsizetype>(text.size()),
                QByteArray(text.data(), static_cast<qsizetype>(text.size())));
}

inline void put(QByteArray &buf, qsizetype offset, std::initializer_list<int> values)
{
    const QByteArray b = bytesOf(values);
    buf.replace(offset, b.size(), b);
}

inline void put(QByteArray &buf, qsizetype offset, const QByteArray &bytes)
{
    buf.replace(offset, bytes.size(), bytes);
}

inline void put(QByteArray &buf, qsizetype offset, const char *text)
{
    put(buf, offset, std::string_view(text));
}

// The one datagram of a single-datagram setting (empty when none was built), and the field
// that stopped a setting ("" when none did).
inline QByteArray onlyDatagram(const SettingCommands &commands)
{
    return commands.datagrams.size() == 1 ? commands.datagrams.front() : QByteArray();
}

inline std::string badFieldOf(const SettingCommands &commands)
{
    return commands.badAddress ? commands.badAddress->field : std::string();
}

inline constexpr Language kLanguages[] = {Language::English, Language::ChineseSimplified,
                                          Language::ChineseTraditional, Language::Korean,
                                          Language::Turkish, Language::Portuguese};

// A translated text as the user gets it: not empty, no placeholder left unfilled, and every
// value it was given shown in it.
inline void expectShown(const QString &text, const std::vector<std::string> &values)
{
    const std::string utf8 = text.toStdString();
    EXPECT_FALSE(text.trimmed().isEmpty());
    EXPECT_FALSE(text.contains(QRegularExpression(QStringLiteral("%\\d"))));
    for (const std::string &value : values)
        EXPECT_NE(utf8.find(value), std::string::npos) << "missing " << value;
}
