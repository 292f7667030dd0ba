/*
 * Checks the bytes that FillRequestBlock writes into a request block for the connect, execute and
 * disconnect requests. It also checks the output descriptor, the statement variable, the SQLCA
 * code, the output text and the log line helpers. fieldCases builds a table of request, offset and
 * expected bytes. The first test checks each entry against its own freshly zeroed block, so no
 * case sees another's writes. The second test runs several fills on one block, because what an
 * earlier fill left at the user and password offsets changes what a later one leaves there.
 * CommandStatement and MaskPasswords are table-driven and compare whole strings.
 */
#include "lucmd/requestblock.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

using namespace lucmd;

namespace {

// Three distinct addresses, so each can be found by its value. fieldCases expects the first at 116
// and the third at 192 only for Execute, and the second at 120 for every request.
const RequestAddresses kAddresses{0x11223344u, 0x55667788u, 0x99AABBCCu};

// Returns n bytes of the block starting at offset. Nothing here checks the range, so callers keep
// offset + n inside kRequestBlockSize.
QByteArray bytesAt(const std::array<std::uint8_t, kRequestBlockSize> &block, int offset, int n)
{
    return QByteArray(reinterpret_cast<const char *>(block.data()) + offset, n);
}

// Encodes v least significant byte first, which is the order the fill is expected to use for
// addresses: le32(0x11223344) gives the bytes 44 33 22 11.
QByteArray le32(std::uint32_t v)
{
    QByteArray b(4, '\0');
    for (int i = 0; i < 4; ++i)
        b[i] = char(v >> (8 * i));
    return b;
}

// One expectation: after filling a zeroed block for request, the bytes from offset must equal
// expected, and the length compared is expected's size.
struct FieldCase
{
    Request request;
    int offset;
    QByteArray expected;
};

// Fields of each request written into a fresh (zero) block.
std::vector<FieldCase> fieldCases()
{
    // User and password padded with blanks to 30 bytes, the width of the fields at offsets 10 and
    // 40.
    const QByteArray blanks30(30, ' ');
    const QByteArray user = QByteArray("SCOTT") + QByteArray(25, ' ');
    const QByteArray password = QByteArray("TIGER") + QByteArray(25, ' ');
    std::vector<FieldCase> cases;
    // Fields checked for all three requests. exec selects the values that differ for Execute, and
    // the four-letter request code at 102 differs for each request.
    for (Request r : {Request::Connect, Request::Execute, Request::Disconnect}) {
        const bool exec = r == Request::Execute;
        cases.push_back({r, 0, "*RB "});
        // Only Execute sets this two-byte field, to 01 00. Connect and Disconnect leave it zero.
        cases.push_back({r, 100, exec ? QByteArray("\x01\x00", 2) : QByteArray(2, '\0')});
        cases.push_back({r, 102, r == Request::Connect ? "CNCT" : exec ? "AUXI" : "DISC"});
        cases.push_back({r, 106, QByteArray(2, '\0')});
        cases.push_back({r, 108, "    "});
        cases.push_back({r, 116, exec ? le32(0x11223344u) : QByteArray(4, '\0')});
        cases.push_back({r, 120, le32(0x55667788u)});
        cases.push_back({r, 124, QByteArray(8, '\0')});
        cases.push_back({r, 192, exec ? le32(0x99AABBCCu) : QByteArray(4, '\0')});
        cases.push_back({r, 196, QByteArray(4, '\0')});
        cases.push_back({r, 206, " "});
        cases.push_back({r, 217, QByteArray("\0 \x01\0\0", 5)});
        cases.push_back({r, 272, "    "});
        cases.push_back({r, 306, blanks30});
        cases.push_back({r, 336, exec ? QByteArray("\x3F\x81\xDC\x4E", 4) : QByteArray(4, '\0')});
        cases.push_back({r, 340, blanks30});
        cases.push_back({r, 370, QByteArray("\x02\x09", 2)});
        cases.push_back({r, 420, QByteArray(32, '\0')});
        // Never written: they stay as the block was (zero here).
        cases.push_back({r, 4, QByteArray(6, '\0')});
        cases.push_back({r, 222, QByteArray(50, '\0')});
    }
    // Execute writes the given values blank-padded. Disconnect writes 30 blanks even though the
    // test passes it a user and password.
    cases.push_back({Request::Execute, 10, user});
    cases.push_back({Request::Execute, 40, password});
    cases.push_back({Request::Disconnect, 10, blanks30});
    cases.push_back({Request::Disconnect, 40, blanks30});
    // The first connect of a process copies the values over zero bytes.
    cases.push_back({Request::Connect, 10, QByteArray("SCOTT") + QByteArray(25, '\0')});
    cases.push_back({Request::Connect, 40, QByteArray("TIGER") + QByteArray(25, '\0')});
    return cases;
}

} // namespace

