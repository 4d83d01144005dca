/*
 * Unit tests for the low-level helpers. They cover base64 with CRLF line breaks and the
 * single-line Basic credential, IPv4 dotted text to and from four bytes, MAC and serial hex text,
 * UTF-16LE adapter name fields, and cutting UTF-8 text to a byte width. They also cover
 * percent-encoding of query values, checked against a strict QUrl parse, local 8-bit conversion,
 * and endian readers and writers over datagram byte arrays. Most tests walk a table of cases under
 * SCOPED_TRACE, so a failure names the input that broke. The tests are independent and share no
 * state.
 */
#include "tests/unit/TestSupport.h"
#include "core/Base64.h"
#include "core/ByteFields.h"
#include "core/AddressText.h"
#include "core/TextFields.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <QUrlQuery>

#include <array>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>


namespace {

// Builds the expected encoder output by concatenation. A zero or negative count skips the loop and
// gives an empty string. For example, repeat("YWFh", 19) is 76 characters.
std::string repeat(std::string_view unit, int times)
{
    std::string out;
    for (int i = 0; i < times; ++i)
        out += unit;
    return out;
}

// ---- Base64 ------------------------------------------------------------------------------

TEST(Base64, ShortInputsFollowTheRfcAlphabetAndPadding)
{
    struct Case {
        std::string in;
        std::string out;
    };
    // Padding appears whenever the input length is not a multiple of 3. One leftover byte gives
    // two characters plus "==", and two leftover bytes give three characters plus "=". The NUL
    // inputs check that the encoder uses the string's size rather than stopping at a zero byte.
    const Case cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"foobar", "Zm9vYmFy"},
        {std::string(1, '\0'), "AA=="},
        {std::string(3, '\0'), "AAAA"},
        // High bytes exercise '+' and '/' and catch sign extension of char.
        {"\xff\xfe\xfd", "//79"},
        {"\xfb\xef", "++8="},
    };
    for (const Case &c : cases) {
        // PrintToString escapes NUL and high bytes, so the trace stays readable.
        SCOPED_TRACE(testing::PrintToString(c.in));
        EXPECT_EQ(base64Encode(c.in), c.out);
    }
}

TEST(Base64, LineBreakAfterEvery76CharactersButNeverAtTheEnd)
{
    // "YWFh" encodes "aaa", so 19 groups cover 57 input bytes and give exactly one full
    // 76-character line.
    const std::string line = repeat("YWFh", 19); // 57 x 'a'
    ASSERT_EQ(line.size(), 76u);

    // Exactly 57 bytes fill one line with no break. A 58th byte starts a second line, and 114
    // bytes give two full lines joined by one CRLF with none after.
    EXPECT_EQ(base64Encode(std::string(57, 'a')), line);
    EXPECT_EQ(base64Encode(std::string(58, 'a')), line + "\r\nYQ==");
    EXPECT_EQ(base64Encode(std::string(114, 'a')), line + "\r\n" + line);
    EXPECT_EQ(base64Encode(std::string(115, 'a')), line + "\r\n" + line + "\r\nYQ==");
}

TEST(Base64, OutputLengthAndBreakPositionsForEveryLengthUpTo200)
{
    for (std::size_t n = 1; n <= 200; ++n) {
        SCOPED_TRACE(n);
        const std::string out = base64Encode(std::string(n, 'x'));
        // (n + 2) / 3 * 4 is the padded base64 length, and (n - 1) / 57 counts the full lines that
        // are followed by more output, each break adding 2 characters. For n = 58 that is 80 + 2 =
        // 82, and for n = 57 it is 76 + 0.
        EXPECT_EQ(out.size(), (n + 2) / 3 * 4 + (n - 1) / 57 * 2);
        EXPECT_NE(out.back(), '\n');
        for (std::size_t pos = 0; pos < out.size(); ++pos) {
            // Each line that has a break takes 78 characters: 76 of data, then CR at offset 76 and
            // LF at offset 77 of that line.
            const bool breakHere = pos % 78 == 76 || pos % 78 == 77;
            EXPECT_EQ(out[pos] == '\r' || out[pos] == '\n', breakHere) << "at " << pos;
        }
    }
}

