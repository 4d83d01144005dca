#include "core/TextFields.h"

#include <QByteArray>
#include <QString>

#include <array>

std::string byteFieldToText(std::span<const std::uint8_t> field)
{
    std::string out;
    if (field.empty())
        return out;
    for (std::size_t i = 0; i + 1 < field.size(); ++i) {
        if (field[i] != 0) {
            out += static_cast<char>(field[i]);
        } else if (field[i + 1] == 0) {
            break;
        }
    }
    return out;
}

std::string_view cutToWidth(std::string_view text, std::size_t width)
{
    if (text.size() <= width)
        return text;
    // Step back from the cut to the lead byte of the sequence it would split.
    std::size_t cut = width;
    std::size_t back = 0;
    while (cut > 0 && back < 3 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) {
        --cut;
        ++back;
    }
    const auto lead = static_cast<unsigned char>(text[cut]);
    std::size_t length = 1;
    if ((lead & 0xE0) == 0xC0)
        length = 2;
    else if ((lead & 0xF0) == 0xE0)
        length = 3;
    else if ((lead & 0xF8) == 0xF0)
        length = 4;
    // Only a well-formed sequence that crosses the cut moves it; stray bytes are cut as bytes.
    if (back > 0 && length > back)
        return text.substr(0, cut);
    return text.substr(0, width);
}

std::string withoutLineBreaks(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text)
        if (c != '\r' && c != '\n' && c != '\0')
            out += c;
    return out;
}

namespace {

// Bytes that go out as %XX: those that would end or split a query value (space # % & + = ?),
// those a strict URL parser refuses unencoded (" < > \ ^ ` { | }), controls and every byte of
// a non-ASCII character. Other printable ASCII goes as typed, since some cameras compare the
// raw query with what the user typed.
constexpr std::array<bool, 256> kEncodedBytes = [] {
    std::array<bool, 256> table{};
    for (std::size_t b = 0; b < table.size(); ++b)
        table[b] = b < 0x20 || b >= 0x7F;
    for (const unsigned char c : std::string_view(" \"#%&+=?<>\\^`{|}"))
        table[c] = true;
    return table;
}();

} // namespace

std::string percentEncoded(std::string_view value)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(value.size());
    for (const char c : value) {
        const auto b = static_cast<unsigned char>(c);
        if (!kEncodedBytes[b]) {
            out += c;
            continue;
        }
        out += '%';
        out += kHex[b >> 4];
        out += kHex[b & 0x0F];
    }
    return out;
}

QString localText(std::string_view bytes)
{
    return QString::fromLocal8Bit(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

std::string localBytes(const QString &text)
{
    return text.toLocal8Bit().toStdString();
}

std::string utf8ToLocal8Bit(std::string_view utf8)
{
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()))
        .toLocal8Bit()
        .toStdString();
}

std::string trimmed(std::string_view text)
{
    const auto first = text.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return {};
    const auto last = text.find_last_not_of(' ');
    return std::string(text.substr(first, last - first + 1));
}