// The block is declared inside the loop with {}, so every case starts from all zeros. Comparing
// hex strings makes any mismatched byte readable in the failure message.
TEST(RequestBlock, writesEachRequestsFieldsByteExactly)
{
    for (const FieldCase &c : fieldCases()) {
        std::array<std::uint8_t, kRequestBlockSize> block{};
        FillRequestBlock(block.data(), c.request, "SCOTT", "TIGER", kAddresses);
        EXPECT_EQ(bytesAt(block, c.offset, int(c.expected.size())).toHex(), c.expected.toHex())
            << "request " << int(c.request) << " offset " << c.offset;
    }
}

// On one block in sequence: Disconnect leaves 30 blanks at offset 10. The Connect that follows
// writes only the five value bytes, so the blanks behind them survive and the field reads
// blank-padded, unlike the zero tail on a fresh block.
TEST(RequestBlock, connectAfterDisconnectCarriesBlanksAndLongValuesAreCut)
{
    std::array<std::uint8_t, kRequestBlockSize> block{};
    FillRequestBlock(block.data(), Request::Disconnect, "", "", kAddresses);
    FillRequestBlock(block.data(), Request::Connect, "SCOTT", "TIGER", kAddresses);
    EXPECT_EQ(bytesAt(block, 10, 30), QByteArray("SCOTT") + QByteArray(25, ' '));

    const QByteArray longUser(40, 'U');
    // A 40-byte user is cut to the 30-byte field, and a one-byte password is padded with blanks to
    // the field width.
    FillRequestBlock(block.data(), Request::Execute, longUser, "P", kAddresses);
    EXPECT_EQ(bytesAt(block, 10, 30), QByteArray(30, 'U'));
    EXPECT_EQ(bytesAt(block, 40, 2), "P ");
}

TEST(RequestBlock, outputDescriptorAndStatementVariable)
{
    // Pre-filled with 0xEE, so any byte the fill skipped would show up among the 32 compared
    // bytes.
    std::uint8_t d[kDescriptorSize];
    std::memset(d, 0xEE, sizeof d);
    FillOutputDescriptor(d, 0x01020304u);
    // Bytes 24 to 27 hold the given address 0x01020304, least significant byte first.
    EXPECT_EQ(QByteArray(reinterpret_cast<char *>(d), 32).toHex(),
              QByteArray("SQLDA  \0"
                         "\x20\0\0\0"
                         "\x01\0\x01\0"
                         "\x00\x92\x01\x00\x00\x00\x10\x00"
                         "\x04\x03\x02\x01"
                         "\0\0\0\0",
                         32)
                  .toHex());

    std::uint8_t v[kStatementCapacity];
    FillStatementVariable(v, "CALL COMMAND 'pdls' OUTPUT TO ?");
    // A four-byte header precedes the statement, which follows from byte 4 as a zero-terminated
    // string.
    EXPECT_EQ(QByteArray(reinterpret_cast<char *>(v), 4), QByteArray("\x00\x02\x00\x00", 4));
    EXPECT_STREQ(reinterpret_cast<char *>(v + 4), "CALL COMMAND 'pdls' OUTPUT TO ?");
}

// WITH appears only when param is non-empty, and that form ends with a blank after the question
// mark. ENVIRONMENT is added only when param is also given, and it takes the place of that
// trailing blank.
TEST(CommandStatement, formsByWhichValuesAreGiven)
{
    struct Case
    {
        QByteArray command, param, environment, expected;
    } cases[] = {
        {"pdls", "", "", "CALL COMMAND 'pdls' OUTPUT TO ?"},
        {"pdls", "-d;prc", "", "CALL COMMAND 'pdls' WITH '-d;prc' OUTPUT TO ? "},
        {"pdrorg", "-k;unld", "PDUSER=A/B",
         "CALL COMMAND 'pdrorg' WITH '-k;unld' OUTPUT TO ? ENVIRONMENT 'PDUSER=A/B'"},
        // An environment without arguments is not used.
        {"pdls", "", "PDUSER=A/B", "CALL COMMAND 'pdls' OUTPUT TO ?"},
        // Quotes in values are doubled, so the value stays one literal.
        {"pdgetcst", "-t;O'BRIEN", "", "CALL COMMAND 'pdgetcst' WITH '-t;O''BRIEN' OUTPUT TO ? "},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CommandStatement(c.command, c.param, c.environment), c.expected);
}