TEST(BasicCredential, JoinsUserAndPasswordWithAColon)
{
    // "YWRtaW46" is the encoding of "admin:", so an empty password still keeps the colon, and two
    // empty strings encode a lone ":" as "Og==".
    EXPECT_EQ(basicCredential("admin", "secret"), "YWUkaM59x0YpbvG0");
    EXPECT_EQ(basicCredential("admin", ""), "YWRtaW46");
    EXPECT_EQ(basicCredential("", ""), "Og==");
}

TEST(BasicCredential, LongCredentialStaysOnOneLine)
{
    // 71 input bytes: plain base64Encode would break this after 76 characters.
    const std::string value = basicCredential(std::string(30, 'u'), std::string(40, 'p'));
    EXPECT_EQ(value, "dXV1dXV1dXV1dXV1dXV1dXV1dXV1dXV1dXV1dXV1"
                     "OnBwcHBwcHBwcHBwcHBwcHBwcHBwcHBwcHBwcHBwcHBwcHBwcHBwcHA=");
    // npos means neither CR nor LF occurs anywhere in the 96-character result.
    EXPECT_EQ(value.find_first_of("\r\n"), std::string::npos);
}

// ---- Dotted addresses --------------------------------------------------------------------

TEST(DottedAddress, FromBytesKeepsStoredOrderWithoutLeadingZeros)
{
    const std::array<std::uint8_t, 4> a{192, 168, 1, 10};
    const std::array<std::uint8_t, 4> b{0, 0, 0, 0};
    const std::array<std::uint8_t, 4> c{255, 255, 255, 255};
    const std::array<std::uint8_t, 4> d{10, 0, 7, 1};
    EXPECT_EQ(dottedFromBytes(a), "192.168.1.10");
    EXPECT_EQ(dottedFromBytes(b), "0.0.0.0");
    EXPECT_EQ(dottedFromBytes(c), "255.255.255.255");
    EXPECT_EQ(dottedFromBytes(d), "10.0.7.1");
}

TEST(DottedAddress, BytesFromValidAddress)
{
    EXPECT_EQ(bytesFromDotted("192.168.1.10"), (Ip4Bytes{192, 168, 1, 10}));
    EXPECT_EQ(bytesFromDotted("0.0.0.0"), (Ip4Bytes{0, 0, 0, 0}));
    EXPECT_EQ(bytesFromDotted("255.255.255.255"), (Ip4Bytes{255, 255, 255, 255}));
    EXPECT_EQ(bytesFromDotted("1.22.133.4"), (Ip4Bytes{1, 22, 133, 4}));
}

TEST(DottedAddress, BytesFromInvalidAddressIsNothing)
{
    // Each entry breaks one rule: exactly four parts, no empty part, a decimal value from 0 to
    // 255, only digits, and no leading zero.
    const char *bad[] = {
        "",
        "1.2.3",
        "1.2.3.4.5",
        "1.2.3.4.",
        ".1.2.3",
        "1..3.4",
        "1.2.3.",
        "1.2.3.256",
        "1.2.3.300",        // never the low 8 bits (44)
        "1.2.3.4294967340", // 2^32 + 44: must not wrap either
        "1.2.3.-1",
        "1.2.3.x",
        "1.2.3.4a",
        "1.2.3.0x1",
        "1.2.3.$10",
        "a.b.c.d",
        "01.02.03.04",      // leading zeros: octal to some readers
        "1.2.3.04",
        "1.2.3.00",
        "010.1.1.1",
    };
    for (const char *text : bad) {
        SCOPED_TRACE(text);
        // A rejected address yields an empty optional, never partly filled bytes.
        EXPECT_EQ(bytesFromDotted(text), std::nullopt);
    }
}

TEST(DottedAddress, RoundTrip)
{
    // Only canonical texts are listed; with leading zeros rejected on input and never written on
    // output, the text comes back unchanged.
    for (const char *text : {"192.168.0.1", "10.20.30.40", "0.255.0.255"}) {
        const auto bytes = bytesFromDotted(text);
        ASSERT_TRUE(bytes.has_value()) << text;
        EXPECT_EQ(dottedFromBytes(*bytes), text);
    }
}

