#pragma once

#include <QByteArray>

#include <cstddef>
#include <cstdint>

// The request block, the output descriptor, the SQL communication area and the statement of
// one CALL COMMAND, as the client library's p_rdb_exsql reads and fills them. Plain functions
// over byte buffers, shared by the bridge and the stand-in client library.
namespace lucmd {

constexpr std::size_t kRequestBlockSize = 452;
constexpr std::size_t kDescriptorSize = 32;
// The bridge's SQLCA: the SQLCODE at 12, then the message length (2 bytes) and text.
constexpr std::size_t kSqlcaSize = 136;
constexpr std::size_t kSqlcaMessageLengthOffset = 16;
constexpr std::size_t kSqlcaMessageOffset = 18;
constexpr std::size_t kSqlcaMessageCapacity = kSqlcaSize - kSqlcaMessageOffset;
// Length word, then the statement; room for the longest statement of three 511-byte values.
constexpr std::size_t kStatementCapacity = 1600;
constexpr std::size_t kOutputDataSize = 524288;
constexpr std::size_t kOutputVariableSize = 8 + kOutputDataSize;
// A hand-off value holds at most this many bytes (a 512-byte buffer with its terminator).
constexpr int kMaxValueBytes = 511;
constexpr int kMaxIdBytes = 30;

// Offsets of the fields the stand-in reads back.
constexpr std::size_t kRbUser = 10;
constexpr std::size_t kRbPassword = 40;
constexpr std::size_t kRbRequest = 102;
constexpr std::size_t kRbStatement = 116;
constexpr std::size_t kRbSqlca = 120;
constexpr std::size_t kRbDescriptor = 192;
constexpr std::size_t kDescOutput = 24;

enum class Request { Connect, Execute, Disconnect };

// The 32-bit values the block carries for the bridge's storage: addresses with a 32-bit
// client library, handles given out by the client library otherwise.
struct RequestAddresses
{
    std::uint32_t statement = 0;
    std::uint32_t sqlca = 0;
    std::uint32_t descriptor = 0;
};

// Writes the fields of one request into the 452-byte block. Bytes the request does not
// list keep their content, so a connect copies user and password over what the previous
// request left (zero bytes in a fresh block, blanks after a disconnect).
void FillRequestBlock(std::uint8_t *block, Request request, const QByteArray &user,
                      const QByteArray &password, const RequestAddresses &addresses);

// The 32-byte descriptor of the one output parameter, pointing at the output variable.
void FillOutputDescriptor(std::uint8_t *descriptor, std::uint32_t output);

// The statement variable: a 4-byte word holding 512, then the text and a terminator.
// The text is cut to fit.
void FillStatementVariable(std::uint8_t *variable, const QByteArray &statement);

// The statement of the call. Single quotes in the values are doubled. The three forms:
// with Param and Environment, with Param only (ending in a blank), with neither.
QByteArray CommandStatement(const QByteArray &command, const QByteArray &param,
                            const QByteArray &environment);

// Text as logs and message boxes show it: the password of "PDUSER=user/password" and, for
// pdgetcst (whose "-p;" is a password, where other commands name a log file), the value after
// "-p;" are replaced by "****". command is the command name or a CALL COMMAND statement.
QByteArray MaskPasswords(const QByteArray &command, const QByteArray &text);

std::int32_t ReadSqlcode(const std::uint8_t *sqlca);
void WriteSqlcode(std::uint8_t *sqlca, std::int32_t code);
// The server's message text of the SQLCA (empty when none).
QByteArray ReadSqlcaMessage(const std::uint8_t *sqlca);
void WriteSqlcaMessage(std::uint8_t *sqlca, const QByteArray &message);

// The output text of the output variable: its length word clamped to the data area,
// stopping early at a zero byte.
QByteArray ReadOutputText(const std::uint8_t *output);

// The two halves of the log line: before the execute request and after it.
QByteArray LogLineHead(const QByteArray &execDateTime, const QByteArray &host,
                       const QByteArray &port, const QByteArray &statement);
QByteArray LogLineTail(std::int32_t sqlcode);

// The output file's content: line feeds become CR LF, and one line end follows.
QByteArray OutputFileContent(const QByteArray &text);

} // namespace lucmd