// After -p, the value up to the next semicolon, or to the end, becomes four asterisks; a semicolon
// inside a double-quoted value does not end it. pdcopy's -p is left alone. In a PDUSER value, the
// part after the slash that follows the user part is masked, keeping a closing quote, and a slash
// inside the quoted user part does not count. A whole statement passed as command is still masked.
TEST(CommandStatement, masksPasswordsOfArgumentsAndEnvironment)
{
    struct Case
    {
        QByteArray command, text, expected;
    } cases[] = {
        {"pdgetcst", "-u;SCOTT;-p;TIGER;-a;OWN;-t;T1;-c;lvl2",
         "-u;SCOTT;-p;****;-a;OWN;-t;T1;-c;lvl2"},
        {"pdgetcst", "-u;\"scott\";-p;\"ti;ger\";-t;T1", "-u;\"scott\";-p;****;-t;T1"},
        {"pdgetcst", "-p;LAST", "-p;****"},
        {"CALL COMMAND 'pdgetcst' WITH '-p;X' OUTPUT TO ? ", "-p;X;", "-p;****;"},
        // pdcopy's -p names its log file: nothing to hide.
        {"pdcopy", "-b;/bk;-p;/log/copy.log", "-b;/bk;-p;/log/copy.log"},
        {"pdrorg", "ENVIRONMENT 'PDUSER=SCOTT/TIGER'", "ENVIRONMENT 'PDUSER=SCOTT/****'"},
        {"pdload", "PDUSER=\"a/b\"/\"pw\"", "PDUSER=\"a/b\"/****"},
        {"pdls", "-d;prc", "-d;prc"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(MaskPasswords(c.command, c.text), c.expected) << c.text.constData();
}

TEST(CommandResult, sqlcodeOutputTextAndLogLine)
{
    std::uint8_t sqlca[kSqlcaSize] = {};
    // Stored as four little-endian bytes at offset 12: -563 is 0xFFFFFDCD, so the bytes are CD FD
    // FF FF, and ReadSqlcode returns the same value.
    WriteSqlcode(sqlca, -563);
    EXPECT_EQ(QByteArray(reinterpret_cast<char *>(sqlca) + 12, 4),
              QByteArray("\xCD\xFD\xFF\xFF", 4));
    EXPECT_EQ(ReadSqlcode(sqlca), -563);

    // The buffer as the test lays it out: a 32-bit length at offset 4 in host byte order, then the
    // text from offset 8. Every byte starts as 'x', so only the length and any zero byte decide
    // what is read.
    std::vector<std::uint8_t> out(kOutputVariableSize, 'x');
    const auto setLength = [&](std::uint32_t n) { std::memcpy(out.data() + 4, &n, 4); };
    setLength(3);
    EXPECT_EQ(ReadOutputText(out.data()), "xxx");
    setLength(0);
    EXPECT_EQ(ReadOutputText(out.data()), "");
    // A zero at data position 2 ends the text early even though the length says 10, giving "xx".
    out[8 + 2] = 0;
    setLength(10);
    EXPECT_EQ(ReadOutputText(out.data()), "xx");
    // A length beyond the data area is clamped to it.
    out[8 + 2] = 'x';
    setLength(0xFFFFFFFFu);
    // Once the zero is replaced, no data byte ends the text, so the result is exactly the data
    // area's size.
    EXPECT_EQ(ReadOutputText(out.data()).size(), qsizetype(kOutputDataSize));

    // The head adds HOST=, PORT= and COMMAND= and masks the password inside the statement. The
    // tail adds a blank, RET= and the code, and ends with CR LF. The double blank before RET comes
    // from the statement's own trailing blank.
    EXPECT_EQ(LogLineHead("2026/12/13 09:10:11", "host", "22200",
                          "CALL COMMAND 'pdgetcst' WITH '-u;S;-p;T' OUTPUT TO ? ") +
                  LogLineTail(-1),
              "2026/12/13 09:10:11 HOST=host PORT=22200 COMMAND=CALL COMMAND 'pdgetcst' WITH "
              "'-u;S;-p;****' OUTPUT TO ?  RET=-1\r\n");
    // Every line, the last included, ends with CR LF, and empty output still yields one line end.
    EXPECT_EQ(OutputFileContent("a\nb"), "a\r\nb\r\n");
    EXPECT_EQ(OutputFileContent(""), "\r\n");
}