// ---- MAC and serial ----------------------------------------------------------------------

TEST(MacText, FromBytesIsLowerCaseColonSeparated)
{
    // The input has upper-case digits and a byte below 0x10; the output is lower case, and each
    // byte keeps two digits, so 0x0A becomes "0a".
    const std::array<std::uint8_t, 6> mac{0x00, 0x1A, 0x2B, 0xFF, 0x0A, 0x9C};
    EXPECT_EQ(macTextFromBytes(mac), "00:1a:2b:ff:0a:9c");
    const std::array<std::uint8_t, 6> zero{};
    EXPECT_EQ(macTextFromBytes(zero), "00:00:00:00:00:00");
}

TEST(SerialText, FromBytesIs14LowerCaseDigits)
{
    // Seven bytes give fourteen hex digits with no separators.
    const std::array<std::uint8_t, 7> serial{0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD};
    EXPECT_EQ(serialTextFromBytes(serial), "0123456789abcd");
    const std::array<std::uint8_t, 7> zero{};
    EXPECT_EQ(serialTextFromBytes(zero), "00000000000000");
}

TEST(MacText, BytesFromTextAcceptsEachSeparatorStyleAndCase)
{
    const std::array<std::uint8_t, 6> want{0x00, 0x1A, 0x2B, 0xFF, 0x0A, 0x9C};
    // The same six bytes are accepted with colons, with dashes or with no separator, and in either
    // letter case.
    for (const char *text : {"00:1a:2b:ff:0a:9c", "00-1A-2B-FF-0A-9C", "001a2bFF0a9c"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(macBytesFromText(text), want);
    }
}

TEST(MacText, BytesFromTextRejectsWrongByteCountOrDigits)
{
    // The inputs give five or seven bytes, a one-digit group, a non-hex 'g', or 11 or 14 bare
    // digits. All must be rejected.
    for (const char *text : {"", "00:1a:2b:ff:0a", "00:1a:2b:ff:0a:9c:11", "0:1a:2b:ff:0a:9c",
                             "00:1a:2b:ff:0a:9g", "001a2bff0a9", "001a2bff0a9c00"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(macBytesFromText(text), std::nullopt);
    }
}

TEST(SerialText, BytesFromTextIsTheInverse)
{
    const std::array<std::uint8_t, 7> want{0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD};
    EXPECT_EQ(serialBytesFromText("0123456789abcd"), want);
    EXPECT_EQ(serialBytesFromText("0123456789ABCD"), want);
    // Too few digits (13), too many (16) or a non-hex digit yields nothing.
    for (const char *text : {"", "0123456789abc", "0123456789abcdef", "0123456789abcg"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(serialBytesFromText(text), std::nullopt);
    }
}

TEST(MacText, FormattingRoundTripsThroughBytes)
{
    const std::array<std::uint8_t, 6> mac{0xDE, 0xAD, 0xBE, 0xEF, 0x00, 0x01};
    EXPECT_EQ(macBytesFromText(macTextFromBytes(mac)), mac);
    const std::array<std::uint8_t, 7> serial{0xF0, 0x0D, 0x00, 0x7F, 0x80, 0xFF, 0x10};
    EXPECT_EQ(serialBytesFromText(serialTextFromBytes(serial)), serial);
}

TEST(MacDisplayForm, DropsSeparatorsTurnsBlanksIntoZerosAndUpperCases)
{
    struct Case {
        const char *in;
        const char *out;
    };
    // The output is not forced to twelve digits: " 0:1a-2b" turns its blank into '0' and drops the
    // separators to give "001A2B". "a b" becomes "A0B", and empty stays empty.
    const Case cases[] = {
        {"00:1a:2b:ff:0a:9c", "001A2BFF0A9C"},
        {"00-1a-2b-ff-0a-9c", "001A2BFF0A9C"},
        {"001a2bff0a9c", "001A2BFF0A9C"},
        {" 0:1a-2b", "001A2B"},
        {"a b", "A0B"},
        {"", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(macDisplayForm(c.in), c.out);
    }
}

// ---- Adapter name fields -----------------------------------------------------------------

TEST(ByteFieldToText, Utf16LeAsciiReadsAsEightBitText)
{
    // Zero-filled 128-byte field with the ASCII name at even offsets and zeros at odd offsets, as
    // UTF-16LE stores it. The single zero high bytes must be skipped rather than taken as the end
    // of the text.
    std::array<std::uint8_t, 128> field{};
    const std::string name = "Ethernet 2";
    for (std::size_t i = 0; i < name.size(); ++i)
        field[2 * i] = static_cast<std::uint8_t>(name[i]);
    EXPECT_EQ(byteFieldToText(field), name);
}

TEST(ByteFieldToText, StopsAtTwoZerosAndNeverCopiesTheLastByte)
{
    struct Case {
        std::string field;
        std::string text;
    };
    // A single zero is skipped, and two zeros in a row end the text: "\0a\0\0b" gives "a". The
    // last byte is never copied, so "abcd" gives "abc" and "x" gives "". High bytes such as \xe9
    // pass through unchanged.
    const Case cases[] = {
        {std::string("eth0\0\0junk", 10), "eth0"},
        {std::string("\0a\0\0b", 5), "a"},
        {std::string("ab\0c", 4), "ab"},  // the zero is skipped, 'c' is the last byte
        {std::string("abcd", 4), "abc"},  // no zero at all: the last byte is not read
        {std::string("\xe9t\xe9\0\0", 5), "\xe9t\xe9"},
        {std::string("x", 1), ""},
        {std::string(), ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.field));
        // Views the string's bytes, embedded zeros included, as a span of exactly its size.
        const auto *data = reinterpret_cast<const std::uint8_t *>(c.field.data());
        EXPECT_EQ(byteFieldToText(std::span<const std::uint8_t>(data, c.field.size())), c.text);
    }
}

// ---- Cutting texts to fixed fields -------------------------------------------------------

TEST(CutToWidth, NeverSplitsAMultiByteCharacter)
{
    struct Case {
        std::string text;
        std::size_t width;
        std::string cut;
    };
    const std::string euro = "\xe2\x82\xac";      // 3 bytes
    const std::string smile = "\xf0\x9f\x98\x80"; // 4 bytes
    // When the width ends inside a multi-byte character, the whole character is dropped.
    // "a\xc3\xa9" at width 2 keeps "a", the euro sign at width 1 or 2 keeps nothing, and width 0
    // always gives "".
    const Case cases[] = {
        {"abc", 5, "abc"},
        {"abc", 3, "abc"},
        {"abcdef", 3, "abc"},
        {"abc", 0, ""},
        {"a\xc3\xa9", 2, "a"},
        {"a\xc3\xa9", 3, "a\xc3\xa9"},
        {euro, 1, ""},
        {euro, 2, ""},
        {"ab" + euro, 4, "ab"},
        {"ab" + euro + "c", 5, "ab" + euro},
        {smile + "x", 3, ""},
        {smile + "x", 4, smile},
        {"C\xc3\xa2mera", 2, "C"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.text) + " width " + std::to_string(c.width));
        const std::string_view out = cutToWidth(c.text, c.width);
        EXPECT_EQ(std::string(out), c.cut);
        // Comparing data pointers shows that the result is a view into the input and not a new
        // buffer.
        EXPECT_EQ(out.data(), c.text.data()); // a prefix of the text, not a copy
    }
}

// ---- Query values ------------------------------------------------------------------------

TEST(PercentEncoded, OnlyWhatBreaksAQueryIsEncodedAndTheValueSurvivesAStrictParse)
{
    struct Case {
        std::string raw;
        std::string encoded;
    };
    // The encoded set covers bytes that would end or split a query value, bytes a strict parser
    // refuses, control bytes, and every non-ASCII byte. Unreserved and sub-delimiter characters
    // stay as typed.
    const Case cases[] = {
        // Characters that end or split a value.
        {"a b", "a%20b"},
        {"a#b", "a%23b"},
        {"a%b", "a%25b"},
        {"a&b", "a%26b"},
        {"a+b", "a%2Bb"},
        {"a=b", "a%3Db"},
        {"a?b", "a%3Fb"},
        // Characters a strict parser refuses as they are.
        {"a\"b", "a%22b"},
        {"a<b>", "a%3Cb%3E"},
        {"a\\b", "a%5Cb"},
        {"a^b", "a%5Eb"},
        {"a`b", "a%60b"},
        {"a{b|c}", "a%7Bb%7Cc%7D"},
        // Control bytes.
        {std::string("a\0b", 3), "a%00b"},
        {"a\tb\r\n", "a%09b%0D%0A"},
        {"a\x1f\x7f", "a%1F%7F"},
        // Non-ASCII as its UTF-8 bytes.
        {"s\xc3\xa9nha", "s%C3%A9nha"},
        {"\xe2\x82\xac\xf0\x9f\x98\x80", "%E2%82%AC%F0%9F%98%80"},
        // Everything else as typed.
        {"AZaz09-._~", "AZaz09-._~"},
        {"!$'()*,;:@/[]", "!$'()*,;:@/[]"},
        {"p@ss:w0rd!", "p@ss:w0rd!"},
        {"", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.raw));
        const std::string encoded = percentEncoded(c.raw);
        EXPECT_EQ(encoded, c.encoded);

        // The camera URL as the HTTP client parses it: valid, and the same query back.
        const std::string text = "http://192.168.1.2:80/get.cgi?user=u&pwd=" + encoded;
        // StrictMode makes QUrl reject characters that a tolerant parse would accept, so isValid
        // shows that the encoding alone is enough for a valid URL.
        const QUrl url(QString::fromStdString(text), QUrl::StrictMode);
        EXPECT_TRUE(url.isValid()) << url.errorString().toStdString();
        // FullyDecoded undoes every percent escape, so the raw value, NUL and UTF-8 bytes
        // included, must come back exactly.
        EXPECT_EQ(url.query(QUrl::FullyDecoded).toStdString(), "user=u&pwd=" + c.raw);
        const QUrlQuery query(url);
        // Exactly two items shows that no '&' or '=' in the value started a new item or split the
        // pair.
        EXPECT_EQ(query.queryItems().size(), 2);
        EXPECT_EQ(query.queryItemValue("pwd", QUrl::FullyDecoded).toStdString(), c.raw);
    }
}

TEST(Utf8ToLocal8Bit, ValidTextIsUnchangedOnUtf8Systems)
{
    // On a UTF-8 locale the conversion leaves the bytes as they are, empty input included.
    EXPECT_EQ(utf8ToLocal8Bit("Camera 1"), "Camera 1");
    EXPECT_EQ(utf8ToLocal8Bit("C\xc3\xa2mera \xe2\x82\xac"), "C\xc3\xa2mera \xe2\x82\xac");
    EXPECT_EQ(utf8ToLocal8Bit(""), "");
}

// ---- Fixed-layout datagram fields --------------------------------------------------------

TEST(ByteFields, IntegersReadWithTheirByteOrder)
{
    // The last three bytes have the high bit set, to catch sign extension when bytes are widened.
    const QByteArray data = bytesOf({0x01, 0x02, 0x03, 0x04, 0xFF, 0xFE, 0x80});
    EXPECT_EQ(bytefields::u8(data, 4), 0xFF);
    EXPECT_EQ(bytefields::u16le(data, 0), 0x0201);
    EXPECT_EQ(bytefields::u16be(data, 0), 0x0102);
    // Little-endian puts the byte at the offset lowest: 01 02 03 04 reads as 0x04030201.
    EXPECT_EQ(bytefields::u32le(data, 0), 0x04030201u);
    EXPECT_EQ(bytefields::u16le(data, 4), 0xFEFF); // no sign extension of 0xFF
    EXPECT_EQ(bytefields::u16be(data, 4), 0xFFFE);
    // Bytes 3..6 are 04 FF FE 80, read low byte first.
    EXPECT_EQ(bytefields::u32le(data, 3), 0x80FEFF04u);
}

TEST(ByteFields, BytesBeyondTheEndReadAsZero)
{
    // The readers never fail on short data: any byte past the end counts as zero. For example,
    // u32le at offset 1 reads 22 33 00 00 as 0x00003322.
    const QByteArray data = bytesOf({0x11, 0x22, 0x33});
    EXPECT_EQ(bytefields::u8(data, 3), 0);
    EXPECT_EQ(bytefields::u8(data, 1000), 0);
    EXPECT_EQ(bytefields::u16le(data, 2), 0x0033);
    EXPECT_EQ(bytefields::u16be(data, 2), 0x3300);
    EXPECT_EQ(bytefields::u32le(data, 1), 0x00003322u);
    EXPECT_EQ(bytefields::u32le(data, 3), 0u);
    // An empty view reads as zero at any offset.
    EXPECT_EQ(bytefields::u16le(QByteArrayView(), 0), 0);
}

TEST(ByteFields, TextEndsAtFirstZeroOrWidthOrDatagramEnd)
{
    // Nine bytes with a zero at index 3, so text fields can start before or after it.
    const QByteArray data("abc\0defgh", 9);
    EXPECT_EQ(bytefields::text(data, 0, 8), "abc");
    EXPECT_EQ(bytefields::text(data, 4, 3), "def");     // full field, no terminating zero
    EXPECT_EQ(bytefields::text(data, 4, 16), "defgh");  // datagram ends inside the field
    EXPECT_EQ(bytefields::text(data, 9, 4), "");
    EXPECT_EQ(bytefields::text(data, 20, 4), "");
    // Offset 3 is the zero byte itself, so the field is empty.
    EXPECT_EQ(bytefields::text(data, 3, 4), "");
}

TEST(ByteFields, IntegerWritersTouchOnlyTheirBytes)
{
    // Marker bytes of 0x55 show which bytes each writer changed; offsets 8 and 9 must keep the
    // marker.
    QByteArray buf(10, '\x55');
    bytefields::putU16le(buf, 0, 0x1234);
    bytefields::putU16be(buf, 2, 0x1234);
    // Written lowest byte first: D4 C3 B2 A1.
    bytefields::putU32le(buf, 4, 0xA1B2C3D4u);
    EXPECT_EQ(buf, bytesOf({0x34, 0x12, 0x12, 0x34, 0xD4, 0xC3, 0xB2, 0xA1, 0x55, 0x55}));

    QByteArray raw(6, '\0');
    const std::uint8_t src[] = {0xAA, 0x00, 0xBB};
    // Exactly the given count is copied, the zero in the middle included, starting at offset 2.
    bytefields::putBytes(raw, 2, src, 3);
    EXPECT_EQ(raw, bytesOf({0, 0, 0xAA, 0x00, 0xBB, 0}));
}

TEST(ByteFields, PutTextCutsAtCharacterBoundaryInsideItsField)
{
    struct Case {
        std::string text;
        QByteArray field; // the 5 bytes of the field after writing
    };
    // "abc" plus the euro sign needs 6 bytes, and the euro would run past the 5-byte field, so it
    // is dropped whole. The same happens to the two-byte \xc3\xa9 after "abcd", which leaves one
    // zero.
    const Case cases[] = {
        {"ab", QByteArray("ab\0\0\0", 5)},
        {"abcde", QByteArray("abcde", 5)},
        {"abcdefgh", QByteArray("abcde", 5)},
        {"abc\xe2\x82\xac", QByteArray("abc\0\0", 5)},
        {"abcd\xc3\xa9", QByteArray("abcd\0", 5)},
        {"", QByteArray(5, '\0')},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.text));
        // Field at 2..6 inside a buffer whose outside bytes are a marker that must survive.
        QByteArray buf(9, '\x7e');
        // The field is zeroed first, so the trailing zeros in the expected fields do not depend on
        // whether putText pads.
        buf.replace(2, 5, QByteArray(5, '\0'));
        bytefields::putText(buf, 2, 5, c.text);
        // putText must neither grow nor shrink the buffer, and the marker bytes on both sides must
        // stay as they were.
        EXPECT_EQ(buf.size(), 9);
        EXPECT_EQ(buf.mid(0, 2), QByteArray(2, '\x7e'));
        EXPECT_EQ(buf.mid(2, 5), c.field);
        EXPECT_EQ(buf.mid(7), QByteArray(2, '\x7e'));
    }
}

} // namespace
